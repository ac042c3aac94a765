// BaseSingleton.h - the process-wide manager base: one instance per manager class, never freed.
#pragma once

template <typename T>
class BaseSingleton {
 public:
  static T* ms_pInstance;

  // Creates the instance on first call; start-up calls it in the managers' order.
  static T* getInstance() {
    if (ms_pInstance == nullptr) ms_pInstance = new T();
    return ms_pInstance;
  }

 protected:
  BaseSingleton() = default;
  virtual ~BaseSingleton() = default;
  BaseSingleton(const BaseSingleton&) = delete;
  BaseSingleton& operator=(const BaseSingleton&) = delete;
};

template <typename T>
T* BaseSingleton<T>::ms_pInstance = nullptr;
