// BaseSingleton.h - the process-wide manager base: one instance per manager class, never freed.
#pragma once

// Tests put an instance of their own in place for one scope (tests/support/ScopedInstance.h).
template <typename T>
class ScopedInstance;

template <typename T>
class BaseSingleton {
 public:
  // Creates the instance on first call; start-up calls it in the managers' order.
  static T* getInstance() {
    if (ms_pInstance == nullptr) ms_pInstance = new T();
    return ms_pInstance;
  }
  // The instance if one was made, without making it.
  static T* getExistingInstance() { return ms_pInstance; }

 protected:
  BaseSingleton() = default;
  virtual ~BaseSingleton() = default;
  BaseSingleton(const BaseSingleton&) = delete;
  BaseSingleton& operator=(const BaseSingleton&) = delete;

 private:
  friend class ScopedInstance<T>;
  static T* ms_pInstance;
};

template <typename T>
T* BaseSingleton<T>::ms_pInstance = nullptr;
