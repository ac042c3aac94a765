// JniProbe.cpp - test-only natives through which the JNI test has the game's side make its static Java
// calls (the helper, the device id, the network state) and collects what the callbacks delivered.
#include <jni.h>

#include <mutex>
#include <string>
#include <vector>

#include "app/JavaBridge.h"
#include "engine/platform/JniHelper.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "manager/HelperManager.h"
#include "ui/BaseScene.h"

using engine::JniHelper;

namespace {

// Guards g_delivered, which record() appends to and runGameThread empties.
std::mutex g_mutex;
// One line per callback in the order the handlers ran, either a bare name or "name:id".
std::vector<std::string> g_delivered;

void record(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_delivered.push_back(line);
}

// A null array gives an empty list, so a test may pass null for a method without arguments.
std::vector<std::string> toTexts(JNIEnv* env, jobjectArray array) {
  std::vector<std::string> out;
  if (array == nullptr) return out;
  const jsize n = env->GetArrayLength(array);
  for (jsize i = 0; i < n; ++i) {
    auto s = static_cast<jstring>(env->GetObjectArrayElement(array, i));
    out.push_back(JniHelper::jstring2string(env, s));
    // The VM frees local references only when the native method returns, so each one is dropped
    // once its text is copied; otherwise a long array would pile them up.
    env->DeleteLocalRef(s);
  }
  return out;
}

std::string text(JNIEnv* env, jstring s) { return JniHelper::jstring2string(env, s); }

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_jnitest_JniProbe_hasJavaVM(JNIEnv*, jclass) {
  return JniHelper::hasJavaVM() ? JNI_TRUE : JNI_FALSE;
}

// A void Java method has no result of its own, so the boolean is what the helper reports about the
// call.
JNIEXPORT jboolean JNICALL Java_jnitest_JniProbe_callVoid(JNIEnv* env, jclass, jstring cls, jstring name,
                                                          jstring sig, jobjectArray args) {
  return JniHelper::callStaticVoidMethod(text(env, cls), text(env, name), text(env, sig), toTexts(env, args))
             ? JNI_TRUE
             : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_jnitest_JniProbe_callBoolean(JNIEnv* env, jclass, jstring cls, jstring name,
                                                             jstring sig, jobjectArray args) {
  return JniHelper::callStaticBooleanMethod(text(env, cls), text(env, name), text(env, sig),
                                            toTexts(env, args))
             ? JNI_TRUE
             : JNI_FALSE;
}

// The text crosses the border twice, from Java to std::string and back into a new Java string, so
// the test sees both conversions.
JNIEXPORT jstring JNICALL Java_jnitest_JniProbe_callString(JNIEnv* env, jclass, jstring cls, jstring name,
                                                           jstring sig, jobjectArray args) {
  return JniHelper::string2jstring(
      env,
      JniHelper::callStaticStringMethod(text(env, cls), text(env, name), text(env, sig), toTexts(env, args)));
}

JNIEXPORT jboolean JNICALL Java_jnitest_JniProbe_isNetworkAvailable(JNIEnv*, jclass) {
  return JavaBridge::isNetworkAvailable() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_jnitest_JniProbe_autogenerateUserID(JNIEnv* env, jclass, jint n) {
  return JniHelper::string2jstring(env, HelperManager::autogenerateUserID(n));
}

// The handlers capture nothing and write to the file's own list, so they stay usable after the
// local struct is moved away. A purchase with id "abc" is recorded as "completePurchase:abc".
JNIEXPORT void JNICALL Java_jnitest_JniProbe_installRecorders(JNIEnv*, jclass) {
  JavaBridge::Callbacks callbacks;
  callbacks.shareSuccessfull = [] { record("shareSuccessfull"); };
  callbacks.shareFail = [] { record("shareFail"); };
  callbacks.completePurchase = [](const std::string& id) { record("completePurchase:" + id); };
  callbacks.setUriImage = [](const std::string& id) { record("setUriImage:" + id); };
  callbacks.signWithAccestoken = [] { record("signWithAccestoken"); };
  callbacks.connected = [] { record("connected"); };
  callbacks.notConnected = [] { record("notConnected"); };
  JavaBridge::setCallbacks(std::move(callbacks));
}

// Runs what the callbacks handed to the game thread, then returns (and forgets) what the handlers saw.
JNIEXPORT jobjectArray JNICALL Java_jnitest_JniProbe_runGameThread(JNIEnv* env, jclass) {
  // Runs on the calling Java thread, which stands in for the game thread. It must come before the
  // swap, or the handlers' lines would only show up in the next call's result.
  engine::Director::getInstance()->getScheduler()->runFunctionsFromGameThreadQueue();
  std::vector<std::string> lines;
  {
    // Swapping with an empty vector takes the lines and clears the list in one step. The lock ends
    // with this block, so it is not held during the JNI calls below.
    std::lock_guard<std::mutex> lock(g_mutex);
    lines.swap(g_delivered);
  }
  jclass stringClass = env->FindClass("java/lang/String");
  // With nothing delivered this is an array of length zero.
  jobjectArray out = env->NewObjectArray(static_cast<jsize>(lines.size()), stringClass, nullptr);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    jstring s = JniHelper::string2jstring(env, lines[i]);
    env->SetObjectArrayElement(out, static_cast<jsize>(i), s);
    env->DeleteLocalRef(s);
  }
  env->DeleteLocalRef(stringClass);
  return out;
}

// The cast gives null for a null scene and also for a scene that is not a BaseScene; both cases
// send an empty string to the conversion.
JNIEXPORT jstring JNICALL Java_jnitest_JniProbe_runningSceneName(JNIEnv* env, jclass) {
  const auto* scene = dynamic_cast<const BaseScene*>(engine::Director::getInstance()->getRunningScene());
  return JniHelper::string2jstring(env, scene != nullptr ? scene->getSceneName() : std::string());
}

}  // extern "C"
