// ParticleSystem.h - a particle emitter described by a value map (the particle designer's keys).
// Headless the emission is kept as data: the configuration, the emission rate, and a count of live
// particles stepped with the mean life span (no random draws, so games stay deterministic); the
// renderer draws particles from the same data.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Color4F.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

class ParticleSystem : public Node {
 public:
  enum class PositionType { FREE, RELATIVE, GROUPED };
  enum class Mode { GRAVITY, RADIUS };
  static constexpr float DURATION_INFINITY = -1.0f;

  // From a property-list file read through the file layer; an unreadable file gives an empty system.
  static ParticleSystem* create(const std::string& plistFile);
  // From a description already read (an empty map gives an empty system).
  static ParticleSystem* create(const ValueMap& dictionary);
  static ParticleSystem* createWithTotalParticles(int count);

  bool initWithDictionary(const ValueMap& dictionary, const std::string& folder = "");

  // The particle picture: a texture, or a rectangle of one through a sprite frame.
  void setTexture(Texture2D* texture);
  Texture2D* getTexture() const { return texture_.get(); }
  void setDisplayFrame(SpriteFrame* frame);
  void setSpriteFrame(SpriteFrame* frame) { setDisplayFrame(frame); }
  SpriteFrame* getDisplayFrame() const { return frame_.get(); }

  void setPositionType(PositionType type) { positionType_ = type; }
  PositionType getPositionType() const { return positionType_; }
  void setAutoRemoveOnFinish(bool remove) { autoRemove_ = remove; }
  bool isAutoRemoveOnFinish() const { return autoRemove_; }
  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  void stopSystem();
  void resetSystem();
  bool isActive() const { return active_; }
  int getParticleCount() const { return static_cast<int>(particles_.size()); }

  int getTotalParticles() const { return totalParticles_; }
  void setTotalParticles(int count) { totalParticles_ = count < 0 ? 0 : count; }
  float getDuration() const { return duration_; }
  void setDuration(float duration) { duration_ = duration; }
  float getLife() const { return life_; }
  float getLifeVar() const { return lifeVar_; }
  float getAngleVar() const { return angleVar_; }
  float getSpeedVar() const { return speedVar_; }
  float getEmissionRate() const { return emissionRate_; }
  void setEmissionRate(float rate) { emissionRate_ = rate; }
  Mode getEmitterMode() const { return mode_; }
  float getAngle() const { return angle_; }
  float getSpeed() const { return speed_; }
  const Vec2& getGravity() const { return gravity_; }
  const Vec2& getPosVar() const { return posVar_; }
  float getStartSize() const { return startSize_; }
  float getEndSize() const { return endSize_; }
  const Color4F& getStartColor() const { return startColor_; }
  const Color4F& getEndColor() const { return endColor_; }
  const std::string& getTextureFileName() const { return textureFile_; }

  void update(float dt) override;
  void onEnter() override;

  ParticleSystem() = default;

 private:
  std::shared_ptr<Texture2D> texture_;
  std::shared_ptr<SpriteFrame> frame_;
  std::string textureFile_;
  PositionType positionType_ = PositionType::FREE;
  Mode mode_ = Mode::GRAVITY;
  BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
  bool autoRemove_ = false;
  bool active_ = true;

  int totalParticles_ = 0;
  float duration_ = DURATION_INFINITY;
  float life_ = 0, lifeVar_ = 0;
  float emissionRate_ = 0;
  float angle_ = 0, angleVar_ = 0, speed_ = 0, speedVar_ = 0;
  Vec2 gravity_, posVar_;
  float startSize_ = 0, endSize_ = 0;
  Color4F startColor_, endColor_;

  float elapsed_ = 0;
  float emitCounter_ = 0;
  std::vector<float> particles_;  // time left for each live particle
};

using ParticleSystemQuad = ParticleSystem;

}  // namespace engine
