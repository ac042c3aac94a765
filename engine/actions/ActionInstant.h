// ActionInstant.h - actions without duration: show, hide, place, call a function, remove the node.
#pragma once

#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

class Show : public ActionInstant {
 public:
  static Show* create();
  Show* clone() const override { return create(); }
  void update(float t) override;

 protected:
  Show() = default;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  Hide* clone() const override { return create(); }
  void update(float t) override;

 protected:
  Hide() = default;
};

class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& position);
  Place* clone() const override { return create(position_); }
  void update(float t) override;

 protected:
  Place() = default;
  Vec2 position_;
};

// The function is kept until the action goes; it may remove the node or stop this very action.
class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> fn);
  CallFunc* clone() const override { return create(fn_); }
  void update(float t) override;

 protected:
  CallFunc() = default;
  std::function<void()> fn_;
};

// Like CallFunc, with the node the action runs on.
class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(std::function<void(Node*)> fn);
  CallFuncN* clone() const override { return create(fn_); }
  void update(float t) override;

 protected:
  CallFuncN() = default;
  std::function<void(Node*)> fn_;
};

// Removes the node from its parent (with cleanup unless asked otherwise).
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create(bool cleanup = true);
  RemoveSelf* clone() const override { return create(cleanup_); }
  void update(float t) override;

 protected:
  RemoveSelf() = default;
  bool cleanup_ = true;
};

}  // namespace engine
