// LocalServerTest.cpp - the local server over real HTTP: the database's REST verbs, refused
// requests, the saved tree, the cloud functions, the time-zone API and the picture service.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <set>
#include <thread>

#include "services/app/Json.h"
#include "tests/services/ServerFixture.h"
#include "tools/localserver/TimeZone.h"

using services::Variant;

namespace {

// A parse failure is recorded by EXPECT_TRUE but does not end the test, so the caller still gets a
// Variant back. Server replies and expected literals both go through here, which makes the
// comparisons about values: spacing and key order in the text make no difference.
Variant parse(const std::string& text) {
  Variant value;
  EXPECT_TRUE(services::fromJson(text, value)) << text;
  return value;
}

// A file that cannot be opened reads as an empty string, because the iterator of a failed stream
// is at its end from the start. Callers can therefore join the text of files that may not exist
// yet.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

class LocalServerTest : public ServerFixture {
 protected:
  // Reads port_ when called, so it has to come after SetUp or startServer has stored the port of
  // the running server.
  httplib::Client client() { return httplib::Client("127.0.0.1", port_); }
};

// The steps build on one another: the patch needs the user written by the put, and the last checks
// need the chat message posted in between.
TEST_F(LocalServerTest, DatabaseVerbsOnPaths) {
  auto http = client();
  auto put =
      http.Put("/users/u1.json", R"({"name":"Ann","money":5,"avatar":{"settings":3}})", "application/json");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 200);
  EXPECT_EQ(parse(put->body).map().at("name").mutable_string(), "Ann");

  EXPECT_EQ(http.Get("/users/u1/money.json")->body, "5");
  EXPECT_EQ(http.Get("/users/nobody.json")->body, "null");
  EXPECT_EQ(http.Get("/curLiveVer.json?timeout=5s")->body, "null");

  // A key in a patch body can be a path. "avatar/fbAvUrl" sets that one child, so settings stays 3
  // beside it, and name, which the patch does not mention, stays "Ann".
  auto patch = http.Patch("/users/u1.json", R"({"money":7,"avatar/fbAvUrl":"123"})", "application/json");
  ASSERT_TRUE(patch);
  EXPECT_EQ(patch->status, 200);
  EXPECT_EQ(parse(http.Get("/users/u1.json")->body),
            parse(R"({"name":"Ann","money":7,"avatar":{"settings":3,"fbAvUrl":"123"}})"));

  auto post = http.Post("/chatRoom1.json", R"({"name":"Ann","chat":"hi"})", "application/json");
  ASSERT_TRUE(post);
  // The "name" in this reply is the key the server generated for the new child, not the "Ann" in
  // the posted body. It is needed to read the message back.
  const std::string key = parse(post->body).map().at("name").mutable_string();
  EXPECT_EQ(key.size(), 20u);
  EXPECT_EQ(parse(http.Get("/chatRoom1/" + key + "/chat.json")->body).mutable_string(), "hi");

  auto removed = http.Delete("/users/u1/avatar.json");
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->body, "null");
  EXPECT_EQ(http.Get("/users/u1/avatar.json")->body, "null");
  // Writing null or an empty object removes, and parents left empty go too.
  http.Put("/users/u1.json", "{}", "application/json");
  // u1 was the only user, so removing it leaves users empty and the whole branch reads as null.
  EXPECT_EQ(http.Get("/users.json")->body, "null");
  // The root still has chatRoom1, so the removal of empty parents stops there and the posted
  // message is kept.
  EXPECT_EQ(parse(http.Get("/.json")->body).map().count("chatRoom1"), 1u);
}

TEST_F(LocalServerTest, BadRequestsGetAJsonErrorAndLeaveTheTreeUnchanged) {
  auto http = client();
  http.Put("/users/u1.json", R"({"name":"Ann","money":5})", "application/json");
  const Variant before = server_->tree();
  // Both files are joined so that a refused write reaching either one shows up, even when the tree
  // in memory still looks right.
  const std::string savedBefore =
      fileText(dataDir_ / "database.json") + fileText(dataDir_ / "database.journal");

  struct Case {
    const char* name;
    const char* method;
    const char* path;
    // Null stands for the deeply nested array built below the table. The GET and DELETE rows are
    // null too, but no body is sent for them.
    const char* body;
    int status;
  };
  // Percent-encoded rows check that keys are judged after decoding: %2E is a dot and %23 a hash.
  // The UTF-8 rows each break the encoding differently: %FF is never valid, %C3 lacks its second
  // byte, %ED%A0%80 is a surrogate, %C0%AF is an overlong slash and %F5 lies beyond the Unicode
  // range. In the last two rows one patch path lies inside another; with a/b set to 3 and a set to
  // 4, the result would depend on which was applied first.
  const Case cases[] = {
      {"empty segment", "PUT", "/users//u1.json", "1", 400},
      {"dot in key", "PUT", "/users/a.b.json", "1", 400},
      {"encoded dot", "PUT", "/users/a%2Eb.json", "1", 400},
      {"dollar", "PUT", "/users/$x.json", "1", 400},
      {"hash", "PUT", "/users/a%23b.json", "1", 400},
      {"brackets", "PUT", "/users/a%5Bb%5D.json", "1", 400},
      {"control character", "PUT", "/users/a%01b.json", "1", 400},
      {"body not JSON", "PUT", "/users/u1.json", "{name:", 400},
      {"empty body", "PUT", "/users/u1.json", "", 400},
      {"trailing garbage", "PUT", "/users/u1.json", "{} x", 400},
      {"bad key in body", "PUT", "/users/u1.json", R"({"a.b":1})", 400},
      {"bad nested key", "POST", "/users.json", R"({"ok":{"$no":1}})", 400},
      {"patch not an object", "PATCH", "/users/u1.json", "[1,2]", 400},
      {"patch empty segment", "PATCH", "/users/u1.json", R"({"a//b":1})", 400},
      {"delete bad path", "DELETE", "/users/a#b.json", nullptr, 400},
      {"not a database path", "PUT", "/users/u1", "1", 400},
      {"too deep", "PUT", "/users/u1.json", nullptr, 400},
      {"key not UTF-8", "PUT", "/u/%FF.json", "1", 400},
      {"key not UTF-8, post", "POST", "/u/%C3.json", "1", 400},
      {"key not UTF-8, patch", "PATCH", "/u/%ED%A0%80.json", R"({"a":1})", 400},
      {"key not UTF-8, delete", "DELETE", "/users/%C0%AF.json", nullptr, 400},
      {"key not UTF-8, get", "GET", "/users/%F5%80%80%80.json", nullptr, 400},
      {"raw byte in body", "PUT", "/users/u1.json", "\"\xff\"", 400},
      {"lone surrogate in text", "PUT", "/users/u1.json", R"({"name":"\udc00"})", 400},
      {"lone surrogate in key", "POST", "/users.json", R"({"\ud800":1})", 400},
      {"patch path inside another", "PATCH", "/.json", R"({"a/b":3,"a":4})", 400},
      {"patch path deep inside another", "PATCH", "/users.json", R"({"u1":{"x":1},"u1/name/first":2})", 400},
  };
  // 200 opening and 200 closing brackets are well-formed JSON, so it is the depth and not the
  // syntax that gets this body refused.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = c.body ? c.body : deep;
    const std::string method = c.method;
    // DELETE is the fallback branch, so a new row with another method name would be sent as a
    // DELETE unless a branch is added for it.
    httplib::Result res = method == "PUT"     ? http.Put(c.path, body, "application/json")
                          : method == "POST"  ? http.Post(c.path, body, "application/json")
                          : method == "PATCH" ? http.Patch(c.path, body, "application/json")
                          : method == "GET"   ? http.Get(c.path)
                                              : http.Delete(c.path);
    // Without a reply there is nothing to dereference below, so the test stops here instead of
    // going on to the next row.
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    const Variant error = parse(res->body);
    ASSERT_TRUE(error.is_map());
    EXPECT_TRUE(error.map().count("error"));
    // Compared after each row, while the trace still names it, so a failure points at the request
    // that changed the tree.
    EXPECT_EQ(server_->tree(), before);
  }
  EXPECT_EQ(fileText(dataDir_ / "database.json") + fileText(dataDir_ / "database.journal"), savedBefore);
}

TEST_F(LocalServerTest, QueriesAreServedOrRefusedNeverIgnored) {
  auto http = client();
  ASSERT_EQ(
      http.Put("/users.json", R"({"u1":{"name":"Ann","money":5},"u2":{"name":"Bob"}})", "application/json")
          ->status,
      200);
  const Variant before = server_->tree();
  struct Case {
    const char* name;
    const char* method;
    const char* path;
    int status;
    const char* body;  // null: a JSON error
  };
  // Row order matters. The silent write creates u3 with money 1 and the silent delete after it
  // removes u3 again, which is what lets the final comparison with the starting tree hold. A
  // shallow read turns children that are objects into true but returns a scalar as it is, and
  // shallow=false is an ordinary read.
  const Case cases[] = {
      {"timeout, as the game asks", "GET", "/users/u1/money.json?timeout=5s", 200, "5"},
      {"shallow map", "GET", "/users.json?shallow=true", 200, R"({"u1":true,"u2":true})"},
      {"shallow scalar", "GET", "/users/u1/name.json?shallow=true", 200, "\"Ann\""},
      {"shallow false", "GET", "/users/u2.json?shallow=false", 200, R"({"name":"Bob"})"},
      {"pretty", "GET", "/users/u2.json?print=pretty", 200, "{\n    \"name\": \"Bob\"\n}"},
      {"silent read", "GET", "/users.json?print=silent", 204, ""},
      {"silent write", "PUT", "/users/u3/money.json?print=silent", 204, ""},
      {"silent delete", "DELETE", "/users/u3.json?print=silent", 204, ""},
      {"filtering", "GET", "/users.json?orderBy=%22money%22&limitToFirst=1", 400, nullptr},
      {"equalTo", "GET", "/users.json?orderBy=%22$key%22&equalTo=%22u1%22", 400, nullptr},
      {"unknown", "GET", "/users.json?callback=f", 400, nullptr},
      {"bad print", "GET", "/users.json?print=loud", 400, nullptr},
      {"bad shallow", "GET", "/users.json?shallow=yes", 400, nullptr},
      {"bad timeout", "GET", "/users.json?timeout=forever", 400, nullptr},
      {"timeout too long", "GET", "/users.json?timeout=16min", 400, nullptr},
      {"repeated", "GET", "/users.json?print=pretty&print=silent", 400, nullptr},
      {"shallow on a write", "PUT", "/users/u4.json?shallow=true", 400, nullptr},
      {"unknown on a write", "PATCH", "/users.json?x=1", 400, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string method = c.method;
    // The bodies are fixed, since the table's body column is the expected reply: a PUT sends 1 and
    // a PATCH sends u9. A trace of u9 or u4 in the tree would mean that a refused write got
    // through.
    httplib::Result res = method == "PUT"     ? http.Put(c.path, "1", "application/json")
                          : method == "PATCH" ? http.Patch(c.path, R"({"u9":1})", "application/json")
                          : method == "GET"   ? http.Get(c.path)
                                              : http.Delete(c.path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    // The pointer is tested, not the length: the 204 rows expect an empty body, which is different
    // from null.
    if (c.body != nullptr) {
      EXPECT_EQ(res->body, c.body);
    } else {
      EXPECT_TRUE(parse(res->body).map().count("error")) << res->body;
    }
  }
  EXPECT_EQ(server_->tree(), before)
      << "the silent write and delete cancel out; refused writes change nothing";
  // The same query is answered with 200 above as a plain read. Asking for an event stream is what
  // makes it a bad request.
  httplib::Headers listen{{"Accept", "text/event-stream"}};
  EXPECT_EQ(http.Get("/users.json?shallow=true", listen)->status, 400);
}

TEST_F(LocalServerTest, TreeSurvivesARestartAndAnUnreadableFileIsNeverOverwritten) {
  auto http = client();
  http.Put("/users/u1/score.json", "42", "application/json");
  http.Put("/versionAchiement.json", "3", "application/json");
  // Destroys the server, so whatever the next one reads must have reached the data folder by now.
  // port_ is kept, and the restart asks for the same port.
  stopServer();
  EXPECT_FALSE(std::filesystem::exists(dataDir_ / "database.json.tmp"));
  startServer();
  auto again = client();
  EXPECT_EQ(again.Get("/users/u1/score.json")->body, "42");
  EXPECT_EQ(again.Get("/versionAchiement.json")->body, "3");
  // The server has to be gone before its file is damaged, so that no running instance can write
  // the file again.
  stopServer();

  {
    // The inner scope closes the stream, which puts the cut-off JSON on disk before the next
    // server tries to read it.
    std::ofstream broken(dataDir_ / "database.json", std::ios::trunc);
    broken << "{\"users\": ";
  }
  // Built directly and not through startServer, which asserts that the start succeeds. The port is
  // free because the fixture's server has been destroyed.
  localserver::LocalServer refused(options());
  EXPECT_FALSE(refused.start());
  EXPECT_EQ(fileText(dataDir_ / "database.json"), "{\"users\": ");

  std::filesystem::remove(dataDir_ / "database.json");
  std::filesystem::create_directories(dataDir_ / "database.json");
  localserver::LocalServer folder(options());
  EXPECT_FALSE(folder.start());
  // The message is checked as well, because a refusal for some other reason, such as a taken port,
  // would also make start return false.
  EXPECT_NE(folder.startError().find("not a regular file"), std::string::npos) << folder.startError();
  EXPECT_TRUE(std::filesystem::is_directory(dataDir_ / "database.json"));
}

TEST_F(LocalServerTest, ConcurrentPostsGetUniqueKeysInArrivalOrder) {
  constexpr int kThreads = 8;
  constexpr int kEach = 20;
  // Sized before the threads start and not resized afterwards. Each thread appends only to its own
  // inner list, so no lock is needed.
  std::vector<std::vector<std::string>> keys(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while threads are running. The other
    // captures are references, which stay valid since the threads are joined before the test ends.
    threads.emplace_back([&, t] {
      httplib::Client http("127.0.0.1", port_);
      for (int i = 0; i < kEach; ++i) {
        // Each message is a different number: thread 3 sends 3007 as its post with i = 7, and i
        // stays below 1000.
        auto res = http.Post("/chatRoom1.json", std::to_string(t * 1000 + i), "application/json");
        ASSERT_TRUE(res);
        Variant reply;
        ASSERT_TRUE(services::fromJson(res->body, reply));
        keys[t].push_back(reply.map().at("name").mutable_string());
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  std::set<std::string> all;
  for (const auto& list : keys) {
    // A thread waits for each reply before it posts again, so its own keys must rise in plain
    // string order. Nothing is claimed about the order between threads.
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    all.insert(list.begin(), list.end());
  }
  // 8 threads with 20 posts each make 160 keys. A key given out twice would be stored once in the
  // set and make it smaller.
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
  // Counts the stored messages too: if two posts shared a key, one would have replaced the other
  // in the tree.
  EXPECT_EQ(server_->tree().map().at("chatRoom1").map().size(), all.size());
}

// The override takes effect for the first server already, because SetUp calls the virtual
// options() through startServer. A size of 3 is less than the four players used below, so the cut
// at the end of a board can be seen.
class LeaderboardTest : public LocalServerTest {
 protected:
  localserver::Options options() override {
    localserver::Options o = LocalServerTest::options();
    o.leaderboardSize = 3;
    return o;
  }
};

TEST_F(LeaderboardTest, TopPlayersByMoneyAndByScoreFromTheUsers) {
  auto http = client();
  // By money the order is Bob 900, Dan 300, Cat 50, and Ann with 10 falls off. By score it is Ann
  // 400, then Cat and Dan with 70 each, and Bob with 5 falls off. The entry "e" is a string and
  // not an object, and it takes no row.
  http.Put("/users.json", R"({
      "a": {"name": "Ann", "money": 10, "score": 400, "avatar": {"settings": 3, "fbAvUrl": ""}},
      "b": {"name": "Bob", "money": 900, "score": 5, "avatar": {"settings": 2, "fbAvUrl": "1234567890"}},
      "c": {"name": "Cat", "money": 50, "score": 70},
      "d": {"name": "Dan", "money": 300, "score": 70},
      "e": "not a player"})",
           "application/json");
  const Variant money = parse(http.Get("/getLeaderBoadMoney")->body);
  ASSERT_EQ(money.vector().size(), 3u);
  // The board joins fbAvUrl and settings with a bar, here "1234567890|2". An empty or absent
  // fbAvUrl becomes 0 and absent settings become 1, so Cat, who has no avatar, gets "0|1".
  EXPECT_EQ(money.vector()[0], parse(R"({"avatar":"1234567890|2","name":"Bob","money":900})"));
  EXPECT_EQ(money.vector()[1].map().at("name").mutable_string(), "Dan");
  EXPECT_EQ(money.vector()[2], parse(R"({"avatar":"0|1","name":"Cat","money":50})"));

  const Variant score = parse(http.Get("/getLeaderBoadSore")->body);
  ASSERT_EQ(score.vector().size(), 3u);
  EXPECT_EQ(score.vector()[0], parse(R"({"avatar":"0|3","name":"Ann","score":400})"));
  EXPECT_EQ(score.vector()[1].map().at("name").mutable_string(), "Cat") << "ties keep id order";
  EXPECT_EQ(score.vector()[2].map().at("name").mutable_string(), "Dan");

  http.Delete("/users.json");
  // With no users left the board is an empty array, not the null that a database read of a missing
  // path gives.
  EXPECT_EQ(http.Get("/getLeaderBoadMoney")->body, "[]");
}

TEST_F(LocalServerTest, AchievementDefinitionsComeFromTheGivenFile) {
  auto http = client();
  // The same server answers 404 now and 200 further down, so the file is looked up on request and
  // can be added without a restart.
  EXPECT_EQ(http.Get("/getArchievementConfig")->status, 404);
  std::filesystem::create_directories(dataDir_ / "achievements.json");
  EXPECT_EQ(http.Get("/getArchievementConfig")->status, 404) << "a folder is no file";
  std::filesystem::remove(dataDir_ / "achievements.json");
  {
    std::ofstream file(dataDir_ / "achievements.json");
    file << R"({"version": 2, "achievement": [{"id": 1, "title": "STR_A1", "totalNeed": 5},
                                             {"id": 2, "title": "STR_A2", "totalNeed": 9}]})";
  }
  auto res = http.Get("/getArchievementConfig");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The reply is the achievement array on its own, without the version that stands beside it in
  // the file.
  const Variant list = parse(res->body);
  ASSERT_EQ(list.vector().size(), 2u);
  EXPECT_EQ(list.vector()[1].map().at("totalNeed").int64_value(), 9);
}

class TimeZoneTest : public LocalServerTest {
 protected:
  localserver::Options options() override {
    localserver::Options o = LocalServerTest::options();
    // Two keys, and the cases succeed with each of them, which shows that the whole list is
    // accepted and not just its first entry.
    o.timeZoneKeys = {"KEY000000001", "KEY000000002"};
    // 2026-07-01 03:04:05 UTC
    o.clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1782875045)); };
    return o;
  }
};

TEST_F(TimeZoneTest, AnswersTheZonesLocalTimeForAKnownKeyOnly) {
  auto http = client();
  struct Case {
    const char* name;
    const char* query;
    int status;
    const char* formatted;
  };
  // The times follow from the fixed clock at 03:04:05 UTC. Ho Chi Minh City is 7 hours ahead,
  // giving 10:04:05; Berlin is 2 hours ahead in July, giving 05:04:05, where the winter offset
  // would give 04:04:05.
  const Case cases[] = {
      {"game's request", "key=KEY000000002&format=json&by=zone&zone=Asia/Ho_Chi_Minh", 200,
       "2026-07-01 10:04:05"},
      {"summer time", "key=KEY000000001&format=json&by=zone&zone=Europe/Berlin", 200, "2026-07-01 05:04:05"},
      {"utc", "key=KEY000000001&format=json&by=zone&zone=UTC", 200, "2026-07-01 03:04:05"},
      {"unknown key", "key=NOPE&format=json&by=zone&zone=Asia/Ho_Chi_Minh", 400, nullptr},
      {"no key", "format=json&by=zone&zone=Asia/Ho_Chi_Minh", 400, nullptr},
      {"unknown zone", "key=KEY000000001&format=json&by=zone&zone=Mars/Olympus", 400, nullptr},
      {"escaping zone", "key=KEY000000001&format=json&by=zone&zone=../../etc/passwd", 400, nullptr},
      {"a folder of zones", "key=KEY000000001&format=json&by=zone&zone=America", 400, nullptr},
      {"xml", "key=KEY000000001&format=xml&by=zone&zone=UTC", 400, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto res = http.Get(std::string("/v2.1/get-time-zone?") + c.query);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    const Variant body = parse(res->body);
    if (c.formatted != nullptr) {
      EXPECT_EQ(body.map().at("formatted").mutable_string(), c.formatted);
    } else {
      // A refusal must not carry a time at all, so a client that looks only for "formatted" cannot
      // take it for an answer.
      EXPECT_EQ(body.map().count("formatted"), 0u);
      EXPECT_EQ(body.map().at("status").mutable_string(), "FAILED");
    }
  }
}

// The name alone is judged here, with no server or clock. Several segments, underscores, digits
// and a plus sign are allowed; empty segments, a slash at either end, spaces and backslashes are
// not. "Asia/../UTC" is refused for its "..", although it would resolve to a real zone.
TEST(TimeZoneNames, OnlyPlainZoneNamesAreRead) {
  for (const char* good : {"UTC", "Asia/Ho_Chi_Minh", "America/Argentina/Buenos_Aires", "Etc/GMT+7"}) {
    EXPECT_TRUE(localserver::isValidZoneName(good)) << good;
  }
  for (const char* bad : {"", "/etc/passwd", "../x", "Asia/../UTC", "Asia//X", "Asia/", "a b", "Asia\\X"}) {
    EXPECT_FALSE(localserver::isValidZoneName(bad)) << bad;
  }
}

TEST_F(LocalServerTest, PicturesAreServedFromTheFolderOrGenerated) {
  auto http = client();
  auto generated = http.Get("/1234567890/picture?type=square");
  ASSERT_TRUE(generated);
  EXPECT_EQ(generated->status, 200);
  EXPECT_EQ(generated->get_header_value("Content-Type"), "image/png");
  // Stops the test on a short body, since substr throws when its start lies past the end. A PNG
  // file opens with an 8-byte signature whose second to fourth bytes are the letters PNG.
  ASSERT_GT(generated->body.size(), 8u);
  EXPECT_EQ(generated->body.substr(1, 3), "PNG");
  EXPECT_EQ(http.Get("/1234567890/picture?type=square")->body, generated->body) << "same id, same picture";

  std::filesystem::create_directories(dataDir_ / "pictures");
  {
    std::ofstream file(dataDir_ / "pictures" / "777.png", std::ios::binary);
    // This text is no picture, so getting it back unchanged shows that a stored file is sent byte
    // for byte without being decoded.
    file << "stored-bytes";
  }
  EXPECT_EQ(http.Get("/777/picture?type=square")->body, "stored-bytes");
  std::filesystem::create_directories(dataDir_ / "pictures" / "888.png");
  auto folder = http.Get("/888/picture?type=square");
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->status, 200) << "a folder is no picture: the generated one is served";
  EXPECT_EQ(folder->body.substr(1, 3), "PNG");
  // %2F is an encoded slash, so this id would climb out of the pictures folder. It gets 404, while
  // the dot inside a single segment below gets 400.
  EXPECT_EQ(http.Get("/..%2Fdatabase/picture?type=square")->status, 404);
  EXPECT_EQ(http.Get("/a.b/picture?type=square")->status, 400);
}
