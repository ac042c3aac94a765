// FileUtils.cpp - the plain file layer over std::filesystem and stdio.
#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/platform/FileSync.h"
#include "engine/platform/GameThread.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
// The owner lives on the game thread; the loader thread reads the current layer through the atomic.
std::mutex& ownerMutex() {
  static std::mutex m;
  return m;
}
std::unique_ptr<FileUtils>& owner() {
  static std::unique_ptr<FileUtils> instance;
  return instance;
}
std::atomic<FileUtils*> g_current{nullptr};

// The reads queued for other threads; never destroyed, as a loader may finish one at exit.
struct PendingReads {
  std::mutex mutex;
  std::condition_variable done;
  std::size_t count = 0;
};
PendingReads& pendingReads() {
  static PendingReads& reads = *new PendingReads;
  return reads;
}

std::string withTrailingSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

bool isRegularFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}
}  // namespace

FileUtils* FileUtils::getInstance() {
  FileUtils* current = g_current.load(std::memory_order_acquire);
  if (current != nullptr) return current;
  std::lock_guard<std::mutex> lock(ownerMutex());
  if (!owner()) {
    owner() = std::make_unique<FileUtils>();
    owner()->init();
    g_current.store(owner().get(), std::memory_order_release);
  }
  return owner().get();
}

FileUtils::PendingRead FileUtils::beginPendingRead() {
  PendingReads& reads = pendingReads();
  {
    std::lock_guard<std::mutex> lock(reads.mutex);
    ++reads.count;
  }
  return PendingRead(&reads, [](void* p) {
    auto* pending = static_cast<PendingReads*>(p);
    {
      std::lock_guard<std::mutex> lock(pending->mutex);
      --pending->count;
    }
    pending->done.notify_all();
  });
}

void FileUtils::setDelegate(std::unique_ptr<FileUtils> delegate) {
  if (!delegate) return;
  PendingReads& reads = pendingReads();
  std::unique_lock<std::mutex> pending(reads.mutex);
  reads.done.wait(pending, [&] { return reads.count == 0; });
  std::lock_guard<std::mutex> lock(ownerMutex());
  std::unique_ptr<FileUtils>& instance = owner();
  if (instance) {
    delegate->searchPaths_ = instance->searchPaths_;
    delegate->writablePath_ = instance->writablePath_;
  }
  g_current.store(delegate.get(), std::memory_order_release);
  instance = std::move(delegate);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  searchPaths_.clear();
  for (const std::string& p : paths) {
    if (!p.empty()) searchPaths_.push_back(withTrailingSlash(p));
  }
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
  if (path.empty()) return;
  const std::string p = withTrailingSlash(path);
  if (front) {
    searchPaths_.insert(searchPaths_.begin(), p);
  } else {
    searchPaths_.push_back(p);
  }
}

void FileUtils::setWritablePath(const std::string& path) {
  // Kept absolute: a relative folder would be resolved through the search paths, its files never found
  // there and then written over as if new.
  std::error_code ec;
  const fs::path absolute = path.empty() ? fs::path() : fs::absolute(path, ec).lexically_normal();
  writablePath_ = ec ? path : absolute.string();
  while (writablePath_.size() > 1 && writablePath_.back() == '/') writablePath_.pop_back();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
  if (filename.empty()) return "";
  if (isAbsolutePath(filename)) return filename;
  for (const std::string& dir : searchPaths_) {
    const std::string candidate = dir + filename;
    std::error_code ec;
    if (fs::exists(candidate, ec)) return candidate;
  }
  return "";
}

bool FileUtils::isFileExist(const std::string& filename) const {
  return isRegularFile(fullPathForFilename(filename));
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
  const std::string full = fullPathForFilename(dirPath);
  std::error_code ec;
  return !full.empty() && fs::is_directory(full, ec);
}

bool FileUtils::createDirectory(const std::string& dirPath) {
  if (dirPath.empty()) return false;
  std::error_code ec;
  fs::create_directories(dirPath, ec);
  if (fs::is_directory(dirPath, ec)) return true;
  log("FileUtils: could not create directory %s", dirPath.c_str());
  return false;
}

void FileUtils::createDirectory(const std::string& dirPath, std::function<void(bool)> callback) {
  const bool ok = createDirectory(dirPath);
  if (callback) postToGameThread([callback = std::move(callback), ok] { callback(ok); });
}

bool FileUtils::readStoredBytes(const std::string& filename, std::vector<unsigned char>& out) const {
  out.clear();
  const std::string full = fullPathForFilename(filename);
  if (!isRegularFile(full)) return false;
  std::FILE* f = std::fopen(full.c_str(), "rb");
  if (f == nullptr) return false;
  unsigned char chunk[64 * 1024];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  if (!ok) {
    log("FileUtils: read failed for %s", full.c_str());
    out.clear();
  }
  return ok;
}

std::string FileUtils::getStringFromFile(const std::string& filename) {
  std::vector<unsigned char> bytes;
  readStoredBytes(filename, bytes);
  return std::string(bytes.begin(), bytes.end());
}

Data FileUtils::getDataFromFile(const std::string& filename) {
  std::vector<unsigned char> bytes;
  readStoredBytes(filename, bytes);
  return Data(std::move(bytes));
}

std::unique_ptr<unsigned char[]> FileUtils::getFileData(const std::string& filename, std::size_t* size) {
  if (size != nullptr) *size = 0;
  std::vector<unsigned char> bytes;
  if (!readStoredBytes(filename, bytes) || bytes.empty()) return nullptr;
  auto buffer = std::make_unique<unsigned char[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), buffer.get());
  if (size != nullptr) *size = bytes.size();
  return buffer;
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) {
  const std::string text = getStringFromFile(filename);
  if (text.empty()) {
    log("FileUtils: no property list at %s", filename.c_str());
    return ValueMap();
  }
  return parsePlist(text, filename);
}

bool FileUtils::writeBytesToFile(const void* bytes, std::size_t size, const std::string& fullPath) {
  if (fullPath.empty()) return false;
  // The new content goes to a temporary file beside the target and replaces it only once it is
  // complete, so a killed process or a full disk leaves the old file whole. The rename happens here,
  // so nothing a caller has seen returned is lost with the process; the fsync that makes it survive
  // a power cut is the background flusher's, off the calling (game) thread.
  const std::string temp = fullPath + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) {
    log("FileUtils: cannot open %s for writing", temp.c_str());
    return false;
  }
  bool ok = size == 0 || std::fwrite(bytes, 1, size, f) == size;
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  // Held open across the rename, so the replaced file is released by the flusher, not here.
  const int replaced = ok ? ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC) : -1;
  ok = ok && replaceFile(temp, fullPath);
  if (!ok) {
    if (replaced >= 0) ::close(replaced);
    std::remove(temp.c_str());
    log("FileUtils: write failed for %s", fullPath.c_str());
    return false;
  }
  scheduleFileSync(fullPath, replaced);
  return true;
}

bool FileUtils::replaceFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) {
  return writeBytesToFile(text.data(), text.size(), fullPath);
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) {
  return writeBytesToFile(data.getBytes(), data.getSize(), fullPath);
}

}  // namespace engine
