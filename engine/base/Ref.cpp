// Ref.cpp - reference counting and the per-frame autorelease pool.
#include "engine/base/Ref.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

// Manages the lifetime of counted objects: release deletes at count zero, autorelease leaves one
// release to the pool's next clear, and weak handles look through a shared anchor that holds the
// object's address. Nulling the anchor here makes the remaining weak handles read null.
Ref::~Ref() {
  if (weakAnchor_) *weakAnchor_ = nullptr;
}

void Ref::retain() { ++referenceCount_; }

void Ref::release() {
  if (referenceCount_ == 0) {
    log("Ref::release: object %p released too often", static_cast<void*>(this));
    return;
  }
  if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::getInstance().addObject(this);
  return this;
}

std::shared_ptr<Ref*> WeakAnchorAccess::anchorOf(Ref* object) {
  if (!object->weakAnchor_) object->weakAnchor_ = std::make_shared<Ref*>(object);
  return object->weakAnchor_;
}

AutoreleasePool& AutoreleasePool::getInstance() {
  // Never destroyed: objects still pooled at exit stay reachable.
  static AutoreleasePool* pool = new AutoreleasePool();
  return *pool;
}

void AutoreleasePool::addObject(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::clear() {
  if (clearing_) return;
  clearing_ = true;
  std::vector<Ref*> draining;
  // Releasing can run destructors that pool more objects; the swap keeps those additions from
  // invalidating the loop below.
  draining.swap(objects_);
  for (Ref* object : draining) object->release();
  clearing_ = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
  return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
