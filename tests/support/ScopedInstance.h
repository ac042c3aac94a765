// ScopedInstance.h - puts a manager instance in place for one scope and restores the previous one.
#pragma once

#include <memory>
#include <utility>

#include "manager/BaseSingleton.h"

template <typename T>
class ScopedInstance {
 public:
  // A fresh instance: the first getInstance() in the scope makes it, the scope frees it.
  ScopedInstance() : previous_(exchange(nullptr)) {}
  // The caller's instance, not freed here.
  explicit ScopedInstance(T* borrowed) : previous_(exchange(borrowed)), borrowed_(borrowed) {}
  // An instance the scope owns and frees.
  explicit ScopedInstance(std::unique_ptr<T> owned) : previous_(exchange(owned.release())) {}

  ~ScopedInstance() {
    T* current = exchange(previous_);
    if (current != borrowed_) delete current;
  }
  ScopedInstance(const ScopedInstance&) = delete;
  ScopedInstance& operator=(const ScopedInstance&) = delete;

  T* get() const { return BaseSingleton<T>::getInstance(); }
  T* operator->() const { return get(); }

 private:
  static T* exchange(T* next) { return std::exchange(BaseSingleton<T>::ms_pInstance, next); }

  T* previous_;
  T* borrowed_ = nullptr;
};
