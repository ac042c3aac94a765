// DrawNode.h - a node that draws shapes given as data: segments, polygons, dots, lines, rectangles.
// Headless the commands are kept (and can be read back); the renderer draws them.
#pragma once

#include <vector>

#include "engine/render/BlendFunc.h"
#include "engine/render/Color4F.h"
#include "engine/scene/Node.h"

namespace engine {

class DrawNode : public Node {
 public:
  struct Command {
    enum class Kind { SEGMENT, POLYGON, DOT, LINE };
    Kind kind = Kind::SEGMENT;
    std::vector<Vec2> points;
    float radius = 0;  // segment half width, dot radius, polygon border width
    Color4F fill;
    Color4F border;
  };

  static DrawNode* create();

  void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
  void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
  void drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth,
                   const Color4F& border);
  void drawDot(const Vec2& position, float radius, const Color4F& color);
  void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
  void clear() { commands_.clear(); }

  const std::vector<Command>& getCommands() const { return commands_; }
  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  DrawNode() = default;

 private:
  std::vector<Command> commands_;
  BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

}  // namespace engine
