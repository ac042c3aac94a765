// PlistAndDirectoryTest.cpp - property lists through both file layers and the encrypted reader, and
// directory creation whose outcome arrives on the game thread.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "TempDir.h"
#include "engine/platform/Settings.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "manager/EncryptManager.h"
#include "utils/HexToBinary.h"

namespace {
// Writes property lists into a fresh packaged folder, plain or encrypted with the key and IV from
// the settings, and reads them back through FileUtils and through EncryptManager. Other cases
// cover a missing file, the parsed maps that the manager keeps per file, and createDirectory,
// whose callback needs a turn of the director's main loop. FreshFiles has to come first in each
// test, because it sets up the search path that the relative names are looked up in.
const char* kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>maxParticles</key><integer>40</integer>
  <key>textureFileName</key><string>effects/star.png</string>
</dict></plist>)";
// The settings hold the key as hex text, while the cipher calls take bytes. It is read on each
// call, so a settings reset between tests is picked up.
std::string key() { return hexToBinary(engine::settings().dataFileKey); }
std::string iv() { return hexToBinary(engine::settings().dataFileIV); }
}  // namespace

TEST(PropertyLists, PlainEncryptedAndThroughTheDecryptingLayer) {
  FreshFiles env;
  writeRawFile(env.packaged.sub("effects/plain.plist"), kPlist);
  std::filesystem::create_directories(env.packaged.sub("res"));
  ASSERT_TRUE(
      EncryptManager::getInstance()->encryptText(kPlist, env.packaged.sub("res/sheet.plist"), key(), iv()));

  const engine::ValueMap plain = engine::FileUtils::getInstance()->getValueMapFromFile("effects/plain.plist");
  EXPECT_EQ(plain.at("maxParticles").asInt(), 40);

  // This call takes no key, which is why the sheet above had to be encrypted with the one from the
  // settings.
  const engine::ValueMap viaManager =
      EncryptManager::getInstance()->getValueMapFromEncryptedFile("res/sheet.plist");
  ASSERT_EQ(viaManager.count("textureFileName"), 1u);
  EXPECT_EQ(viaManager.at("textureFileName").asString(), "effects/star.png");

  // With the layer on, the ordinary FileUtils call must read the same encrypted sheet that the
  // manager has just read.
  EncryptManager::getInstance()->setEncryptEnabled(true, key(), iv(), 0);
  const engine::ValueMap viaLayer = engine::FileUtils::getInstance()->getValueMapFromFile("res/sheet.plist");
  // Turned off before the value is checked, so the layer is not left on for later tests.
  EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
  EXPECT_EQ(viaLayer.at("maxParticles").asInt(), 40);
}

TEST(PropertyLists, MissingEncryptedFileLogsTwiceAndGivesAnEmptyMap) {
  FreshFiles env;
  LogCapture logs;
  EXPECT_TRUE(EncryptManager::getInstance()->getValueMapFromEncryptedFile("effects/none.plist").empty());
  ASSERT_EQ(logs.lines.size(), 2u);
  for (const std::string& line : logs.lines) {
    // rfind with position 0 can only match at the very start, so a result of 0 means the line
    // begins with this prefix.
    EXPECT_EQ(line.rfind("Classes/manager/EncryptManager function:getValueMapFromEncryptedFile line:", 0),
              0u);
  }
}

// Effects ask for their description each time they play: a file is read and parsed once, per file.
TEST(PropertyLists, AnEncryptedDescriptionIsReadOnceAndKeptPerFile) {
  FreshFiles env;
  EncryptManager* manager = EncryptManager::getInstance();
  std::filesystem::create_directories(env.packaged.sub("effects"));
  ASSERT_TRUE(manager->encryptText(kPlist, env.packaged.sub("effects/burst.plist"), key(), iv()));
  std::string other = kPlist;
  // Turns maxParticles from 40 into 7, so that the two files can be told apart by that one value.
  other.replace(other.find("40"), 2, "7");
  ASSERT_TRUE(manager->encryptText(other, env.packaged.sub("effects/spark.plist"), key(), iv()));

  EXPECT_EQ(manager->getValueMapFromEncryptedFile("effects/burst.plist").at("maxParticles").asInt(), 40);
  // The stored bytes are not read again: damaging them changes nothing for this run.
  writeRawFile(env.packaged.sub("effects/burst.plist"), std::string(48, 'x'));
  EXPECT_EQ(manager->getValueMapFromEncryptedFile("effects/burst.plist").at("maxParticles").asInt(), 40);
  // The maps are kept by file: one shared slot would give burst's 40 here.
  EXPECT_EQ(manager->getValueMapFromEncryptedFile("effects/spark.plist").at("maxParticles").asInt(), 7);

  // A file asked for before it exists is read once it is there.
  EXPECT_TRUE(manager->getValueMapFromEncryptedFile("effects/late.plist").empty());
  ASSERT_TRUE(manager->encryptText(kPlist, env.packaged.sub("effects/late.plist"), key(), iv()));
  // The empty map from the failed read was not kept, or this count would be 0.
  EXPECT_EQ(manager->getValueMapFromEncryptedFile("effects/late.plist").count("maxParticles"), 1u);
}

TEST(FileUtils, DirectoryCompletionRunsInTheNextFrame) {
  FreshFiles env;
  engine::Director* director = engine::Director::getInstance();
  director->resetForTests();
  int calls = 0;
  bool outcome = false;
  // The callback writes to locals of this test by reference, so it has to run before the test
  // returns; the mainLoop call below sees to that.
  engine::FileUtils::getInstance()->createDirectory(env.writable.sub("avatars/x"), [&](bool ok) {
    ++calls;
    outcome = ok;
  });
  EXPECT_TRUE(std::filesystem::is_directory(env.writable.sub("avatars/x")));  // made at once
  EXPECT_EQ(calls, 0);                                                        // reported later
  director->mainLoop(1.0f / 60);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(outcome);

  // A regular file stands where a parent folder is needed, so "file/sub" cannot be made.
  writeRawFile(env.writable.sub("file"), "x");
  engine::FileUtils::getInstance()->createDirectory(env.writable.sub("file/sub"),
                                                    [&](bool ok) { outcome = ok; });
  director->mainLoop(1.0f / 60);
  // The outcome was still true from the first request, so false also proves that the second
  // callback ran.
  EXPECT_FALSE(outcome);
  director->resetForTests();
}
