// Database.h - stand-in for the realtime database client. It speaks the hosted database's REST
// protocol over libcurl (GET, PUT, PATCH, POST, DELETE on <host>/<path>.json; listeners as
// server-sent-event streams), so the same client works against the hosted service and against
// tools/localserver. Writes and reads run in call order on one SDK thread, where their futures
// complete; each listened path has its own SDK thread on which its listeners fire.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "services/app/App.h"
#include "services/app/Future.h"
#include "services/app/Variant.h"
#include "services/database/Tree.h"

namespace services::database {

using services::Variant;

enum Error {
  kErrorNone = 0,
  kErrorDisconnected,
  kErrorExpiredToken,
  kErrorInvalidToken,
  kErrorMaxRetries,
  kErrorNetworkError,
  kErrorOperationFailed,
  kErrorOverriddenBySet,
  kErrorPermissionDenied,
  kErrorUnavailable,
  kErrorUnknownError,
  kErrorWriteCanceled,
  kErrorInvalidVariantType,
  kErrorConflictingOperationInProgress,
  kErrorTransactionAbortedByUser,
};
const char* GetErrorMessage(Error error);

struct ConnectionOptions {
  std::chrono::milliseconds connectTimeout{5000};
  std::chrono::milliseconds requestTimeout{15000};
  // A request that could not connect is tried again this many times, after growing pauses
  // (reconnectMin doubling to reconnectMax); -1 keeps it waiting, as the hosted SDK keeps writes
  // pending while offline. Later requests wait behind it, so the order holds.
  int connectRetries = -1;
  // A dropped event stream is reopened after reconnectMin, doubling up to reconnectMax.
  std::chrono::milliseconds reconnectMin{100};
  std::chrono::milliseconds reconnectMax{5000};
  // A stream silent for this long (the server sends keep-alives) is taken as dropped.
  std::chrono::milliseconds streamIdleTimeout{90000};
};

class DatabaseCore;
class DatabaseReference;

class DataSnapshot {
 public:
  DataSnapshot() = default;
  DataSnapshot(std::weak_ptr<DatabaseCore> core, Path path, Variant value);

  bool is_valid() const { return valid_; }
  bool exists() const { return valid_ && !value_.is_null(); }
  // The last segment of the path ("" at the root).
  const char* key() const;
  std::string key_string() const { return key(); }
  const Variant& value() const { return value_; }
  bool has_children() const;
  size_t children_count() const;
  // Children in key order.
  std::vector<DataSnapshot> children() const;
  DataSnapshot Child(const char* path) const;
  DataSnapshot Child(const std::string& path) const { return Child(path.c_str()); }
  bool HasChild(const char* path) const;
  DatabaseReference GetReference() const;

 private:
  std::weak_ptr<DatabaseCore> core_;
  Path path_;
  Variant value_;
  bool valid_ = false;
};

class ValueListener {
 public:
  virtual ~ValueListener() = default;
  virtual void OnValueChanged(const DataSnapshot& snapshot) = 0;
  virtual void OnCancelled(const Error& error, const char* message) = 0;
};

class ChildListener {
 public:
  virtual ~ChildListener() = default;
  virtual void OnChildAdded(const DataSnapshot& snapshot, const char* previousSiblingKey) = 0;
  virtual void OnChildChanged(const DataSnapshot& snapshot, const char* previousSiblingKey) = 0;
  virtual void OnChildMoved(const DataSnapshot& snapshot, const char* previousSiblingKey) = 0;
  virtual void OnChildRemoved(const DataSnapshot& snapshot) = 0;
  virtual void OnCancelled(const Error& error, const char* message) = 0;
};

class DatabaseReference {
 public:
  DatabaseReference() = default;
  DatabaseReference(std::shared_ptr<DatabaseCore> core, Path path);

  // False for a default reference and for one whose path holds a key the database refuses
  // (every call on it fails with kErrorOperationFailed and no request is sent).
  bool is_valid() const;
  bool is_root() const { return path_.empty(); }
  const char* key() const;
  std::string key_string() const { return key(); }
  std::string url() const;
  const Path& path() const { return path_; }

  DatabaseReference Child(const char* path) const;
  DatabaseReference Child(const std::string& path) const { return Child(path.c_str()); }
  DatabaseReference GetParent() const;
  DatabaseReference GetRoot() const;
  // A new child with a time-ordered key made here; nothing is written until SetValue.
  DatabaseReference PushChild() const;

  Future<void> SetValue(const Variant& value);
  Future<void> SetValueLastResult() const { return lastSet_; }
  Future<void> UpdateChildren(const Variant& values);
  Future<void> RemoveValue();
  Future<DataSnapshot> GetValue() const;

  // Listeners are not owned. Once Remove returns, the listener is not called again (a call in
  // progress on another thread has finished).
  void AddValueListener(ValueListener* listener);
  void RemoveValueListener(ValueListener* listener);
  void RemoveAllValueListeners();
  void AddChildListener(ChildListener* listener);
  void RemoveChildListener(ChildListener* listener);
  void RemoveAllChildListeners();

  friend bool operator==(const DatabaseReference& a, const DatabaseReference& b) {
    return a.core_ == b.core_ && a.path_ == b.path_;
  }

 private:
  std::shared_ptr<DatabaseCore> core_;
  Path path_;
  Future<void> lastSet_;
};

class Database {
 public:
  // The one client per database URL; the URL is the app's database_url, else the database host
  // setting. Null without an app.
  static Database* GetInstance(App* app);
  static Database* GetInstance(App* app, const char* url);
  // An independent client (tests use a second one as another player's device).
  static std::unique_ptr<Database> Connect(const std::string& url,
                                           const ConnectionOptions& options = ConnectionOptions());

  // Stops the client: streams close, queued requests finish, later calls fail.
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  DatabaseReference GetReference() const;
  DatabaseReference GetReference(const char* path) const;
  const std::string& url() const;
  App* app() const { return app_; }

 private:
  Database(std::shared_ptr<DatabaseCore> core, App* app) : core_(std::move(core)), app_(app) {}

  std::shared_ptr<DatabaseCore> core_;
  App* app_ = nullptr;
};

}  // namespace services::database
