// AnimationManager.h - the game's recurring effects: the named frame animations, the tile intros of a
// new level, particle effects from encrypted descriptions and the popups' opening zoom. Keeps no state:
// what it makes lives in the engine's caches and the scene graph.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Animation.h"
#include "engine/scene/ParticleSystem.h"
#include "manager/BaseSingleton.h"

class AnimationManager : public BaseSingleton<AnimationManager> {
 public:
  // Names of the frame animations in the engine's animation cache.
  static constexpr const char* kFireEffect = "fireEffect";
  static constexpr const char* kHintEffect = "hintEffect";
  static constexpr const char* kButterfly = "butterfly01";
  static constexpr const char* kExplosion = "effect03";
  static constexpr const char* kCircleLoadingBar = "CircleLoadingBar";
  static constexpr const char* kLightning02 = "lightning02Effect";

  static constexpr const char* kArrivalParticles = "effects/particle_texture.plist";
  static constexpr const char* kArrivalParticleFrame = "particle/iap_eff_texture.png";
  static constexpr int kArrivalParticleZOrder = 100;

  static constexpr float kTileFadeSeconds = 0.125f;
  static constexpr float kZoomDelay = 0.125f;
  static constexpr float kZoomSeconds = 0.3f;

  ~AnimationManager() override = default;

  // Registers the six named animations; the sprite sheets must be in the frame cache.
  virtual void init();

  // The frames format(from)..format(to) that the frame cache has, `delay` s each; forever / `loops` times.
  static engine::Animation* createAnimationWithLoop(const char* format, int from, int to, float delay);
  static engine::Animation* createAnimation(const char* format, int from, int to, float delay, int loops);

  // A particle system from an encrypted description, at the node's centre or at `position`, with
  // `frame` as its picture when not empty, added to the node at `z`.
  static engine::ParticleSystem* addParticleEffectToNode(engine::Node* node, const std::string& plist, int z,
                                                         const std::string& frame);
  static void addParticleEffectToNode(engine::Node* node, const std::string& plist,
                                      const engine::Vec2& position, int z, const std::string& frame);
  // The arrival sparkle on a tile, moving with it.
  static void addParticleEffect(engine::Node* tile);
  // A popup panel's opening: hidden and at scale 0, then back to its scale.
  static void zoomInEffect(engine::Node* node);

  // The tile intros, one tile per call. `onDone` runs when the bottom-right tile has arrived.
  using Done = std::function<void()>;
  static void tilesShowingActionDisplayFromTopToBottom(engine::Node* tile, engine::Node* picture,
                                                       const engine::Vec2& position, int rows, int columns,
                                                       int row, int column, const Done& onDone,
                                                       engine::Node* background, float scale);
  static void tilesShowingActionDisplayFromLeftToRight(engine::Node* tile, engine::Node* picture,
                                                       const engine::Vec2& position, int rows, int columns,
                                                       int row, int column, const Done& onDone,
                                                       engine::Node* background, float scale);
  static void showingTilesByRowsAndColumsAction(engine::Node* tile, engine::Node* picture,
                                                const engine::Vec2& position, int rows, int columns, int row,
                                                int column, int index, const Done& onDone,
                                                engine::Node* background, float scale);
  static void tilesShowingActionFadeFromTopAndBottomToCenter(engine::Node* tile, engine::Node* picture,
                                                             const engine::Vec2& position, int rows,
                                                             int columns, int row, int column, int index,
                                                             const Done& onDone, engine::Node* background);
  static void tilesShowingActionFadeFromLeftToRight(engine::Node* tile, engine::Node* picture,
                                                    const engine::Vec2& position, int rows, int columns,
                                                    int row, int column, int index, const Done& onDone,
                                                    engine::Node* background);
  static void tilesShowingActionFadeFromRightToLeft(engine::Node* tile, engine::Node* picture,
                                                    const engine::Vec2& position, int rows, int columns,
                                                    int row, int column, int index, const Done& onDone,
                                                    engine::Node* background);
  static void tilesShowingActionFadeFromTopToBottom(engine::Node* tile, engine::Node* picture,
                                                    const engine::Vec2& position, int rows, int columns,
                                                    int row, int column, int index, const Done& onDone,
                                                    engine::Node* background);

 protected:
  friend class BaseSingleton<AnimationManager>;
  AnimationManager() = default;

 private:
  struct Intro {
    bool flyIn = false;
    float delay = 0.0f;  // of this tile
    float unit = 0.0f;   // of the background pulse
    bool pulse = false;
  };
  static void runIntro(engine::Node* tile, engine::Node* picture, const engine::Vec2& position, int rows,
                       int columns, int row, int column, const Done& onDone, engine::Node* background,
                       float scale, const Intro& intro);
};
