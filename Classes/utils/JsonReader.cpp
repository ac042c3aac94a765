// JsonReader.cpp - depth checked before parsing, and the parser itself iterative.
#include "utils/JsonReader.h"

#include "services/app/Json.h"

bool readJson(std::string_view text, rapidjson::Document& doc) {
  doc.SetNull();
  if (!services::jsonDepthWithin(text, kMaxJsonReadDepth)) return false;
  doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (!doc.HasParseError()) return true;
  doc.SetNull();
  return false;
}
