// EventLoggerManager.cpp - analytics calls; nothing is waited for or read back.
#include "manager/EventLoggerManager.h"

#include <algorithm>
#include <chrono>

#include "app/GameServicesApp.h"

// Analytics is bound to the app object that getOrCreateServicesApp supplies, so this comes before
// events or user properties are sent.
void EventLoggerManager::init() {
  services::App* app = getOrCreateServicesApp();
  services::analytics::Initialize(*app);
}

void EventLoggerManager::logEvent(const std::string& name) {
  if (name.empty()) return;
  services::analytics::LogEvent(name.c_str());
}

void EventLoggerManager::logEvent(const std::string& name,
                                  const std::vector<services::analytics::Parameter>& parameters) {
  if (name.empty()) return;
  // An empty list takes the overload without parameters, because data() of an empty vector may be
  // null.
  if (parameters.empty()) {
    services::analytics::LogEvent(name.c_str());
    return;
  }
  services::analytics::LogEvent(name.c_str(), parameters.data(), parameters.size());
}

void EventLoggerManager::flush() {
  // Blocks the calling thread for up to one second until the instance id arrives. The id itself is
  // dropped, and a timeout isn't reported.
  services::analytics::GetAnalyticsInstanceId().Wait(std::chrono::seconds(1));
}

void EventLoggerManager::setUserProperties(const engine::ValueMap& properties) {
  // Pointers avoid copying the values; they hold because the map isn't changed during the call.
  std::vector<const engine::ValueMap::value_type*> entries;
  entries.reserve(properties.size());
  for (const auto& entry : properties) entries.push_back(&entry);
  // Sorting by name sends the properties in the same order whatever order the map iterates in.
  std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  for (const auto* entry : entries) {
    // Other types are skipped, not converted: a number 5 is not sent, the text "5" is.
    if (entry->second.getType() != engine::Value::Type::STRING) continue;
    services::analytics::SetUserProperty(entry->first.c_str(), entry->second.asString().c_str());
  }
}
