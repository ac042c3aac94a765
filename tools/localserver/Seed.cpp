// Seed.cpp - the seeded players: read from the game configuration, written as any client writes.
#include "tools/localserver/Seed.h"

#include <httplib.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "services/app/Json.h"
#include "tools/localserver/Files.h"

namespace localserver {

namespace {

using services::Variant;

// Builds the players for an empty database from the game configuration and sends them to a running
// server over loopback HTTP. seedEmptyServer drives the chain: it checks the server's tree, has
// seedPlayers build the map and passes that to seedDatabase. The server must be listening by then,
// since the write is an ordinary request to its port. One random generator and one avatar counter
// run through the bots and then the named opponents, so the order of entries in the configuration
// decides what each player gets.
constexpr size_t kMaxConfigBytes = size_t{4} << 20;
constexpr int kAvatarCount = 8;  // the game's own avatar pictures, 1..8

// The result points into `value`, so it lives no longer than that does. Null stands for both a
// missing key and a non-map, which lets text() take the result unchecked.
const Variant* member(const Variant& value, const char* name) {
  if (!value.is_map()) return nullptr;
  const auto found = value.map().find(name);
  return found == value.map().end() ? nullptr : &found->second;
}

std::string text(const Variant* value) {
  return value != nullptr && value->is_string() ? value->mutable_string() : "";
}

std::vector<std::string> splitNames(const std::string& joined) {
  std::vector<std::string> names;
  size_t start = 0;
  // `<=` lets a trailing bar through: for "A|" the last start is 2, substr gives an empty name,
  // and that is dropped. "A||B" gives A and B in the same way.
  while (start <= joined.size()) {
    const size_t bar = joined.find('|', start);
    const std::string name = joined.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (!name.empty()) names.push_back(name);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return names;
}

// A key the database takes and the game's id checks pass: letters, digits, '-' and '_'.
bool plainKey(const std::string& key) {
  if (key.empty() || key.size() > 128) return false;
  for (const char c : key) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// A player of a board with a few hundred matches behind it: money in round amounts, a classic score.
Variant player(const std::string& name, const std::string& socialId, int avatar, std::mt19937& random) {
  std::uniform_int_distribution<int64_t> money(10, 6000);
  std::uniform_int_distribution<int64_t> score(40, 2600);
  // Braced lists evaluate left to right, so money is drawn before score; swapping the two entries
  // changes the seeded values. Money runs from 10 * 500 = 5000 to 6000 * 500 = 3000000.
  return Variant(Variant::Map{
      {"name", Variant(name)},
      {"money", Variant(money(random) * 500)},
      {"score", Variant(score(random))},
      {"key", Variant(0)},
      {"avatar", Variant(Variant::Map{{"fbAvUrl", Variant(socialId)}, {"settings", Variant(avatar)}})}});
}

}  // namespace

// This overload of exists does not throw and returns false on an error, so a lookup that fails
// counts as a missing file.
bool isNewDataFolder(const std::filesystem::path& dataDir) {
  std::error_code error;
  // The tree's own files (DatabaseTree): the snapshot and the journal of the writes since.
  return !std::filesystem::exists(dataDir / "database.json", error) &&
         !std::filesystem::exists(dataDir / "database.journal", error);
}

Variant seedPlayers(const std::filesystem::path& gameConfig) {
  Variant::Map players;
  const std::optional<std::string> bytes = readRegularFile(gameConfig, kMaxConfigBytes);
  Variant config;
  if (!bytes || !services::fromJson(*bytes, config)) {
    engine::log("localserver: no players seeded: %s does not read", gameConfig.string().c_str());
    return Variant(players);
  }
  const Variant* root = member(config, "gameconfig");
  // The settings may sit under "gameconfig" or at the top level. `root` points into `config`
  // either way.
  if (root == nullptr) root = &config;
  std::mt19937 random(2026);  // the same boards everywhere
  int index = 0;
  if (const Variant* bots = member(*root, "bots"); bots != nullptr && bots->is_vector()) {
    for (const Variant& bot : bots->vector()) {
      const std::string name = text(member(bot, "name"));
      const std::string socialId = text(member(bot, "fbID"));
      // A skipped bot uses up no avatar and no random draws, so the bots after it get what they
      // would get without it.
      if (name.empty() || !plainKey(socialId)) continue;
      // Avatars go round 1 to 8: index 7 gives 8, index 8 gives 1 again. A repeated social id
      // replaces the earlier player.
      players["bot-" + socialId] = player(name, socialId, 1 + index++ % kAvatarCount, random);
    }
  }
  // Numbering starts afresh here while `index` runs on: after 3 bots the first name becomes
  // "player-01" with avatar 1 + 3 % 8 = 4.
  int number = 0;
  for (const std::string& name : splitNames(text(member(*root, "AI_NAMES")))) {
    char key[32];
    std::snprintf(key, sizeof key, "player-%02d", ++number);
    players[key] = player(name, "", 1 + index++ % kAvatarCount, random);
  }
  return Variant(players);
}

size_t seedDatabase(int port, const Variant& players) {
  if (!players.is_map() || players.map().empty()) return 0;
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  client.set_read_timeout(10);
  const httplib::Result reply = client.Patch("/users.json", services::toJson(players), "application/json");
  // `reply` is false when no HTTP answer came, as on a refused connection or a timeout; that is
  // logged as -1.
  if (!reply || reply->status != 200) {
    engine::log("localserver: seeding the players failed (%d)", reply ? reply->status : -1);
    return 0;
  }
  return players.map().size();
}

size_t seedEmptyServer(const LocalServer& server, const std::filesystem::path& gameConfig) {
  const Variant root = server.tree();
  // An empty tree may be null or a map without entries. Anything else is existing data, and
  // nothing is written over it.
  if (!root.is_null() && !(root.is_map() && root.map().empty())) return 0;
  const size_t seeded = seedDatabase(server.port(), seedPlayers(gameConfig));
  if (seeded > 0) engine::log("localserver: seeded %zu players from %s", seeded, gameConfig.string().c_str());
  return seeded;
}

}  // namespace localserver
