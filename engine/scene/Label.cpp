// Label.cpp - font set-up, layout through TextLayout, and the letter sprites as protected parts.
#include "engine/scene/Label.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Renderer.h"
#include "engine/text/SystemFonts.h"
#include "engine/text/Utf8.h"

namespace engine {
namespace {

// Text becomes code points, layoutText places them, and updateContent turns each drawn one into a
// sprite held as a protected child. Setters for text, font and layout store their value and then
// rerun updateContent, which discards all the old sprites, so a pointer from getLetter goes stale
// after such a call. Colour and global z-order are instead applied to the existing letters and
// copied onto new ones. The static creators share one builder and write layout fields directly,
// leaving setString to do the layout at the end.
const char* const kSystemTrueType = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

template <class Init>
Label* build(Init init) {
  Label* label = makeRef<Label>();
  if (!label) return nullptr;
  // init() runs before the creator's own step, and a false from either one makes the creator
  // return null.
  return initOrNull(label, label->init() && init(label));
}

}  // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  return build([&](Label* l) {
    if (!l->setTTFConfig(TTFConfig(fontFile, fontSize))) return false;
    l->hAlign_ = hAlign;
    l->vAlign_ = vAlign;
    l->dimensions_ = dimensions;
    l->setString(text);
    return true;
  });
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlign,
                            int maxLineWidth) {
  return build([&](Label* l) {
    if (!l->setTTFConfig(config)) return false;
    l->hAlign_ = hAlign;
    l->maxLineWidth_ = static_cast<float>(maxLineWidth);
    l->setString(text);
    return true;
  });
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlign,
                               int maxLineWidth, const Vec2& imageOffset) {
  return build([&](Label* l) {
    if (!l->setBMFontFilePath(fntFile, imageOffset)) {
      log("Label: bitmap font %s not found, using the system face", fntFile.c_str());
      // Two fallbacks follow: the TrueType face if its file exists, otherwise the system font,
      // which needs no file. A missing bitmap font therefore does not fail the creation.
      TTFConfig fallback(kSystemTrueType, kFallbackFontSize);
      if (!l->setTTFConfig(fallback)) l->setSystemFontSize(kFallbackFontSize);
    }
    l->hAlign_ = hAlign;
    l->maxLineWidth_ = static_cast<float>(maxLineWidth);
    l->setString(text);
    return true;
  });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
  return build([&](Label* l) {
    // The name must be in place before setSystemFontSize, which looks up the face from it.
    l->systemFontName_ = font;
    l->setSystemFontSize(fontSize);
    l->hAlign_ = hAlign;
    l->vAlign_ = vAlign;
    l->dimensions_ = dimensions;
    l->setString(text);
    return true;
  });
}

Label* Label::create() {
  return build([](Label*) { return true; });
}

bool Label::init() {
  if (!ProtectedNode::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  // Fixed metrics let a label that has been given no font yet be measured and laid out.
  if (!metrics_) metrics_ = FontMetrics::fixed(systemFontSize_);
  return true;
}

bool Label::setTTFConfig(const TTFConfig& config) {
  // Refused before any field changes, so the label keeps its present font.
  if (config.fontFilePath.empty() || !FileUtils::getInstance()->isFileExist(config.fontFilePath))
    return false;
  const float size = config.fontSize > 0 ? config.fontSize : 12.0f;
  ttf_ = config;
  ttf_.fontSize = size;
  metrics_ = FontMetricsCache::trueTypeOrFixed(config.fontFilePath, size);
  kind_ = Kind::TTF;
  bold_ = config.bold;
  italics_ = config.italics;
  underline_ = config.underline;
  strikethrough_ = config.strikethrough;
  // A size of 0 leaves an effect enabled earlier as it is, whereas the four style flags above are
  // overwritten either way.
  if (config.outlineSize > 0) {
    effect_ = Effect::OUTLINE;
    outlineSize_ = config.outlineSize;
  }
  bmfont_.reset();
  fntFile_.clear();
  updateContent();
  return true;
}

bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset) {
  auto config = BMFontConfiguration::load(fntFile);
  if (!config) return false;
  bmfont_ = config;
  fntFile_ = fntFile;
  imageOffset_ = imageOffset;
  kind_ = Kind::BMFONT;
  // The previous font's picture is dropped first; otherwise a missing new picture would leave the
  // old one in use and the placeholder below would be skipped.
  bmfontTexture_.reset();
  const std::string picture = config->picturePath(fntFile);
  if (!picture.empty() && FileUtils::getInstance()->isFileExist(picture))
    bmfontTexture_ = TextureCache::getInstance()->addImage(picture);
  if (!bmfontTexture_) bmfontTexture_ = Texture2D::createPlaceholder(256, 256, picture);
  updateContent();
  return true;
}

void Label::setSystemFontSize(float size) {
  systemFontSize_ = size > 0 ? size : 12.0f;
  kind_ = Kind::SYSTEM;
  // Clears the path and style flags of a former TrueType font; applySystemFace then fills in the
  // path, using the size stored above.
  ttf_ = TTFConfig();
  ttf_.fontSize = systemFontSize_;
  applySystemFace();
  bmfont_.reset();
  fntFile_.clear();
  updateContent();
}

void Label::setSystemFontName(const std::string& name) {
  systemFontName_ = name;
  // With another kind of font the name is only stored, and takes effect at the next
  // setSystemFontSize.
  if (kind_ != Kind::SYSTEM) return;
  applySystemFace();
  updateContent();
}

void Label::applySystemFace() {
  // An empty path means that the name has no font file, and selects fixed metrics.
  ttf_.fontFilePath = systemFontFile(systemFontName_, bold_);
  metrics_ = ttf_.fontFilePath.empty()
                 ? FontMetrics::fixed(systemFontSize_)
                 : FontMetricsCache::trueTypeOrFixed(ttf_.fontFilePath, systemFontSize_);
}

float Label::getRenderFontSize() const {
  switch (kind_) {
    case Kind::TTF:
      return ttf_.fontSize;
    case Kind::BMFONT:
      return bmfont_ ? bmfont_->fontSize() : 0.0f;
    case Kind::SYSTEM:
      return systemFontSize_;
  }
  return 0.0f;
}

float Label::getLineHeight() const {
  if (kind_ == Kind::BMFONT && bmfont_) return bmfont_->lineHeight();
  return metrics_ ? metrics_->lineHeight() : 0.0f;
}

std::unique_ptr<GlyphSource> Label::glyphs() const {
  if (kind_ == Kind::BMFONT && bmfont_) return std::make_unique<BMFontGlyphs>(bmfont_);
  // Falls back to fixed metrics when none are set, so the caller always gets a source.
  return std::make_unique<TrueTypeGlyphs>(metrics_ ? metrics_ : FontMetrics::fixed(systemFontSize_));
}

void Label::setString(const std::string& text) {
  // Equal text is skipped only when letters exist. On a new label an empty string must go through,
  // because the creators set alignment and dimensions without a layout and count on this call for
  // it.
  if (text == text_ && !letters_.empty()) return;
  text_ = text;
  // Letters are indexed by code point, not by byte: "é" in its two-byte UTF-8 form is one letter.
  codepoints_ = utf8ToUtf32(text);
  updateContent();
}

LabelLetter* Label::getLetter(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= letters_.size()) return nullptr;
  return letters_[static_cast<size_t>(index)];
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
  hAlign_ = h;
  vAlign_ = v;
  updateContent();
}

void Label::setHorizontalAlignment(TextHAlignment h) {
  hAlign_ = h;
  updateContent();
}

void Label::setVerticalAlignment(TextVAlignment v) {
  vAlign_ = v;
  updateContent();
}

void Label::setDimensions(float width, float height) {
  dimensions_ = Size(width, height);
  updateContent();
}

void Label::setMaxLineWidth(float width) {
  maxLineWidth_ = width;
  updateContent();
}

void Label::setTextColor(const Color4B& color) {
  textColor_ = color;
  for (LabelLetter* letter : letters_) {
    // Slots are null for characters that have no sprite, such as blanks.
    if (!letter) continue;
    letter->setColor(color.rgb());
    letter->setOpacity(color.a);
  }
}

void Label::enableOutline(const Color4B& color, int size) {
  effect_ = Effect::OUTLINE;
  effectColor_ = color;
  // The default argument of -1 ends up here as an outline of 1.
  outlineSize_ = size > 0 ? size : 1;
}
void Label::enableGlow(const Color4B& color) {
  effect_ = Effect::GLOW;
  effectColor_ = color;
}
void Label::enableShadow(const Color4B& color, const Size&, int) {
  effect_ = Effect::SHADOW;
  effectColor_ = color;
}
void Label::enableBold() {
  if (bold_) return;
  bold_ = true;
  // Only a system font picks its file by weight, so only there can bold change the letter widths
  // and call for a new layout. Fixed metrics have no file to swap.
  if (kind_ != Kind::SYSTEM || ttf_.fontFilePath.empty()) return;
  applySystemFace();
  updateContent();
}
void Label::enableItalics() { italics_ = true; }
void Label::enableUnderline() { underline_ = true; }
void Label::enableStrikethrough() { strikethrough_ = true; }
void Label::setStrikethroughColor(const Color4B& color) {
  strikeColor_ = color;
  hasStrikeColor_ = true;
}

std::vector<Rect> Label::getStrikethroughLines() const {
  std::vector<Rect> lines;
  if (!strikethrough_) return lines;
  struct Extent {
    float left, right, bottom, top;
    bool any = false;
  };
  std::vector<Extent> extents(layout_.lineWidths.size());
  for (const LaidLetter& laid : layout_.letters) {
    if (!laid.drawn || laid.line < 0 || static_cast<size_t>(laid.line) >= extents.size()) continue;
    Extent& e = extents[static_cast<size_t>(laid.line)];
    // The layout gives the centre of each letter's box, hence the half widths and heights.
    const float left = laid.x - laid.width / 2, right = laid.x + laid.width / 2;
    const float bottom = laid.y - laid.height / 2, top = laid.y + laid.height / 2;
    // The first drawn letter sets the extent outright; merging it with unset values would give
    // wrong bounds.
    if (!e.any) {
      e = {left, right, bottom, top, true};
      continue;
    }
    e.left = std::min(e.left, left);
    e.right = std::max(e.right, right);
    e.bottom = std::min(e.bottom, bottom);
    e.top = std::max(e.top, top);
  }
  // A TrueType letter's box is its whole line: the line goes through the middle of the letters
  // above the baseline, not through the middle of the box.
  const bool trueType = kind_ != Kind::BMFONT && metrics_ && !metrics_->isFixed();
  for (const Extent& e : extents) {
    if (!e.any) continue;
    // Top minus ascender is the baseline, and a third of the font size is added to it. With top
    // 40, ascender 19 and size 20 the line is centred at 21 + 6.6 = 27.6.
    const float middle =
        trueType ? e.top - metrics_->ascender() + 0.33f * metrics_->size() : (e.bottom + e.top) / 2;
    const float k = shrinkScale_;
    // Place and length follow the shrink scale but the thickness does not: letters from 10 to 110
    // at scale 0.5 give a line from 5, 50 long, at full strikeWidth_.
    lines.emplace_back(e.left * k, middle * k - strikeWidth_ / 2, (e.right - e.left) * k, strikeWidth_);
  }
  return lines;
}

void Label::setGlobalZOrder(float z) {
  ProtectedNode::setGlobalZOrder(z);
  for (LabelLetter* letter : letters_)
    if (letter) letter->setGlobalZOrder(z);
}

void Label::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
  ProtectedNode::visit(renderer, parentToWorld);
  if (!visible_ || !strikethrough_) return;
  const AffineTransform world = parentToWorld * getNodeToParentTransform();
  Color4B color = getStrikethroughColor();
  // The line is not a child node, so the label's opacity is applied by hand: alpha 200 at opacity
  // 128 becomes 100.
  color.a = static_cast<uint8_t>(color.a * getDisplayedOpacity() / 255);
  for (const Rect& line : getStrikethroughLines()) {
    // The extra translation moves the drawing origin to the line's corner in label space, before
    // the label's own transform is applied.
    renderer.drawSolidRect(world * AffineTransform{1, 0, 0, 1, line.origin.x, line.origin.y}, line.size,
                           color);
  }
}
void Label::disableEffect() {
  effect_ = Effect::NONE;
  outlineSize_ = 0;
  bold_ = italics_ = underline_ = strikethrough_ = false;
}

void Label::setShrinkToWidth(float width) {
  shrinkToWidth_ = width > 0 ? width : 0.0f;
  updateContent();
}

void Label::updateContent() {
  auto source = glyphs();
  layout_ = layoutText(codepoints_, *source, maxLineWidth_, dimensions_.width, dimensions_.height, hAlign_,
                       vAlign_);
  // Only shrinks, never enlarges: a 300 wide text with a limit of 200 gets 2/3, while one of 150
  // stays at 1.
  const float k = shrinkToWidth_ > 0 && layout_.width > shrinkToWidth_ ? shrinkToWidth_ / layout_.width : 1.0f;
  shrinkScale_ = k;
  // The content size is the shrunk one, so anchoring and centring match what is drawn.
  setContentSize(Size(layout_.width * k, layout_.height * k));

  // The old sprites are detached while letters_ still lists them; afterwards the list is refilled
  // with nulls.
  for (LabelLetter* letter : letters_)
    if (letter) removeProtectedChild(letter, true);
  letters_.assign(codepoints_.size(), nullptr);
  for (size_t i = 0; i < layout_.letters.size(); ++i) {
    const LaidLetter& laid = layout_.letters[i];
    // Undrawn entries keep their null slot, so indexes still match the text: in "a b" the letter b
    // is at index 2.
    if (!laid.drawn) continue;
    LabelLetter* letter = makeRef<LabelLetter>();
    Texture2D* texture = kind_ == Kind::BMFONT ? bmfontTexture_.get() : nullptr;
    // Bitmap letters cut their glyph out of the font picture, moved by the image offset: source x
    // 10 with offset 100 reads from 110. Other kinds have no texture here, and the rectangle
    // carries only the size.
    const Rect rect = kind_ == Kind::BMFONT ? Rect(laid.srcX + imageOffset_.x, laid.srcY + imageOffset_.y,
                                                   laid.width, laid.height)
                                            : Rect(0, 0, laid.width, laid.height);
    // A sprite that fails to initialise also leaves its slot null, and the rest of the text is
    // still built.
    if (!initOrNull(letter, letter->initWithTexture(texture, rect, false))) continue;
    letter->codepoint_ = laid.codepoint;
    letter->index_ = static_cast<int>(i);
    letter->setContentSize(Size(laid.width, laid.height));
    // Position and sprite scale both need the factor. At 0.5 a 20 wide letter centred at 40 moves
    // to 20 and covers 10; scaling only one would leave gaps or overlaps.
    letter->setPosition(laid.x * k, laid.y * k);
    if (k < 1.0f) letter->setScale(k);
    letter->setColor(textColor_.rgb());
    letter->setOpacity(textColor_.a);
    // setGlobalZOrder reached only the sprites that existed then, so new ones take the label's
    // value here.
    letter->setGlobalZOrder(getGlobalZOrder());
    addProtectedChild(letter, 0);
    // The same index serves both lists, which needs layoutText to return no more entries than
    // there are code points, in text order.
    letters_[i] = letter;
  }
}

}  // namespace engine
