// Analytics.h - stand-in for the analytics service: events with or without parameters and user
// properties. Each call is handled on the analytics SDK thread, which writes it to the debug log
// and to an in-memory record that tests read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "services/app/App.h"
#include "services/app/Future.h"
#include "services/app/Variant.h"

namespace services::analytics {

struct Parameter {
  Parameter(const char* parameterName, Variant parameterValue)
      : name(parameterName ? parameterName : ""), value(std::move(parameterValue)) {}
  std::string name;
  Variant value;  // an integer, a real or a text
};

void Initialize(const App& app);
void Terminate();
bool IsInitialized();

void LogEvent(const char* name);
void LogEvent(const char* name, const Parameter* parameters, size_t count);
void SetUserProperty(const char* name, const char* value);

// Completes on the analytics SDK thread after every call made before it has been handled.
Future<std::string> GetAnalyticsInstanceId();

// What the stand-in received, in call order.
struct Record {
  enum Kind { kEvent, kUserProperty };
  Kind kind = kEvent;
  std::string name;
  std::vector<Parameter> parameters;  // events
  std::string value;                  // user properties
  std::thread::id thread;             // the SDK thread that handled it
};

// Waits for pending calls, then returns every record so far.
std::vector<Record> recorded();
void clearRecorded();

}  // namespace services::analytics
