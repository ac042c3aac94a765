// HostDataDirTest.cpp - voq_game started twice with a relative --data-dir: the second start reads the
// profile the first one saved there, instead of seeding the template over it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/platform/Settings.h"
#include "manager/EncryptManager.h"
#include "utils/HexToBinary.h"

namespace {

// The shell changes into `folder` before starting the program, so a relative path in `arguments`
// resolves there and not in the test's own directory. Stderr is merged into the returned text; the
// exit status is dropped, and a pipe that can't be opened gives an empty string.
std::string runIn(const std::filesystem::path& folder, const std::string& arguments) {
  const std::string command = "cd '" + folder.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                              VOQ_GAME_EXE + " " + arguments + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // Waits for the program to exit, so whatever it saved is on disk before the caller opens it.
  pclose(pipe);
  return output;
}

}  // namespace

TEST(HostDataDir, ARelativeFolderKeepsItsProfileFromOneStartToTheNext) {
  // mkdtemp writes the unique name over the X's in place, so it needs a mutable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "voq-datadir-XXXXXX").string();
  const std::filesystem::path folder = mkdtemp(pattern.data());
  const std::string arguments = "--headless --seconds 0.2 --data-dir prof";

  const std::string first = runIn(folder, arguments);
  EXPECT_NE(first.find("new profile from the packaged template"), std::string::npos) << first;
  EXPECT_NE(first.find("data folder " + (folder / "prof").string()), std::string::npos)
      << "the folder is shown absolute: " << first;

  // The player's progress between the two starts.
  const std::string file = (folder / "prof/config/user.voq").string();
  const std::string key = hexToBinary(engine::settings().dataFileKey);
  const std::string iv = hexToBinary(engine::settings().dataFileIV);
  std::string text = EncryptManager::getInstance()->decryptTextFile(file, key, iv);
  const size_t money = text.find("\"money\":10000");
  ASSERT_NE(money, std::string::npos) << text;
  // 13 is the length of "money":10000 with its quotes; the new value is one digit shorter, so the
  // text shrinks by one character.
  text.replace(money, 13, "\"money\":4321");
  ASSERT_TRUE(EncryptManager::getInstance()->encryptText(text, file, key, iv));

  const std::string second = runIn(folder, arguments);
  EXPECT_NE(second.find("existing profile"), std::string::npos) << second;
  // The template's 10000 would show here if the second start had seeded the profile again.
  EXPECT_NE(second.find("money 4321"), std::string::npos) << second;

  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}
