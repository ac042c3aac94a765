// DatafileToolTest.cpp - the datafile tool against the openssl command, both ways, and its refusals;
// the packaged files the build made.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "TempDir.h"
#include "engine/platform/Settings.h"
#include "manager/EncryptManager.h"
#include "utils/HexToBinary.h"

namespace {
// status is the exit code, or -1 when the command could not be started or did not end by exiting
// normally.
struct CommandResult {
  int status;
  std::string out;
};

// Runs a shell command; stdout is captured, stderr goes to the test log.
CommandResult run(const std::string& command) {
  CommandResult r{-1, ""};
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  // Appending by the count from fread keeps zero bytes and takes just the filled part of the last
  // chunk.
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // The output is read to its end first; pclose then waits for the command. It returns a wait
  // status, not the exit code, so the value has to be unpacked below.
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Single quotes keep the shell from splitting or expanding a path. The text must not hold a single
// quote itself.
std::string q(const std::string& s) { return "'" + s + "'"; }
const std::string kTool = VOQ_DATAFILE_EXE;
const std::string kKey = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const std::string kIV = "000102030405060708090a0b0c0d0e0f";
}  // namespace

TEST(DatafileTool, InteroperatesWithOpensslBothWays) {
  TempDir dir;
  // Lengths around the block size, multi-byte UTF-8 included.
  for (const std::string& text : {std::string(""), std::string("{\"a\":1}"), std::string(16, 'x'),
                                  std::string("{\"name\":\"Tr\xe1\xba\xa7n V\xc4\x83n\"}")}) {
    SCOPED_TRACE(text);
    // The four texts are 0, 7, 16 and 22 bytes long, so their padding is 16, 9, 16 and 10 bytes.
    writeRawFile(dir.sub("plain.json"), text);

    // Ours encrypts, openssl decrypts.
    ASSERT_EQ(run(kTool + " encrypt " + q(dir.sub("plain.json")) + " " + q(dir.sub("ours.voq")) + " --key " +
                  kKey + " --iv " + kIV)
                  .status,
              0);
    const CommandResult back =
        run("openssl enc -d -aes-256-cbc -K " + kKey + " -iv " + kIV + " -in " + q(dir.sub("ours.voq")));
    // openssl checks the padding when it decrypts, so exit code 0 shows that ours is well formed
    // as well as the text being right.
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(back.out, text);

    // openssl encrypts, ours decrypts; options before the file name work too.
    ASSERT_EQ(run("openssl enc -aes-256-cbc -K " + kKey + " -iv " + kIV + " -in " + q(dir.sub("plain.json")) +
                  " -out " + q(dir.sub("theirs.voq")))
                  .status,
              0);
    // With the same key, IV and padding, CBC has only one possible result, so the two files must
    // match byte for byte.
    EXPECT_EQ(readRawFile(dir.sub("theirs.voq")), readRawFile(dir.sub("ours.voq")));
    const CommandResult shown =
        run(kTool + " decrypt --key " + kKey + " --iv " + kIV + " " + q(dir.sub("theirs.voq")));
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out, text);
  }
}

TEST(DatafileTool, UsesTheBuildSettingsByDefault) {
  FreshFiles env;
  const std::string path = env.writable.sub("x.voq");
  ASSERT_TRUE(EncryptManager::getInstance()->encryptText("{\"k\":true}", path,
                                                         hexToBinary(engine::settings().dataFileKey),
                                                         hexToBinary(engine::settings().dataFileIV)));
  // No --key or --iv is given: the text comes back only if the tool's own defaults equal the
  // settings this test encrypted with.
  const CommandResult shown = run(kTool + " decrypt " + q(path));
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, "{\"k\":true}");
}

TEST(DatafileTool, RefusesDamagedFilesAndWrongKeys) {
  TempDir dir;
  writeRawFile(dir.sub("plain.json"), "{\"money\":100,\"name\":\"somebody\"}");
  ASSERT_EQ(run(kTool + " encrypt " + q(dir.sub("plain.json")) + " " + q(dir.sub("f.voq"))).status, 0);
  const std::string stored = readRawFile(dir.sub("f.voq"));
  // The 31 bytes of JSON are stored as 32; cutting one leaves 31, which is no longer a whole
  // number of blocks.
  writeRawFile(dir.sub("short.voq"), stored.substr(0, stored.size() - 1));
  writeRawFile(dir.sub("empty.voq"), "");

  struct Case {
    const char* name;
    std::string args;
    int status;
  };
  // 64 valid hex digits, so the key itself is accepted and the refusal has to come from what the
  // decryption yields.
  const std::string otherKey(64, 'a');
  // Status 2 means that the command line is incomplete, 1 that the command was understood but
  // could not be carried out. The key of 64 'g's has the right length, so only its digits can be
  // refused. The last case feeds cut ciphertext to --compact-json, which needs JSON.
  const Case cases[] = {
      {"truncated", "decrypt " + q(dir.sub("short.voq")), 1},
      {"empty", "decrypt " + q(dir.sub("empty.voq")), 1},
      {"wrong key", "decrypt " + q(dir.sub("f.voq")) + " --key " + otherKey, 1},
      {"missing file", "decrypt " + q(dir.sub("none.voq")), 1},
      {"key too short", "decrypt " + q(dir.sub("f.voq")) + " --key abcd", 1},
      {"key not hex", "decrypt " + q(dir.sub("f.voq")) + " --key " + std::string(64, 'g'), 1},
      {"no command", "", 2},
      {"encrypt without output", "encrypt " + q(dir.sub("plain.json")), 2},
      {"not JSON", "encrypt " + q(dir.sub("short.voq")) + " " + q(dir.sub("o.voq")) + " --compact-json", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandResult r = run(kTool + " " + c.args + " 2>/dev/null");
    EXPECT_EQ(r.status, c.status);
    // A refusal leaves stdout empty, so a caller that redirects it never takes a partial or
    // garbled text for data.
    EXPECT_EQ(r.out, "");
  }
  // The refused encryption must not leave an output file either.
  EXPECT_FALSE(std::filesystem::exists(dir.sub("o.voq")));

  // The messages name the problem, never a key or IV, neither the given nor the build's.
  const std::string given = std::string(63, 'b') + "c";
  for (const std::string& args :
       {"decrypt " + q(dir.sub("f.voq")) + " --key " + given, "decrypt " + q(dir.sub("short.voq")),
        "decrypt " + q(dir.sub("f.voq")) + " --iv " + given.substr(0, 31)}) {
    SCOPED_TRACE(args);
    // stderr is joined to stdout here, so the search covers everything the tool prints.
    const CommandResult r = run(kTool + " " + args + " 2>&1");
    EXPECT_EQ(r.status, 1);
    // An empty output would pass the search below without showing anything.
    EXPECT_NE(r.out, "");
    for (const std::string& secret :
         {given, given.substr(0, 31), engine::settings().dataFileKey, engine::settings().dataFileIV}) {
      EXPECT_EQ(r.out.find(secret), std::string::npos);
    }
  }
}

TEST(PackagedData, UserTemplateIsEncryptedCompactJson) {
  const std::string packaged = std::string(VOQ_BINARY_DIR) + "/Resources/config/user.voq";
  ASSERT_TRUE(std::filesystem::exists(packaged));
  EXPECT_EQ(readRawFile(packaged).size() % 16, 0u);
  const std::string text = EncryptManager::getInstance()->decryptTextFile(
      packaged, hexToBinary(engine::settings().dataFileKey), hexToBinary(engine::settings().dataFileIV));
  // rfind with position 0 can match only at the very start, so this tests a prefix. The pattern
  // has no blanks, which is how compact JSON looks.
  EXPECT_EQ(text.rfind("{\"user\":{", 0), 0u);
  EXPECT_NE(text.find("\"gameVersion\":\""), std::string::npos);  // a string
}
