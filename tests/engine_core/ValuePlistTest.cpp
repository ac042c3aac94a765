// ValuePlistTest.cpp - the value variant's conversions and the property-list reader.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Plist.h"
#include "engine/base/Value.h"

using namespace engine;

TEST(CoreValue, ConversionsTable) {
  struct Case {
    const char* name;
    Value v;
    int i;
    double d;
    bool b;
    std::string s;
  };
  // Rows worth noting: 2.5 is cut to 2, a byte of 200 stays positive, the text "false" is false
  // although it is not empty, and 1e20 stops at the largest int while the double keeps its full
  // value.
  const Case cases[] = {
      {"int", Value(42), 42, 42.0, true, "42"},
      {"negative int", Value(-7), -7, -7.0, true, "-7"},
      {"double", Value(2.5), 2, 2.5, true, "2.5"},
      {"numeric string", Value("12"), 12, 12.0, true, "12"},
      {"false string", Value("false"), 0, 0.0, false, "false"},
      {"bool", Value(true), 1, 1.0, true, "true"},
      {"byte", Value(static_cast<unsigned char>(200)), 200, 200.0, true, "200"},
      {"none", Value(), 0, 0.0, false, ""},
      {"huge double clamps", Value(1e20), 2147483647, 1e20, true, "1e+20"},
      {"nan double", Value(std::nan("")), 0, std::nan(""), true, "nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.v.asInt(), c.i);
    // NaN equals nothing, itself included, so a plain comparison would always fail. C++ leaves the
    // cast of NaN to an integer undefined, so the zero expected here has to come from a check in
    // the conversion.
    if (std::isnan(c.d)) {
      EXPECT_TRUE(std::isnan(c.v.asDouble()));
      EXPECT_EQ(c.v.asUnsignedInt(), 0u);
    } else {
      EXPECT_DOUBLE_EQ(c.v.asDouble(), c.d);
    }
    EXPECT_EQ(c.v.asBool(), c.b);
    EXPECT_EQ(c.v.asString(), c.s);
  }
}

TEST(CoreValue, ContainersCopyDeeplyAndWrongTypesGiveEmpty) {
  ValueMap inner{{"k", Value(1)}};
  Value a(ValueMap{{"inner", Value(inner)}, {"list", Value(ValueVector{Value(1), Value("x")})}});
  Value b = a;
  // Writes through two levels of the copy. If the inner maps were shared, the original would read
  // 2 as well and the two values would still compare equal.
  b.asValueMap()["inner"].asValueMap()["k"] = Value(2);
  EXPECT_EQ(a.asValueMap().at("inner").asValueMap().at("k").asInt(), 1);
  EXPECT_NE(a, b);
  const Value number(3);
  // Asking a number for a container gives an empty one instead of failing, so callers can loop
  // over the result without checking the type first.
  EXPECT_TRUE(number.asValueMap().empty());
  EXPECT_TRUE(number.asValueVector().empty());
  Value intKeys(ValueMapIntKey{{5, Value("five")}});
  EXPECT_EQ(intKeys.asIntKeyMap().at(5).asString(), "five");
}

TEST(CorePlist, ReadsASmallSpriteSheet) {
  const std::string sheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
  <dict>
    <key>frames</key>
    <dict>
      <key>avatars/av_01.png</key>
      <dict>
        <key>frame</key><string>{{2,2},{96,96}}</string>
        <key>offset</key><string>{0,0}</string>
        <key>rotated</key><false/>
        <key>sourceSize</key><string>{96,96}</string>
      </dict>
      <key>avatars/av_02.png</key>
      <dict>
        <key>frame</key><string>{{100,2},{96,96}}</string>
        <key>rotated</key><true/>
      </dict>
    </dict>
    <key>metadata</key>
    <dict>
      <key>format</key><integer>2</integer>
      <key>scale</key><real>0.5</real>
      <key>textureFileName</key><string>avatars.png</string>
      <key>list</key><array><integer>1</integer><string>two</string><dict/></array>
    </dict>
  </dict>
</plist>)";
  const ValueMap root = parsePlist(sheet);
  // These references point into the parsed root, which has to stay alive as long as they are used.
  const ValueMap& frames = root.at("frames").asValueMap();
  ASSERT_EQ(frames.size(), 2u);
  // The slash and dot in the name are part of one plain key, not a path, and the braces come
  // through as text for the caller to take apart.
  EXPECT_EQ(frames.at("avatars/av_01.png").asValueMap().at("frame").asString(), "{{2,2},{96,96}}");
  EXPECT_FALSE(frames.at("avatars/av_01.png").asValueMap().at("rotated").asBool());
  EXPECT_TRUE(frames.at("avatars/av_02.png").asValueMap().at("rotated").asBool());
  const ValueMap& meta = root.at("metadata").asValueMap();
  // The type is checked too, because the text "2" would also read as the number 2.
  EXPECT_EQ(meta.at("format").getType(), Value::Type::INTEGER);
  EXPECT_EQ(meta.at("format").asInt(), 2);
  EXPECT_DOUBLE_EQ(meta.at("scale").asDouble(), 0.5);
  EXPECT_EQ(meta.at("textureFileName").asString(), "avatars.png");
  const ValueVector& list = meta.at("list").asValueVector();
  // Stops the test here if the count is wrong, since the lines below index into the list.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].asString(), "two");
  // An empty dict still takes its place in the array, and as a map, not as an empty value.
  EXPECT_EQ(list[2].getType(), Value::Type::MAP);
}

TEST(CorePlist, BadInputGivesEmptyAndOneLogLine) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"not xml", "{\"json\": true}"},
      {"truncated", "<plist><dict><key>a</key><string>x</str"},
      {"array root", "<plist><array><integer>1</integer></array></plist>"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    auto previous = setLogSink([&](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(parsePlist(c.text, "sheet.plist").empty());
    // Put back before the checks: the sink refers to this round's list, and a failed assert leaves
    // the test at once.
    setLogSink(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("sheet.plist"), std::string::npos);
  }
  // The same text as the "array root" row, read here without trouble: that row fails for the kind
  // of its root, not for broken XML.
  EXPECT_EQ(parsePlistArray("<plist><array><integer>1</integer></array></plist>").size(), 1u);
}
