// DatabaseTree.cpp - the tree, its snapshot and journal, and its event streams.
//
// A journal record is one line: "<crc32 of the rest, 8 hex digits> <op>\t<path>\t<json>\n", op
// "P" (put the value at the path) or "U" (update: the JSON is a map of child paths to values).
// The path is a separate field, not part of the JSON, so a record nests no deeper than the
// tree it changes and always reads back.
//
// The snapshot is one JSON object:
//   {"snapshotFormat":1,"snapshotCrc32":"<crc32 of the tree's text, 8 hex digits>","snapshotTree":<tree>}
// Its members are out of key order, which the JSON writer never gives for a tree, so a snapshot
// from before the checksum (the bare tree) is told apart from it with certainty, and still loads.
#include "tools/localserver/DatabaseTree.h"

#include <fcntl.h>
#include <rapidjson/document.h>
#include <sys/file.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <optional>

#include "engine/base/Log.h"
#include "services/app/Json.h"
#include "services/database/PushId.h"
#include "tools/localserver/Files.h"

namespace localserver {

using namespace services::database;

namespace {

bool isPrefix(const Path& prefix, const Path& path) {
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

std::string slashPath(const Path& path, size_t from) {
  std::string text = "/";
  for (size_t i = from; i < path.size(); ++i) {
    if (i > from) {
      text += '/';
    }
    text += path[i];
  }
  return text;
}

const Variant* nodeAt(const Variant& root, const Path& path) {
  static const Variant kNull;
  const Variant* node = &root;
  for (const std::string& segment : path) {
    if (!node->is_map()) {
      return &kNull;
    }
    const auto it = node->map().find(segment);
    if (it == node->map().end()) {
      return &kNull;
    }
    node = &it->second;
  }
  return node;
}

// {"path": <path>, "data": <json>} without parsing the data again.
std::string eventBody(const std::string& path, const std::string& dataJson) {
  return "{\"path\":" + services::toJson(Variant(path)) + ",\"data\":" + dataJson + "}";
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void syncDirectory(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

uint32_t checksum(std::string_view text) {
  return static_cast<uint32_t>(
      ::crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

std::string journalRecord(char op, const Path& path, const std::string& json) {
  std::string body;
  body.reserve(json.size() + 64);
  body += op;
  body += '\t';
  body += joinPath(path);
  body += '\t';
  body += json;
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08" PRIx32 " ", checksum(body));
  return crc + body + '\n';
}

// Child paths of one update, in their clean form: none may be another or lie inside another,
// since applying them in any order would then drop one of them.
bool overlaps(const Variant::Map& children) {
  for (const auto& [key, value] : children) {
    for (size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1)) {
      if (children.count(key.substr(0, slash)) != 0) {
        return true;
      }
    }
  }
  return false;
}

constexpr std::string_view kSnapshotHead = R"({"snapshotFormat":1,"snapshotCrc32":")";
constexpr std::string_view kSnapshotMiddle = R"(","snapshotTree":)";
constexpr std::string_view kSnapshotTail = "}";
constexpr size_t kCrcDigits = 8;

std::string crcText(uint32_t crc) {
  char text[16];
  std::snprintf(text, sizeof text, "%08" PRIx32, crc);
  return text;
}

std::optional<uint32_t> parseCrc(std::string_view text) {
  // Lower-case only, as written: a flipped case bit must not read as the same number.
  if (text.size() != kCrcDigits || !std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
      })) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(std::stoul(std::string(text), nullptr, 16));
}

// The tree's text inside a snapshot, or a reason the snapshot cannot be trusted.
bool snapshotTreeText(std::string_view file, std::string_view& tree, std::string& problem) {
  if (file.substr(0, kSnapshotHead.size()) != kSnapshotHead) {
    tree = file;  // a bare tree, from before the checksum
    return true;
  }
  const size_t crcEnd = kSnapshotHead.size() + kCrcDigits;
  const std::optional<uint32_t> stored = parseCrc(file.substr(kSnapshotHead.size(), kCrcDigits));
  if (!stored || file.size() < crcEnd + kSnapshotMiddle.size() + kSnapshotTail.size() ||
      file.substr(crcEnd, kSnapshotMiddle.size()) != kSnapshotMiddle ||
      file.substr(file.size() - kSnapshotTail.size()) != kSnapshotTail) {
    problem = "is damaged (its frame is broken)";
    return false;
  }
  const size_t treeStart = crcEnd + kSnapshotMiddle.size();
  tree = file.substr(treeStart, file.size() - kSnapshotTail.size() - treeStart);
  if (checksum(tree) != *stored) {
    problem = "is damaged (its checksum does not match)";
    return false;
  }
  return true;
}

// A bare tree holding the snapshot's own member names is a checked snapshot with a damaged frame.
bool looksLikeBrokenFrame(const Variant& tree) {
  if (!tree.is_map()) {
    return false;
  }
  int members = 0;
  for (const char* name : {"snapshotFormat", "snapshotCrc32", "snapshotTree"}) {
    members += static_cast<int>(tree.map().count(name));
  }
  return members >= 2;
}

// A copy of `from` beside it, named for the moment it was found damaged, flushed to disk.
std::optional<std::filesystem::path> keepAside(const std::filesystem::path& from, const std::string& text) {
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&now));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path aside = from;
    aside += ".damaged-" + std::string(stamp) + (attempt ? "-" + std::to_string(attempt) : "");
    const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
      continue;
    }
    if (fd < 0) {
      return std::nullopt;
    }
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
      return std::nullopt;
    }
    syncDirectory(from.parent_path());
    return aside;
  }
  return std::nullopt;
}

// A parsed value without the keys and texts that are not UTF-8 (counted in `dropped`).
Variant withoutBadText(const rapidjson::Value& json, size_t& dropped) {
  if (json.IsString()) {
    const std::string text(json.GetString(), json.GetStringLength());
    if (isValidUtf8(text)) {
      return Variant(text);
    }
    ++dropped;
    return Variant();
  }
  if (json.IsObject()) {
    Variant::Map members;
    for (const auto& member : json.GetObject()) {
      const std::string key(member.name.GetString(), member.name.GetStringLength());
      if (!isValidUtf8(key)) {
        ++dropped;
        continue;
      }
      members[key] = withoutBadText(member.value, dropped);
    }
    return Variant(std::move(members));
  }
  if (json.IsArray()) {
    Variant::Vector items;
    for (const auto& item : json.GetArray()) {
      items.push_back(withoutBadText(item, dropped));
    }
    return Variant(std::move(items));
  }
  if (json.IsBool()) {
    return Variant(json.GetBool());
  }
  if (json.IsInt64()) {
    return Variant(json.GetInt64());
  }
  return json.IsNumber() ? Variant(json.GetDouble()) : Variant();
}

// JSON the server saved. An older server took keys and texts that are not UTF-8 (a key given
// in percent-escapes, a lone surrogate escape) and saved them as they were: they are dropped and
// counted, so the rest still loads.
bool readStoredJson(std::string_view text, Variant& out, size_t& dropped) {
  dropped = 0;
  if (services::fromJson(text, out)) {
    return true;
  }
  if (!services::jsonDepthWithin(text, services::kMaxJsonDepth)) {
    return false;
  }
  rapidjson::Document doc;
  doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (doc.HasParseError()) {
    return false;
  }
  out = withoutBadText(doc, dropped);
  return dropped > 0;
}

}  // namespace

bool hasValidText(const Variant& value) {
  std::vector<const Variant*> pending{&value};
  while (!pending.empty()) {
    const Variant* node = pending.back();
    pending.pop_back();
    if (node->is_string() && !isValidUtf8(node->mutable_string())) {
      return false;
    }
    if (node->is_map()) {
      for (const auto& [key, child] : node->map()) {
        if (!isValidUtf8(key)) {
          return false;
        }
        pending.push_back(&child);
      }
    } else if (node->is_vector()) {
      for (const Variant& child : node->vector()) {
        pending.push_back(&child);
      }
    }
  }
  return true;
}

std::string formatEvent(const std::string& name, const std::string& data) {
  return "event: " + name + "\ndata: " + data + "\n\n";
}

DatabaseTree::DatabaseTree(std::filesystem::path dir, TreeLimits limits)
    : dir_(std::move(dir)), limits_(limits) {}

DatabaseTree::~DatabaseTree() { close(); }

bool DatabaseTree::open(std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  const std::filesystem::path lockFile = dir_ / "database.lock";
  lockFd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd_ < 0) {
    error = "cannot open " + lockFile.string();
    return false;
  }
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    error = "another local server is using " + dir_.string() + "; stop it first";
    ::close(lockFd_);
    lockFd_ = -1;
    return false;
  }
  auto fail = [&](std::string reason) {
    error = std::move(reason);
    ::close(lockFd_);
    lockFd_ = -1;
    return false;
  };

  const std::filesystem::path snapshot = snapshotFile();
  if (std::filesystem::symlink_status(snapshot, ec).type() != std::filesystem::file_type::not_found) {
    const std::optional<std::string> text = readRegularFile(snapshot, readLimit());
    if (!text) {
      return fail(unreadableReason(snapshot));
    }
    std::string_view treeText;
    std::string problem;
    if (!snapshotTreeText(*text, treeText, problem)) {
      return fail(snapshot.string() + " " + problem + "; it is left as it is");
    }
    Variant tree;
    size_t dropped = 0;
    if (!readStoredJson(treeText, tree, dropped)) {
      return fail(snapshot.string() + " is not JSON");
    }
    if (dropped > 0) {
      const std::optional<std::filesystem::path> aside = keepAside(snapshot, *text);
      if (!aside) {
        return fail("cannot keep a copy of " + snapshot.string() + "; it is left as it is");
      }
      engine::log(
          "localserver: %s: dropped %zu keys or texts that are not UTF-8; the whole file is kept as %s",
          snapshot.c_str(), dropped, aside->c_str());
      foldAfterOpen_ = true;
    }
    if (treeText.size() == text->size() && looksLikeBrokenFrame(tree)) {
      return fail(snapshot.string() + " is damaged (its frame is broken); it is left as it is");
    }
    root_ = normalized(tree);
    snapshotBytes_ = text->size();
  }
  weight_ = jsonWeight(root_);
  std::filesystem::remove(snapshot.string() + ".tmp", ec);  // a compaction cut short
  if (!replayJournal(error)) {
    return fail(error);
  }
  if (foldAfterOpen_) {
    // The journal still holds what was dropped (a copy is aside): a fresh snapshot and an empty
    // journal keep it from being found again at every start.
    std::lock_guard<std::mutex> lock(writeMutex_);
    drainAndCompact();
  }
  return true;
}

// One journal line: false when it is damaged (a torn append or a changed byte).
bool DatabaseTree::readRecord(std::string_view line, char& op, Path& path, std::string_view& json) {
  if (line.size() < 12 || line[8] != ' ') {
    return false;
  }
  const std::optional<uint32_t> stored = parseCrc(line.substr(0, 8));
  const std::string_view body = line.substr(9);
  if (!stored || *stored != checksum(body)) {
    return false;
  }
  const size_t tab1 = body.find('\t');
  const size_t tab2 = tab1 == std::string_view::npos ? tab1 : body.find('\t', tab1 + 1);
  if (tab1 != 1 || tab2 == std::string_view::npos || (body[0] != 'U' && body[0] != 'P')) {
    return false;
  }
  op = body[0];
  path = splitPath(body.substr(tab1 + 1, tab2 - tab1 - 1));
  json = body.substr(tab2 + 1);
  return true;
}

// A sound record as a change; false when its content is refused (as the same write would be).
bool DatabaseTree::recordChange(char op, Path path, const Variant& value, Change& change) {
  if (!isValidPath(path) || path.size() > kMaxTreeDepth || !hasValidText(value)) {
    return false;
  }
  change.path = std::move(path);
  change.isPatch = op == 'U';
  if (!change.isPatch) {
    change.value = normalized(value);
    return fitsDepth(change.path.size(), valueDepth(change.value));
  }
  if (!isValidUpdate(value)) {
    return false;
  }
  for (const auto& [key, child] : value.map()) {
    Variant stored = normalized(child);
    if (!fitsDepth(change.path.size() + childPathDepth(key), valueDepth(stored))) {
      return false;
    }
    change.children.emplace(key, std::move(stored));
  }
  return true;
}

bool DatabaseTree::replayJournal(std::string& error) {
  const std::filesystem::path journal = journalFile();
  std::error_code ec;
  const bool existed =
      std::filesystem::symlink_status(journal, ec).type() != std::filesystem::file_type::not_found;
  std::string text;
  if (existed) {
    const std::optional<std::string> read = readRegularFile(journal, readLimit());
    if (!read) {
      error = unreadableReason(journal);
      return false;
    }
    text = *read;
  }
  size_t good = 0;
  size_t records = 0;
  size_t refused = 0;
  while (good < text.size()) {
    const size_t end = text.find('\n', good);
    char op = 0;
    Path path;
    std::string_view json;
    if (end == std::string::npos ||
        !readRecord(std::string_view(text).substr(good, end - good), op, path, json)) {
      break;
    }
    // The record is whole (its checksum holds): what cannot be used of it now is refused, not damage.
    Variant value;
    size_t dropped = 0;
    Change change;
    if (readStoredJson(json, value, dropped) && recordChange(op, std::move(path), value, change)) {
      refused += dropped > 0 ? 1 : 0;
      apply(change);
      ++records;
    } else {
      ++refused;  // a write this server refuses now, saved by an older one
    }
    good = end + 1;
  }
  // A kill in the middle of an append leaves a partial last line: it was never acknowledged, and
  // is cut. Anything else dropped (a changed byte with records after it, a refused record) is
  // kept aside first, so nothing that was saved is lost from the disk.
  const bool tornTail = good < text.size() && text.find('\n', good) == std::string::npos;
  if ((good < text.size() && !tornTail) || refused > 0) {
    const std::optional<std::filesystem::path> aside = keepAside(journal, text);
    if (!aside) {
      error = "cannot keep a copy of the damaged " + journal.string() + "; it is left as it is";
      return false;
    }
    foldAfterOpen_ = true;
    engine::log(
        "localserver: %s: loaded %zu records; %zu refused and %zu damaged bytes dropped; the whole "
        "file is kept as %s",
        journal.c_str(), records, refused, text.size() - good, aside->c_str());
  } else if (tornTail) {
    engine::log("localserver: %s: dropped a torn last record of %zu bytes after %zu records", journal.c_str(),
                text.size() - good, records);
  }
  const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
  journalFd_ = ::open(journal.c_str(), flags, 0644);
  if (journalFd_ < 0) {
    error = "cannot open " + journal.string();
    return false;
  }
  if (good < text.size() &&
      (::ftruncate(journalFd_, static_cast<off_t>(good)) != 0 || ::fsync(journalFd_) != 0)) {
    error = "cannot cut the damaged tail of " + journal.string();
    return false;
  }
  if (!existed) {
    syncDirectory(dir_);
  }
  journalBytes_ = good;
  durableBytes_ = good;
  return true;
}

void DatabaseTree::close() {
  std::lock_guard<std::mutex> lock(writeMutex_);
  if (journalFd_ >= 0) {
    cutUnflushedTail();
    if (journalBytes_ > 0) {
      drainAndCompact();
    }
    ::close(journalFd_);
    journalFd_ = -1;
  }
  if (lockFd_ >= 0) {
    ::close(lockFd_);
    lockFd_ = -1;
  }
}

Variant DatabaseTree::get(const Path& path) const {
  std::shared_lock<std::shared_mutex> lock(treeMutex_);
  return *nodeAt(root_, path);
}

std::string DatabaseTree::getJson(const Path& path) const {
  std::shared_lock<std::shared_mutex> lock(treeMutex_);
  return services::toJson(*nodeAt(root_, path));
}

std::string DatabaseTree::getShallowJson(const Path& path) const {
  std::shared_lock<std::shared_mutex> lock(treeMutex_);
  const Variant& node = *nodeAt(root_, path);
  if (!node.is_map()) {
    return services::toJson(node);
  }
  Variant::Map keys;
  for (const auto& [key, child] : node.map()) {
    keys.emplace(key, Variant(true));
  }
  return services::toJson(Variant(std::move(keys)));
}

void DatabaseTree::forEachChild(const Path& path,
                                const std::function<void(const std::string&, const Variant&)>& visit) const {
  constexpr size_t kSlice = 512;
  std::string last;
  for (bool first = true;; first = false) {
    // A writer waiting at the turnstile goes before the next slice: the read lock alone lets
    // readers that keep coming starve writers.
    { std::lock_guard<std::mutex> turn(turnstile_); }
    std::shared_lock<std::shared_mutex> lock(treeMutex_);
    const Variant& node = *nodeAt(root_, path);
    if (!node.is_map()) {
      return;
    }
    const Variant::Map& children = node.map();
    auto it = first ? children.begin() : children.upper_bound(last);
    for (size_t n = 0; it != children.end() && n < kSlice; ++it, ++n) {
      visit(it->first, it->second);
    }
    if (it == children.end()) {
      return;
    }
    last = std::prev(it)->first;
  }
}

Variant DatabaseTree::root() const {
  std::shared_lock<std::shared_mutex> lock(treeMutex_);
  return root_;
}

size_t DatabaseTree::readLimit() const {
  // The snapshot holds at most the limit; the journal at most the snapshot's size or the fold
  // threshold, and one more record (a request body, which is far below 64 MB).
  constexpr size_t kOneRecord = size_t{64} << 20;
  return std::max(size_t{1} << 30, limits_.maxTreeBytes + limits_.compactBytes + kOneRecord);
}

size_t DatabaseTree::weight() const {
  std::shared_lock<std::shared_mutex> lock(treeMutex_);
  return weight_;
}

bool DatabaseTree::appendToJournal(const std::string& record) {
  // Called with writeMutex_ held. Flushed to disk later, with the records of the writes that
  // came in meanwhile (one flush for the lot); the write is answered after that.
  if (writeAll(journalFd_, record)) {
    journalBytes_ += record.size();
    return true;
  }
  // Never leave a partial record for later ones to follow.
  if (::ftruncate(journalFd_, static_cast<off_t>(journalBytes_)) != 0) {
    engine::log("localserver: cannot cut a failed append from %s", journalFile().c_str());
  }
  return false;
}

bool DatabaseTree::syncPending(std::unique_lock<std::mutex>& sync) {
  // Called with syncMutex_ held (in `sync`) and syncing_ set by the caller, who is the one
  // flusher now. Flushes every record appended so far, then applies them in order.
  std::deque<Pending> batch;
  {
    std::lock_guard<std::mutex> lock(pendingMutex_);
    batch.swap(pending_);
  }
  if (batch.empty()) {
    return true;
  }
  sync.unlock();
  const bool flushed = ::fdatasync(journalFd_) == 0;
  if (flushed) {
    std::lock_guard<std::mutex> turn(turnstile_);
    std::unique_lock<std::shared_mutex> tree(treeMutex_);
    for (const Pending& item : batch) {
      apply(item.change);
      inFlight_ -= item.reserved;
      queueEvents(item.change);
    }
  } else {
    engine::log("localserver: cannot flush %s; writes are refused from now on", journalFile().c_str());
  }
  sync.lock();
  if (flushed) {
    durable_ = batch.back().sequence;
    durableBytes_ = batch.back().endOffset;
  } else {
    broken_ = true;
  }
  return flushed;
}

void DatabaseTree::cutUnflushedTail() {
  // Called with writeMutex_ held, after a failed flush: records past the last flushed one were
  // never acknowledged and must not come back at the next start.
  std::lock_guard<std::mutex> sync(syncMutex_);
  if (broken_ && journalFd_ >= 0 && journalBytes_ != durableBytes_) {
    if (::ftruncate(journalFd_, static_cast<off_t>(durableBytes_)) == 0) {
      journalBytes_ = durableBytes_;
    }
  }
}

bool DatabaseTree::drainAndCompact() {
  // Called with writeMutex_ held: nothing new is appended. Waits for a flush in progress, flushes
  // the rest, then folds the journal into a new snapshot.
  std::unique_lock<std::mutex> sync(syncMutex_);
  syncCv_.wait(sync, [this] { return !syncing_; });
  if (broken_) {
    return false;
  }
  syncing_ = true;
  const bool flushed = syncPending(sync);
  syncing_ = false;
  syncCv_.notify_all();
  if (!flushed) {
    return false;
  }
  sync.unlock();
  if (!compact()) {
    return false;
  }
  sync.lock();
  durableBytes_ = journalBytes_;
  return true;
}

bool DatabaseTree::compact() {
  // Called with writeMutex_ held and nothing left to flush. Writes wait; reads go on. If the journal cannot
  // be emptied after the rename, replaying it over the new snapshot changes nothing: every record sets a path
  // to a value, so applying the same records again gives the same tree.
  std::string text;
  {
    std::shared_lock<std::shared_mutex> lock(treeMutex_);
    text = services::toJson(root_);
  }
  const std::string head =
      std::string(kSnapshotHead) + crcText(checksum(text)) + std::string(kSnapshotMiddle);
  const std::filesystem::path snapshot = snapshotFile();
  const std::filesystem::path temp = snapshot.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::error_code ec;
  if (fd < 0) {
    engine::log("localserver: cannot write %s; the journal keeps growing", temp.c_str());
    return false;
  }
  const bool written = writeAll(fd, head) && writeAll(fd, text) && writeAll(fd, std::string(kSnapshotTail)) &&
                       ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    std::filesystem::remove(temp, ec);
    engine::log("localserver: cannot write %s; the journal keeps growing", temp.c_str());
    return false;
  }
  std::filesystem::rename(temp, snapshot, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  syncDirectory(dir_);
  snapshotBytes_ = head.size() + text.size() + kSnapshotTail.size();
  if (::ftruncate(journalFd_, 0) == 0 && ::fsync(journalFd_) == 0) {
    journalBytes_ = 0;
  }
  return true;
}

void DatabaseTree::apply(const Change& change) {
  // Called with treeMutex_ held exclusively (or alone, while loading).
  int64_t delta = 0;
  if (change.isPatch) {
    for (const auto& [key, value] : change.children) {
      delta += assignAt(root_, childPath(change.path, key), value);
    }
  } else {
    delta += assignAt(root_, change.path, change.value);
  }
  weight_ = static_cast<size_t>(std::max<int64_t>(0, static_cast<int64_t>(weight_) + delta));
}

int64_t DatabaseTree::estimateGrowth(const Change& change) const {
  // Called with treeMutex_ held.
  auto growthAt = [this](const Path& path, const Variant& value) {
    int64_t growth =
        static_cast<int64_t>(jsonWeight(value)) - static_cast<int64_t>(jsonWeight(*nodeAt(root_, path)));
    for (const std::string& segment : path) {
      growth += static_cast<int64_t>(segment.size() + 4);
    }
    return growth;
  };
  if (!change.isPatch) {
    return growthAt(change.path, change.value);
  }
  int64_t growth = 0;
  for (const auto& [key, value] : change.children) {
    growth += growthAt(childPath(change.path, key), value);
  }
  return growth;
}

WriteResult DatabaseTree::commit(Change change) {
  uint64_t sequence = 0;
  {
    std::lock_guard<std::mutex> lock(writeMutex_);
    cutUnflushedTail();
    if (journalFd_ < 0 || brokenNow()) {
      return WriteResult::kNotSaved;
    }
    size_t reserved = 0;
    {
      // Writes appended but not yet applied count with their growth, so writers racing each
      // other cannot pass the limit together.
      std::shared_lock<std::shared_mutex> tree(treeMutex_);
      reserved = static_cast<size_t>(std::max<int64_t>(0, estimateGrowth(change)));
      if (reserved > 0 && weight_ + inFlight_ + reserved > limits_.maxTreeBytes) {
        return WriteResult::kTooLarge;
      }
    }
    const std::string json =
        change.isPatch ? services::toJson(Variant(change.children)) : services::toJson(change.value);
    if (!appendToJournal(journalRecord(change.isPatch ? 'U' : 'P', change.path, json))) {
      engine::log("localserver: cannot append to %s; the write is refused", journalFile().c_str());
      return WriteResult::kNotSaved;
    }
    std::lock_guard<std::mutex> pending(pendingMutex_);
    sequence = ++appended_;
    inFlight_ += reserved;
    pending_.push_back({sequence, journalBytes_, reserved, std::move(change)});
  }
  {
    // The first writer to get here flushes for everyone waiting; the others wait for it.
    std::unique_lock<std::mutex> sync(syncMutex_);
    while (durable_ < sequence && !broken_) {
      if (syncing_) {
        syncCv_.wait(sync);
        continue;
      }
      syncing_ = true;
      syncPending(sync);
      syncing_ = false;
      syncCv_.notify_all();
    }
    if (durable_ < sequence) {
      return WriteResult::kNotSaved;
    }
  }
  std::lock_guard<std::mutex> lock(writeMutex_);
  if (journalBytes_ > std::max(limits_.compactBytes, snapshotBytes_)) {
    drainAndCompact();
  }
  return WriteResult::kSaved;
}

bool DatabaseTree::brokenNow() {
  std::lock_guard<std::mutex> sync(syncMutex_);
  return broken_;
}

void DatabaseTree::queueEvents(const Change& change) {
  // Called with treeMutex_ held exclusively, so a stream opening now sees either the value
  // before this change (and then its event) or after it.
  std::lock_guard<std::mutex> lock(streamMutex_);
  openingValues_.clear();  // made before this change
  if (streams_.empty()) {
    return;
  }
  std::string changeJson;  // the change's own body, made once
  std::map<std::string, Event> made;
  auto event = [&](const std::string& cacheKey, const std::function<std::string()>& make) {
    auto it = made.find(cacheKey);
    if (it == made.end()) {
      it = made.emplace(cacheKey, makeEvent(make())).first;
    }
    return it->second;
  };
  for (const auto& stream : streams_) {
    Event next;
    if (isPrefix(stream->path, change.path)) {
      const std::string relative = slashPath(change.path, stream->path.size());
      next = event("below " + relative, [&] {
        if (changeJson.empty()) {
          changeJson =
              change.isPatch ? services::toJson(Variant(change.children)) : services::toJson(change.value);
        }
        return formatEvent(change.isPatch ? "patch" : "put", eventBody(relative, changeJson));
      });
    } else if (isPrefix(change.path, stream->path)) {
      next = event("at " + joinPath(stream->path), [&] {
        return formatEvent("put", eventBody("/", services::toJson(*nodeAt(root_, stream->path))));
      });
    } else {
      continue;
    }
    // Past its own backlog, or behind while all streams together hold more than their bound.
    const bool behind = !stream->events.empty() || stream->sendingBytes > 0;
    if ((!stream->events.empty() && stream->queuedBytes + next->size() > limits_.streamBacklogBytes) ||
        (behind && *heldBytes_ > limits_.streamMemoryBytes)) {
      // Too far behind: the client reconnects and starts again from a fresh value.
      stream->closed = true;
      stream->overrun = true;
      stream->events.clear();
      stream->queuedBytes = 0;
      ++streamsOverrun_;
      stream->wake.notify_one();
      continue;
    }
    stream->queuedBytes += next->size();
    stream->events.push_back(std::move(next));
    stream->wake.notify_one();  // only the streams this change concerns
  }
  std::erase_if(streams_, [](const std::shared_ptr<Stream>& s) { return s->closed; });
}

WriteResult DatabaseTree::put(const Path& path, const Variant& value) {
  Change change;
  change.path = path;
  change.value = normalized(value);
  if (!fitsDepth(path.size(), valueDepth(change.value))) {
    return WriteResult::kTooDeep;
  }
  return commit(std::move(change));
}

WriteResult DatabaseTree::patch(const Path& path, const Variant::Map& children) {
  Change change;
  change.path = path;
  change.isPatch = true;
  for (const auto& [key, value] : children) {
    Variant stored = normalized(value);
    if (!fitsDepth(path.size() + childPathDepth(key), valueDepth(stored))) {
      return WriteResult::kTooDeep;
    }
    // "a//b" and "a/b" name one child: the journal keeps the clean form.
    if (!change.children.emplace(joinPath(splitPath(key)), std::move(stored)).second) {
      return WriteResult::kOverlap;
    }
  }
  if (overlaps(change.children)) {
    return WriteResult::kOverlap;
  }
  return commit(std::move(change));
}

WriteResult DatabaseTree::push(const Path& path, const Variant& value, std::string& key) {
  key = generatePushId();
  return put(childPath(path, key), value);
}

WriteResult DatabaseTree::remove(const Path& path) {
  if (!fitsDepth(path.size(), 0)) {
    return WriteResult::kTooDeep;
  }
  Change change;
  change.path = path;
  return commit(std::move(change));
}

DatabaseTree::Event DatabaseTree::makeEvent(std::string text) {
  // Counts the bytes while any stream (or a stream's thread sending it) still holds the event.
  const std::shared_ptr<std::atomic<size_t>> held = heldBytes_;
  const size_t size = text.size();
  *held += size;
  return Event(new std::string(std::move(text)), [held, size](const std::string* event) {
    *held -= size;
    delete event;
  });
}

DatabaseTree::Event DatabaseTree::openingValue(const Path& path) {
  // Called with treeMutex_ held (shared). Streams opening on the same path with no write in
  // between share one copy.
  const std::string key = joinPath(path);
  // One opening value is made at a time: streams opening together on one path wait for the
  // first to make it, instead of each making its own.
  std::lock_guard<std::mutex> making(openingMutex_);
  {
    std::lock_guard<std::mutex> lock(streamMutex_);
    const auto it = openingValues_.find(key);
    if (it != openingValues_.end()) {
      if (Event shared = it->second.lock()) {
        return shared;
      }
    }
  }
  const Variant& node = *nodeAt(root_, path);
  if (*heldBytes_ + jsonWeight(node) > limits_.streamMemoryBytes) {
    return nullptr;
  }
  Event first = makeEvent(formatEvent("put", eventBody("/", services::toJson(node))));
  std::lock_guard<std::mutex> lock(streamMutex_);
  openingValues_[key] = first;
  return first;
}

std::shared_ptr<DatabaseTree::Stream> DatabaseTree::openStream(const Path& path) {
  auto stream = std::make_shared<Stream>();
  stream->path = path;
  {
    std::lock_guard<std::mutex> lock(streamMutex_);
    if (closed_) {
      stream->closed = true;
      return stream;
    }
    if (streams_.size() >= limits_.maxStreams) {
      return nullptr;
    }
  }
  std::shared_lock<std::shared_mutex> tree(treeMutex_);
  Event first = openingValue(path);
  if (!first) {
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(streamMutex_);
  if (closed_) {
    stream->closed = true;
    return stream;
  }
  if (streams_.size() >= limits_.maxStreams) {
    return nullptr;
  }
  stream->queuedBytes = first->size();
  stream->events.push_back(std::move(first));
  streams_.push_back(stream);
  ++streamsOpened_;
  return stream;
}

void DatabaseTree::closeStream(const std::shared_ptr<Stream>& stream) {
  std::lock_guard<std::mutex> lock(streamMutex_);
  stream->closed = true;
  stream->wake.notify_one();
  std::erase(streams_, stream);
}

bool DatabaseTree::nextEvents(Stream& stream, std::chrono::milliseconds wait, std::vector<Event>& out) {
  out.clear();
  std::unique_lock<std::mutex> lock(streamMutex_);
  stream.sendingBytes = 0;
  stream.wake.wait_for(lock, wait, [&] { return !stream.events.empty() || stream.closed; });
  if (stream.closed) {
    return false;
  }
  out.assign(std::make_move_iterator(stream.events.begin()), std::make_move_iterator(stream.events.end()));
  stream.events.clear();
  stream.sendingBytes = stream.queuedBytes;
  stream.queuedBytes = 0;
  return true;
}

void DatabaseTree::endStreams(bool forGood) {
  std::lock_guard<std::mutex> lock(streamMutex_);
  for (const auto& stream : streams_) {
    stream->closed = true;
    stream->wake.notify_one();
  }
  streams_.clear();
  if (forGood) {
    closed_ = true;
  }
}

size_t DatabaseTree::streamsOpened() const {
  std::lock_guard<std::mutex> lock(streamMutex_);
  return streamsOpened_;
}

size_t DatabaseTree::openStreams() const {
  std::lock_guard<std::mutex> lock(streamMutex_);
  return streams_.size();
}

size_t DatabaseTree::streamBytesHeld() const { return *heldBytes_; }

size_t DatabaseTree::streamsOverrun() const {
  std::lock_guard<std::mutex> lock(streamMutex_);
  return streamsOverrun_;
}

}  // namespace localserver
