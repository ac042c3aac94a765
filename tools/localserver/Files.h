// Files.h - reading the server's data files: only regular files count, so a folder or a device
// at a requested name is "not found" and never an error of the server.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace localserver {

// The whole file, or nothing when it is missing, not a regular file, unreadable or over `limit`.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, size_t limit = size_t{1} << 30);

// Why readRegularFile gave nothing ("" when the file is simply missing).
std::string unreadableReason(const std::filesystem::path& path);

}  // namespace localserver
