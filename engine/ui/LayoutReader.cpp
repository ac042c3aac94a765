// LayoutReader.cpp - one factory per kind, then the common properties, then the children.
#include "engine/ui/LayoutReader.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine::ui {
namespace {

// Frame names win over files, as prepared screens use sprite sheets.
std::string picture(const LayoutNodeDesc& d, TextureResType& type) {
  // The type tells the caller how to look the name up. With neither member given, the result is an
  // empty name and LOCAL.
  type = d.frame.empty() ? TextureResType::LOCAL : TextureResType::PLIST;
  return d.frame.empty() ? d.file : d.frame;
}

// Makes the node and applies what belongs to its kind alone; applyCommon does the rest. Returns
// null when the node could not be created.
Node* makeKind(const LayoutNodeDesc& d) {
  TextureResType type;
  const std::string pic = picture(d, type);
  const std::string text = d.text.value_or("");
  if (d.kind == "Node") return Node::create();
  if (d.kind == "Sprite") {
    Sprite* sprite = nullptr;
    if (!pic.empty())
      sprite = type == TextureResType::PLIST ? Sprite::createWithSpriteFrameName(pic) : Sprite::create(pic);
    if (!sprite) {
      if (!pic.empty()) log("LayoutReader: picture '%s' of '%s' not found", pic.c_str(), d.name.c_str());
      // A sprite whose picture is missing still becomes an empty node, so its name, position and
      // children stay in the tree.
      sprite = Sprite::create();
    }
    return sprite;
  }
  if (d.kind == "ImageView") {
    // Created empty and loaded in a second step, because create(name, type) returns null when the
    // picture is not found. Here a failed load still leaves the view in place.
    ImageView* view = ImageView::create();
    if (view && !pic.empty()) view->loadTexture(pic, type);
    if (view && d.scale9) view->setScale9Enabled(true);
    if (view && d.capInsets)
      view->setCapInsets(Rect((*d.capInsets)[0], (*d.capInsets)[1], (*d.capInsets)[2], (*d.capInsets)[3]));
    return view;
  }
  if (d.kind == "Button") {
    Button* button = Button::create();
    if (!button) return nullptr;
    // The normal picture comes from "frames" if given there, else from "frame", else from "file".
    const std::string normal = d.normalFrame.empty() ? pic : d.normalFrame;
    // One type goes with the loadTextures call. It is LOCAL only when neither "normal" nor "frame"
    // is set, so a button with just "file" loads from disk.
    const TextureResType kind =
        d.normalFrame.empty() && d.frame.empty() ? TextureResType::LOCAL : TextureResType::PLIST;
    button->loadTextures(normal, d.pressedFrame, d.disabledFrame, kind);
    if (d.scale9) button->setScale9Enabled(true);
    if (d.capInsets)
      button->setCapInsets(Rect((*d.capInsets)[0], (*d.capInsets)[1], (*d.capInsets)[2], (*d.capInsets)[3]));
    if (!d.font.empty()) button->setTitleFontName(d.font);
    button->setTitleFontSize(d.fontSize);
    if (!text.empty()) button->setTitleText(text);
    return button;
  }
  if (d.kind == "CheckBox") {
    CheckBox* box = CheckBox::create();
    if (box)
      box->loadTextures(d.normalFrame.empty() ? pic : d.normalFrame, d.pressedFrame, d.crossFrame,
                        d.disabledFrame, "", TextureResType::PLIST);
    return box;
  }
  if (d.kind == "Slider") {
    Slider* slider = Slider::create();
    if (!slider) return nullptr;
    if (!pic.empty()) slider->loadBarTexture(pic, type);
    if (!d.normalFrame.empty())
      slider->loadSlidBallTextures(d.normalFrame, d.pressedFrame, d.disabledFrame, TextureResType::PLIST);
    // The slider takes whole percents and the cast drops the fraction: 49.9 becomes 49. LoadingBar
    // below gets the float as it is.
    if (d.percent) slider->setPercent(static_cast<int>(*d.percent));
    return slider;
  }
  if (d.kind == "LoadingBar") {
    LoadingBar* bar = LoadingBar::create();
    if (!bar) return nullptr;
    if (!pic.empty()) bar->loadTexture(pic, type);
    if (d.percent) bar->setPercent(*d.percent);
    return bar;
  }
  if (d.kind == "Text") return Text::create(text, d.font, d.fontSize);
  if (d.kind == "TextBMFont") return Label::createWithBMFont(d.font, text);
  if (d.kind == "Layout") {
    Layout* layout = Layout::create();
    if (layout && !pic.empty()) layout->setBackGroundImage(pic, type);
    return layout;
  }
  // Of the kinds the parser lets through, only ScrollView and ListView get this far. A description
  // filled in by code with another kind also ends here, as a ScrollView.
  const bool list = d.kind == "ListView";
  ScrollView* view = list ? ListView::create() : ScrollView::create();
  if (!view) return nullptr;
  view->setDirection(d.direction == "horizontal" ? ScrollView::Direction::HORIZONTAL
                                                 : ScrollView::Direction::VERTICAL);
  view->setBounceEnabled(d.bounce);
  // The cast holds because list is true exactly when ListView::create made the view.
  if (list) static_cast<ListView*>(view)->setItemsMargin(d.itemsMargin);
  return view;
}

// Optional values are set only when the file has them, so a node otherwise keeps what its create
// gave it, such as the bottom left anchor from Layout::init.
void applyCommon(Node* node, const LayoutNodeDesc& d) {
  node->setName(d.name);
  // -1 is the description's default and stands for no tag given.
  if (d.tag != -1) node->setTag(d.tag);
  if (d.anchor) node->setAnchorPoint(Vec2((*d.anchor)[0], (*d.anchor)[1]));
  // Comes after makeKind has loaded the pictures, since ImageView::loadTexture sets a size from
  // the picture.
  if (d.size) node->setContentSize(Size((*d.size)[0], (*d.size)[1]));
  if (d.position) node->setPosition((*d.position)[0], (*d.position)[1]);
  if (d.scale) node->setScale((*d.scale)[0], (*d.scale)[1]);
  if (d.rotation) node->setRotation(*d.rotation);
  node->setVisible(d.visible);
  // The parser has already limited opacity and colour to 0 to 255, so these casts lose nothing for
  // a parsed file.
  if (d.opacity) node->setOpacity(static_cast<uint8_t>(*d.opacity));
  if (d.color) {
    node->setColor(Color3B(static_cast<uint8_t>((*d.color)[0]), static_cast<uint8_t>((*d.color)[1]),
                           static_cast<uint8_t>((*d.color)[2])));
  }
}

}  // namespace

// Builds depth first: a child is complete, with its own children, before it is attached here. Only
// a null node for desc itself makes the result null.
Node* LayoutReader::createNode(const LayoutNodeDesc& desc) {
  Node* node = makeKind(desc);
  if (!node) return nullptr;
  applyCommon(node, desc);
  auto* list = dynamic_cast<ListView*>(node);
  for (const LayoutNodeDesc& childDesc : desc.children) {
    Node* child = createNode(childDesc);
    // A child that could not be made is left out with its subtree, and its siblings are still
    // added.
    if (!child) continue;
    auto* widget = dynamic_cast<Widget*>(child);
    // Widgets become list items, so the list decides their order and position, and zOrder and
    // "position" from the file have no effect. Their size and scale are already set, which the
    // list's layout measures. Other nodes, such as a Sprite, are added as ordinary children.
    if (list && widget)
      list->pushBackCustomItem(widget);
    else
      node->addChild(child, childDesc.zOrder);
  }
  return node;
}

Node* LayoutReader::createNodeFromJson(const std::string& json) {
  LayoutNodeDesc root;
  std::string error;
  if (!parseLayoutJson(json, root, &error)) {
    log("LayoutReader: not a valid layout (%s)", error.c_str());
    return nullptr;
  }
  return createNode(root);
}

Node* LayoutReader::createNodeWithFile(const std::string& file) {
  // Checked first so that a missing file is logged as such and not as a JSON error.
  if (!FileUtils::getInstance()->isFileExist(file)) {
    log("LayoutReader: no layout %s", file.c_str());
    return nullptr;
  }
  return createNodeFromJson(FileUtils::getInstance()->getStringFromFile(file));
}

}  // namespace engine::ui
