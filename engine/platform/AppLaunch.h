// AppLaunch.h - how a host starts the game: the native entry the game defines, then the launch; and
// the Android start-up's natives (surface created, frame, pause, resume) that drive the same steps.
#pragma once

// Defined by the game: makes its one application object. On the phone `jniEnv` is the Java
// environment of the calling thread; elsewhere null.
void applicationEntry(void* jniEnv);

namespace engine {

// After the entry: the application's GL-context attributes, then its launch-finished callback.
// False when the entry made no application.
bool launchApplication();
// The phone's start, once its surface exists: the entry, then the launch.
bool startApplication(void* jniEnv);

// The app going to the background and coming back: the registered application's two callbacks.
void pauseApplication();
void resumeApplication();

}  // namespace engine
