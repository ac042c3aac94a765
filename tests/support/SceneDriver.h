// SceneDriver.h - a player's hands on the running scene: touches and taps on named nodes, fixed-step
// frames, waits, and what the player sees (a node shown, a label's text). Engine only.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/EventDispatcher.h"

namespace engine {
class Node;
}

namespace testsupport {

// The frame time every stepped frame uses.
inline constexpr float kFrameSeconds = 1.0f / 60.0f;

class SceneDriver {
 public:
  // The first node of that name in the running scene, depth first; null when there is none.
  static engine::Node* find(const std::string& name);
  template <class T>
  static T* find(const std::string& name) {
    return dynamic_cast<T*>(find(name));
  }

  // A touch through the dispatcher; true when a listener took a BEGAN touch.
  static bool touch(engine::EventDispatcher::TouchPhase phase, const engine::Vec2& worldPoint);
  // Began then ended at one point; true when a listener took it.
  static bool tapAt(const engine::Vec2& worldPoint);
  // A tap at the named node's world centre; false (and a test failure) when no node has that name.
  static bool tap(const std::string& name);
  // The phone's back key pressed and released, through the dispatcher.
  static void pressBack();

  // Whole frames of kFrameSeconds covering `seconds` (rounded to the nearest frame).
  static void step(double seconds);
  // Frames until `done` holds after one, for at most `gameSeconds` of game time.
  static bool stepUntil(const std::function<bool()>& done, double gameSeconds);
  // Frames until `done` holds, giving other threads real time between frames; false once
  // `realTimeLimit` seconds of wall-clock time have passed.
  static bool runUntil(const std::function<bool()>& done, double realTimeLimit);

  // The text a label, text, button title or edit box shows; "" when there is no such node.
  static std::string textOf(const std::string& name);
  // The node exists, and it and every ancestor are visible.
  static bool shown(const std::string& name);
};

}  // namespace testsupport
