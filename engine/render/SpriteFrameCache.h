// SpriteFrameCache.h - sprite frames by name, loaded from property-list sprite sheets. The sheet and
// its picture are read through the engine's file layer, so a decrypting delegate applies to both.
// A sheet whose picture is not on disk still gives its frames, over a placeholder texture of the
// sheet's size, so every screen can be built (and drawn with placeholders) without the art.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/render/SpriteFrame.h"

namespace engine {

class SpriteFrameCache {
 public:
  static SpriteFrameCache* getInstance();
  static void destroyInstance();

  // Reads the sheet (formats 0 to 3 of the usual packer output); its picture is the sheet's
  // "textureFileName" next to it, else the sheet's name with ".png". False when the sheet cannot be
  // read. Loading the same sheet again changes nothing.
  bool addSpriteFramesWithFile(const std::string& plist);
  // The same with the picture given.
  bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
  // From the sheet's text (already read), for loaders that read it themselves.
  bool addSpriteFramesWithPlistText(const std::string& plistText, const std::string& plistPath,
                                    const std::string& textureFile);
  bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

  void addSpriteFrame(std::shared_ptr<SpriteFrame> frame, const std::string& name);
  // Null (and nothing logged) when there is no such frame.
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;
  std::shared_ptr<SpriteFrame> getSharedSpriteFrame(const std::string& name) const;
  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFrames();
  // Forgets every frame cut from that picture; a sheet left without frames counts as not loaded.
  void removeSpriteFramesOf(const Texture2D* texture);
  size_t frameCount() const;
  // The frames cut from that picture.
  std::vector<std::shared_ptr<SpriteFrame>> framesOf(const Texture2D* texture) const;

 private:
  SpriteFrameCache() = default;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<SpriteFrame>> frames_;
  std::set<std::string> loadedSheets_;
  std::map<std::string, std::vector<std::string>> sheetFrames_;  // the frames each sheet added
};

}  // namespace engine
