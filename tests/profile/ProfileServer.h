// ProfileServer.h - one local server per test process for the profile's database writes, and helpers
// to clear the tree, wait for the profile's queued writes and read back what the server received.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "services/app/Variant.h"
#include "tools/localserver/LocalServer.h"

namespace services {
// Readable values in test messages.
inline void PrintTo(const Variant& value, std::ostream* os) { *os << value.DebugString(); }
}  // namespace services

namespace profile_test {

localserver::LocalServer& server();
// The folder the server reads "achievements.json" from.
std::string serverDataDir();

// Removes "users" and "tracking" and waits until the server has done it.
void clearTree();
// Waits until every write the profile has queued so far reached the server.
void flushProfileWrites();
// The leaves under "users" and "tracking", keyed by their path ("users/p1/money").
std::map<std::string, services::Variant> writtenLeaves();

}  // namespace profile_test
