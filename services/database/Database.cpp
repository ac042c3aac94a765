// Database.cpp - the client, references and snapshots.
#include "services/database/Database.h"

#include <map>
#include <mutex>

#include "engine/platform/Settings.h"
#include "services/database/DatabaseCore.h"
#include "services/database/PushId.h"

namespace services::database {

// Gives callers a client, references and snapshots, all thin layers over a shared DatabaseCore
// that does the reads, writes and listening. A reference pairs the core with a path and forwards
// its calls there; a snapshot holds a value already received and keeps only a weak link to the
// core. Calls that return a future report a missing core through a failed future, while listener
// calls then do nothing.
const char* GetErrorMessage(Error error) {
  switch (error) {
    case kErrorNone:
      return "";
    case kErrorDisconnected:
      return "The operation had to be aborted due to a network disconnect.";
    case kErrorExpiredToken:
      return "The supplied auth token has expired.";
    case kErrorInvalidToken:
      return "The supplied auth token was invalid.";
    case kErrorMaxRetries:
      return "The transaction had too many retries.";
    case kErrorNetworkError:
      return "The operation could not be performed due to a network error.";
    case kErrorOperationFailed:
      return "The server indicated that this operation failed.";
    case kErrorOverriddenBySet:
      return "The transaction was overridden by a subsequent set.";
    case kErrorPermissionDenied:
      return "This client does not have permission to perform this operation.";
    case kErrorUnavailable:
      return "The service is unavailable.";
    case kErrorUnknownError:
      return "An unknown error occurred.";
    case kErrorWriteCanceled:
      return "The write was canceled locally.";
    case kErrorInvalidVariantType:
      return "You specified an invalid Variant type for a field.";
    case kErrorConflictingOperationInProgress:
      return "An operation that conflicts with this one is already in progress.";
    case kErrorTransactionAbortedByUser:
      return "The transaction was aborted.";
  }
  return "An unknown error occurred.";
}

// Snapshots

DataSnapshot::DataSnapshot(std::weak_ptr<DatabaseCore> core, Path path, Variant value)
    : core_(std::move(core)), path_(std::move(path)), value_(std::move(value)), valid_(true) {}

// Points into path_, so the text lasts no longer than this snapshot. The root has no last segment
// and gives "".
const char* DataSnapshot::key() const { return path_.empty() ? "" : path_.back().c_str(); }

// Only map values have children here: any other kind, a list included, reads as an empty map.
bool DataSnapshot::has_children() const { return !value_.map().empty(); }

size_t DataSnapshot::children_count() const { return value_.map().size(); }

std::vector<DataSnapshot> DataSnapshot::children() const {
  std::vector<DataSnapshot> result;
  // Children come in the map's order, sorted by key, and each snapshot gets its own copy of the
  // subtree.
  for (const auto& [key, child] : value_.map()) {
    result.emplace_back(core_, childPath(path_, key), child);
  }
  return result;
}

DataSnapshot DataSnapshot::Child(const char* path) const {
  const Path relative = splitPath(path ? path : "");
  Path full = path_;
  full.insert(full.end(), relative.begin(), relative.end());
  // Cut from the value already held, with no new read. The path is extended by the same segments,
  // so the child's GetReference points to the matching place.
  return DataSnapshot(core_, std::move(full), valueAt(value_, relative));
}

bool DataSnapshot::HasChild(const char* path) const {
  return !valueAt(value_, splitPath(path ? path : "")).is_null();
}

DatabaseReference DataSnapshot::GetReference() const {
  // The link is weak, so a kept snapshot does not hold the core alive; once the core is gone, a
  // default reference is returned.
  std::shared_ptr<DatabaseCore> core = core_.lock();
  return core ? DatabaseReference(std::move(core), path_) : DatabaseReference();
}

// References

DatabaseReference::DatabaseReference(std::shared_ptr<DatabaseCore> core, Path path)
    : core_(std::move(core)), path_(std::move(path)) {}

// Tests the path as well as the core. The calls below check only the core and pass the path on as
// it is.
bool DatabaseReference::is_valid() const { return core_ != nullptr && isValidPath(path_); }

const char* DatabaseReference::key() const { return path_.empty() ? "" : path_.back().c_str(); }

std::string DatabaseReference::url() const { return core_ ? core_->urlFor(path_) : std::string(); }

DatabaseReference DatabaseReference::Child(const char* path) const {
  if (!core_) {
    return DatabaseReference();
  }
  return DatabaseReference(core_, childPath(path_, path ? path : ""));
}

DatabaseReference DatabaseReference::GetParent() const {
  // The root is its own parent, which also keeps end() - 1 off an empty path. For a path of a and
  // b, the parent is a.
  if (!core_ || path_.empty()) {
    return *this;
  }
  return DatabaseReference(core_, Path(path_.begin(), path_.end() - 1));
}

DatabaseReference DatabaseReference::GetRoot() const {
  return core_ ? DatabaseReference(core_, Path()) : *this;
}

// Only makes a new key and a reference to it; nothing is written until a value is set there.
DatabaseReference DatabaseReference::PushChild() const { return Child(generatePushId()); }

namespace {
template <typename T>
Future<T> failed(Error error, const char* message) {
  detail::Promise<T> promise;
  // Failing the promise here directly could complete it before the caller has the future. Posting
  // keeps completion on an SDK thread, as with real calls. The message is captured as a bare
  // pointer, so it must outlive the task, as string literals do.
  detail::callbackThread().post([promise, error, message]() mutable { promise.fail(error, message); });
  return promise.future();
}
template <typename T>
Future<T> invalidReference() {
  return failed<T>(kErrorOperationFailed, "invalid reference");
}
}  // namespace

Future<void> DatabaseReference::SetValue(const Variant& value) {
  lastSet_ =
      core_ ? (value.is_null() ? core_->write("DELETE", path_, nullptr) : core_->write("PUT", path_, &value))
            : invalidReference<void>();
  return lastSet_;
}

Future<void> DatabaseReference::UpdateChildren(const Variant& values) {
  if (!core_) {
    return invalidReference<void>();
  }
  // Refused before the core is called: a number or a list fails with kErrorInvalidVariantType,
  // while an empty map passes.
  if (!values.is_map()) {
    return failed<void>(kErrorInvalidVariantType, "UpdateChildren needs a map");
  }
  return core_->write("PATCH", path_, &values);
}

Future<void> DatabaseReference::RemoveValue() {
  return core_ ? core_->write("DELETE", path_, nullptr) : invalidReference<void>();
}

Future<DataSnapshot> DatabaseReference::GetValue() const {
  return core_ ? core_->read(path_) : invalidReference<DataSnapshot>();
}

void DatabaseReference::AddValueListener(ValueListener* listener) {
  if (core_) {
    core_->addValueListener(path_, listener);
  }
}
void DatabaseReference::RemoveValueListener(ValueListener* listener) {
  // Null is what RemoveAllValueListeners passes to the core to mean every listener on the path, so
  // a null from the caller must stop here. RemoveChildListener has the same guard.
  if (core_ && listener != nullptr) {
    core_->removeValueListener(path_, listener);
  }
}
void DatabaseReference::RemoveAllValueListeners() {
  if (core_) {
    core_->removeValueListener(path_, nullptr);
  }
}
void DatabaseReference::AddChildListener(ChildListener* listener) {
  if (core_) {
    core_->addChildListener(path_, listener);
  }
}
void DatabaseReference::RemoveChildListener(ChildListener* listener) {
  if (core_ && listener != nullptr) {
    core_->removeChildListener(path_, listener);
  }
}
void DatabaseReference::RemoveAllChildListeners() {
  if (core_) {
    core_->removeChildListener(path_, nullptr);
  }
}

// The client

Database* Database::GetInstance(App* app) {
  if (app == nullptr) {
    return nullptr;
  }
  const std::string& fromApp = app->options().database_url;
  // The app's own address wins; an empty one falls back to the host from the settings.
  return GetInstance(app, fromApp.empty() ? engine::settings().databaseHost.c_str() : fromApp.c_str());
}

Database* Database::GetInstance(App* app, const char* url) {
  if (app == nullptr || url == nullptr) {
    return nullptr;
  }
  static std::mutex mutex;
  // Never destroyed, like the SDK's instances: listeners may still fire while statics go away.
  static auto* instances = new std::map<std::string, Database*>();
  std::lock_guard<std::mutex> lock(mutex);
  // A new key starts as a null pointer, and the reference lets the line below fill the map slot
  // itself. Clients are keyed by the exact text of the address, so two spellings give two clients.
  // A later call with the same address gets the first client, even if it passes another app.
  Database*& instance = (*instances)[url];
  if (instance == nullptr) {
    instance = new Database(std::make_shared<DatabaseCore>(url, ConnectionOptions()), app);
  }
  return instance;
}

std::unique_ptr<Database> Database::Connect(const std::string& url, const ConnectionOptions& options) {
  // Not entered in the instance map: each call makes a separate client with no app, which the
  // caller owns.
  return std::unique_ptr<Database>(new Database(std::make_shared<DatabaseCore>(url, options), nullptr));
}

// References share ownership of the core and may outlive the client, so it is shut down explicitly
// instead of waiting for the last one to go.
Database::~Database() { core_->shutdown(); }

DatabaseReference Database::GetReference() const { return DatabaseReference(core_, Path()); }

DatabaseReference Database::GetReference(const char* path) const {
  return DatabaseReference(core_, splitPath(path ? path : ""));
}

const std::string& Database::url() const { return core_->url(); }

}  // namespace services::database
