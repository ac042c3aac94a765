// FileUtils.h - the engine's file layer: search paths, the writable directory, whole-file reads and
// writes, and a replaceable delegate whose three reads a subclass may override (the decrypting layer).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

// A byte block read from a file. Shrinking keeps the buffer, so a delegate can cut padding in place.
class Data {
 public:
  Data() = default;
  explicit Data(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)), size_(bytes_.size()) {}

  bool isNull() const { return size_ == 0; }
  unsigned char* getBytes() { return bytes_.empty() ? nullptr : bytes_.data(); }
  const unsigned char* getBytes() const { return bytes_.empty() ? nullptr : bytes_.data(); }
  std::size_t getSize() const { return size_; }
  // Only shrinks: the bytes beyond the new size stay allocated until the block goes.
  void setSize(std::size_t size) { size_ = size < bytes_.size() ? size : bytes_.size(); }
  std::string toString() const { return std::string(reinterpret_cast<const char*>(getBytes()), size_); }
  void clear() {
    bytes_.clear();
    size_ = 0;
  }

 private:
  std::vector<unsigned char> bytes_;
  std::size_t size_ = 0;
};

class FileUtils {
 public:
  // The current file layer; a plain one is made on first use.
  static FileUtils* getInstance();
  // Makes `delegate` the file layer and frees the previous one. The new layer takes over the search
  // paths and the writable directory. Game thread only; it first waits for every pending read.
  static void setDelegate(std::unique_ptr<FileUtils> delegate);
  // Held by a read handed to another thread from the moment it is queued until it is done: a layer
  // swap waits until none is held, so a queued read goes through the layer (and key) it was queued
  // under and no layer is freed while a thread reads through it.
  using PendingRead = std::shared_ptr<void>;
  static PendingRead beginPendingRead();

  FileUtils() = default;
  virtual ~FileUtils() = default;
  FileUtils(const FileUtils&) = delete;
  FileUtils& operator=(const FileUtils&) = delete;

  virtual bool init() { return true; }

  // Search paths are kept with a trailing '/'. A relative name is tried under each in order.
  void setSearchPaths(const std::vector<std::string>& paths);
  const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
  void addSearchPath(const std::string& path, bool front = false);

  // The writable directory, made absolute and without a trailing '/'. The host chooses it; tests use a
  // fresh folder.
  void setWritablePath(const std::string& path);
  const std::string& getWritablePath() const { return writablePath_; }

  // An absolute name is returned as it is; a relative one gives the first search-path match, or ""
  // when no search path holds it.
  std::string fullPathForFilename(const std::string& filename) const;
  static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
  bool isFileExist(const std::string& filename) const;
  bool isDirectoryExist(const std::string& dirPath) const;

  // Creates the directory and its missing parents now; true when it exists afterwards.
  bool createDirectory(const std::string& dirPath);
  // Creates it now and hands the outcome to `callback` at the start of a later frame, on the game thread.
  void createDirectory(const std::string& dirPath, std::function<void(bool)> callback);

  // The three reads a delegate may override. A missing file gives an empty result (null buffer).
  virtual std::string getStringFromFile(const std::string& filename);
  virtual Data getDataFromFile(const std::string& filename);
  virtual std::unique_ptr<unsigned char[]> getFileData(const std::string& filename, std::size_t* size);

  // A property list read through this layer's text read (so a decrypting layer decrypts it first).
  // A missing or malformed file gives an empty map and a log line.
  ValueMap getValueMapFromFile(const std::string& filename);

  // Replace the whole content of the file at `fullPath` atomically (temporary file beside it, renamed over
  // it now, fsynced by FileSync's flusher later); false, a log line and the old file untouched on failure.
  bool writeStringToFile(const std::string& text, const std::string& fullPath);
  bool writeDataToFile(const Data& data, const std::string& fullPath);
  bool writeBytesToFile(const void* bytes, std::size_t size, const std::string& fullPath);

 protected:
  // The plain read every override builds on: the stored bytes of a resolved name.
  bool readStoredBytes(const std::string& filename, std::vector<unsigned char>& out) const;
  // The last step of a write: moves the complete temporary file over the target.
  virtual bool replaceFile(const std::string& from, const std::string& to);

 private:
  std::vector<std::string> searchPaths_;
  std::string writablePath_;
};

}  // namespace engine
