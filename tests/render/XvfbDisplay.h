// XvfbDisplay.h - a private X server for the window tests: Xvfb on a free display number, started
// by the test process and stopped with it. DISPLAY points at it while it runs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

extern char** environ;

class XvfbDisplay {
 public:
  // The full path of Xvfb, or "" when it is not installed.
  static std::string find() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
      const size_t end = dirs.find(':', start);
      const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
      const std::string candidate = (dir.empty() ? "." : dir) + "/Xvfb";
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return "";
  }

  // Starts the server; error() says why when it did not come up.
  XvfbDisplay() {
    const std::string xvfb = find();
    if (xvfb.empty()) {
      error_ = "Xvfb is not installed";
      return;
    }
    // A display number nobody uses, from one the process id suggests.
    for (int attempt = 0; attempt < 40 && pid_ == 0; ++attempt) {
      const int number = 100 + (getpid() + attempt * 7) % 800;
      const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      if (std::filesystem::exists(lock) || std::filesystem::exists(socket)) continue;
      const std::string display = ":" + std::to_string(number);
      const char* argv[] = {xvfb.c_str(), display.c_str(), "-screen",  "0",    "1600x1000x24",
                            "-nolisten",  "tcp",           "-noreset", nullptr};
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      pid_t pid = 0;
      const int rc = posix_spawn(&pid, xvfb.c_str(), &actions, nullptr, const_cast<char**>(argv), environ);
      posix_spawn_file_actions_destroy(&actions);
      if (rc != 0) {
        error_ = "cannot start Xvfb";
        return;
      }
      // Ready when its socket is there; gone early means the number was taken after all.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      bool ready = false;
      while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(socket)) {
          ready = true;
          break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (!ready) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        continue;
      }
      pid_ = pid;
      display_ = display;
      setenv("DISPLAY", display.c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      // Mesa's software rasteriser: the same pixels on every machine.
      setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
      setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    if (pid_ == 0 && error_.empty()) error_ = "Xvfb did not come up on any free display";
  }

  ~XvfbDisplay() {
    if (pid_ == 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  bool ok() const { return pid_ != 0; }
  const std::string& error() const { return error_; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
  std::string error_;
};
