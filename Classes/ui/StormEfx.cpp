// StormEfx.cpp - the stroke's points, its per-frame pieces and its end.
#include "ui/StormEfx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Sprite.h"

// Draws lightning as a chain of sprite pieces between two points. initStorm stores the ends and
// spacing, update turns them into a list of points and counts the lifetime down, and draw
// stretches one piece between each two neighbours. Nothing shows until the first update has filled
// the list. The points hold no randomness; the flicker comes from draw picking picture and
// thickness anew each time.
StormEfx* StormEfx::create(int first, int second) {
  auto* storm = engine::makeRef<StormEfx>();
  if (!storm) return nullptr;
  return engine::initOrNull(storm, storm->init(first, second));
}

bool StormEfx::init(int first, int second) {
  if (!Node::init()) return false;
  firstArgument = first;
  secondArgument = second;
  scheduleUpdate();
  return true;
}

void StormEfx::initStorm(const engine::Vec2& from, const engine::Vec2& to, float strokeWidth, float pointStep,
                         int framesBetweenRebuilds, float stop) {
  start = from;
  end = to;
  width = std::clamp(strokeWidth, 0.5f, 2.0f);
  step = pointStep;
  intervalFrames = framesBetweenRebuilds;
  stopDistance = stop;
  // Zero makes the very next update rebuild the points, whatever the interval.
  frameCounter = 0;
}

std::vector<engine::Vec2> StormEfx::strokePoints(const engine::Vec2& from, const engine::Vec2& to,
                                                 float pointStep, float stop) {
  std::vector<engine::Vec2> out;
  engine::Vec2 p = from;
  while (true) {
    out.push_back(p);
    const float d = p.distance(to);
    // A step of 0 or less would never arrive, and one longer than what is left would pass the end and
    // swing about it: either ends the walk.
    if (d <= stop || pointStep <= 0.0f || d < pointStep) break;
    p = p + (to - p) * (pointStep / d);
  }
  out.push_back(to);
  return out;
}

void StormEfx::update(float dt) {
  if (lifetime < 0.0f) {
    // Removal may free this object, so no member is touched after it.
    removeFromParent(true);
    return;
  }
  if (--frameCounter <= 0) {
    frameCounter = intervalFrames;
    points = strokePoints(start, end, step, stopDistance);
  }
  lifetime -= dt;
}

void StormEfx::draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) {
  Node::draw(renderer, nodeToWorld);
  if (points.size() < 2) return;
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const engine::Vec2& a = points[i];
    const engine::Vec2& b = points[i + 1];
    const float length = a.distance(b);
    const float angle = std::atan2(b.y - a.y, b.x - a.x);
    char name[64];
    std::snprintf(name, sizeof name, kPieceFrameFormat, engine::random_int(1, kPieceKinds));
    const float thickness = engine::random_real(1.05f, 1.1f);
    engine::SpriteFrame* frame = frames->getSpriteFrameByName(name);
    engine::Sprite* piece = frame != nullptr ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
    if (piece == nullptr || piece->getContentSize().height <= 0.0f) {
      if (!missingPieceLogged) engine::log("StormEfx: no lightning piece '%s', piece skipped", name);
      missingPieceLogged = true;
      continue;
    }
    // The long side of a piece is its height. Dividing by 85 % of it makes the piece about 1.18
    // times as long as the gap, so neighbours overlap and the joints stay closed.
    const float along = length / (piece->getContentSize().height * kPieceOverlap);
    piece->setScaleY(along);
    piece->setScaleX(along * thicknessFactor * thickness);
    // The picture stands upright: a stroke straight up (angle 90 degrees) needs no turn, one to
    // the right (angle 0) needs 90.
    piece->setRotation(90.0f - angle * 180.0f / static_cast<float>(M_PI));
    piece->setPosition((a + b) * 0.5f);
    renderer.drawSpriteNow(*piece, nodeToWorld);
  }
}
