// FileUtilsEncrypt.h - the two file layers EncryptManager switches between: one that decrypts every
// whole-file read in place, and the plain one.
#pragma once

#include <string>
#include <utility>

#include "engine/platform/FileUtils.h"

class FileUtilsEncrypt : public engine::FileUtils {
 public:
  // The layer keeps its own key and IV: a loader thread may read through it while the game thread
  // switches the manager to another key.
  FileUtilsEncrypt(std::string key, std::string iv) : key(std::move(key)), iv(std::move(iv)) {}
  ~FileUtilsEncrypt() override = default;

  std::string getStringFromFile(const std::string& filename) override;
  engine::Data getDataFromFile(const std::string& filename) override;
  std::unique_ptr<unsigned char[]> getFileData(const std::string& filename, std::size_t* size) override;

 private:
  // Decrypts `size` bytes in place and returns the unpadded size; a damaged block count gives 0.
  std::size_t decryptInPlace(unsigned char* bytes, std::size_t size) const;

  const std::string key;
  const std::string iv;
};

class FileUtilsNoEncrypt : public engine::FileUtils {
 public:
  ~FileUtilsNoEncrypt() override = default;
};
