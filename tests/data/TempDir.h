// TempDir.h - a fresh folder per test, removed afterwards; the file layer is reset around it.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"

struct TempDir {
  std::filesystem::path path;

  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "voq-data-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string str() const { return path.string(); }
  std::string sub(const std::string& rel) const { return (path / rel).string(); }
};

inline void writeRawFile(const std::string& fullPath, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(fullPath).parent_path());
  std::ofstream(fullPath, std::ios::binary) << bytes;
}

inline std::string readRawFile(const std::string& fullPath) {
  std::ifstream in(fullPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets a plain file layer whose writable directory is a fresh folder and whose only search
// path is a second fresh folder standing for the packaged resources.
struct FreshFiles {
  TempDir writable;
  TempDir packaged;

  FreshFiles() {
    engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(writable.str());
    files->setSearchPaths({packaged.str()});
  }
  ~FreshFiles() {
    engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
    engine::resetSettings();
  }
};
