// HostRunTest.cpp - the voq_game program as a player or CI runs it: headless it names each scene it
// enters and refuses a screenshot plainly; with a display it opens the window and writes the last
// frame as PNG. And the frame pacer's rules: never faster than the interval, a stall clamped.
#include <dlfcn.h>
#include <sys/wait.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "RenderFixture.h"
#include "desktop/FramePacer.h"
#include "desktop/DriverWarmUp.h"
#include "desktop/GameWindow.h"

namespace {

struct GameRun {
  int code = -1;
  std::string output;
};

GameRun runGame(const std::string& arguments, const std::string& environment = "") {
  const std::string data =
      (std::filesystem::temp_directory_path() / ("voq-host-" + std::to_string(getpid()))).string();
  const std::string command =
      environment + " " + VOQ_GAME_EXE + " --data-dir " + data + " " + arguments + " 2>&1";
  GameRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return run;
}

}  // namespace

TEST(HostRun, HeadlessNamesTheScenesItEntersAndRefusesAScreenshot) {
  const GameRun plain = runGame("--headless --seconds 0.3 --frames");
  EXPECT_EQ(plain.code, 0) << plain.output;
  EXPECT_NE(plain.output.find("voq_game: scene "), std::string::npos) << plain.output;
  EXPECT_NE(plain.output.find("frames "), std::string::npos) << plain.output;

  const GameRun shot =
      runGame("--seconds 0.2 --screenshot /tmp/never.png", "env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_NE(shot.code, 0);
  EXPECT_NE(shot.output.find("headless run draws nothing"), std::string::npos) << shot.output;
  EXPECT_FALSE(std::filesystem::exists("/tmp/never.png"));
}

TEST_F(RenderTest, WithADisplayTheGameOpensItsWindowAndWritesTheLastFrame) {
  host_.reset();  // the program opens its own
  const std::string shot = std::string(VOQ_BINARY_DIR) + "/voq_game_screenshot.png";
  std::filesystem::remove(shot);
  const GameRun run = runGame("--seconds 0.5 --screenshot " + shot, "SDL_AUDIODRIVER=dummy");
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.output.find("headless"), std::string::npos) << run.output;
  engine::Image image;
  ASSERT_TRUE(image.initWithImageFile(shot)) << run.output;
  EXPECT_GT(image.getWidth(), 100);
  EXPECT_GT(image.getHeight(), 100);
}

// The libraries the program's start loads, as the dynamic loader lists them (what ldd shows).
TEST(HostRun, TheStartLoadsNeitherTheHttpNorTheSoundLibrary) {
  const GameRun run = runGame("", "LD_TRACE_LOADED_OBJECTS=1");
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("libSDL2-2.0.so"), std::string::npos) << run.output;
  // Opened by the first request and by the sound output's opening, on their own threads.
  EXPECT_EQ(run.output.find("libcurl"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("libSDL2_mixer"), std::string::npos) << run.output;
}

// In a fresh process, with no display: what is loaded is the process's state.
TEST(HostRun, TheGameWindowsMakerLoadsTheGLDriverBeforeTheWindowIsAskedFor) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        const auto loaded = [] { return dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_NOLOAD) != nullptr; };
        const bool atStart = loaded();
        std::unique_ptr<desktop::WindowHost> window;
        desktop::setGameWindowMaker(window);
        engine::Application::setWindowMaker(nullptr);  // the maker goes unused: its loading is waited for
        std::fprintf(stderr, "start %d after %d\n", atStart, loaded());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "start 0 after 1");
}

// The warm-up's context, on the thread that asks for it: current there while held, its programs
// linked and one drawn with, and let go once the hold ends.
TEST(DriverWarmUp, CompilesInAContextOfItsOwnUntilReleasedThenLetsItGo) {
  void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(egl, nullptr) << "EGL comes with the window's packages";
  using CurrentContext = void* (*)();
  const auto current = reinterpret_cast<CurrentContext>(dlsym(egl, "eglGetCurrentContext"));
  ASSERT_NE(current, nullptr);
  int holds = 0;
  bool heldCurrent = false;
  GLint programInUse = 0;
  bool warmed = false;
  void* after = reinterpret_cast<void*>(1);
  std::thread([&] {
    warmed = desktop::warmUpGLDriver([&] {
      ++holds;
      heldCurrent = current() != nullptr;
      glGetIntegerv(GL_CURRENT_PROGRAM, &programInUse);
    });
    after = current();
  }).join();
  EXPECT_TRUE(warmed);
  EXPECT_EQ(holds, 1);
  EXPECT_TRUE(heldCurrent);
  EXPECT_NE(programInUse, 0);
  EXPECT_EQ(after, nullptr);
}

TEST(FramePacer, StallsAreClampedAndFramesNeverComeEarly) {
  struct Case {
    double measured, handed;
  } cases[] = {{-0.01, 0.0}, {0.016, 0.016}, {0.2, 0.2}, {3.0, desktop::FramePacer::kMaxFrameSeconds}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(desktop::FramePacer::clampFrameTime(c.measured), c.handed);

  desktop::FramePacer pacer(0.02);
  const auto start = std::chrono::steady_clock::now();
  pacer.waitForNextFrame();
  for (int i = 0; i < 3; ++i) pacer.waitForNextFrame();
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.058);
  // After a stall the next frame counts the clamp, and the one after it is a normal frame again
  // (no burst of catch-up frames).
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_DOUBLE_EQ(pacer.waitForNextFrame(), desktop::FramePacer::kMaxFrameSeconds);
  EXPECT_GE(pacer.waitForNextFrame(), 0.015);
}
