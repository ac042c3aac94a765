// render_bench.cpp - the game's real screens drawn by the GL renderer from the packaged sheets,
// under a private Xvfb (Mesa's software GL): per screen the draw calls, texture binds and render CPU
// of a frame; the first frame of the game's own start against a bare SDL2 + GL window's, and the
// peak memory of a process showing a screen in the window (both through the screen probe).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../tests/render/XvfbDisplay.h"
#include "GameScreens.h"
#include "desktop/WindowHost.h"
#include "engine/engine.h"

extern char** environ;

namespace {

using benchscreens::Screen;

std::string scratchDir(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

// A private display and a hidden window whose renderer draws into a design-sized target.
struct Stage {
  std::unique_ptr<XvfbDisplay> xvfb;
  std::unique_ptr<desktop::WindowHost> host;
  std::string error;

  Stage() {
    if (XvfbDisplay::find().empty()) {
      error = "Xvfb is not installed";
      return;
    }
    xvfb = std::make_unique<XvfbDisplay>();
    if (!xvfb->ok()) {
      error = xvfb->error();
      return;
    }
    desktop::WindowHost::Config config;
    config.hidden = true;
    host = desktop::WindowHost::open(config, error);
    if (!host) return;
    host->renderer()->setOffscreenTarget(1331, 900);
    engine::Director::getInstance()->setFrameSize(engine::Size(1331, 900));
  }
  ~Stage() {
    // The renderer goes with the Director's reset while its context is still current.
    engine::Director::getInstance()->resetForTests();
    host.reset();
  }
};

void BM_Screen(benchmark::State& state, Screen screen) {
  Stage stage;
  if (!stage.host) {
    state.SkipWithError(("no GL window: " + stage.error).c_str());
    return;
  }
  benchscreens::loadPackagedData(scratchDir("voq-render-bench"));
  if (!benchscreens::showScreen(screen)) {
    state.SkipWithError("the screen did not reach its state");
    return;
  }
  engine::Director* director = engine::Director::getInstance();
  const engine::GLRenderer* renderer = stage.host->renderer();
  double cpuMs = 0, wallMs = 0, drawCalls = 0, binds = 0, commands = 0;
  for (auto _ : state) {
    director->mainLoop(1.0f / 60);
    const engine::GLFrameStats& stats = renderer->getLastFrameStats();
    cpuMs += stats.cpuMs;
    wallMs += stats.wallMs;
    drawCalls += stats.drawCalls;
    binds += stats.textureBinds;
    commands += stats.commands;
  }
  // Means per frame. CPU: the drawing thread's own time; wall: with the rasteriser's work waited for.
  const double frames = static_cast<double>(state.iterations());
  state.counters["draw_calls"] = drawCalls / frames;
  state.counters["texture_binds"] = binds / frames;
  state.counters["queued_commands"] = commands / frames;
  state.counters["render_cpu_ms"] = cpuMs / frames;
  state.counters["render_wall_ms"] = wallMs / frames;
}
BENCHMARK_CAPTURE(BM_Screen, main_menu, Screen::MAIN_MENU)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Screen, classic_level_68, Screen::CLASSIC_LEVEL_68)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Screen, versus_match, Screen::VERSUS_MATCH)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Screen, settings_over_level_68, Screen::SETTINGS_OVER_LEVEL_68)
    ->Unit(benchmark::kMillisecond);

// ---- the screen probe, a process of its own ----

struct ProbeRun {
  bool ok = false;
  double firstFrameMs = 0;  // from the spawn to the probe's word that its first frame is shown
  double peakMiB = 0;       // the probe's own peak resident memory, as it reports it
};

// Spawns `program` (the probe or the bare window) with `args` and waits for it; the first frame is the moment it writes
// "first_frame" on its standard output. (The spawner's rusage would not do for the memory: across
// the exec the kernel keeps the spawning process's high-water mark.)
ProbeRun runProgram(const std::string& program, const std::vector<std::string>& args) {
  ProbeRun result;
  int out[2];
  if (pipe(out) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return result;
  }
  std::string text;
  char buffer[256];
  bool shown = false;
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<size_t>(n));
    if (!shown && text.find("first_frame") != std::string::npos) {
      shown = true;
      result.firstFrameMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    }
  }
  close(out[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return result;
  if (const size_t at = text.find("peak_kib="); at != std::string::npos)
    result.peakMiB = std::strtod(text.c_str() + at + 9, nullptr) / 1024.0;
  result.ok = shown && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

ProbeRun runProbe(const std::vector<std::string>& args) { return runProgram(VOQ_SCREEN_PROBE, args); }

// A private display for the probes (they inherit DISPLAY).
struct ProbeDisplay {
  std::unique_ptr<XvfbDisplay> xvfb;
  std::string error;
  ProbeDisplay() {
    if (XvfbDisplay::find().empty()) {
      error = "Xvfb is not installed";
      return;
    }
    xvfb = std::make_unique<XvfbDisplay>();
    if (!xvfb->ok()) error = xvfb->error();
  }
  bool ok() const { return error.empty(); }
};

// Process start to the first frame shown: the game's own start (window, renderer, splash) against a
// bare SDL2 + GL window that clears and swaps once, run in turns in the same run.
void BM_FirstFrame(benchmark::State& state) {
  ProbeDisplay display;
  if (!display.ok()) {
    state.SkipWithError(display.error.c_str());
    return;
  }
  double bare = 0, game = 0;
  int runs = 0;
  for (auto _ : state) {
    std::error_code ignored;
    const std::string data = scratchDir("voq-first-frame");
    std::filesystem::remove_all(data, ignored);
    const ProbeRun b = runProgram(VOQ_BARE_WINDOW, {});
    const ProbeRun g = runProbe({"game", data});
    if (!b.ok || !g.ok) {
      state.SkipWithError("a probe did not show its first frame");
      return;
    }
    bare += b.firstFrameMs;
    game += g.firstFrameMs;
    ++runs;
    state.SetIterationTime(g.firstFrameMs / 1000.0);
  }
  state.counters["bare_sdl2_gl_first_frame_ms"] = bare / runs;
  state.counters["game_first_frame_ms"] = game / runs;
  state.counters["game_over_bare"] = bare > 0 ? game / bare : 0;
}
BENCHMARK(BM_FirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The most of a probe's own peak resident memory over the runs, each run with `args()`.
void peakOfProbe(benchmark::State& state, const std::function<std::vector<std::string>()>& args,
                 const char* failed) {
  ProbeDisplay display;
  if (!display.ok()) {
    state.SkipWithError(display.error.c_str());
    return;
  }
  double peak = 0;
  for (auto _ : state) {
    const ProbeRun run = runProbe(args());
    if (!run.ok) {
      state.SkipWithError(failed);
      return;
    }
    peak = std::max(peak, run.peakMiB);
  }
  state.counters["peak_rss_mib"] = peak;
}

// A process that reads the packaged data and shows the screen in a window for a few seconds.
void BM_PeakMemory(benchmark::State& state, Screen screen) {
  peakOfProbe(
      state,
      [screen] {
        return std::vector<std::string>{"screen", benchscreens::nameOf(screen), scratchDir("voq-peak-memory")};
      },
      "the probe did not show the screen");
}
BENCHMARK_CAPTURE(BM_PeakMemory, main_menu, Screen::MAIN_MENU)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeakMemory, classic_level_68, Screen::CLASSIC_LEVEL_68)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeakMemory, versus_match, Screen::VERSUS_MATCH)->Iterations(1)->Unit(benchmark::kMillisecond);

// The game started as a player starts it, through the splash and the loading (no server: the
// loading leaves once its network wait is over) to the main menu ("menu"), and on to classic level
// 68, a versus match and the menu again ("session"): the peak of the whole run.
void BM_PeakMemoryFromStart(benchmark::State& state, const char* mode) {
  peakOfProbe(
      state,
      [mode] {
        const std::string data = scratchDir("voq-peak-from-start");
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
        return std::vector<std::string>{mode, data};
      },
      "the game did not go through its screens");
}
BENCHMARK_CAPTURE(BM_PeakMemoryFromStart, menu, "menu")
    ->Name("BM_PeakMemory/start_to_main_menu")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PeakMemoryFromStart, session, "session")
    ->Name("BM_PeakMemory/start_menu_level_match_menu")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
