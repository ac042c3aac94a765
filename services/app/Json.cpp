// Json.cpp - Variant <-> JSON with RapidJSON (iterative parser, so hostile nesting cannot
// exhaust the stack).
#include "services/app/Json.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdint>

namespace services {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Converts Variant trees to JSON text and back. Writing recurses over the tree and feeds
// RapidJSON's writer; reading first scans the raw text for depth, then parses it into a document
// and copies that into a Variant. The two readers share this path and differ only in whether the
// parser checks the encoding of strings.
void write(const Variant& value, Writer& writer) {
  switch (value.type()) {
    case Variant::kTypeNull:
      writer.Null();
      break;
    case Variant::kTypeInt64:
      writer.Int64(value.int64_value());
      break;
    case Variant::kTypeDouble:
      // RapidJSON's writer puts out no value for NaN or infinity by default, which would leave a
      // map key or list slot without one.
      if (std::isfinite(value.double_value())) {
        writer.Double(value.double_value());
      } else {
        writer.Null();
      }
      break;
    case Variant::kTypeBool:
      writer.Bool(value.bool_value());
      break;
    case Variant::kTypeString:
      writer.String(value.mutable_string().data(),
                    static_cast<rapidjson::SizeType>(value.mutable_string().size()));
      break;
    case Variant::kTypeVector:
      writer.StartArray();
      for (const Variant& item : value.vector()) {
        write(item, writer);
      }
      writer.EndArray();
      break;
    case Variant::kTypeMap:
      writer.StartObject();
      for (const auto& [key, item] : value.map()) {
        writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        write(item, writer);
      }
      writer.EndObject();
      break;
  }
}

bool convert(const rapidjson::Value& json, Variant& out, int depth) {
  // The root is depth 0, so a number inside 64 nested arrays is at depth 64 and still passes, in
  // step with the limit jsonDepthWithin applies to the text.
  if (depth > kMaxJsonDepth) {
    return false;
  }
  if (json.IsNull()) {
    out = Variant();
  } else if (json.IsBool()) {
    out = Variant(json.GetBool());
  } else if (json.IsInt64()) {
    // Tested before IsNumber so that 3 stays an integer while 3.0 becomes a real. An integer too
    // big for int64, such as 9223372036854775808, falls through to the real case and may lose
    // digits.
    out = Variant(json.GetInt64());
  } else if (json.IsNumber()) {
    out = Variant(json.GetDouble());
  } else if (json.IsString()) {
    out = Variant(std::string(json.GetString(), json.GetStringLength()));
  } else if (json.IsArray()) {
    Variant::Vector items;
    items.reserve(json.Size());
    for (const auto& item : json.GetArray()) {
      items.emplace_back();
      if (!convert(item, items.back(), depth + 1)) {
        return false;
      }
    }
    out = Variant(std::move(items));
  } else {
    Variant::Map members;
    for (const auto& member : json.GetObject()) {
      Variant item;
      if (!convert(member.value, item, depth + 1)) {
        return false;
      }
      // A repeated key: the last one wins, as in most JSON readers.
      members[std::string(member.name.GetString(), member.name.GetStringLength())] = std::move(item);
    }
    out = Variant(std::move(members));
  }
  return true;
}

}  // namespace

std::string toJson(const Variant& value) {
  rapidjson::StringBuffer buffer;
  Writer writer(buffer);
  write(value, writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

bool jsonDepthWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so an escaped quote does not end the string and the
        // brackets after it are not counted.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With limit 2, [[1],[2]] peaks at 2 and passes, while [[[ fails at the third bracket.
      if (++depth > limit) {
        return false;
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

namespace {

// Depth checked before parsing: a deeply nested document would also be freed recursively.
template <unsigned kFlags>
bool parse(std::string_view text, Variant& out) {
  if (!jsonDepthWithin(text, kMaxJsonDepth)) {
    return false;
  }
  rapidjson::Document doc;
  doc.Parse<kFlags | rapidjson::kParseIterativeFlag>(text.data(), text.size());
  if (doc.HasParseError()) {
    return false;
  }
  return convert(doc, out, 0);
}

}  // namespace

// Badly encoded strings fail the parse here. Since convert assigns its output last, a false return
// leaves the caller's value as it was.
bool fromJson(std::string_view text, Variant& out) {
  return parse<rapidjson::kParseValidateEncodingFlag>(text, out);
}

bool fromJsonKeepingBytes(std::string_view text, Variant& out) {
  return parse<rapidjson::kParseNoFlags>(text, out);
}

bool isValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    uint32_t point = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      point = lead & 0x07;
    } else {
      return false;
    }
    // The lead byte and its followers must all fit: with 2 bytes left and extra 2, the sequence is
    // cut short and refused.
    if (text.size() - i <= extra) {
      return false;
    }
    for (size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      // Each follower adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      point = (point << 6) | (next & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and points past U+10FFFF are not UTF-8.
    const bool overlong = (extra == 2 && point < 0x800) || (extra == 3 && point < 0x10000);
    if (overlong || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace services
