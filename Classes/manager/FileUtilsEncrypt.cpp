// FileUtilsEncrypt.cpp - decrypts in the buffer just read and only shortens it (images are not copied).
#include "manager/FileUtilsEncrypt.h"

#include "utils/AesCbc.h"

namespace detail = crypto::aes::detail;

std::size_t FileUtilsEncrypt::decryptInPlace(unsigned char* bytes, std::size_t size) const {
  // A length that is not whole blocks is a damaged file: nothing of it is decrypted or returned.
  if (size % detail::kBlockSize != 0) return 0;
  if (key.size() != 32 || iv.size() != detail::kBlockSize) return 0;
  if (!detail::cbc_decrypt(bytes, size, reinterpret_cast<const unsigned char*>(key.data()), 256,
                           reinterpret_cast<const unsigned char*>(iv.data()))) {
    return 0;
  }
  return detail::unpaddedSizeOrEmpty(bytes, size);
}

std::string FileUtilsEncrypt::getStringFromFile(const std::string& filename) {
  std::string text = FileUtils::getStringFromFile(filename);
  if (text.empty()) return text;
  text.resize(decryptInPlace(reinterpret_cast<unsigned char*>(text.data()), text.size()));
  return text;
}

engine::Data FileUtilsEncrypt::getDataFromFile(const std::string& filename) {
  engine::Data data = FileUtils::getDataFromFile(filename);
  if (data.isNull()) return data;
  data.setSize(decryptInPlace(data.getBytes(), data.getSize()));
  return data;
}

std::unique_ptr<unsigned char[]> FileUtilsEncrypt::getFileData(const std::string& filename,
                                                               std::size_t* size) {
  std::size_t readSize = 0;
  std::unique_ptr<unsigned char[]> buffer = FileUtils::getFileData(filename, &readSize);
  if (buffer != nullptr) readSize = decryptInPlace(buffer.get(), readSize);
  if (size != nullptr) *size = readSize;
  return buffer;
}
