// Seed.h - a new data folder's first start: players with scores and money for the leaderboards, made
// from the game configuration's bots and opponent names, so a newcomer's boards are not empty.
#pragma once

#include <filesystem>
#include <string>

#include "services/app/Variant.h"
#include "tools/localserver/LocalServer.h"

namespace localserver {

// True when the folder holds no saved tree yet (no snapshot, no journal).
bool isNewDataFolder(const std::filesystem::path& dataDir);

// The seeded "users" children, keyed by id: each bot with its name and social id (the picture service
// gives it its portrait), then each opponent name with one of the game's own avatars. Scores and
// money are the same on every machine. An empty map when the configuration does not read.
services::Variant seedPlayers(const std::filesystem::path& gameConfig);

// Adds the players under "users" through the database's REST interface of the server at `port`
// (one PATCH). Returns how many were written; 0 (logged) on failure.
size_t seedDatabase(int port, const services::Variant& players);

// The program's first start: seeds a running server whose tree is still empty. Returns the count.
size_t seedEmptyServer(const LocalServer& server, const std::filesystem::path& gameConfig);

}  // namespace localserver
