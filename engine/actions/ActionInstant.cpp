// ActionInstant.cpp - instant actions.
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace engine {

// Makes one change to the target, or one call, inside update. The base step triggers it with 1,
// and a composite may call update directly; the time value is ignored. Actions that run a caller's
// function or remove the node take references first, since either can release objects still in
// use.
Show* Show::create() { return initOrNull(new (std::nothrow) Show(), true); }

void Show::update(float) {
  if (target_ != nullptr) target_->setVisible(true);
}

Hide* Hide::create() { return initOrNull(new (std::nothrow) Hide(), true); }

void Hide::update(float) {
  if (target_ != nullptr) target_->setVisible(false);
}

Place* Place::create(const Vec2& position) {
  auto* place = new (std::nothrow) Place();
  if (place) place->position_ = position;
  return initOrNull(place, place != nullptr);
}

void Place::update(float) {
  if (target_ != nullptr) target_->setPosition(position_);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
  auto* call = new (std::nothrow) CallFunc();
  if (call) call->fn_ = std::move(fn);
  return initOrNull(call, call != nullptr);
}

void CallFunc::update(float) {
  if (!fn_) return;
  // Keeps this action alive until the method returns, even if fn stops it.
  RefPtr<CallFunc> hold(this);
  auto fn = fn_;  // the call may free what holds fn_
  fn();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
  auto* call = new (std::nothrow) CallFuncN();
  if (call) call->fn_ = std::move(fn);
  return initOrNull(call, call != nullptr);
}

void CallFuncN::update(float) {
  if (!fn_ || target_ == nullptr) return;
  RefPtr<CallFuncN> hold(this);
  // Keeps the pointer given to fn valid even if fn removes the node from its parent.
  RefPtr<Node> node(target_);
  auto fn = fn_;
  fn(node.get());
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
  auto* remove = new (std::nothrow) RemoveSelf();
  if (remove) remove->cleanup_ = cleanup;
  return initOrNull(remove, remove != nullptr);
}

void RemoveSelf::update(float) {
  if (target_ == nullptr) return;
  // The parent's reference may be the last one, so the node is held through its own removal.
  RefPtr<Node> node(target_);
  node->removeFromParent(cleanup_);
}

}  // namespace engine
