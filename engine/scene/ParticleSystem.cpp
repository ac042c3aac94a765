// ParticleSystem.cpp - the description's keys, and emission stepped per frame.
#include "engine/scene/ParticleSystem.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

// The fallback applies only to a missing key; a value that is present goes through asFloat, even
// where the caller then cuts it down to an integer.
float number(const ValueMap& map, const char* key, float fallback = 0.0f) {
  auto it = map.find(key);
  return it == map.end() ? fallback : it->second.asFloat();
}

std::string text(const ValueMap& map, const char* key) {
  auto it = map.find(key);
  return it == map.end() ? "" : it->second.asString();
}

// Keeps the slash so that a file name can be appended directly: "fx/fire/spark.plist" gives
// "fx/fire/", and a bare file name gives an empty folder.
std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

// A missing description is logged but not fatal: the system is initialised from an empty
// dictionary, with no particles and an emission rate of 0.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  ValueMap dictionary;
  if (FileUtils::getInstance()->isFileExist(plistFile)) {
    dictionary = parsePlist(FileUtils::getInstance()->getStringFromFile(plistFile), plistFile);
  } else {
    log("ParticleSystem: no description %s", plistFile.c_str());
  }
  ParticleSystem* system = makeRef<ParticleSystem>();
  if (!system) return nullptr;
  return initOrNull(system, system->initWithDictionary(dictionary, folderOf(plistFile)));
}

ParticleSystem* ParticleSystem::create(const ValueMap& dictionary) {
  ParticleSystem* system = makeRef<ParticleSystem>();
  if (!system) return nullptr;
  return initOrNull(system, system->initWithDictionary(dictionary));
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
  ParticleSystem* system = makeRef<ParticleSystem>();
  if (!system) return nullptr;
  if (!system->initWithDictionary({})) return initOrNull(system, false);
  // Has to follow the initialisation, which sets the total to 0 for an empty dictionary.
  system->setTotalParticles(count);
  return initOrNull(system, true);
}

bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& folder) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  totalParticles_ = std::max(0, static_cast<int>(number(d, "maxParticles")));
  duration_ = number(d, "duration", DURATION_INFINITY);
  life_ = std::max(0.0f, number(d, "particleLifespan"));
  lifeVar_ = number(d, "particleLifespanVariance");
  // Emitting the full total once per lifespan keeps about that many alive: 100 particles living 2
  // seconds give 50 per second. A lifespan of 0 gives rate 0, which avoids the division and turns
  // emission off in update.
  emissionRate_ = life_ > 0 ? static_cast<float>(totalParticles_) / life_ : 0.0f;
  mode_ = static_cast<int>(number(d, "emitterType")) == 1 ? Mode::RADIUS : Mode::GRAVITY;
  angle_ = number(d, "angle");
  angleVar_ = number(d, "angleVariance");
  speed_ = number(d, "speed");
  speedVar_ = number(d, "speedVariance");
  gravity_ = Vec2(number(d, "gravityx"), number(d, "gravityy"));
  posVar_ = Vec2(number(d, "sourcePositionVariancex"), number(d, "sourcePositionVariancey"));
  startSize_ = number(d, "startParticleSize");
  endSize_ = number(d, "finishParticleSize", startSize_);
  startColor_ = Color4F(number(d, "startColorRed", 1), number(d, "startColorGreen", 1),
                        number(d, "startColorBlue", 1), number(d, "startColorAlpha", 1));
  endColor_ = Color4F(number(d, "finishColorRed", 1), number(d, "finishColorGreen", 1),
                      number(d, "finishColorBlue", 1), number(d, "finishColorAlpha", 1));
  // Without a source key the existing blend_ stays, even if a destination is given.
  if (d.count("blendFuncSource"))
    blend_ = BlendFunc{static_cast<unsigned>(number(d, "blendFuncSource")),
                       static_cast<unsigned>(number(d, "blendFuncDestination"))};
  textureFile_ = text(d, "textureFileName");
  if (!textureFile_.empty()) {
    // The texture name is relative to the description's folder. If the file does not exist,
    // texture_ is left alone and textureFile_ still holds the name.
    const std::string path = folder + textureFile_;
    if (FileUtils::getInstance()->isFileExist(path)) texture_ = TextureCache::getInstance()->addImage(path);
  }
  scheduleUpdate();
  return true;
}

void ParticleSystem::setTexture(Texture2D* texture) {
  texture_ = texture ? texture->shared_from_this() : nullptr;
  // Dropped so that a frame set earlier does not stay paired with a different texture.
  frame_.reset();
}

void ParticleSystem::setDisplayFrame(SpriteFrame* frame) {
  if (!frame) return;
  frame_ = frame->shared();
  texture_ = frame->getSharedTexture();
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  // Removal with cleanup unschedules the update, so a system that is added again needs it
  // registered anew. Node::onEnter has set running_ by now, so it is not registered as paused.
  scheduleUpdate();
}

// Ends emission only; particles already alive age out in update.
void ParticleSystem::stopSystem() {
  active_ = false;
  elapsed_ = duration_;
  emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
  active_ = true;
  elapsed_ = 0;
  particles_.clear();
}

void ParticleSystem::update(float dt) {
  if (active_ && emissionRate_ > 0) {
    const float rate = 1.0f / emissionRate_;
    // Time is not saved up while the system is full, so freed places are not filled in one burst.
    if (static_cast<int>(particles_.size()) < totalParticles_) emitCounter_ += dt;
    // Emits one particle per elapsed interval and carries the remainder over: at 50 per second the
    // interval is 0.02, so a dt of 0.05 emits two and leaves about 0.01.
    while (static_cast<int>(particles_.size()) < totalParticles_ && emitCounter_ > rate) {
      particles_.push_back(life_);
      emitCounter_ -= rate;
    }
    elapsed_ += dt;
    if (duration_ != DURATION_INFINITY && duration_ < elapsed_) stopSystem();
  } else if (active_ && duration_ != DURATION_INFINITY) {
    elapsed_ += dt;
    if (duration_ < elapsed_) stopSystem();
  }
  // Each entry is just the seconds left to live; particles emitted in this step are aged by the
  // same dt.
  for (float& left : particles_) left -= dt;
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](float left) { return left <= 0; }),
                   particles_.end());
  // Kept last because removal may drop the final outside reference; the hold in Node's update
  // callback keeps the object valid until this returns.
  if (!active_ && particles_.empty() && autoRemove_) {
    unscheduleUpdate();
    removeFromParent(true);
  }
}

}  // namespace engine
