// EncryptManager.h - the one service for the encrypted data-file format, and the switch between the
// plain and the decrypting file layer.
#pragma once

#include <string>
#include <string_view>

#include "engine/base/Value.h"

class EncryptManager {
 public:
  static EncryptManager* getInstance();

  // With `enable` and a non-empty key: installs the decrypting file layer with this key and IV and puts
  // the writable directory at the front of the search paths. Otherwise installs the plain layer.
  void setEncryptEnabled(bool enable, std::string_view key, std::string_view iv, int flags);

  // The plaintext of a stored file (name resolved through the search paths). Always reads the stored
  // bytes, so a file is never decrypted twice while the decrypting layer is installed.
  std::string decryptTextFile(const std::string& fileName, const std::string& key, const std::string& iv);
  // Stores the encryption of `text` as the whole file at `fullPath`. The write is atomic; false (logged by
  // the file layer) when it failed.
  bool encryptText(const std::string& text, const std::string& fullPath, const std::string& key,
                   const std::string& iv);

  // A property list stored encrypted with the data-file settings (particle descriptions). A missing or
  // empty file logs and gives an empty map.
  engine::ValueMap getValueMapFromEncryptedFile(const std::string& fileName);

  bool isEnabled() const { return enabled; }
  int getFlags() const { return flags; }
  const std::string& getKey() const { return key; }
  const std::string& getIV() const { return iv; }

  // Key and IV as the text routines use them: a short key is filled with 'T' up to 32 bytes, a long
  // one cut; a non-empty IV is laid over 16 zero bytes (at most 16 taken); an empty IV is the default IV.
  static std::string prepareTextKey(std::string_view key);
  static std::string prepareIV(std::string_view iv);
  // The file layer's key: laid over 32 zero bytes.
  static std::string prepareLayerKey(std::string_view key);

 private:
  EncryptManager() = default;
  void setupHookFuncs();

  bool enabled = false;
  int flags = 0;
  std::string key;
  std::string iv;
};
