// DatabaseTree.cpp - the tree, its file and its event streams.
#include "tools/localserver/DatabaseTree.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/base/Log.h"
#include "services/app/Json.h"
#include "services/database/PushId.h"

namespace localserver {

using namespace services::database;

namespace {

bool isPrefix(const Path& prefix, const Path& path) {
  if (prefix.size() > path.size()) {
    return false;
  }
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (prefix[i] != path[i]) {
      return false;
    }
  }
  return true;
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

std::string eventBody(const std::string& path, const Variant& data) {
  return services::toJson(Variant(Variant::Map{{"path", Variant(path)}, {"data", data}}));
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string formatEvent(const std::string& name, const std::string& data) {
  return "event: " + name + "\ndata: " + data + "\n\n";
}

DatabaseTree::DatabaseTree(std::filesystem::path file) : file_(std::move(file)) {}

bool DatabaseTree::load(std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) {
    return true;
  }
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    error = "cannot read " + file_.string();
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Variant tree;
  if (!services::fromJson(text, tree)) {
    error = file_.string() + " is not JSON";
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  root_ = normalized(tree);
  return true;
}

Variant DatabaseTree::get(const Path& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return valueAt(root_, path);
}

Variant DatabaseTree::root() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return root_;
}

bool DatabaseTree::save(const Variant& tree) {
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  const std::filesystem::path temp = file_.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    return false;
  }
  const bool written = writeAll(fd, services::toJson(tree)) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  std::filesystem::rename(temp, file_, ec);
  return !ec;
}

bool DatabaseTree::commit(Variant next, const Path& at, const Variant* patchBody) {
  // Called with mutex_ held.
  if (!save(next)) {
    engine::log("localserver: cannot save %s; the write is refused", file_.c_str());
    return false;
  }
  root_ = std::move(next);
  for (const auto& stream : streams_) {
    if (isPrefix(stream->path, at)) {
      const std::string relative = slashPath(at, stream->path.size());
      if (patchBody != nullptr) {
        stream->events.push_back(formatEvent("patch", eventBody(relative, *patchBody)));
      } else {
        stream->events.push_back(formatEvent("put", eventBody(relative, valueAt(root_, at))));
      }
    } else if (isPrefix(at, stream->path)) {
      stream->events.push_back(formatEvent("put", eventBody("/", valueAt(root_, stream->path))));
    }
  }
  cv_.notify_all();
  return true;
}

bool DatabaseTree::put(const Path& path, const Variant& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  Variant next = root_;
  setValueAt(next, path, value);
  return commit(std::move(next), path, nullptr);
}

bool DatabaseTree::patch(const Path& path, const Variant::Map& children) {
  std::lock_guard<std::mutex> lock(mutex_);
  Variant next = root_;
  Variant::Map body;
  for (const auto& [key, value] : children) {
    setValueAt(next, childPath(path, key), value);
    body.emplace(key, normalized(value));
  }
  const Variant patchBody(std::move(body));
  return commit(std::move(next), path, &patchBody);
}

bool DatabaseTree::push(const Path& path, const Variant& value, std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  key = generatePushId();
  const Path at = childPath(path, key);
  Variant next = root_;
  setValueAt(next, at, value);
  return commit(std::move(next), at, nullptr);
}

bool DatabaseTree::remove(const Path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  Variant next = root_;
  setValueAt(next, path, Variant());
  return commit(std::move(next), path, nullptr);
}

std::shared_ptr<DatabaseTree::Stream> DatabaseTree::openStream(const Path& path) {
  auto stream = std::make_shared<Stream>();
  stream->path = path;
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) {
    stream->closed = true;
    return stream;
  }
  stream->events.push_back(formatEvent("put", eventBody("/", valueAt(root_, path))));
  streams_.push_back(stream);
  ++streamsOpened_;
  return stream;
}

void DatabaseTree::closeStream(const std::shared_ptr<Stream>& stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  stream->closed = true;
  std::erase(streams_, stream);
}

bool DatabaseTree::nextEvents(Stream& stream, std::chrono::milliseconds wait, std::string& out) {
  std::unique_lock<std::mutex> lock(mutex_);
  cv_.wait_for(lock, wait, [&] { return !stream.events.empty() || stream.closed; });
  if (stream.closed) {
    return false;
  }
  out.clear();
  if (stream.events.empty()) {
    out = formatEvent("keep-alive", "null");
  }
  while (!stream.events.empty()) {
    out += stream.events.front();
    stream.events.pop_front();
  }
  return true;
}

void DatabaseTree::endStreams(bool forGood) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& stream : streams_) {
    stream->closed = true;
  }
  streams_.clear();
  if (forGood) {
    closed_ = true;
  }
  cv_.notify_all();
}

size_t DatabaseTree::streamsOpened() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return streamsOpened_;
}

size_t DatabaseTree::openStreams() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return streams_.size();
}

}  // namespace localserver
