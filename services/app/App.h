// App.h - the one app object every service stand-in starts from. On the phone it is made from
// the Java environment and the activity; on the desktop and in tests those are placeholders.
#pragma once

#include <string>

namespace services {

struct AppOptions {
  std::string app_id;
  std::string api_key;
  std::string project_id;
  std::string database_url;  // empty: the database host setting
};

class App {
 public:
  // Makes the app object, or gives the existing one (there is only ever one).
  // `jniEnv` and `activity` are a JNIEnv* and a jobject on the phone; they are only kept.
  static App* Create(const AppOptions& options, void* jniEnv, void* activity);
  static App* Create(const AppOptions& options = AppOptions());
  // The app object, or null before Create.
  static App* GetInstance();

  // Deleting the app object lets a test start from none again.
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const AppOptions& options() const { return options_; }
  const char* name() const { return "__DEFAULT__"; }
  void* jni_env() const { return jniEnv_; }
  void* activity() const { return activity_; }

 private:
  App(const AppOptions& options, void* jniEnv, void* activity)
      : options_(options), jniEnv_(jniEnv), activity_(activity) {}

  AppOptions options_;
  void* jniEnv_;
  void* activity_;
};

}  // namespace services
