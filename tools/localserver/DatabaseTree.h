// DatabaseTree.h - the local server's realtime database: one JSON tree in memory, kept on disk
// as a snapshot ("database.json") and a journal of the writes since ("database.journal"), and
// the event streams of clients listening to paths in it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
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
  size_t maxTreeBytes = size_t{512} << 20;  // about the JSON size of the whole tree
  // The journal is folded into a new snapshot once it is larger than this and than the snapshot.
  size_t compactBytes = size_t{8} << 20;
  size_t maxStreams = 128;
  // A stream whose unsent events pass this is closed; its client reconnects to a fresh value.
  size_t streamBacklogBytes = size_t{4} << 20;
};

enum class WriteResult { kSaved, kTooDeep, kTooLarge, kNotSaved };

class DatabaseTree {
 public:
  using Event = std::shared_ptr<const std::string>;
  struct Stream {
    Path path;
    std::deque<Event> events;  // formatted, ready to send
    size_t queuedBytes = 0;
    bool closed = false;
    bool overrun = false;          // closed for falling behind
    std::condition_variable wake;  // waited on under the tree's stream lock
  };

  DatabaseTree(std::filesystem::path dir, TreeLimits limits);
  ~DatabaseTree();
  DatabaseTree(const DatabaseTree&) = delete;
  DatabaseTree& operator=(const DatabaseTree&) = delete;

  // Locks the folder against a second server, reads the snapshot and replays the journal (a
  // damaged tail is dropped with a log line). False (with a reason) when the folder is in use or
  // the snapshot cannot be read or is not JSON: the server must not overwrite it.
  bool open(std::string& error);
  // Folds the journal into the snapshot and releases the folder.
  void close();

  Variant get(const Path& path) const;
  std::string getJson(const Path& path) const;
  Variant root() const;

  // Each write is in the journal, flushed to disk, before it is visible or answered.
  WriteResult put(const Path& path, const Variant& value);
  WriteResult patch(const Path& path, const Variant::Map& children);  // keys may be child paths
  WriteResult push(const Path& path, const Variant& value, std::string& key);
  WriteResult remove(const Path& path);

  // A stream starts with the path's whole value. Null when the cap of open streams is reached.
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
  void apply(const Change& change);
  void queueEvents(const Change& change);
  int64_t estimateGrowth(const Change& change) const;

  const std::filesystem::path dir_;
  const TreeLimits limits_;
  int lockFd_ = -1;
  int journalFd_ = -1;
  size_t journalBytes_ = 0;
  size_t snapshotBytes_ = 0;

  // Writers append to the journal one at a time (writeMutex_), then wait until a flush covers
  // their record; whoever flushes applies every flushed change to the tree, in journal order.
  // Lock order: writeMutex_, syncMutex_, pendingMutex_, treeMutex_, streamMutex_.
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
  mutable std::shared_mutex treeMutex_;
  Variant root_;
  size_t weight_ = 0;

  mutable std::mutex streamMutex_;
  std::vector<std::shared_ptr<Stream>> streams_;
  size_t streamsOpened_ = 0;
  size_t streamsOverrun_ = 0;
  bool closed_ = false;
};

// One server-sent event.
std::string formatEvent(const std::string& name, const std::string& data);

}  // namespace localserver
