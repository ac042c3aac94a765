// Files.cpp - plain reads of regular files.
#include "tools/localserver/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace localserver {

// Loads a whole regular file into memory within a byte limit, returning nullopt on failure and
// never a partial text. The companion function explains a failure by a fresh stat of the path, not
// from the failed read.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, size_t limit) {
  // O_NONBLOCK keeps a FIFO without a writer from blocking here; fstat then rejects it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) > limit) {
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  text.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  for (;;) {
    if (done == text.size()) {
      // The file may have grown since fstat; read on until its end.
      if (text.size() >= limit) {
        // At the limit, only end of file passes: with limit 10, an eleventh byte fails the read.
        char probe;
        const ssize_t more = ::read(fd, &probe, 1);
        if (more != 0) {
          ::close(fd);
          return std::nullopt;
        }
        break;
      }
      text.resize(std::min(limit, text.size() + 65536));
    }
    const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) {
      break;
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  // Drops unused growth: 100 bytes read into a 65636-byte buffer leave 100.
  text.resize(done);
  return text;
}

std::string unreadableReason(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    // An empty string means the path does not exist.
    return errno == ENOENT ? std::string() : path.string() + ": " + std::strerror(errno);
  }
  if (!S_ISREG(info.st_mode)) {
    return path.string() + " is not a regular file";
  }
  return path.string() + " cannot be read";
}

}  // namespace localserver
