// StormEfx.h - one flickering stroke of lightning between two points, drawn from sprite pieces made for
// each frame, removing itself when its lifetime has run out.
#pragma once

#include <vector>

#include "engine/scene/Node.h"

class StormEfx : public engine::Node {
 public:
  static constexpr const char* kPieceFrameFormat = "effects/lightning01/light_%02d.png";
  static constexpr int kPieceKinds = 3;
  static constexpr float kPieceOverlap = 0.85f;

  // The two integers are kept and not used (the scenes pass 1 and 8).
  static StormEfx* create(int first, int second);

  // The stroke's ends (parent coordinates), width (clamped to [0.5, 2], not drawn), distance between
  // points, frames between rebuilds and how near the end the last inner point may lie.
  void initStorm(const engine::Vec2& start, const engine::Vec2& end, float width, float step,
                 int intervalFrames, float stopDistance);

  // Seconds left; the caller sets it after initStorm.
  float lifetime = 2.0f;

  const std::vector<engine::Vec2>& getPoints() const { return points; }
  float getWidth() const { return width; }

  // The points of a stroke: start, every `step` along the line while farther than `stopDistance` from
  // the end, then the end. A step of 0 or less gives the two ends; the walk never passes the end.
  static std::vector<engine::Vec2> strokePoints(const engine::Vec2& start, const engine::Vec2& end,
                                                float step, float stopDistance);

  void update(float dt) override;
  void draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) override;

  StormEfx() = default;

 private:
  bool init(int first, int second);

  float thicknessFactor = 1.0f;
  std::vector<engine::Vec2> points;  // grows as a stroke needs; nothing caps a long one
  int frameCounter = 1;
  int intervalFrames = 1;
  engine::Vec2 start;
  engine::Vec2 end;
  int firstArgument = 0;
  int secondArgument = 0;
  float step = 0.0f;
  float stopDistance = 0.0f;
  float width = 1.0f;
  bool missingPieceLogged = false;
};
