// GameServicesApp.cpp - the services' app object, shared by analytics, ads and the profile store.
#include "app/GameServicesApp.h"

#include "engine/platform/JniHelper.h"

services::App* getOrCreateServicesApp() {
  if (services::App* app = services::App::GetInstance()) return app;
  return services::App::Create(services::AppOptions(), engine::JniHelper::getEnvOrNull(), nullptr);
}
