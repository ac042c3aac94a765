// LocalServerProgramTest.cpp - the localserver program on its own: it prints the port it took,
// serves, keeps its tree in --data, and ends cleanly on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/services/Waiting.h"

// Runs the built server as a child process and judges it only from outside: its standard output,
// its HTTP answers, its exit status and the file it leaves. launch() connects the child's output
// to a pipe, and the test reads the port from it before sending anything. After SIGTERM,
// waitForExit() must return before the saved file is read, as the child may still be writing it.
// The child inherits this environment.
extern char** environ;

namespace {

struct Program {
  // Stays -1 when the program could not be started.
  pid_t pid = -1;
  FILE* out = nullptr;
};

Program launch(const std::filesystem::path& dataDir) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the write end of the pipe, and it drops the read end,
  // which only the parent uses.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  const std::string binary = std::string(VOQ_BINARY_DIR) + "/tools/localserver/localserver";
  const std::string data = dataDir.string();
  // The array points into binary and data, so both must live until the spawn call returns.
  char* argv[] = {const_cast<char*>(binary.c_str()), const_cast<char*>("--port"),     const_cast<char*>("0"),
                  const_cast<char*>("--data"),       const_cast<char*>(data.c_str()), nullptr};
  Program program;
  if (posix_spawn(&program.pid, binary.c_str(), &actions, nullptr, argv, environ) != 0) {
    program.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  // The parent has closed its own write end, so a child that dies before printing gives end of
  // file and not an endless read.
  program.out = ::fdopen(pipeFds[0], "r");
  return program;
}

// The exit status, or -1 when the program did not end in time.
int waitForExit(pid_t pid) {
  int status = 0;
  const bool ended = eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  // Death by a signal is told apart from an exit: SIGTERM, number 15, would give 143 and not the
  // expected 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST(LocalServerProgram, PrintsItsPortServesAndStopsOnSigterm) {
  const std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() / ("voq-localserver-program-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dataDir);
  Program program = launch(dataDir);
  ASSERT_GT(program.pid, 0);
  ASSERT_NE(program.out, nullptr);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, program.out), nullptr);
  const int port = std::atoi(line);
  ASSERT_GT(port, 0) << line;

  httplib::Client http("127.0.0.1", port);
  auto put = http.Put("/curLiveVer.json", "\"12|1\"", "application/json");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 200);
  EXPECT_EQ(http.Get("/curLiveVer.json?timeout=5s")->body, "\"12|1\"");

  ASSERT_EQ(::kill(program.pid, SIGTERM), 0);
  EXPECT_EQ(waitForExit(program.pid), 0);
  std::fclose(program.out);
  std::ifstream saved(dataDir / "database.json");
  std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, R"({"snapshotFormat":1,"snapshotCrc32":"7766fa08","snapshotTree":{"curLiveVer":"12|1"}})");
  std::filesystem::remove_all(dataDir);
}
