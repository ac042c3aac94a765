// PicturePrefetch.h - a sheet's picture read, decrypted and decoded on a thread of its own while the
// launch opens the window (the slowest steps before the first frame, run side by side); loading the
// sheet then finds the texture in the engine's cache instead of decoding the file again.
#pragma once

#include <memory>
#include <string>
#include <thread>

namespace engine {
class FileUtils;
class Texture2D;
}  // namespace engine

class PicturePrefetch {
 public:
  // Starts reading `picture` (a name the search paths resolve) through `layer`: a file layer of its
  // own, never installed, set up as the one that will load the sheet.
  PicturePrefetch(std::unique_ptr<engine::FileUtils> layer, std::string picture);
  ~PicturePrefetch();
  PicturePrefetch(const PicturePrefetch&) = delete;
  PicturePrefetch& operator=(const PicturePrefetch&) = delete;

  // Waits for the decode. When the installed file layer resolves the picture to the file that was
  // read and the cache has no texture for it yet, the texture goes into the engine's texture cache
  // under that file's name and is returned; otherwise null (the sheet then loads it as usual).
  std::shared_ptr<engine::Texture2D> handOver();

 private:
  void read();

  std::unique_ptr<engine::FileUtils> layer_;
  const std::string picture_;
  std::string readFrom_;  // the full name of the file read
  std::shared_ptr<engine::Texture2D> texture_;
  std::thread worker_;
};
