// EventLoggerManager.h - the game's one way to the analytics service: start-up, events, user properties.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "manager/BaseSingleton.h"
#include "services/analytics/Analytics.h"

class EventLoggerManager : public BaseSingleton<EventLoggerManager> {
 public:
  ~EventLoggerManager() override = default;

  // Uses the existing app object, or makes one, and starts analytics on it.
  void init();

  // An empty name logs nothing; an empty parameter list logs the bare event.
  void logEvent(const std::string& name);
  void logEvent(const std::string& name, const std::vector<services::analytics::Parameter>& parameters);

  // One user property per text-valued entry, in ascending key order; entries of other kinds are skipped.
  void setUserProperties(const engine::ValueMap& properties);

  // Waits, at most a second, until the service has handled every call so far: only at process exit,
  // while the service still stands.
  void flush();

 private:
  friend class BaseSingleton<EventLoggerManager>;
  EventLoggerManager() = default;
};
