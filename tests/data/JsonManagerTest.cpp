// JsonManagerTest.cpp - the JSON store: round trip, and every failed read's empty document and log line.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "TempDir.h"
#include "engine/platform/Settings.h"
#include "manager/EncryptManager.h"
#include "manager/JsonManager.h"
#include "utils/HexToBinary.h"

namespace {
// The first line is for a file that is absent or has no bytes, the second for content that does
// not parse to a JSON object. The path follows directly in both.
const char* kMissingLine = "<Error>:readJsonFromFile|file path=";
const char* kParseLine = "<Error>:readJsonFromFile|doc.HasParseError()|file path=";

// Returns void because gtest's ASSERT macros need it. A failure here leaves only this helper; the
// calling test goes on.
void storeEncrypted(const std::string& path, const std::string& plain) {
  ASSERT_TRUE(EncryptManager::getInstance()->encryptText(
      plain, path, hexToBinary(engine::settings().dataFileKey), hexToBinary(engine::settings().dataFileIV)));
}
}  // namespace

TEST(JsonManager, RoundTripOfAnObject) {
  FreshFiles env;
  LogCapture logs;
  JsonManager* jm = JsonManager::getInstance();
  rapidjson::Document doc;
  doc.Parse(
      R"({"user":{"name":"Anh \u00c1","money":9007199254740993,"on":true,"list":[1,2,{"n":null}]},"t":"a\tb"})");
  ASSERT_FALSE(doc.HasParseError());
  const std::string path = env.writable.sub("doc.voq");
  ASSERT_TRUE(jm->writeJsonToFile(doc, path));

  rapidjson::Document back = jm->readJsonFromFile(path.c_str());
  EXPECT_TRUE(back == doc);
  // RapidJSON's == ignores the order of an object's members; comparing the texts checks the order
  // too.
  EXPECT_EQ(jm->jsonToString(back), jm->jsonToString(doc));
  rapidjson::Document spaced;
  spaced.Parse("{ \"a\" : [ 1, 2 ],\n \"b\": { \"c\": true } }");
  EXPECT_EQ(jm->jsonToString(spaced), R"({"a":[1,2],"b":{"c":true}})");
  EXPECT_TRUE(logs.lines.empty());
  // The stored file is the ciphertext, not the JSON.
  EXPECT_EQ(readRawFile(path).find("user"), std::string::npos);
}

TEST(JsonManager, FailedReadsGiveTheEmptyDocumentAndOneLine) {
  FreshFiles env;
  JsonManager* jm = JsonManager::getInstance();
  // Valid ciphertext of a document nested far past what any reader should follow.
  const std::string deep = "{\"user\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}";
  // A null plain means that no file is made; encrypted chooses between storing ciphertext and the
  // bytes as they are.
  struct Case {
    const char* name;
    const char* plain;
    bool encrypted;
    const char* line;
  };
  // Valid JSON is not enough: null, an array or a string as root counts as a failure. An empty
  // plaintext is stored as sixteen bytes of value 16, and since 16 is not less than 16 the text
  // routine keeps them, so the parser meets control characters. The two unencrypted texts are 20
  // and 16 bytes: the first is no whole number of blocks, the second decrypts to garbage. Both log
  // the parse line, so the missing line depends on the stored bytes, not on the decrypted text.
  const Case cases[] = {
      {"missing file", nullptr, true, kMissingLine},
      {"empty stored file", "", false, kMissingLine},
      {"null document", "null", true, kParseLine},
      {"array root", "[1,2]", true, kParseLine},
      {"string root", "\"s\"", true, kParseLine},
      {"not JSON", "{\"a\":", true, kParseLine},
      {"trailing garbage", "{\"a\":1}x", true, kParseLine},
      {"single blank", " ", true, kParseLine},
      {"empty plaintext keeps its padding", "", true, kParseLine},
      {"plain JSON not encrypted", "{\"user\":{\"money\":1}}", false, kParseLine},
      {"plain JSON of whole blocks", "{\"user\":{\"m\":1}}", false, kParseLine},
      {"nested 100,000 deep", deep.c_str(), true, kParseLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = env.writable.sub(std::string(c.name) + ".voq");
    if (c.plain != nullptr) {
      if (c.encrypted) {
        storeEncrypted(path, c.plain);
      } else {
        writeRawFile(path, c.plain);
      }
    }
    // Created after the file is stored, so it counts only what the read logs.
    LogCapture logs;
    const rapidjson::Document doc = jm->readJsonFromFile(path.c_str());
    EXPECT_TRUE(doc.IsNull());
    EXPECT_FALSE(doc.IsObject());
    // ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_EQ(logs.lines[0], c.line + path);
  }
}

TEST(JsonManager, EmptyDocumentIsWrittenAsNull) {
  FreshFiles env;
  JsonManager* jm = JsonManager::getInstance();
  rapidjson::Document empty;
  // A default-made Document is a JSON null. It can be written, but the table above shows that
  // reading it back counts as a failure.
  EXPECT_EQ(jm->jsonToString(empty), "null");
  const std::string path = env.writable.sub("null.voq");
  ASSERT_TRUE(jm->writeJsonToFile(empty, path));
  EXPECT_EQ(EncryptManager::getInstance()->decryptTextFile(path, hexToBinary(engine::settings().dataFileKey),
                                                           hexToBinary(engine::settings().dataFileIV)),
            "null");
}

TEST(JsonManager, RelativeNamesPreferTheWritableCopyOnceTheLayerWasInstalled) {
  FreshFiles env;
  JsonManager* jm = JsonManager::getInstance();
  std::filesystem::create_directories(env.packaged.sub("config"));
  storeEncrypted(env.packaged.sub("config/user.voq"), R"({"who":"template"})");
  // The writable directory is not a search path yet, so the packaged copy is found. The temporary
  // document lives to the end of the statement, which keeps the GetString pointer valid for the
  // comparison.
  EXPECT_STREQ(jm->readJsonFromFile("config/user.voq")["who"].GetString(), "template");

  std::filesystem::create_directories(env.writable.sub("config"));
  storeEncrypted(env.writable.sub("config/user.voq"), R"({"who":"player"})");
  const std::string key = hexToBinary(engine::settings().dataFileKey);
  // Switching on puts the writable directory in front, and switching off leaves it there. The pair
  // is run for this side effect alone, and the plain layer is active again when the JSON is read.
  EncryptManager::getInstance()->setEncryptEnabled(true, key, hexToBinary(engine::settings().dataFileIV), 0);
  EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
  EXPECT_STREQ(jm->readJsonFromFile("config/user.voq")["who"].GetString(), "player");
}
