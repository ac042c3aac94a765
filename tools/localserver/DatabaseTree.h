// DatabaseTree.h - the local server's realtime database: one JSON tree in memory, kept on disk
// as a snapshot ("database.json") and a journal of the writes since ("database.journal"), and
// the event streams of clients listening to paths in it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "services/app/Variant.h"
#include "services/database/Tree.h"

namespace localserver {

using services::Variant;
using services::database::Path;

struct TreeLimits {
  size_t maxTreeBytes = size_t{512} << 20;  // the JSON size of the whole tree, as it is saved
  // The journal is folded into a new snapshot once it is larger than this and than the snapshot.
  size_t compactBytes = size_t{8} << 20;
  size_t maxStreams = 128;
  // A stream whose unsent events pass this is closed; its client reconnects to a fresh value.
  size_t streamBacklogBytes = size_t{4} << 20;
  // What all streams together may hold, opening values included (one copy of each shared
  // event): past it a stream that is behind is closed and a new one refused.
  size_t streamMemoryBytes = size_t{256} << 20;
};

// kOverlap: an update names one path twice, or a path and a path inside it.
enum class WriteResult { kSaved, kTooDeep, kTooLarge, kOverlap, kNotSaved };

// Every key and string inside `value` is valid UTF-8, so the tree always saves as JSON that
// loads again.
bool hasValidText(const Variant& value);

class DatabaseTree {
 public:
  using Event = std::shared_ptr<const std::string>;
  struct Stream {
    Path path;
    std::deque<Event> events;  // formatted, ready to send
    size_t queuedBytes = 0;
    size_t sendingBytes = 0;  // taken by the stream's thread and being written
    bool closed = false;
    bool overrun = false;          // closed for falling behind
    std::condition_variable wake;  // waited on under the tree's stream lock
  };

  DatabaseTree(std::filesystem::path dir, TreeLimits limits);
  ~DatabaseTree();
  DatabaseTree(const DatabaseTree&) = delete;
  DatabaseTree& operator=(const DatabaseTree&) = delete;

  // Locks the folder against a second server, reads the snapshot and replays the journal. A torn
  // last record is dropped; a damaged record before others, or one refused now, stops or skips
  // with a copy of the whole journal kept aside (a log line says where). False (with a reason)
  // when the folder is in use or the snapshot cannot be read, is damaged or is not JSON: the
  // server must not overwrite it.
  bool open(std::string& error);
  // Folds the journal into the snapshot and releases the folder.
  void close();

  Variant get(const Path& path) const;
  std::string getJson(const Path& path) const;
  // The value with each child of a map cut to true (a scalar as it is).
  std::string getShallowJson(const Path& path) const;
  Variant root() const;
  // Each child of the map at `path` in key order, a slice at a time under the read lock, so
  // writers get in between slices (a child written meanwhile is seen as it is when reached).
  // `visit` must keep no reference past its call.
  void forEachChild(const Path& path,
                    const std::function<void(const std::string&, const Variant&)>& visit) const;

  // Each write is in the journal, flushed to disk, before it is visible or answered.
  WriteResult put(const Path& path, const Variant& value);
  WriteResult patch(const Path& path, const Variant::Map& children);  // keys may be child paths
  WriteResult push(const Path& path, const Variant& value, std::string& key);
  WriteResult remove(const Path& path);

  // A stream starts with the path's whole value. Null when the cap of open streams, or of the
  // memory streams hold, is reached.
  std::shared_ptr<Stream> openStream(const Path& path);
  void closeStream(const std::shared_ptr<Stream>& stream);
  // Waits up to `wait` for events and moves them into `out` (empty when none came). False when
  // the stream must end.
  bool nextEvents(Stream& stream, std::chrono::milliseconds wait, std::vector<Event>& out);
  // Ends every open stream (clients reconnect); `forGood` also refuses new ones.
  void endStreams(bool forGood);
  size_t streamsOpened() const;
  size_t openStreams() const;
  size_t streamsOverrun() const;
  size_t streamBytesHeld() const;

  // The files, for tests.
  std::filesystem::path snapshotFile() const { return dir_ / "database.json"; }
  std::filesystem::path journalFile() const { return dir_ / "database.journal"; }
  size_t weight() const;

 private:
  struct Change {
    Path path;
    Variant value;          // put: the normalised value
    Variant::Map children;  // patch: normalised values by child path
    bool isPatch = false;
  };
  struct Pending {
    uint64_t sequence;
    size_t endOffset;  // the journal's size after this record
    size_t reserved;   // its growth of the tree, counted against the limit until it is applied
    Change change;
  };
  WriteResult commit(Change change);
  bool appendToJournal(const std::string& record);
  bool syncPending(std::unique_lock<std::mutex>& sync);
  bool drainAndCompact();
  void cutUnflushedTail();
  bool brokenNow();
  bool compact();
  bool replayJournal(std::string& error);
  static bool readRecord(std::string_view line, char& op, Path& path, std::string_view& json);
  static bool recordChange(char op, Path path, const Variant& value, Change& change);
  // The largest snapshot or journal this server may have written under its tree limit.
  size_t readLimit() const;
  void apply(const Change& change);
  void queueEvents(const Change& change);
  Event makeEvent(std::string text);
  Event openingValue(const Path& path);
  int64_t estimateGrowth(const Change& change) const;

  const std::filesystem::path dir_;
  const TreeLimits limits_;
  int lockFd_ = -1;
  int journalFd_ = -1;
  size_t journalBytes_ = 0;
  size_t snapshotBytes_ = 0;
  bool foldAfterOpen_ = false;

  // Writers append to the journal one at a time (writeMutex_), then wait until a flush covers
  // their record; whoever flushes applies every flushed change to the tree, in journal order.
  // Lock order: writeMutex_, syncMutex_, pendingMutex_, turnstile_, treeMutex_, streamMutex_.
  std::mutex writeMutex_;
  std::mutex pendingMutex_;
  std::deque<Pending> pending_;  // appended, not yet flushed
  uint64_t appended_ = 0;
  std::mutex syncMutex_;
  std::condition_variable syncCv_;
  bool syncing_ = false;
  bool broken_ = false;  // a flush failed: no more writes
  uint64_t durable_ = 0;
  size_t durableBytes_ = 0;
  // Taken by the writer that applies changes before treeMutex_, and passed by long scans
  // between their slices.
  mutable std::mutex turnstile_;
  mutable std::shared_mutex treeMutex_;
  Variant root_;
  size_t weight_ = 0;
  // Growth of the writes appended and not yet applied: added under writeMutex_ and the shared
  // tree lock, taken off under the exclusive one.
  std::atomic<size_t> inFlight_{0};

  mutable std::mutex streamMutex_;
  std::vector<std::shared_ptr<Stream>> streams_;
  std::mutex openingMutex_;  // taken under the shared tree lock, before streamMutex_
  // Opening values by path, shared while any stream holds one; emptied by every write.
  std::map<std::string, std::weak_ptr<const std::string>> openingValues_;
  std::shared_ptr<std::atomic<size_t>> heldBytes_ = std::make_shared<std::atomic<size_t>>(0);
  size_t streamsOpened_ = 0;
  size_t streamsOverrun_ = 0;
  bool closed_ = false;
};

// One server-sent event.
std::string formatEvent(const std::string& name, const std::string& data);

}  // namespace localserver
