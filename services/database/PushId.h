// PushId.h - keys for pushed children, made the hosted database's way: 20 characters, the first
// 8 the time in milliseconds, the last 12 random; keys made in one process sort in the order
// they were made, even within one millisecond and from several threads.
#pragma once

#include <cstdint>
#include <string>

namespace services::database {

std::string generatePushId();
// With an explicit time (tests); still strictly after every key made before.
std::string generatePushId(int64_t nowMilliseconds);

}  // namespace services::database
