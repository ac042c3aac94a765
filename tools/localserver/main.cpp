// main.cpp - the local server program: localserver [--port N] [--data DIR] [--achievements FILE]
// [--max-tree-mb N] [--seed-from GAMECONFIG].
// Prints the port it took on its first line and serves until SIGINT or SIGTERM.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/Settings.h"
#include "tools/localserver/LocalServer.h"
#include "tools/localserver/Seed.h"

namespace {

// The port of the build's database host setting when that host is this machine ("http://127.0.0.1:N"
// in a development build), so the game and the server agree without a second setting; 0 (any free
// port) otherwise.
int defaultPort() {
  const std::string& host = engine::settings().databaseHost;
  for (const char* prefix : {"http://127.0.0.1:", "http://localhost:"}) {
    if (host.rfind(prefix, 0) != 0) continue;
    const std::string rest = host.substr(std::strlen(prefix));
    char* end = nullptr;
    const long port = std::strtol(rest.c_str(), &end, 10);
    if (end != rest.c_str() && (*end == '\0' || *end == '/') && port > 0 && port <= 65535) {
      return static_cast<int>(port);
    }
  }
  return 0;
}

void usage() {
  std::fprintf(
      stderr,
      "usage: localserver [--port N (0: any free port; default: the database host setting's)] "
      "[--data DIR] [--achievements FILE] [--max-tree-mb N (default: %zu, from this machine's memory)] "
      "[--seed-from GAMECONFIG]\n",
      localserver::defaultMaxTreeBytes() >> 20);
}

}  // namespace

int main(int argc, char** argv) {
  localserver::Options options;
  options.port = defaultPort();
  std::string seedConfig;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue) {
      char* end = nullptr;
      const long port = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || port < 0 || port > 65535) {
        usage();
        return 2;
      }
      options.port = static_cast<int>(port);
    } else if (arg == "--data" && hasValue) {
      options.dataDir = argv[++i];
    } else if (arg == "--seed-from" && hasValue) {
      seedConfig = argv[++i];
    } else if (arg == "--achievements" && hasValue) {
      options.achievementsFile = argv[++i];
    } else if (arg == "--max-tree-mb" && hasValue) {
      char* end = nullptr;
      const long megabytes = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || megabytes <= 0 || megabytes > (1L << 20)) {
        usage();
        return 2;
      }
      options.maxTreeBytes = static_cast<size_t>(megabytes) << 20;
    } else {
      usage();
      return 2;
    }
  }

  // Signals are taken by this thread only, through sigwait, so every server thread keeps running
  // until the server is stopped in order.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  const bool newFolder = localserver::isNewDataFolder(options.dataDir);
  localserver::LocalServer server(options);
  if (!server.start()) {
    return 1;  // the reason is logged
  }
  if (newFolder && !seedConfig.empty()) localserver::seedEmptyServer(server, seedConfig);
  std::printf("%d\n", server.port());
  std::fflush(stdout);
  std::fprintf(stderr, "localserver: serving %s from %s\n", server.url().c_str(), options.dataDir.c_str());

  int received = 0;
  sigwait(&signals, &received);
  std::fprintf(stderr, "localserver: %s, stopping\n", strsignal(received));
  server.stop();
  return 0;
}
