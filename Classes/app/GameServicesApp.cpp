// GameServicesApp.cpp - the services' app object, shared by analytics, ads and the profile store.
#include "app/GameServicesApp.h"

#include "engine/platform/JniHelper.h"

services::App* getOrCreateServicesApp() {
  if (services::App* app = services::App::GetInstance()) return app;
  void* env = nullptr;
#if defined(VOQ_HAVE_JNI)
  env = engine::JniHelper::getEnv();
#endif
  return services::App::Create(services::AppOptions(), env, nullptr);
}
