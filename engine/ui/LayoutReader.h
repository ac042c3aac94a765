// LayoutReader.h - builds a node tree from a layout file (format in LayoutFile.h). Screens load a
// prepared layout and then find its parts by name among the descendants.
#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/ui/LayoutFile.h"

namespace engine::ui {

class LayoutReader {
 public:
  // Read through the engine's file layer. Null (and a log line) when the file is missing or not a
  // valid layout. A picture the frame cache or the disk does not have leaves its node without it.
  static Node* createNodeWithFile(const std::string& file);
  static Node* createNodeFromJson(const std::string& json);
  static Node* createNode(const LayoutNodeDesc& desc);
};

}  // namespace engine::ui
