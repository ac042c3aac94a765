// IAPAndroid.h - the native entry to the app's Java part (purchases, the social login, copying the
// user id), and the installation of the Java part's callbacks on the delegate.
#pragma once

#include <memory>
#include <string>

#include "app/IAPAndroidDelegate.h"

class IAPAndroid {
 public:
  // The one instance, with its delegate, made on first use and kept for the process.
  static IAPAndroid* sharedIAPAndroid();

  // Each calls its static Java method; a method the Java part lacks makes the call do nothing.
  static void purchase(const std::string& productId);
  static void loginToFacebook();
  static void copyUID(const std::string& userId);

  // Routes the Java part's callbacks (JavaBridge) to the delegate and the game manager. Start-up
  // calls it once, before the Java part can call.
  static void installJavaCallbacks();

  IAPAndroidDelegate* getDelegate() const { return delegate.get(); }

 private:
  IAPAndroid() : delegate(std::make_unique<IAPAndroidDelegate>()) {}

  static void purchaseJNI(const std::string& productId);
  static void loginToFaceookJNI();
  static void copyUIDJNI(const std::string& userId);

  std::unique_ptr<IAPAndroidDelegate> delegate;
};
