// DrawNode.cpp - shapes as commands.
#include "engine/scene/DrawNode.h"

namespace engine {

// Draw calls become entries appended to one command list, in call order, which grows until clear()
// empties it. Rectangles are turned into four corner points and go through drawPolygon, so they
// share its checks; segments, lines and dots are stored as given.
DrawNode* DrawNode::create() {
  DrawNode* node = makeRef<DrawNode>();
  if (!node) return nullptr;
  return initOrNull(node, node->init());
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
  commands_.push_back({Command::Kind::SEGMENT, {from, to}, radius, color, color});
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
  commands_.push_back({Command::Kind::LINE, {from, to}, 0.5f, color, color});
}

void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
  // Fewer than three points enclose no area, so such a call, or a null array, adds no command.
  if (!points || count < 3) return;
  commands_.push_back(
      {Command::Kind::POLYGON, std::vector<Vec2>(points, points + count), borderWidth, fill, border});
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
  commands_.push_back({Command::Kind::DOT, {position}, radius, color, color});
}

void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
  // Corners go round the outline: (0,0) and (4,2) give (0,0), (4,0), (4,2), (0,2). Any diagonal
  // step would make the polygon cross itself.
  const Vec2 p[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
  drawPolygon(p, 4, Color4F(0, 0, 0, 0), 1.0f, color);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
  const Vec2 p[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
  drawPolygon(p, 4, color, 0.0f, color);
}

}  // namespace engine
