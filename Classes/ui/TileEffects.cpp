// TileEffects.cpp - the marks are plain children found by name, so a removed tile takes them along.
#include "ui/TileEffects.h"

#include <algorithm>

#include "engine/actions/ActionInterval.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "manager/AnimationManager.h"
#include "ui/StormEfx.h"
#include "voq_lib/VOQSpriteWithHue.h"

namespace TileEffects {
namespace {

// Marks tiles as selected or hinted and lays lightning along a matched path. A mark has two parts:
// a child found by its name, and an endless scale pulse on the tile itself, found by its tag.
// Adding a mark first removes one of the same kind, so repeated calls don't pile up children or
// pulses. The path lightnings hang on the given parent instead and end by their own lifetime.
constexpr float kCornerInset = 33.5f;
constexpr float kSparkleHue = 0.34906584f;  // 20 degrees: the selection's sparkle is greener than the hint's

engine::Animation* animationNamed(const char* name) {
  return engine::AnimationCache::getInstance()->getAnimation(name);
}

// The targets are absolute scales, not factors of the current one: scale 0.8 with low 0.9 swings
// between 0.8 and 0.72. The action never ends by itself, so the tag is what removeNamed needs to
// stop it.
void pulse(engine::Node* tile, float scale, float low, float step, int tag) {
  engine::Action* action = engine::RepeatForever::create(engine::Sequence::create(
      engine::ScaleTo::create(step, scale), engine::ScaleTo::create(step, scale * low)));
  action->setTag(tag);
  tile->runAction(action);
}

void removeNamed(engine::Node* tile, const char* name, int pulseTag) {
  if (tile == nullptr) return;
  engine::Node* effect = tile->getChildByName(name);
  // The child stands for the whole mark: without it the tile's actions are left alone, so a second
  // removal does nothing.
  if (effect == nullptr) return;
  tile->removeChild(effect, true);
  tile->stopActionByTag(pulseTag);
}

}  // namespace

void addSelection(engine::Node* tile, float scale, float step) {
  if (tile == nullptr) return;
  removeSelection(tile);
  const engine::Size size = tile->getContentSize();
  // A fully transparent holder of the tile's size, so that removing this one named child takes
  // both the lightning and the sparkle.
  engine::LayerColor* layer =
      engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), size.width, size.height);
  // Leaving before the pulse starts matters: with no named child, removeSelection would return
  // early and the pulse would go on.
  if (layer == nullptr) return;
  layer->setName(kClickEffect);
  tile->addChild(layer);
  if (auto* lightning = VOQSpriteWithHue::createWithSpriteFrameName("effects/lightning02/lightning_01.png")) {
    const float width = lightning->getContentSize().width;
    // Fits the picture to the tile's width and keeps its proportions: a tile 60 wide and a picture
    // 120 wide give 0.5. The check avoids a division by zero.
    if (width > 0) lightning->setScale(size.width / width);
    lightning->setPosition(size.width / 2, size.height / 2);
    if (engine::Animation* frames = animationNamed(AnimationManager::kLightning02))
      lightning->runAction(engine::RepeatForever::create(engine::Animate::create(frames)));
    lightning->setTag(100);
    layer->addChild(lightning);
  }
  if (auto* sparkle = VOQSpriteWithHue::createWithSpriteFrameName("effects/selected_effect_01.png")) {
    sparkle->setPosition(kCornerInset, size.height - kCornerInset);
    sparkle->setHue(kSparkleHue);
    if (engine::Animation* frames = animationNamed(AnimationManager::kHintEffect))
      sparkle->runAction(engine::Animate::create(frames));
    layer->addChild(sparkle);
  }
  pulse(tile, scale, 0.9f, step, kSelectionPulseTag);
}

void removeSelection(engine::Node* tile) { removeNamed(tile, kClickEffect, kSelectionPulseTag); }

void addHintMark(engine::Node* tile, float scale) {
  if (tile == nullptr) return;
  removeHintMark(tile);
  // Without its picture the mark is an empty sprite: the hint still shows as the pulse, and the mark
  // is found by name.
  engine::Sprite* mark = engine::Sprite::createWithSpriteFrameName("effects/selected_effect_01.png");
  if (mark == nullptr) mark = engine::Sprite::create();
  if (mark != nullptr) {
    mark->setName(kHintEffect);
    mark->setPosition(kCornerInset, tile->getContentSize().height - kCornerInset);
    if (engine::Animation* frames = animationNamed(AnimationManager::kHintEffect))
      mark->runAction(engine::Animate::create(frames));
    tile->addChild(mark);
  }
  pulse(tile, scale, 0.95f, 0.1f, kHintPulseTag);
}

void removeHintMark(engine::Node* tile) { removeNamed(tile, kHintEffect, kHintPulseTag); }

void addPathLightning(engine::Node* parent, int n, std::initializer_list<ZunkelPoint> corners, int z) {
  if (parent == nullptr) return;
  const ZunkelPoint* points = corners.begin();
  const int count = std::min(n, static_cast<int>(corners.size()));
  // Both the list's size and three segments limit the loop: n = 4 with four corners joins 0-1, 1-2
  // and 2-3, while n below 2 draws nothing.
  for (int i = 0; i + 1 < count && i < 3; ++i) {
    StormEfx* storm = StormEfx::create(1, 8);
    if (storm == nullptr) continue;
    // Points stand 48 apart until 96 or less is left to the corner, and are rebuilt every 20
    // updates.
    storm->initStorm(engine::Vec2(points[i].x, points[i].y), engine::Vec2(points[i + 1].x, points[i + 1].y),
                     0.5f, 48, 20, 96);
    storm->lifetime = 0.3f;
    parent->addChild(storm, z);
  }
}

}  // namespace TileEffects
