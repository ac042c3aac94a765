// AppLaunch.cpp - the host's start of the game, and the Android start-up's JNI natives.
#include "engine/platform/AppLaunch.h"

#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/JniHelper.h"
#include "engine/scene/Director.h"

namespace engine {

bool startApplication(void* jniEnv) {
  applicationEntry(jniEnv);
  return launchApplication();
}

bool launchApplication() {
  Application* app = Application::getInstance();
  if (app == nullptr) {
    log("launchApplication: the entry made no application");
    return false;
  }
  app->initGLContextAttrs();
  return app->applicationDidFinishLaunching();
}

void pauseApplication() {
  if (Application* app = Application::getInstance()) app->applicationDidEnterBackground();
}

void resumeApplication() {
  if (Application* app = Application::getInstance()) app->applicationWillEnterForeground();
}

}  // namespace engine

#if defined(VOQ_HAVE_JNI)

// The Java side is com.voq.connect.GameNative: its activity hands over the folders first, then reports
// the drawing surface, each frame, and the moves to the background and back, on its GL thread.
extern "C" {

JNIEXPORT void JNICALL Java_com_voq_connect_GameNative_nativeSetDirectories(JNIEnv* env, jclass,
                                                                            jstring writable,
                                                                            jstring resources) {
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setWritablePath(engine::JniHelper::jstring2string(env, writable));
  files->setSearchPaths({engine::JniHelper::jstring2string(env, resources)});
}

JNIEXPORT void JNICALL Java_com_voq_connect_GameNative_nativeOnSurfaceCreated(JNIEnv* env, jclass, jint width,
                                                                              jint height) {
  engine::Director::getInstance()->setFrameSize(
      engine::Size(static_cast<float>(width), static_cast<float>(height)));
  engine::Application::setHasWindow(true);
  // A surface made again (the GL context was lost) does not start the game a second time.
  if (engine::Application::getInstance() != nullptr) return;
  engine::startApplication(env);
}

JNIEXPORT void JNICALL Java_com_voq_connect_GameNative_nativeOnDrawFrame(JNIEnv*, jclass) {
  engine::Director::getInstance()->mainLoop();
}

JNIEXPORT void JNICALL Java_com_voq_connect_GameNative_nativeOnPause(JNIEnv*, jclass) {
  engine::pauseApplication();
}

JNIEXPORT void JNICALL Java_com_voq_connect_GameNative_nativeOnResume(JNIEnv*, jclass) {
  engine::resumeApplication();
}

}  // extern "C"

#endif  // VOQ_HAVE_JNI
