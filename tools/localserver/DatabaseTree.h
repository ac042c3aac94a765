// DatabaseTree.h - the local server's realtime database: one JSON tree in memory, saved to a
// file after every write (written whole to a temporary file, then renamed over the old one),
// and the event streams of clients listening to paths in it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/app/Variant.h"
#include "services/database/Tree.h"

namespace localserver {

using services::Variant;
using services::database::Path;

class DatabaseTree {
 public:
  struct Stream {
    Path path;
    std::deque<std::string> events;  // formatted, ready to send
    bool closed = false;
  };

  explicit DatabaseTree(std::filesystem::path file);

  // Reads the saved tree; a missing file is an empty tree. False (with a reason) for a file
  // that cannot be read or is not JSON: the server must not overwrite it.
  bool load(std::string& error);

  Variant get(const Path& path) const;
  Variant root() const;

  // Each write is saved before it is visible; false (and no change) when saving fails.
  bool put(const Path& path, const Variant& value);
  bool patch(const Path& path, const Variant::Map& children);  // keys may be child paths
  bool push(const Path& path, const Variant& value, std::string& key);
  bool remove(const Path& path);

  // A stream starts with the path's whole value.
  std::shared_ptr<Stream> openStream(const Path& path);
  void closeStream(const std::shared_ptr<Stream>& stream);
  // Waits up to `wait` for events and moves them into `out` (a keep-alive when none came).
  // False when the stream must end.
  bool nextEvents(Stream& stream, std::chrono::milliseconds wait, std::string& out);
  // Ends every open stream (clients reconnect); `forGood` also refuses new ones.
  void endStreams(bool forGood);
  size_t streamsOpened() const;
  size_t openStreams() const;

 private:
  bool commit(Variant next, const Path& at, const Variant* patchBody);
  bool save(const Variant& tree);

  const std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  Variant root_;
  std::vector<std::shared_ptr<Stream>> streams_;
  size_t streamsOpened_ = 0;
  bool closed_ = false;
};

// One server-sent event.
std::string formatEvent(const std::string& name, const std::string& data);

}  // namespace localserver
