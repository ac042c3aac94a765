// IAPAndroid.cpp - static calls into the Java part, and where its callbacks lead.
#include "app/IAPAndroid.h"

#include "app/JavaBridge.h"
#include "engine/platform/JniHelper.h"
#include "manager/GameManager.h"
#include "manager/UserManager.h"

// Passes purchase, social login and user id copy requests to static Java methods, and leads what
// Java reports back into game code. The public calls go straight to the JNI wrappers, which pair
// each method name with its signature from JavaBridge. In the other direction,
// installJavaCallbacks fills one set of handlers and gives it to JavaBridge; most of them lead to
// the delegate owned by the single instance.
IAPAndroid* IAPAndroid::sharedIAPAndroid() {
  static IAPAndroid* instance = new IAPAndroid();  // kept for the process
  return instance;
}

void IAPAndroid::purchase(const std::string& productId) { purchaseJNI(productId); }
void IAPAndroid::loginToFacebook() { loginToFaceookJNI(); }
void IAPAndroid::copyUID(const std::string& userId) { copyUIDJNI(userId); }

void IAPAndroid::purchaseJNI(const std::string& productId) {
  engine::JniHelper::callStaticVoidMethod(JavaBridge::kIAPAndroidBridgeClass, "purchase",
                                          JavaBridge::kPurchaseSignature, {productId});
}

void IAPAndroid::loginToFaceookJNI() {
  engine::JniHelper::callStaticVoidMethod(JavaBridge::kFacebookBridgeClass, "loginToFacebook",
                                          JavaBridge::kLoginToFacebookSignature);
}

void IAPAndroid::copyUIDJNI(const std::string& userId) {
  engine::JniHelper::callStaticVoidMethod(JavaBridge::kFacebookBridgeClass, "copyUID",
                                          JavaBridge::kCopyUIDSignature, {userId});
}

void IAPAndroid::installJavaCallbacks() {
  const auto delegate = [] { return sharedIAPAndroid()->getDelegate(); };
  // The connected and notConnected handlers stay empty here, so those two reports do nothing when
  // delivered.
  JavaBridge::Callbacks callbacks;
  callbacks.shareSuccessfull = [delegate] { delegate()->shareSuccessfull(); };
  callbacks.shareFail = [delegate] { delegate()->shareFail(); };
  callbacks.completePurchase = [delegate](const std::string& id) { delegate()->purcharseSuccess(id); };
  // The social id is stored locally only; an empty id is ignored by the setter.
  callbacks.setUriImage = [](const std::string& id) { UserManager::getInstance()->setFaceBookID(id, false); };
  // No token is passed on: loginFacebook reads the id that setUriImage stored, so that report has
  // to come first.
  callbacks.signWithAccestoken = [delegate] { delegate()->loginFacebook(""); };
  JavaBridge::setCallbacks(std::move(callbacks));
}
