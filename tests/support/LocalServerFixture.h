// LocalServerFixture.h - the local server in-process as the game's realtime database: one per test
// program, started at its first use and stopped when the program ends, with the reads and writes of
// its tree that tests make through a second client (another device).
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "services/app/Variant.h"
#include "tools/localserver/LocalServer.h"

namespace services {
// Readable values in test messages.
inline void PrintTo(const Variant& value, std::ostream* os) { *os << value.DebugString(); }
}  // namespace services

namespace services::database {
class Database;
}

namespace servertest {

localserver::LocalServer& server();
// The folder the server keeps its files in (and reads "achievements.json" from).
std::string dataDir();

// Points the game's database at the server: the host setting, and an app object with the server's
// URL if there is none.
void useAsGameDatabase();
// The second client (the hosted console or another device).
services::database::Database& secondClient();

// Waits for the game's queued writes, then removes the nodes through the second client and waits
// until the server has done it.
void removeNodes(std::initializer_list<const char*> nodes);
// Writes a value through the second client and waits for it.
void putTree(const std::string& path, const services::Variant& value);
// Waits until every write the game's client has queued so far reached the server; nothing without
// that client.
void flushGameDatabase();

// The leaves under a node of a tree, keyed by their path ("users/p1/money").
std::map<std::string, services::Variant> leavesOf(const services::Variant& tree, const std::string& node);
// The same of the process's server.
std::map<std::string, services::Variant> leavesUnder(const std::string& node);
std::map<std::string, services::Variant> leavesUnder(std::initializer_list<const char*> nodes);
// The value at a path of the tree; none when the path holds nothing.
std::optional<services::Variant> valueAt(const std::string& path);

}  // namespace servertest
