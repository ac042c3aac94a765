// LayoutFile.cpp - the layout JSON read with RapidJSON and checked member by member.
#include "engine/ui/LayoutFile.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <set>

namespace engine {
namespace {

// Turns JSON text into a tree of LayoutNodeDesc, refusing the whole text at the first bad member
// it reads. parseLayoutJson parses the text and hands the root to Reader::node, which fills one
// description and calls itself for the children. Small typed helpers treat a missing member as
// fine and leave the default in place. The first failure puts its reason in a string shared with
// the caller, and false then travels back up through the recursion.
constexpr int kMaxDepth = 64;

// makeKind in LayoutReader.cpp must have a branch for a name added here, or its last branch builds
// a ScrollView for it.
const std::set<std::string>& knownKinds() {
  static const std::set<std::string> kinds = {"Node",       "Sprite", "ImageView",  "Button",
                                              "CheckBox",   "Slider", "LoadingBar", "Text",
                                              "TextBMFont", "Layout", "ScrollView", "ListView"};
  return kinds;
}

class Reader {
 public:
  explicit Reader(std::string& error) : error_(error) {}

  bool node(const rapidjson::Value& v, LayoutNodeDesc& out, int depth) {
    // The root has depth 0, so a node at depth 64 is still read and one at 65 fails. This bounds
    // the recursion below.
    if (depth > kMaxDepth) return fail("layout nested too deep");
    // Must come before the member lookups, as RapidJSON allows HasMember on objects only.
    if (!v.IsObject()) return fail("a node is not an object");
    if (!string(v, "kind", out.kind, true)) return false;
    if (!knownKinds().count(out.kind)) return fail("unknown kind '" + out.kind + "'");
    if (!string(v, "name", out.name) || !integer(v, "tag", out.tag) || !integer(v, "zOrder", out.zOrder))
      return false;
    if (!floats(v, "position", out.position) || !floats(v, "size", out.size) ||
        !floats(v, "anchor", out.anchor) || !floats(v, "scale", out.scale) ||
        !floats(v, "capInsets", out.capInsets)) {
      return false;
    }
    if (!optionalNumber(v, "rotation", out.rotation) || !optionalNumber(v, "percent", out.percent))
      return false;
    if (!boolean(v, "visible", out.visible) || !boolean(v, "scale9", out.scale9) ||
        !boolean(v, "bounce", out.bounce))
      return false;
    if (v.HasMember("opacity")) {
      int opacity = 0;
      if (!integer(v, "opacity", opacity)) return false;
      // LayoutReader casts this to uint8_t, where 256 would wrap to 0, so the range is held here.
      if (opacity < 0 || opacity > 255) return fail("opacity out of range");
      out.opacity = opacity;
    }
    if (v.HasMember("color")) {
      const rapidjson::Value& c = v["color"];
      if (!c.IsArray() || c.Size() != 3) return fail("color is not [r, g, b]");
      std::array<int, 3> rgb{};
      for (rapidjson::SizeType i = 0; i < 3; ++i) {
        if (!c[i].IsInt() || c[i].GetInt() < 0 || c[i].GetInt() > 255)
          return fail("color entry out of range");
        rgb[i] = c[i].GetInt();
      }
      // Set once all three entries have passed; without the member the optional stays empty and
      // the node keeps its own colour.
      out.color = rgb;
    }
    if (!string(v, "cross", out.crossFrame)) return false;
    if (!string(v, "frame", out.frame) || !string(v, "file", out.file) || !string(v, "font", out.font))
      return false;
    // Read through a local so that a missing text stays different from an empty one.
    if (v.HasMember("text")) {
      std::string text;
      if (!string(v, "text", text)) return false;
      out.text = text;
    }
    if (!number(v, "fontSize", out.fontSize) || !number(v, "itemsMargin", out.itemsMargin)) return false;
    if (!string(v, "direction", out.direction)) return false;
    // A file without the member passes too, because the description starts as "vertical".
    if (out.direction != "vertical" && out.direction != "horizontal")
      return fail("direction is vertical or horizontal");
    if (v.HasMember("frames")) {
      const rapidjson::Value& f = v["frames"];
      if (!f.IsObject()) return fail("frames is not an object");
      if (!string(f, "normal", out.normalFrame) || !string(f, "pressed", out.pressedFrame) ||
          !string(f, "disabled", out.disabledFrame)) {
        return false;
      }
    }
    if (v.HasMember("children")) {
      const rapidjson::Value& children = v["children"];
      if (!children.IsArray()) return fail("children is not an array");
      for (const rapidjson::Value& child : children.GetArray()) {
        LayoutNodeDesc desc;
        // Each child is read into a fresh description and added only when its whole subtree is
        // valid, in file order.
        if (!node(child, desc, depth + 1)) return false;
        out.children.push_back(std::move(desc));
      }
    }
    return true;
  }

  // Keeps the first reason, and returns false so that callers can write return fail(...).
  bool fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
  }

 private:
  bool string(const rapidjson::Value& v, const char* key, std::string& out, bool required = false) {
    if (!v.HasMember(key)) return required ? fail(std::string("missing '") + key + "'") : true;
    if (!v[key].IsString()) return fail(std::string("'") + key + "' is not a string");
    // Copies by length, so a string holding an escaped zero character is not cut short.
    out.assign(v[key].GetString(), v[key].GetStringLength());
    return true;
  }
  bool integer(const rapidjson::Value& v, const char* key, int& out) {
    if (!v.HasMember(key)) return true;
    // IsInt turns down 7.0 and numbers beyond the int range as well as non-numbers.
    if (!v[key].IsInt()) return fail(std::string("'") + key + "' is not an integer");
    out = v[key].GetInt();
    return true;
  }
  bool number(const rapidjson::Value& v, const char* key, float& out) {
    if (!v.HasMember(key)) return true;
    if (!v[key].IsNumber()) return fail(std::string("'") + key + "' is not a number");
    out = static_cast<float>(v[key].GetDouble());
    return true;
  }
  bool optionalNumber(const rapidjson::Value& v, const char* key, std::optional<float>& out) {
    if (!v.HasMember(key)) return true;
    float value = 0.0f;
    if (!number(v, key, value)) return false;
    out = value;
    return true;
  }
  bool boolean(const rapidjson::Value& v, const char* key, bool& out) {
    if (!v.HasMember(key)) return true;
    if (!v[key].IsBool()) return fail(std::string("'") + key + "' is not true or false");
    out = v[key].GetBool();
    return true;
  }
  // N comes from the field passed in, so position needs exactly two numbers and capInsets four.
  // The result is built in a local array and stored only when every entry is a number.
  template <size_t N>
  bool floats(const rapidjson::Value& v, const char* key, std::optional<std::array<float, N>>& out) {
    if (!v.HasMember(key)) return true;
    const rapidjson::Value& a = v[key];
    if (!a.IsArray() || a.Size() != N) return fail(std::string("'") + key + "' has the wrong shape");
    std::array<float, N> values{};
    for (rapidjson::SizeType i = 0; i < N; ++i) {
      if (!a[i].IsNumber()) return fail(std::string("'") + key + "' holds a non-number");
      values[i] = static_cast<float>(a[i].GetDouble());
    }
    out = values;
    return true;
  }

  std::string& error_;
};

}  // namespace

bool parseLayoutJson(const std::string& json, LayoutNodeDesc& root, std::string* error) {
  std::string why;
  rapidjson::Document doc;
  doc.Parse(json.c_str(), json.size());
  // Reader keeps a reference to this string, so a failure inside node shows up in why.
  Reader reader(why);
  bool ok = false;
  if (doc.HasParseError()) {
    why = std::string("not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError());
  } else if (!doc.IsObject() || !doc.HasMember("root")) {
    why = "no 'root' node";
  } else {
    // Clears what the caller passed in, since missing members leave fields as they are and
    // children are appended.
    root = LayoutNodeDesc();
    ok = reader.node(doc["root"], root, 0);
  }
  if (!ok) {
    // A failed read may have filled part of the tree; the caller gets an empty description
    // instead.
    root = LayoutNodeDesc();
    if (error) *error = why;
  }
  return ok;
}

}  // namespace engine
