// AnimationManager.cpp - frame animations, tile intros, particles and the popup zoom.
#include "manager/AnimationManager.h"

#include <cstdio>
#include <vector>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "manager/EncryptManager.h"

namespace {

using engine::Vec2;

// The format must take exactly one int: "effects/fire/fire_0%02d.png" with 1 gives
// "effects/fire/fire_001.png". A name longer than 255 characters is cut off.
std::string frameName(const char* format, int number) {
  char name[256];
  std::snprintf(name, sizeof name, format, number);
  return name;
}

// Frames the cache doesn't know are left out rather than failing the animation, so it plays
// shorter by one delay for each. The sprite sheets must therefore be loaded before this runs.
engine::Animation* animationOf(const std::vector<std::string>& names, float delay, unsigned loops) {
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  engine::Animation* animation = engine::Animation::create();
  int missing = 0;
  for (const std::string& name : names) {
    if (engine::SpriteFrame* frame = cache->getSpriteFrameByName(name))
      animation->addSpriteFrame(frame);
    else
      ++missing;
  }
  // A missing frame implies at least one name, so names[0] exists here. The log shows the first
  // name of the list, which helps to identify the animation but need not be the missing frame.
  if (missing > 0)
    engine::log("AnimationManager: %d frame(s) missing, first asked '%s'", missing, names[0].c_str());
  animation->setDelayPerUnit(delay);
  animation->setLoops(loops);
  return animation;
}

// Both ends are included: 0 to 22 gives 23 names. A `from` above `to` gives an empty list and so
// an animation without frames.
std::vector<std::string> frameRange(const char* format, int from, int to) {
  std::vector<std::string> names;
  for (int i = from; i <= to; ++i) names.push_back(frameName(format, i));
  return names;
}

// Engine loop counts: -1 means without end (its largest unsigned value).
unsigned loopCount(int loops) {
  // Every negative count is treated as endless, not just -1; other values pass through, so 1 plays
  // once.
  return loops < 0 ? engine::Animation::LOOP_FOREVER : static_cast<unsigned>(loops);
}

// An empty or unknown name leaves the particles with the picture they already have; only the
// unknown name is logged.
void setFrame(engine::ParticleSystem* particles, const std::string& frame) {
  if (frame.empty()) return;
  engine::SpriteFrame* picture = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
  if (picture == nullptr) {
    engine::log("AnimationManager: no particle picture '%s'", frame.c_str());
    return;
  }
  particles->setDisplayFrame(picture);
}

}  // namespace

// Builds the shared animations once and stores them under the k... names, by which other code can
// fetch them from the cache. Frames are looked up during this call, so their sprite sheets have to
// be in the SpriteFrameCache beforehand.
void AnimationManager::init() {
  engine::AnimationCache* cache = engine::AnimationCache::getInstance();
  cache->addAnimation(createAnimationWithLoop("effects/fire/fire_0%02d.png", 1, 10, 0.1f), kFireEffect);
  cache->addAnimation(createAnimationWithLoop("effects/selected_effect_%02d.png", 1, 9, 0.1f), kHintEffect);
  // Frame 02 is listed again after 03 so the wings go back the way they came: 1, 2, 3, 2 and then
  // 1 again, a cycle of 4 x 0.1 = 0.4 seconds without a jump.
  cache->addAnimation(animationOf({"effects/butterfly/01.png", "effects/butterfly/02.png",
                                   "effects/butterfly/03.png", "effects/butterfly/02.png"},
                                  0.1f, engine::Animation::LOOP_FOREVER),
                      kButterfly);
  // Plays a single time: 23 frames at 0.04 seconds each, about 0.92 seconds.
  cache->addAnimation(createAnimation("effects/clicked_eff/sk_%02d.png", 0, 22, 0.04f, 1), kExplosion);
  cache->addAnimation(createAnimation("circle_loading_bar_%02d.png", 1, 2, 0.1f, -1), kCircleLoadingBar);
  cache->addAnimation(createAnimationWithLoop("effects/lightning02/lightning_%02d.png", 1, 22, 0.04f),
                      kLightning02);
}

engine::Animation* AnimationManager::createAnimationWithLoop(const char* format, int from, int to,
                                                             float delay) {
  return createAnimation(format, from, to, delay, -1);
}

engine::Animation* AnimationManager::createAnimation(const char* format, int from, int to, float delay,
                                                     int loops) {
  return animationOf(frameRange(format, from, to), delay, loopCount(loops));
}

// Builds the particle system from an encrypted plist that EncryptManager turns into a value map,
// and adds it to the node. Returns null, with nothing added, when the node is null or the system
// can't be created, so callers must check before using the result.
engine::ParticleSystem* AnimationManager::addParticleEffectToNode(engine::Node* node,
                                                                  const std::string& plist, int z,
                                                                  const std::string& frame) {
  if (node == nullptr) return nullptr;
  engine::ParticleSystem* particles =
      engine::ParticleSystem::create(EncryptManager::getInstance()->getValueMapFromEncryptedFile(plist));
  if (particles == nullptr) return nullptr;
  // Half the content size is the middle of the node in its own coordinates, which are the ones a
  // child is placed in.
  particles->setPosition(node->getContentSize().width / 2, node->getContentSize().height / 2);
  setFrame(particles, frame);
  node->addChild(particles, z);
  return particles;
}

// Uses the centring overload and then moves the result, so `position` is in the node's coordinates
// too. Does nothing when that overload returns null.
void AnimationManager::addParticleEffectToNode(engine::Node* node, const std::string& plist,
                                               const engine::Vec2& position, int z,
                                               const std::string& frame) {
  if (engine::ParticleSystem* particles = addParticleEffectToNode(node, plist, z, frame))
    particles->setPosition(position);
}

// The landing effect of an intro tile; runIntro's arrival step calls it with the tile that has
// just landed.
void AnimationManager::addParticleEffect(engine::Node* tile) {
  engine::ParticleSystem* particles =
      addParticleEffectToNode(tile, kArrivalParticles, kArrivalParticleZOrder, kArrivalParticleFrame);
  if (particles != nullptr) particles->setPositionType(engine::ParticleSystem::PositionType::GROUPED);
}

void AnimationManager::zoomInEffect(engine::Node* node) {
  if (node == nullptr) return;
  // Read before the scale is set to 0, because it is the size the zoom ends at. Callers must give
  // the node its final scale before calling this.
  const float scale = node->getScale();
  node->setVisible(false);
  node->setScale(0.0f);
  node->runAction(
      engine::Sequence::create(engine::DelayTime::create(kZoomDelay), engine::Show::create(),
                               engine::EaseBackOut::create(engine::ScaleTo::create(kZoomSeconds, scale))));
}

// Shared by all the tile intros, which differ only in the Intro values they pass: whether the tile
// flies in or just fades, how long it waits, how long one half of the board's pulse lasts, and
// whether it pulses. It is called once per tile, and the tile at the last row and column carries
// the onDone call for the whole grid.
void AnimationManager::runIntro(engine::Node* tile, engine::Node* picture, const engine::Vec2& position,
                                int rows, int columns, int row, int column, const Done& onDone,
                                engine::Node* background, float scale, const Intro& intro) {
  // Rows and columns count from 1 here, so the bottom-right tile of an 8 x 10 grid is (8, 10). The
  // choice goes by grid position, not by which tile has the longest delay.
  const bool last = row == rows && column == columns;
  if (tile == nullptr || picture == nullptr) {
    // The level must still start when its last tile cannot be shown.
    engine::log("AnimationManager: an intro tile (%d, %d) is missing", row, column);
    if (last && onDone) onDone();
    return;
  }
  // The arrival step holds the background weakly: it may go before the tile lands.
  const engine::WeakRef<engine::Node> weakBackground(background);
  // Everything is captured by value because the step runs long after this call has returned, when
  // the caller's references may be gone.
  auto arrival = [column, last, onDone, weakBackground, intro](engine::Node* landed) {
    // Only tiles in even columns get particles, which halves the number of particle systems on an
    // even-width grid.
    if (column % 2 == 0) addParticleEffect(landed);
    engine::Node* board = weakBackground.get();
    if (intro.flyIn && intro.pulse && board != nullptr) {
      // Swells the background to 1.1 x 1.05 and back, each half lasting `unit` seconds. It ends at
      // scale 1, whatever scale the background had before.
      board->runAction(engine::Sequence::create(
          engine::EaseBackIn::create(engine::ScaleTo::create(intro.unit, 1.1f, 1.05f)),
          engine::EaseBackOut::create(engine::ScaleTo::create(intro.unit, 1.0f))));
    }
    // Runs after the last tile's delay and fade, so whatever onDone starts waits for that tile to
    // arrive.
    if (last && onDone) onDone();
  };

  if (intro.flyIn) {
    // The tile starts 100 to the left and 100 above its place, transparent, turned by -90 degrees
    // and three times its size. The values are set at once, so nothing shows at the final place
    // during the delay.
    tile->setPosition(position + Vec2(-100.0f, 100.0f));
    tile->setOpacity(0);
    tile->setRotation(-90.0f);
    tile->setScale(3.0f);
    tile->runAction(engine::Sequence::create(
        engine::DelayTime::create(intro.delay),
        engine::Spawn::create(engine::FadeIn::create(kTileFadeSeconds),
                              engine::RotateTo::create(kTileFadeSeconds, 0.0f),
                              engine::ScaleTo::create(kTileFadeSeconds, scale),
                              engine::EaseBackIn::create(engine::MoveTo::create(kTileFadeSeconds, position))),
        engine::CallFuncN::create(arrival)));
  } else {
    // The fading variant changes opacity alone: `position` and `scale` aren't applied, so the
    // caller must have placed and scaled the tile already.
    tile->setOpacity(0);
    tile->runAction(engine::Sequence::create(engine::DelayTime::create(intro.delay),
                                             engine::FadeIn::create(kTileFadeSeconds),
                                             engine::CallFuncN::create(arrival)));
  }
  // The picture is faded by its own action, with the tile's delay and duration, so that the two
  // appear together.
  picture->setOpacity(0);
  picture->runAction(engine::Sequence::create(engine::DelayTime::create(intro.delay),
                                              engine::FadeIn::create(kTileFadeSeconds)));
}

void AnimationManager::tilesShowingActionDisplayFromTopToBottom(engine::Node* tile, engine::Node* picture,
                                                                const engine::Vec2& position, int rows,
                                                                int columns, int row, int column,
                                                                const Done& onDone, engine::Node* background,
                                                                float scale) {
  // Spreads the starts over half a second, one step per row. With 8 rows the unit is 0.0625: row 1
  // starts after 0.0625 seconds and row 8 after 0.5. `rows` must be at least 1, as it is the
  // divisor.
  const float unit = 0.5f / static_cast<float>(rows);
  runIntro(tile, picture, position, rows, columns, row, column, onDone, background, scale,
           {true, unit * static_cast<float>(row), unit, true});
}

void AnimationManager::tilesShowingActionDisplayFromLeftToRight(engine::Node* tile, engine::Node* picture,
                                                                const engine::Vec2& position, int rows,
                                                                int columns, int row, int column,
                                                                const Done& onDone, engine::Node* background,
                                                                float scale) {
  // The same spread taken by column: with 10 columns the unit is 0.05, so column 3 starts after
  // 0.15 seconds and column 10 after 0.5. Tiles of one column start together.
  const float unit = 0.5f / static_cast<float>(columns);
  runIntro(tile, picture, position, rows, columns, row, column, onDone, background, scale,
           {true, unit * static_cast<float>(column), unit, true});
}

void AnimationManager::showingTilesByRowsAndColumsAction(engine::Node* tile, engine::Node* picture,
                                                         const engine::Vec2& position, int rows, int columns,
                                                         int row, int column, int index, const Done& onDone,
                                                         engine::Node* background, float scale) {
  const int count = rows * columns;
  // Counts from both ends towards the middle, with `index` running from 0 to count - 1. For 40
  // tiles, 0 and 39 give 0, while 19 and 20 give 19, so the first and last tiles start together
  // and the middle pair comes last, after 19 / 40 = 0.475 seconds.
  const int k = index < count / 2 ? index : count - 1 - index;
  const float unit = 1.0f / static_cast<float>(count);
  runIntro(tile, picture, position, rows, columns, row, column, onDone, background, scale,
           {true, unit * static_cast<float>(k), unit, k < count / 2});
}

void AnimationManager::tilesShowingActionFadeFromTopAndBottomToCenter(
    engine::Node* tile, engine::Node* picture, const engine::Vec2& position, int rows, int columns, int row,
    int column, int /*index*/, const Done& onDone, engine::Node* background) {
  // Mirrors the lower half onto the upper one: of 8 rows, 4 and 5 both give 4, and 1 and 8 both
  // give 1, so delays run from 0.125 seconds at the edges to 0.5 in the centre. With 7 rows the
  // middle row 4 gives 4 and stands alone.
  const int k = row > rows / 2 ? rows + 1 - row : row;
  runIntro(tile, picture, position, rows, columns, row, column, onDone, background, 1.0f,
           {false, static_cast<float>(k) / static_cast<float>(rows), 0.0f, false});
}

void AnimationManager::tilesShowingActionFadeFromLeftToRight(engine::Node* tile, engine::Node* picture,
                                                             const engine::Vec2& position, int rows,
                                                             int columns, int row, int column, int /*index*/,
                                                             const Done& onDone, engine::Node* background) {
  runIntro(tile, picture, position, rows, columns, row, column, onDone, background, 1.0f,
           {false, 0.5f / static_cast<float>(columns) * static_cast<float>(column), 0.0f, false});
}

void AnimationManager::tilesShowingActionFadeFromRightToLeft(engine::Node* tile, engine::Node* picture,
                                                             const engine::Vec2& position, int rows,
                                                             int columns, int row, int column, int /*index*/,
                                                             const Done& onDone, engine::Node* background) {
  runIntro(tile, picture, position, rows, columns, row, column, onDone, background, 1.0f,
           {false, 0.5f / static_cast<float>(columns) * static_cast<float>(columns - column), 0.0f, false});
}

void AnimationManager::tilesShowingActionFadeFromTopToBottom(engine::Node* tile, engine::Node* picture,
                                                             const engine::Vec2& position, int rows,
                                                             int columns, int row, int column, int /*index*/,
                                                             const Done& onDone, engine::Node* background) {
  runIntro(tile, picture, position, rows, columns, row, column, onDone, background, 1.0f,
           {false, 0.5f / static_cast<float>(rows) * static_cast<float>(row), 0.0f, false});
}
