// EventLoggerManager.cpp - analytics calls; nothing is waited for or read back.
#include "manager/EventLoggerManager.h"

#include "engine/platform/JniHelper.h"
#include "services/app/App.h"

void EventLoggerManager::init() {
  services::App* app = services::App::GetInstance();
  if (app == nullptr) {
    void* env = nullptr;
#if defined(VOQ_HAVE_JNI)
    env = engine::JniHelper::getEnv();
#endif
    app = services::App::Create(services::AppOptions(), env, nullptr);
  }
  services::analytics::Initialize(*app);
}

void EventLoggerManager::logEvent(const std::string& name) {
  if (name.empty()) return;
  services::analytics::LogEvent(name.c_str());
}

void EventLoggerManager::logEvent(const std::string& name,
                                  const std::vector<services::analytics::Parameter>& parameters) {
  if (name.empty()) return;
  if (parameters.empty()) {
    services::analytics::LogEvent(name.c_str());
    return;
  }
  services::analytics::LogEvent(name.c_str(), parameters.data(), parameters.size());
}
