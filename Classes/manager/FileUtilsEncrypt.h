// FileUtilsEncrypt.h - the two file layers EncryptManager switches between: one that decrypts every
// whole-file read in place, and the plain one.
#pragma once

#include "engine/platform/FileUtils.h"

class EncryptManager;

class FileUtilsEncrypt : public engine::FileUtils {
 public:
  explicit FileUtilsEncrypt(EncryptManager* manager) : manager(manager) {}
  ~FileUtilsEncrypt() override = default;

  std::string getStringFromFile(const std::string& filename) override;
  engine::Data getDataFromFile(const std::string& filename) override;
  std::unique_ptr<unsigned char[]> getFileData(const std::string& filename, std::size_t* size) override;

 private:
  // Decrypts `size` bytes in place and returns the unpadded size; a damaged block count gives 0.
  std::size_t decryptInPlace(unsigned char* bytes, std::size_t size) const;

  EncryptManager* manager;  // not owned
};

class FileUtilsNoEncrypt : public engine::FileUtils {
 public:
  ~FileUtilsNoEncrypt() override = default;
};
