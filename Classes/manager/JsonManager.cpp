// JsonManager.cpp - RapidJSON documents over EncryptManager's text routines.
#include "manager/JsonManager.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Settings.h"
#include "manager/EncryptManager.h"
#include "utils/HexToBinary.h"
#include "utils/JsonReader.h"

namespace {
// A stored file that decrypts to nothing (a damaged length) is a parse failure, not a missing file.
bool hasStoredBytes(const std::string& name) {
  return !engine::FileUtils::getInstance()->engine::FileUtils::getDataFromFile(name).isNull();
}
}  // namespace

rapidjson::Document JsonManager::readJsonFromFile(const char* path) {
  const std::string name = path != nullptr ? path : "";
  const std::string key = hexToBinary(engine::settings().dataFileKey);
  const std::string iv = hexToBinary(engine::settings().dataFileIV);
  const std::string text = EncryptManager::getInstance()->decryptTextFile(name, key, iv);

  rapidjson::Document doc;
  if (text.empty() && !hasStoredBytes(name)) {
    engine::log("<Error>:readJsonFromFile|file path=%s", name.c_str());
    return doc;
  }
  // The text ends at its first NUL, as a C string would.
  if (!readJson(text.c_str(), doc) || !doc.IsObject()) {
    engine::log("<Error>:readJsonFromFile|doc.HasParseError()|file path=%s", name.c_str());
    return rapidjson::Document();
  }
  return doc;
}

bool JsonManager::writeJsonToFile(rapidjson::Document& doc, std::string path) {
  const std::string text = jsonToString(doc);
  const std::string key = hexToBinary(engine::settings().dataFileKey);
  const std::string iv = hexToBinary(engine::settings().dataFileIV);
  return EncryptManager::getInstance()->encryptText(text, path, key, iv);
}

std::string JsonManager::jsonToString(rapidjson::Document& doc) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  doc.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}
