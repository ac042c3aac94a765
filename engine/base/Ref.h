// Ref.h - intrusive reference counting, the autorelease pool drained after every frame, a strong
// handle and a weak handle for closures that must not outlive the object they name.
#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  void retain();
  // Frees the object when the count reaches 0.
  void release();
  // Hands one reference to the pool: released when the current frame ends.
  Ref* autorelease();
  unsigned getReferenceCount() const { return referenceCount_; }

 protected:
  Ref() = default;

 private:
  friend class WeakAnchorAccess;
  unsigned referenceCount_ = 1;
  // Created on the first weak handle; cleared when the object goes.
  std::shared_ptr<Ref*> weakAnchor_;
};

// The pool of objects whose one reference is given up at the end of the frame.
class AutoreleasePool {
 public:
  static AutoreleasePool& getInstance();
  void addObject(Ref* object);
  // Releases every pooled object once; objects pooled while clearing wait for the next clear.
  void clear();
  bool contains(const Ref* object) const;
  std::size_t size() const { return objects_.size(); }

 private:
  std::vector<Ref*> objects_;
  bool clearing_ = false;
};

// The usual factory shape, inside the class:
//   T* p = new (std::nothrow) T(); return initOrNull(p, p && p->initWith...(...));
// A new object has one reference; initOrNull autoreleases it on success, frees it and returns null
// on failure. makeRef is the same `new` for classes with public constructors.
template <class T, class... Args>
T* makeRef(Args&&... args) {
  return new (std::nothrow) T(std::forward<Args>(args)...);
}
template <class T>
T* initOrNull(T* object, bool ok) {
  if (object == nullptr) return nullptr;
  if (!ok) {
    object->release();
    return nullptr;
  }
  object->autorelease();
  return object;
}

// Declares `static T* create()` calling the virtual `bool init()`.
#define ENGINE_CREATE_FUNC(T)                            \
  static T* create() {                                   \
    T* object = new (std::nothrow) T();                  \
    if (object == nullptr) return nullptr;               \
    return ::engine::initOrNull(object, object->init()); \
  }

// Strong handle: retains while held.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : p_(p) {  // NOLINT(google-explicit-constructor)
    if (p_) p_->retain();
  }
  RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
  RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  RefPtr& operator=(RefPtr o) {
    std::swap(p_, o.p_);
    return *this;
  }
  ~RefPtr() {
    if (p_) p_->release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() { RefPtr().swap(*this); }
  void swap(RefPtr& o) { std::swap(p_, o.p_); }

 private:
  T* p_ = nullptr;
};

class WeakAnchorAccess {
 public:
  static std::shared_ptr<Ref*> anchorOf(Ref* object);
};

// Weak handle: get() is null once the object has been freed. Copy it into closures that run later
// (replies, posted results); read it on the game thread only.
template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(T* p) {  // NOLINT(google-explicit-constructor)
    if (p) anchor_ = WeakAnchorAccess::anchorOf(p);
  }
  T* get() const {
    auto anchor = anchor_.lock();
    return anchor && *anchor ? static_cast<T*>(*anchor) : nullptr;
  }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }

 private:
  std::weak_ptr<Ref*> anchor_;
};

// Wraps a closure that uses `object` so that it does nothing once the object is gone, and holds
// the object while it runs. Make it on the game thread; it may be copied to and dropped on any
// thread, and must be run on the game thread:
//   scheduler->performFunctionInGameThread(whileAlive(this, [this] { showReply(); }));
template <class T, class F>
auto whileAlive(T* object, F fn) {
  return [weak = WeakRef<T>(object), fn = std::move(fn)](auto&&... args) mutable {
    T* alive = weak.get();
    if (alive == nullptr) return;
    RefPtr<T> hold(alive);
    fn(std::forward<decltype(args)>(args)...);
  };
}

}  // namespace engine
