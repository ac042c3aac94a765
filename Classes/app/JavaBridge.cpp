// JavaBridge.cpp - AppActivity's queries and the native methods the Java part calls (JNI exports).
#include "app/JavaBridge.h"

#include <memory>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/platform/JniHelper.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace JavaBridge {
namespace {

// Carries calls both ways between the game and the Java part. Queries go out as static Java calls
// and return their answer straight to the caller. Most reports come in through a JNI export that
// calls the matching function above it; deliver then queues the work, and the handler is looked up
// and run on the game thread. The mutex guards only the pointer to the current set of handlers,
// not the handlers while they run.
std::mutex g_mutex;
// Starts as an empty set rather than null, so a report that runs before setCallbacks finds empty
// handlers to skip.
std::shared_ptr<const Callbacks> g_callbacks = std::make_shared<Callbacks>();

std::shared_ptr<const Callbacks> currentCallbacks() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_callbacks;
}

// Hands a handler of the current set to the game thread's queue. Only the copied text travels with it.
template <typename Member, typename... Args>
void deliver(Member member, Args... args) {
  engine::Director::getInstance()->getScheduler()->performFunctionInGameThread([member, args...]() {
    // Fetched when the queued work runs, so a report queued before setCallbacks but run after it
    // meets the new handlers. The copied pointer keeps the set alive during the call, and the lock
    // is already released, so a handler may itself call setCallbacks.
    const std::shared_ptr<const Callbacks> callbacks = currentCallbacks();
    const auto& handler = (*callbacks).*member;
    if (handler) handler(args...);
  });
}

}  // namespace

bool isNetworkAvailable() {
  return engine::JniHelper::callStaticBooleanMethod(kAppActivityClass, "isNetworkAvailable",
                                                    kIsNetworkAvailableSignature);
}

std::string getDeviceID() {
  return engine::JniHelper::callStaticStringMethod(kAppActivityClass, "getDeviceID", kGetDeviceIDSignature);
}

void setCallbacks(Callbacks callbacks) {
  auto next = std::make_shared<const Callbacks>(std::move(callbacks));
  std::lock_guard<std::mutex> lock(g_mutex);
  g_callbacks = std::move(next);
}

void onShareSuccessfull() { deliver(&Callbacks::shareSuccessfull); }
void onShareFail() { deliver(&Callbacks::shareFail); }
void onCompletePurchase(const std::string& productId) { deliver(&Callbacks::completePurchase, productId); }

void onSetUriImage(const std::string& facebookId) {
  engine::log("LOG_TAG: FB Id .... : %s ...... ", facebookId.c_str());
  deliver(&Callbacks::setUriImage, facebookId);
}

void onSignWithAccestoken() { deliver(&Callbacks::signWithAccestoken); }
void onConnected() { deliver(&Callbacks::connected); }
void onNotConnected() { deliver(&Callbacks::notConnected); }

}  // namespace JavaBridge

#if defined(VOQ_HAVE_JNI)

namespace {

// A jstring argument is a local reference, valid only on this thread and until the native call
// returns, so its text is copied out before anything is queued.
std::string toText(JNIEnv* env, jstring text) { return engine::JniHelper::jstring2string(env, text); }

}  // namespace

extern "C" {

// The export's name spells the Java package, class and method; renaming any of them on one side
// only breaks the link.
JNIEXPORT jboolean JNICALL Java_com_voq_connect_IAPAndroidBridge_shareSuccessfull(JNIEnv*, jclass) {
  JavaBridge::onShareSuccessfull();
  return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_com_voq_connect_IAPAndroidBridge_shareFail(JNIEnv*, jclass) {
  JavaBridge::onShareFail();
  return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_com_voq_connect_IAPAndroidBridge_completePurchase(JNIEnv* env, jclass,
                                                                                  jstring productId) {
  JavaBridge::onCompletePurchase(toText(env, productId));
  // Says only that the report was queued; the pack is granted later, on the game thread.
  return JNI_TRUE;
}

JNIEXPORT void JNICALL Java_com_voq_connect_FacebookBridge_setNameUser(JNIEnv* env, jclass, jstring name) {
  (void)toText(env, name);  // the display name is not used
}

JNIEXPORT void JNICALL Java_com_voq_connect_FacebookBridge_setUriImage(JNIEnv* env, jclass, jstring id) {
  JavaBridge::onSetUriImage(toText(env, id));
}

JNIEXPORT void JNICALL Java_com_voq_connect_FacebookBridge_signWithAccestoken(JNIEnv*, jclass, jstring) {
  JavaBridge::onSignWithAccestoken();
}

// Delivers nothing: the native login continues through signWithAccestoken instead.
JNIEXPORT jboolean JNICALL Java_com_voq_connect_FacebookBridge_loginSuccessfull(JNIEnv*, jclass) {
  return JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_com_voq_connect_FacebookBridge_loginFail(JNIEnv*, jclass) {
  return JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_voq_connect_FacebookBridge_connected(JNIEnv*, jclass) {
  JavaBridge::onConnected();
  return JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_voq_connect_FacebookBridge_notConnected(JNIEnv*, jclass) {
  JavaBridge::onNotConnected();
  return JNI_FALSE;
}

}  // extern "C"

#endif  // VOQ_HAVE_JNI
