// ShopServer.h - the local server as the database of the shop and ad-layer tests: one per test
// process, started before the first test, so the profile's server writes can be read back.
#pragma once

#include <optional>
#include <string>

#include "services/app/Variant.h"

namespace shoptest {

// Removes "users" and waits until the server has done it.
void clearServerUsers();
// Waits until every write the profile has queued so far reached the server.
void flushProfileWrites();
// The value at a path of the tree ("users/p1/money"); none when the path holds nothing.
std::optional<services::Variant> serverValue(const std::string& path);

}  // namespace shoptest
