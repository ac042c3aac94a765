// LayoutFile.h - prepared screens as our own JSON layout files: the description read from a file.
// LayoutReader (LayoutReader.h) turns a description into nodes.
//
// Format (UTF-8 JSON; every member but "kind" optional):
//   { "version": 1,
//     "root": NODE }
//   NODE = { "kind": "Node" | "Sprite" | "ImageView" | "Button" | "CheckBox" | "Slider" | "LoadingBar"
//                    | "Text" | "TextBMFont" | "Layout" | "ScrollView" | "ListView",
//            "name": "playButton", "tag": 7, "zOrder": 2,
//            "position": [x, y], "size": [w, h], "anchor": [ax, ay], "scale": [sx, sy],
//            "rotation": degrees, "visible": true, "opacity": 0..255, "color": [r, g, b],
//            "frame": "sprite frame name"  (pictures come from the frame cache)
//            "file": "picture file"        (or from a file)
//            "frames": { "normal": "", "pressed": "", "disabled": "" }   (Button; CheckBox backgrounds;
//                                                                  Slider ball)
//            "cross": "sprite frame name"  (CheckBox)
//            "scale9": true, "capInsets": [x, y, w, h],
//            "text": "shown text", "font": "fonts/x.ttf", "fontSize": 24,
//            "direction": "vertical" | "horizontal", "itemsMargin": 10, "bounce": true (lists),
//            "percent": 0..100 (Slider, LoadingBar),
//            "children": [ NODE, ... ] }
// A kind that is not in the list, a member of the wrong type, or nesting deeper than 64 levels makes
// the whole file invalid.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct LayoutNodeDesc {
  std::string kind;
  std::string name;
  int tag = -1;
  int zOrder = 0;
  std::optional<std::array<float, 2>> position;
  std::optional<std::array<float, 2>> size;
  std::optional<std::array<float, 2>> anchor;
  std::optional<std::array<float, 2>> scale;
  std::optional<float> rotation;
  bool visible = true;
  std::optional<int> opacity;
  std::optional<std::array<int, 3>> color;
  std::string frame;
  std::string file;
  std::string normalFrame, pressedFrame, disabledFrame;
  std::string crossFrame;
  bool scale9 = false;
  std::optional<std::array<float, 4>> capInsets;
  std::optional<std::string> text;
  std::string font;
  float fontSize = 24.0f;
  std::string direction = "vertical";
  float itemsMargin = 0.0f;
  bool bounce = false;
  std::optional<float> percent;
  std::vector<LayoutNodeDesc> children;
};

// Reads a layout from JSON text; false and `error` when the text is not a valid layout.
bool parseLayoutJson(const std::string& json, LayoutNodeDesc& root, std::string* error = nullptr);

}  // namespace engine
