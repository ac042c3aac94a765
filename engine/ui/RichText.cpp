// RichText.cpp - elements to laid-out pieces, each piece a label or a sprite part.
#include "engine/ui/RichText.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/text/FontMetrics.h"
#include "engine/text/SystemFonts.h"

namespace engine::ui {
namespace {

// Turns a list of styled elements into child labels and sprites. Edits to the list only mark it
// dirty; formatText() then copies the element data, has the layout code split it into positioned
// pieces, and builds one node for each piece it can create. visit() runs that step before drawing
// when needed, so the layout and content size can lag behind an edit until then. Markup takes the
// same path, since initWithXML() parses it into the same element list.
template <class T>
T* makeElement(int tag, const Color3B& color, uint8_t opacity) {
  T* element = makeRef<T>();
  if (!element) return nullptr;
  element->tag_ = tag;
  element->data_.style.r = color.r;
  element->data_.style.g = color.g;
  element->data_.style.b = color.b;
  element->data_.style.a = opacity;
  return initOrNull(element, true);
}

// Gives the layout a picture's natural size before any sprite exists. A missing frame, file or
// texture yields zero size, so the layout goes on without it.
Size pictureSize(const ::engine::RichElement& element) {
  if (element.imageType == 1) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(element.imageSrc);
    return frame ? frame->getOriginalSize() : Size::ZERO;
  }
  if (!FileUtils::getInstance()->isFileExist(element.imageSrc)) return Size::ZERO;
  auto texture = TextureCache::getInstance()->addImage(element.imageSrc);
  return texture ? Size(texture->getContentWidth(), texture->getContentHeight()) : Size::ZERO;
}

// A bold piece's second stroke, this share of the font size to the right: the letters' stems grow
// by about as much as a font's own bold weight adds.
constexpr float kFauxBoldShare = 1.0f / 24.0f;

// The face counts as a TrueType file only if a file by that name exists; otherwise, and for an
// empty face, it is passed on as a system font name.
Label* textLabel(const std::string& text, const std::string& face, float size) {
  const bool ttf = !face.empty() && FileUtils::getInstance()->isFileExist(face);
  return ttf ? Label::createWithTTF(text, face, size) : Label::createWithSystemFont(text, face, size);
}

// A bold piece: the bold face of the TrueType family when it has one beside it, the bold Liberation
// face for a system face; a face that is bold already or has no bold is drawn twice, the second time
// a little to the right, so the text still stands out from the plain text around it.
Label* boldLabel(const RichPiece& piece) {
  const std::string& face = piece.style.face;
  const bool ttf = !face.empty() && FileUtils::getInstance()->isFileExist(face);
  if (ttf) {
    const std::string bolder = FontMetricsCache::boldSiblingOf(face);
    if (!bolder.empty()) return Label::createWithTTF(piece.text, bolder, piece.style.size);
  } else if (!systemFontFile(face, true).empty()) {
    Label* label = Label::createWithSystemFont(piece.text, face, piece.style.size);
    if (label) label->enableBold();
    return label;
  }
  Label* label = textLabel(piece.text, face, piece.style.size);
  if (!label) return nullptr;
  label->enableBold();
  Label* stroke = textLabel(piece.text, face, piece.style.size);
  if (!stroke) return label;
  // formatText() colours only the label returned from here, so the second stroke has to take its
  // colour now.
  stroke->setTextColor(Color4B(piece.style.r, piece.style.g, piece.style.b, piece.style.a));
  stroke->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  // The shift is at least one point: size 48 gives 48 / 24 = 2, while size 12 would give 0.5 and
  // is raised to 1.
  stroke->setPosition(std::max(1.0f, piece.style.size * kFauxBoldShare), 0.0f);
  label->addChild(stroke);
  return label;
}

}  // namespace

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity,
                                         const std::string& text, const std::string& fontName, float fontSize,
                                         unsigned flags) {
  auto* element = makeElement<RichElementText>(tag, color, opacity);
  if (!element) return nullptr;
  element->data_.type = ::engine::RichElement::Type::TEXT;
  element->data_.text = text;
  element->data_.style.face = fontName;
  element->data_.style.size = fontSize;
  // The flags are separate bits and combine with |: a value of 5 is bold (1) plus underline (4).
  element->data_.style.bold = flags & BOLD_FLAG;
  element->data_.style.italic = flags & ITALICS_FLAG;
  element->data_.style.underline = flags & UNDERLINE_FLAG;
  element->data_.style.strikethrough = flags & STRIKETHROUGH_FLAG;
  return element;
}

RichElementImage* RichElementImage::create(int tag, const Color3B& color, uint8_t opacity,
                                           const std::string& path, int type) {
  auto* element = makeElement<RichElementImage>(tag, color, opacity);
  if (!element) return nullptr;
  element->data_.type = ::engine::RichElement::Type::IMAGE;
  element->data_.imageSrc = path;
  // Any type other than 1 becomes 0 and is treated as a file path, so later code needs to test
  // only for 1.
  element->data_.imageType = type == 1 ? 1 : 0;
  return element;
}

RichElementNewLine* RichElementNewLine::create(int tag, const Color3B& color, uint8_t opacity) {
  auto* element = makeElement<RichElementNewLine>(tag, color, opacity);
  if (element) element->data_.type = ::engine::RichElement::Type::NEWLINE;
  return element;
}

RichText* RichText::create() {
  RichText* text = makeRef<RichText>();
  if (!text) return nullptr;
  return initOrNull(text, text->init());
}

RichText* RichText::createWithXML(const std::string& xml, const ValueMap& defaults,
                                  const OpenUrlHandler& handler) {
  RichText* text = makeRef<RichText>();
  if (!text) return nullptr;
  return initOrNull(text, text->init() && text->initWithXML(xml, defaults, handler));
}

bool RichText::init() {
  if (!Widget::init()) return false;
  ignoreSize_ = true;
  return true;
}

bool RichText::initWithXML(const std::string& xml, const ValueMap& defaults, const OpenUrlHandler& handler) {
  // Stored before parsing, so it is set even when the markup is rejected.
  urlHandler_ = handler;
  RichStyle style;
  if (auto it = defaults.find(KEY_FONT_SIZE); it != defaults.end()) style.size = it->second.asFloat();
  if (auto it = defaults.find(KEY_FONT_FACE); it != defaults.end()) style.face = it->second.asString();
  if (auto it = defaults.find(KEY_FONT_COLOR_STRING); it != defaults.end()) {
    // The default colour goes through the markup parser by way of a one-letter probe, so it
    // accepts the same colour notation as a font tag. If the probe fails to parse or yields
    // nothing, the style keeps the colour it had.
    std::vector<::engine::RichElement> probe;
    if (parseRichTextMarkup("<font color='" + it->second.asString() + "'>x</font>", style, probe) &&
        !probe.empty())
      style = probe[0].style;
  }
  std::vector<::engine::RichElement> parsed;
  std::string error;
  // Parsing into a local list means bad markup leaves elements_ untouched. On success the parsed
  // elements are appended to those already there.
  if (!parseRichTextMarkup(xml, style, parsed, &error)) {
    log("RichText: bad markup (%s)", error.c_str());
    return false;
  }
  for (const auto& element : parsed) {
    RichElementItem* item = makeRef<RichElementItem>();
    if (!initOrNull(item, item != nullptr)) return false;
    item->data_ = element;
    elements_.emplace_back(item);
  }
  dirty_ = true;
  return true;
}

void RichText::pushBackElement(RichElementItem* element) {
  if (!element) return;
  elements_.emplace_back(element);
  dirty_ = true;
}

void RichText::insertElement(RichElementItem* element, int index) {
  if (!element) return;
  // Out-of-range positions are pulled to the nearest end: with four elements, -3 inserts at the
  // front and 99 appends.
  index = std::clamp(index, 0, static_cast<int>(elements_.size()));
  elements_.insert(elements_.begin() + index, RefPtr<RichElementItem>(element));
  dirty_ = true;
}

void RichText::removeElement(int index) {
  // Unlike insertion, a bad index is ignored rather than clamped. The negative test comes first
  // because the cast would turn -1 into a huge value.
  if (index < 0 || static_cast<size_t>(index) >= elements_.size()) return;
  elements_.erase(elements_.begin() + index);
  dirty_ = true;
}

// Rebuilds everything from elements_: measures, drops the old nodes, creates new ones and sets the
// content size. Nodes from an earlier run must not be kept by callers, as each run removes them.
void RichText::formatText() {
  dirty_ = false;
  std::vector<::engine::RichElement> data;
  data.reserve(elements_.size());
  for (const auto& element : elements_) data.push_back(element->data());
  // Automatic sizing passes a width of 0 to the layout instead of the custom width.
  const float width = ignoreSize_ ? 0.0f : customSize_.width;
  // A negative width or height means it was not given, and only that side is filled from the
  // picture. An element with width 50 and no height keeps 50 and takes the picture's own height,
  // so proportions are not preserved.
  layout_ = layoutRichText(data, width, align_, [](const ::engine::RichElement& e, float& w, float& h) {
    const Size own = pictureSize(e);
    if (w < 0) w = own.width;
    if (h < 0) h = own.height;
  });

  for (Node* piece : pieces_) removeProtectedChild(piece, true);
  pieces_.clear();
  const float height = ignoreSize_ || customSize_.height <= 0 ? layout_.height : customSize_.height;
  const float spare = height - layout_.height;
  // Pieces are placed from the bottom up, so TOP needs the full spare height as an offset. A box
  // of 100 with 60 of text has 40 spare: TOP shifts by 40, CENTER by 20, BOTTOM by 0. For text
  // taller than the box the spare is negative, and TOP lets the overflow run out below.
  const float top = vAlign_ == TextVAlignment::TOP      ? spare
                    : vAlign_ == TextVAlignment::CENTER ? spare / 2
                                                        : 0.0f;
  for (const RichPiece& piece : layout_.pieces) {
    Node* node = nullptr;
    if (piece.type == ::engine::RichElement::Type::TEXT) {
      Label* label = piece.style.bold ? boldLabel(piece) : textLabel(piece.text, piece.style.face, piece.style.size);
      // A piece whose node can't be made is skipped, and the rest keep the places the layout gave
      // them.
      if (!label) continue;
      label->setTextColor(Color4B(piece.style.r, piece.style.g, piece.style.b, piece.style.a));
      if (piece.style.italic) label->enableItalics();
      if (piece.style.underline) label->enableUnderline();
      if (piece.style.strikethrough) label->enableStrikethrough();
      node = label;
    } else {
      Sprite* sprite = piece.imageType == 1 ? Sprite::createWithSpriteFrameName(piece.imageSrc)
                                            : Sprite::create(piece.imageSrc);
      if (!sprite) continue;
      const Size own = sprite->getContentSize();
      // Scales the sprite to the size the layout reserved; the test avoids dividing by zero for an
      // empty picture. A 40 by 40 picture in a 20 by 10 piece gets scales 0.5 and 0.25.
      if (own.width > 0 && own.height > 0)
        sprite->setScale(piece.width / own.width, piece.height / own.height);
      node = sprite;
    }
    node->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    node->setPosition(piece.x, piece.y + top);
    addProtectedChild(node, 0);
    pieces_.push_back(node);
  }
  if (ignoreSize_)
    ProtectedNode::setContentSize(Size(layout_.width, layout_.height));
  else
    ProtectedNode::setContentSize(Size(customSize_.width, height));
}

// Reads the last layout, not elements_: it is empty before the first formatText() and unchanged by
// edits until the next one. Pieces that are not text add nothing.
std::string RichText::getPlainText() const {
  std::string out;
  for (const RichPiece& piece : layout_.pieces)
    if (piece.type == ::engine::RichElement::Type::TEXT) out += piece.text;
  return out;
}

void RichText::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
  // Must come before the base call, which draws the children this creates.
  if (dirty_) formatText();
  Widget::visit(renderer, parentToWorld);
}

void RichText::copySpecialProperties(Widget* model) {
  auto* text = dynamic_cast<RichText*>(model);
  if (!text) return;
  // Copies the references, not the elements, so model and clone share them. Changing the width of
  // a shared image element affects both at their next layout.
  elements_ = text->elements_;
  wrapMode_ = text->wrapMode_;
  align_ = text->align_;
  vAlign_ = text->vAlign_;
  urlHandler_ = text->urlHandler_;
  dirty_ = true;
}

}  // namespace engine::ui
