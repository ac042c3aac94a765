// PlayersFaceAndSeedTest.cpp - the picture service's portraits (an animal per id, stable, from our art)
// and the seeded players of a new data folder: the program seeds it once from the game configuration;
// the in-process server and a folder that holds a tree are never seeded.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <vector>

#include "engine/platform/Image.h"
#include "services/app/Json.h"
#include "tests/services/ServerFixture.h"
#include "tests/services/Waiting.h"
#include "tools/localserver/Placeholder.h"
#include "tools/localserver/Seed.h"

// Portraits and seeding are checked at three levels: by calling the functions directly, through
// the server that ServerFixture runs inside the test process, and by starting the real program as
// a child process. The expected ids and names are read from the same game configuration that the
// seeding uses, so most checks follow that file, while the board sizes are written out as numbers.
// Boards fetched over HTTP are reduced to rows, names or counts before they are compared. For the
// child process the order is launch, check the port, send requests, then stop, and one program
// must have ended before the next opens the same folder.
extern char** environ;

using services::Variant;

namespace {

const std::string kGameConfig = std::string(VOQ_SOURCE_DIR) + "/Resources/config/gameconfig.json";

// The bots' social ids and names, and the opponent names, as the game configuration gives them.
struct Configured {
  std::vector<std::pair<std::string, std::string>> bots;  // id, name
  std::vector<std::string> names;
};

Configured configured() {
  std::ifstream in(kGameConfig, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Variant config;
  EXPECT_TRUE(services::fromJson(text, config));
  const Variant& root = config.map().at("gameconfig");
  Configured out;
  for (const Variant& bot : root.map().at("bots").vector())
    out.bots.emplace_back(bot.map().at("fbID").mutable_string(), bot.map().at("name").mutable_string());
  const std::string joined = root.map().at("AI_NAMES").mutable_string();
  // The loop tests bar, not start. For "A|B" the first pass finds the bar at 1 and stores "A", and
  // the second finds none, stores "B" and ends. Adding 1 to npos then wraps start to 0, which is
  // harmless because it is not used again. Two bars in a row give an empty name.
  for (size_t start = 0, bar = 0; bar != std::string::npos; start = bar + 1) {
    bar = joined.find('|', start);
    out.names.push_back(joined.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
  }
  return out;
}

// How many different colours a decoded picture has: a face has many, a flat placeholder two.
size_t coloursOf(const std::string& png, int* width = nullptr) {
  engine::Image image;
  // Data that cannot be decoded counts as 0 colours and leaves width untouched, so a caller's
  // "more than" check fails on it.
  if (!image.initWithImageData(reinterpret_cast<const unsigned char*>(png.data()), png.size())) return 0;
  if (width != nullptr) *width = image.getWidth();
  std::set<uint32_t> colours;
  const unsigned char* p = image.getData();
  // Takes four bytes per pixel and packs the first three into one number, ignoring the fourth:
  // 255, 128, 0 becomes 0xFF8000. The i + 3 bound keeps an incomplete last pixel from being read.
  for (size_t i = 0; i + 3 < image.getDataLen(); i += 4)
    colours.insert(uint32_t{p[i]} << 16 | uint32_t{p[i + 1]} << 8 | p[i + 2]);
  return colours.size();
}

std::vector<Variant> rowsOf(const httplib::Result& reply) {
  Variant rows;
  // The order of the tests matters: the reply must exist before its status is read, and the body
  // must parse before its type is asked for. A failure at any step gives no rows.
  if (!reply || reply->status != 200 || !services::fromJson(reply->body, rows) || !rows.is_vector())
    return {};
  return rows.vector();
}

std::set<std::string> namesOf(const std::vector<Variant>& rows) {
  std::set<std::string> names;
  for (const Variant& row : rows) names.insert(row.map().at("name").mutable_string());
  return names;
}

}  // namespace

class PlayersFaceTest : public ServerFixture {};

TEST_F(PlayersFaceTest, EveryBotGetsAnAnimalPortraitOfItsOwnThatStaysTheSame) {
  httplib::Client http("127.0.0.1", port_);
  std::set<std::string> distinct;
  for (const auto& [id, name] : configured().bots) {
    SCOPED_TRACE(name);
    const auto reply = http.Get("/" + id + "/picture?type=square");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200);
    EXPECT_EQ(reply->get_header_value("Content-Type"), "image/png");
    // Starts at 0 because coloursOf sets it only for a picture it could decode.
    int width = 0;
    EXPECT_GT(coloursOf(reply->body, &width), 200u) << "a drawn face, not a flat square";
    EXPECT_EQ(width, 128);
    EXPECT_EQ(http.Get("/" + id + "/picture?type=square")->body, reply->body) << "stable per id";
    distinct.insert(reply->body);
  }
  // Whole replies were collected, so this counts different pictures. Some bots may share a face,
  // which is why fewer faces than bots is accepted.
  EXPECT_GE(distinct.size(), 4u) << "the bots do not all share one face";
  // Any other player too.
  EXPECT_GT(coloursOf(http.Get("/someone-else_42/picture?type=square")->body), 200u);
}

TEST(PlayersFace, WithoutThePortraitsTheColouredSquareStandsIn) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const std::filesystem::path empty =
      std::filesystem::temp_directory_path() / ("voq-no-portraits-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  localserver::setPortraitFolder(empty);
  const std::string png = localserver::portraitPicture("100004281537290");
  EXPECT_EQ(png, localserver::placeholderPicture("100004281537290"));
  // Equality alone would also hold for two empty or broken results, so the picture must decode as
  // well.
  EXPECT_GT(coloursOf(png), 0u);
  std::filesystem::remove_all(empty);
}

TEST(SeedPlayers, EveryBotAndEveryOpponentNameWithScoresAndMoney) {
  const Configured config = configured();
  const Variant players = localserver::seedPlayers(kGameConfig);
  ASSERT_TRUE(players.is_map());
  // One player for each bot and each opponent name. Together with the name checks below, this
  // leaves no room for extra players.
  ASSERT_EQ(players.map().size(), config.bots.size() + config.names.size());
  std::set<std::string> names;
  std::map<std::string, std::string> socialOf;
  for (const auto& [id, user] : players.map()) {
    SCOPED_TRACE(id);
    const Variant::Map& fields = user.map();
    names.insert(fields.at("name").mutable_string());
    socialOf[fields.at("name").mutable_string()] = fields.at("avatar").map().at("fbAvUrl").mutable_string();
    EXPECT_GT(fields.at("money").int64_value(), 0);
    EXPECT_GT(fields.at("score").int64_value(), 0);
    const int64_t avatar = fields.at("avatar").map().at("settings").int64_value();
    EXPECT_TRUE(avatar >= 1 && avatar <= 8) << avatar;
  }
  for (const auto& [id, name] : config.bots) EXPECT_EQ(socialOf[name], id) << "a bot keeps its picture";
  for (const std::string& name : config.names) EXPECT_EQ(socialOf.count(name), 1u) << name;
  // A second call must give equal players, so scores and money cannot come from a fresh random
  // draw or from the clock.
  EXPECT_EQ(localserver::seedPlayers(kGameConfig).map(), players.map()) << "the same boards everywhere";
  EXPECT_TRUE(localserver::seedPlayers("/nonexistent/gameconfig.json").map().empty());
}

TEST_F(PlayersFaceTest, TheInProcessServerStartsEmptyAndASeedFillsBothBoards) {
  httplib::Client http("127.0.0.1", port_);
  EXPECT_TRUE(rowsOf(http.Get("/getLeaderBoadMoney")).empty()) << "tests are never seeded";
  // The return value is the number of players added, and the second call at the end returns 0
  // because the tree is no longer empty.
  EXPECT_EQ(localserver::seedEmptyServer(*server_, kGameConfig), 28u);
  const std::vector<Variant> money = rowsOf(http.Get("/getLeaderBoadMoney"));
  const std::vector<Variant> score = rowsOf(http.Get("/getLeaderBoadSore"));
  EXPECT_EQ(money.size(), 28u);
  EXPECT_EQ(score.size(), 28u);
  EXPECT_EQ(namesOf(money), namesOf(score));
  // A name with an accented letter has to survive the way from the configuration through the tree
  // and the JSON reply.
  EXPECT_EQ(namesOf(money).count("Minh Quân"), 1u);
  EXPECT_EQ(localserver::seedEmptyServer(*server_, kGameConfig), 0u) << "a tree that holds players is kept";
}

namespace {

// The defaults mean failure: pid -1 is a program that did not start, and port 0 is one that
// printed no usable port.
struct Program {
  pid_t pid = -1;
  int port = 0;
};

// The localserver program on `dataDir` (with --seed-from when `seed`), once it has printed its port.
Program launch(const std::filesystem::path& dataDir, bool seed) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child the pipe's write end becomes standard output, which is how the port number gets
  // back to the test.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> args = {std::string(VOQ_BINARY_DIR) + "/tools/localserver/localserver", "--port",
                                   "0", "--data", dataDir.string()};
  if (seed) {
    args.push_back("--seed-from");
    args.push_back(kGameConfig);
  }
  // The pointers lead into the strings in args, so args must not change from here until the spawn.
  // The list has to end with a null pointer.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Program program;
  if (posix_spawn(&program.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) program.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  // The parent's copy of the write end is closed by now. Were it still open, a child that died
  // without printing would leave fgets waiting forever, because the pipe would never report its
  // end.
  FILE* out = ::fdopen(pipeFds[0], "r");
  char line[64] = {};
  if (program.pid > 0 && out != nullptr && std::fgets(line, sizeof line, out) != nullptr)
    program.port = std::atoi(line);
  // This also closes the read end, so anything the child writes to standard output after its first
  // line meets a broken pipe.
  if (out != nullptr) std::fclose(out);
  return program;
}

bool stop(const Program& program) {
  // The guard is vital: kill with pid -1 signals every process the user may signal, and with 0 the
  // test's own process group.
  if (program.pid <= 0) return false;
  ::kill(program.pid, SIGTERM);
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has ended. That also
  // reaps the child, so a Program can be stopped only once.
  const bool ended = eventually([&] { return ::waitpid(program.pid, &status, WNOHANG) == program.pid; });
  if (!ended) {
    ::kill(program.pid, SIGKILL);
    ::waitpid(program.pid, &status, 0);
  }
  // Death by a signal does not count as success: the program has to handle SIGTERM and exit with
  // status 0 by itself.
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

size_t moneyRows(const Program& program) {
  httplib::Client http("127.0.0.1", program.port);
  return rowsOf(http.Get("/getLeaderBoadMoney")).size();
}

}  // namespace

TEST(SeedProgram, OnlyTheFirstStartOfANewFolderIsSeeded) {
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("voq-seed-program-" + std::to_string(::getpid()));
  std::filesystem::remove_all(base);

  // A new folder (the run command makes it and puts its log there first): seeded.
  std::filesystem::create_directories(base / "new");
  std::ofstream(base / "new" / "localserver.log") << "";
  Program first = launch(base / "new", true);
  ASSERT_GT(first.port, 0);
  EXPECT_EQ(moneyRows(first), 28u);
  httplib::Client http("127.0.0.1", first.port);
  // Removes one seeded player, so that the restart can be told apart: 27 rows mean the saved tree
  // was kept, 28 would mean it was seeded again.
  ASSERT_EQ(http.Delete("/users/player-01.json")->status, 200);
  ASSERT_TRUE(stop(first));
  // Started again on it: the player's own changes stay, nothing is seeded over them.
  Program again = launch(base / "new", true);
  ASSERT_GT(again.port, 0);
  EXPECT_EQ(moneyRows(again), 27u);
  ASSERT_TRUE(stop(again));

  // A folder that already holds a tree, and a new folder without the option: not seeded.
  std::filesystem::create_directories(base / "held");
  // This tree has no users at all, yet it counts as held. The temporary stream closes at the end
  // of the statement, so the file is complete before the program starts.
  std::ofstream(base / "held" / "database.json") << R"({"curLiveVer":"12|1"})";
  Program held = launch(base / "held", true);
  ASSERT_GT(held.port, 0);
  EXPECT_EQ(moneyRows(held), 0u);
  ASSERT_TRUE(stop(held));
  Program plain = launch(base / "plain", false);
  ASSERT_GT(plain.port, 0);
  EXPECT_EQ(moneyRows(plain), 0u);
  ASSERT_TRUE(stop(plain));
  std::filesystem::remove_all(base);
}
