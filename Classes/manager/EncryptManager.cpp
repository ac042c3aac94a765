// EncryptManager.cpp - key preparation, the text routines and the file-layer switch.
#include "manager/EncryptManager.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"
#include "manager/FileUtilsEncrypt.h"
#include "utils/AesCbc.h"
#include "utils/HexToBinary.h"

namespace {
// AES-256 takes a 32-byte key, and CBC an IV of one 16-byte block. The cipher calls get bare
// pointers without a length, so each key and IV must be brought to these sizes first.
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kIVSize = 16;

const unsigned char* bytesOf(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Stored bytes only: the qualified call skips an installed delegate's decryption.
std::string readStoredText(const std::string& fileName) {
  return engine::FileUtils::getInstance()->engine::FileUtils::getStringFromFile(fileName);
}
}  // namespace

EncryptManager* EncryptManager::getInstance() {
  static EncryptManager instance;
  return &instance;
}

// The filler is part of the stored format: with another one, files written under a short key would
// no longer decrypt. For example, "abc" becomes those three characters and 29 times 'T'.
std::string EncryptManager::prepareTextKey(std::string_view key) {
  std::string out(key.substr(0, kKeySize));
  out.resize(kKeySize, 'T');
  return out;
}

// The filler differs from prepareTextKey, so the same short key gives different bytes in the two
// routines. From 32 characters on, both give the same key.
std::string EncryptManager::prepareLayerKey(std::string_view key) {
  std::string out(key.substr(0, kKeySize));
  out.resize(kKeySize, '\0');
  return out;
}

std::string EncryptManager::prepareIV(std::string_view iv) {
  if (iv.empty()) {
    // The default IV is kept as hex text and decoded here, whereas an IV passed in is used as raw
    // bytes. The resize guarantees 16 bytes whatever length the setting decodes to.
    std::string def = hexToBinary(engine::settings().defaultIV);
    def.resize(kIVSize, '\0');
    return def;
  }
  std::string out(iv.substr(0, kIVSize));
  out.resize(kIVSize, '\0');
  return out;
}

std::string EncryptManager::decryptTextFile(const std::string& fileName, const std::string& key,
                                            const std::string& iv) {
  // The prepared strings are named locals because bytesOf returns a pointer into them, which must
  // stay valid through the decrypt call.
  const std::string k = prepareTextKey(key);
  const std::string v = prepareIV(iv);
  const std::string stored = readStoredText(fileName);
  // A file that reads as empty gives an empty text without reaching the cipher, so callers can't
  // tell it from one whose plaintext is empty.
  if (stored.empty()) return "";
  return crypto::aes::decrypt(stored, bytesOf(k), 256, bytesOf(v));
}

bool EncryptManager::encryptText(const std::string& text, const std::string& fullPath, const std::string& key,
                                 const std::string& iv) {
  const std::string k = prepareTextKey(key);
  const std::string v = prepareIV(iv);
  const std::string cipher = crypto::aes::encrypt(text, bytesOf(k), 256, bytesOf(v));
  // An empty result counts as a failed encryption. Returning before the write leaves a file
  // already at fullPath as it was.
  if (cipher.empty()) {
    engine::log("EncryptManager: encryption failed, %s not written", fullPath.c_str());
    return false;
  }
  return engine::FileUtils::getInstance()->writeStringToFile(cipher, fullPath);
}

// The assertion form of the engine's debug log: noted, and nothing stops.
#define ENCRYPT_MANAGER_ASSERT_LOG(function) \
  engine::log("%s function:%s line:%d", "Classes/manager/EncryptManager", function, __LINE__)

namespace {

engine::ValueMap readEncryptedValueMap(const std::string& fileName) {
  // This check only logs. The read below still runs, and its empty result is what ends the call.
  if (!engine::FileUtils::getInstance()->isFileExist(fileName))
    ENCRYPT_MANAGER_ASSERT_LOG("getValueMapFromEncryptedFile");
  const std::string stored = readStoredText(fileName);
  if (stored.empty()) {
    ENCRYPT_MANAGER_ASSERT_LOG("getValueMapFromEncryptedFile");
    return engine::ValueMap();
  }
  const std::string k = hexToBinary(engine::settings().dataFileKey);
  const std::string v = hexToBinary(engine::settings().dataFileIV);
  // Unlike the text keys, these settings are neither padded nor cut: they must decode to exactly
  // 32 and 16 bytes, otherwise the map is empty and nothing is logged here.
  if (k.size() != kKeySize || v.size() != kIVSize) return engine::ValueMap();
  return engine::parsePlist(crypto::aes::decrypt(stored, bytesOf(k), 256, bytesOf(v)), fileName);
}

// Effects ask for their description each time they play (a matched pair, a tile's arrival): each file
// is read, decrypted and parsed once, and kept by its resolved path and the data-file settings.
struct DescriptionCache {
  // Guards maps, since descriptions() hands the same cache to every caller.
  std::mutex mutex;
  std::unordered_map<std::string, engine::ValueMap> maps;
};

DescriptionCache& descriptions() {
  static DescriptionCache cache;
  return cache;
}

}  // namespace

engine::ValueMap EncryptManager::getValueMapFromEncryptedFile(const std::string& fileName) {
  const std::string fullPath = engine::FileUtils::getInstance()->fullPathForFilename(fileName);
  // A missing file is not kept: it logs at every ask, and is read once it is there.
  if (fullPath.empty()) return readEncryptedValueMap(fileName);
  // The settings belong to the key so that a changed key or IV leads to a fresh read instead of a
  // map decrypted with the old ones. Entries under the old settings stay in the cache.
  const std::string cacheKey =
      fullPath + '\n' + engine::settings().dataFileKey + '\n' + engine::settings().dataFileIV;
  DescriptionCache& cache = descriptions();
  {
    // The lock covers only the lookup and the copy of the found map. It is released before the
    // file is read and decrypted, so a slow load doesn't hold up callers whose description is
    // already cached.
    std::lock_guard<std::mutex> lock(cache.mutex);
    const auto found = cache.maps.find(cacheKey);
    if (found != cache.maps.end()) return found->second;
  }
  engine::ValueMap map = readEncryptedValueMap(fileName);
  // An empty map marks a failed load or an empty description. It isn't kept, so the next ask tries
  // the file again.
  if (map.empty()) return map;
  std::lock_guard<std::mutex> lock(cache.mutex);
  // Two threads may both miss and load the same file. emplace then keeps the first entry, and both
  // return a copy of it. The result is taken from the cache and not from map, which may already
  // have been moved from.
  return cache.maps.emplace(cacheKey, std::move(map)).first->second;
}

// Enabling with an empty key falls through to the plain layer, just like disabling. The plain
// branch leaves key and iv alone, so getKey and getIV still return the last ones used while
// isEnabled is false.
void EncryptManager::setEncryptEnabled(bool enable, std::string_view newKey, std::string_view newIV,
                                       int newFlags) {
  if (enable && !newKey.empty()) {
    // Both members must be set before setupHookFuncs, which builds the decrypting layer from them.
    key = prepareLayerKey(newKey);
    iv = prepareIV(newIV);
    setupHookFuncs();
    enabled = true;
    flags = newFlags;
    return;
  }
  auto plain = std::make_unique<FileUtilsNoEncrypt>();
  plain->init();
  // The search paths are taken from the current layer before setDelegate puts the new one in its
  // place, so file names go on resolving through the same directories.
  plain->setSearchPaths(engine::FileUtils::getInstance()->getSearchPaths());
  engine::FileUtils::setDelegate(std::move(plain));
  enabled = false;
  flags = 0;
}

void EncryptManager::setupHookFuncs() {
  auto layer = std::make_unique<FileUtilsEncrypt>(key, iv);
  layer->init();
  layer->setSearchPaths(engine::FileUtils::getInstance()->getSearchPaths());
  engine::FileUtils::setDelegate(std::move(layer));
  // Fetched only after setDelegate, so that the writable directory is added to the layer just
  // installed and not to the one it replaced.
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const std::string writable = files->getWritablePath();
  engine::log("Writable Path:%s", writable.c_str());
  // Once at the front it stays there; installing again does not stack copies of it.
  const std::vector<std::string>& paths = files->getSearchPaths();
  if (paths.empty() || paths.front() != writable + "/") files->addSearchPath(writable, true);
}
