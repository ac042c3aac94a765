// JsonReaderTest.cpp - the bounded JSON reader: nesting up to the limit is read, deeper is refused
// like malformed text (however deep), and brackets inside strings do not count.
#include <gtest/gtest.h>

#include <string>

#include "utils/JsonReader.h"

namespace {

// Feeds readJson a table of texts around kMaxJsonReadDepth and checks both its answer and the
// document it leaves. The two helpers build arrays and objects nested to a given depth, since each
// kind must count towards the limit.
std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Wraps from the inside out, starting at the value 1: depth 2 gives {"k":{"k":1}}.
std::string nestedObjects(int depth) {
  std::string text = "1";
  for (int i = 0; i < depth; ++i) text = "{\"k\":" + text + "}";
  return text;
}

}  // namespace

TEST(JsonReader, NestingPastTheLimitIsRefusedLikeMalformedText) {
  struct Case {
    const char* name;
    std::string text;
    bool read;
  };
  const Case kCases[] = {
      {"arrays at the limit", nestedArrays(kMaxJsonReadDepth), true},
      {"objects at the limit", nestedObjects(kMaxJsonReadDepth), true},
      {"arrays one past", nestedArrays(kMaxJsonReadDepth + 1), false},
      {"objects one past", nestedObjects(kMaxJsonReadDepth + 1), false},
      {"a million open brackets", std::string(1'000'000, '['), false},
      {"100,000 nested arrays, closed", nestedArrays(100'000), false},
      {"brackets inside a string", "{\"s\":\"" + std::string(100'000, '[') + "\"}", true},
      {"an escaped quote keeps the string open", "[\"\\\"[[[[\"]", true},
      {"malformed", "{\"a\":", false},
      {"empty", "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    rapidjson::Document doc;
    // The document starts as an object, not as the default null, so the null check below shows
    // that a refusal really cleared it.
    doc.SetObject();
    EXPECT_EQ(readJson(c.text, doc), c.read);
    if (!c.read) {
      EXPECT_TRUE(doc.IsNull()) << "a refused text leaves no partial document";
    }
  }
}
