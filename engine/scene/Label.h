// Label.h - a text node from a TrueType font, a bitmap font or the system font, laid out in lines
// with one sprite per letter (getLetter). Headless the letters carry their place and size; the
// renderer draws the glyphs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Sprite.h"
#include "engine/text/BMFontConfiguration.h"
#include "engine/text/FontMetrics.h"
#include "engine/text/TextLayout.h"

namespace engine {

struct TTFConfig {
  std::string fontFilePath;
  float fontSize = 12.0f;
  bool bold = false;
  bool italics = false;
  bool underline = false;
  bool strikethrough = false;
  int outlineSize = 0;

  TTFConfig() = default;
  TTFConfig(const std::string& path, float size) : fontFilePath(path), fontSize(size) {}
};

// One letter of a label; a child part of the label, so actions run on it like on any node.
class LabelLetter : public Sprite {
 public:
  char32_t getCodepoint() const { return codepoint_; }
  int getLetterIndex() const { return index_; }
  LabelLetter() = default;

 private:
  friend class Label;
  char32_t codepoint_ = 0;
  int index_ = 0;
};

class Label : public ProtectedNode {
 public:
  enum class Kind { TTF, BMFONT, SYSTEM };
  enum class Effect { NONE, OUTLINE, SHADOW, GLOW };
  static constexpr float kFallbackFontSize = 24.0f;

  // Null when the font file does not exist. A file FreeType cannot read lays out with fixed metrics.
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                              const Size& dimensions = Size::ZERO,
                              TextHAlignment hAlign = TextHAlignment::LEFT,
                              TextVAlignment vAlign = TextVAlignment::TOP);
  static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                              TextHAlignment hAlign = TextHAlignment::LEFT, int maxLineWidth = 0);
  // A missing .fnt falls back to the system TrueType face (DejaVu Sans) at kFallbackFontSize.
  static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                 TextHAlignment hAlign = TextHAlignment::LEFT, int maxLineWidth = 0,
                                 const Vec2& imageOffset = Vec2::ZERO);
  // A face a phone has by name ("Arial", ...; see SystemFonts.h) is drawn and measured with its
  // metric-compatible installed file, bold when the label is bold; any other name has fixed metrics:
  // every letter half the size wide, so those layouts never depend on installed fonts.
  static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                     const Size& dimensions = Size::ZERO,
                                     TextHAlignment hAlign = TextHAlignment::LEFT,
                                     TextVAlignment vAlign = TextVAlignment::TOP);
  static Label* create();

  bool init() override;
  // False when the file does not exist.
  virtual bool setTTFConfig(const TTFConfig& config);
  const TTFConfig& getTTFConfig() const { return ttf_; }
  // False when the .fnt cannot be read (the label keeps its font then).
  virtual bool setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
  const std::string& getBMFontFilePath() const { return fntFile_; }
  void setSystemFontSize(float size);
  void setSystemFontName(const std::string& name);
  float getSystemFontSize() const { return systemFontSize_; }
  Kind getKind() const { return kind_; }
  // Face used for metrics: the TrueType file (a system font's too, when its name has one), or ""
  // for fixed metrics.
  const std::string& getFontFile() const { return ttf_.fontFilePath; }
  float getRenderFontSize() const;

  virtual void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  // Letters (code points), blanks included.
  int getStringLength() const { return static_cast<int>(codepoints_.size()); }
  int getStringNumLines() const { return static_cast<int>(layout_.lineWidths.size()); }
  // The letter's sprite; null for blanks, letters the font lacks, and indexes out of range.
  LabelLetter* getLetter(int index) const;

  void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
  void setAlignment(TextHAlignment h, TextVAlignment v);
  void setHorizontalAlignment(TextHAlignment h);
  void setVerticalAlignment(TextVAlignment v);
  TextHAlignment getHorizontalAlignment() const { return hAlign_; }
  TextVAlignment getVerticalAlignment() const { return vAlign_; }
  void setDimensions(float width, float height);
  Size getDimensions() const { return dimensions_; }
  void setWidth(float width) { setDimensions(width, dimensions_.height); }
  void setMaxLineWidth(float width);
  float getMaxLineWidth() const { return maxLineWidth_; }
  float getLineHeight() const;
  // A text wider than `width` is drawn smaller, as a whole, to that width (0: never). Every later
  // text is fitted the same way; the label's own scale stays free for the screens' pulses.
  void setShrinkToWidth(float width);
  float getShrinkToWidth() const { return shrinkToWidth_; }
  // The share the text is drawn at: 1 unless shrunk to fit.
  float getShrinkScale() const { return shrinkScale_; }

  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const { return textColor_; }
  void enableOutline(const Color4B& color, int size = -1);
  void enableGlow(const Color4B& color);
  void enableShadow(const Color4B& color = Color4B::BLACK, const Size& offset = Size(2, -2), int blur = 0);
  void enableBold();
  void enableItalics();
  void enableUnderline();
  void enableStrikethrough();
  void disableEffect();
  Effect getEffect() const { return effect_; }
  const Color4B& getEffectColor() const { return effectColor_; }
  int getOutlineSize() const { return outlineSize_; }
  bool isBold() const { return bold_; }
  bool isItalics() const { return italics_; }
  bool isUnderline() const { return underline_; }
  bool isStrikethrough() const { return strikethrough_; }
  // The strike-through line's colour (the text colour until one is set) and width in points.
  void setStrikethroughColor(const Color4B& color);
  Color4B getStrikethroughColor() const { return hasStrikeColor_ ? strikeColor_ : textColor_; }
  void setStrikethroughWidth(float width) { strikeWidth_ = width > 0 ? width : 1.0f; }
  float getStrikethroughWidth() const { return strikeWidth_; }
  // One rectangle per line of text where the line crosses it, in the label's space; empty unless
  // struck through. It runs over the line's letters, through the middle of their boxes.
  std::vector<Rect> getStrikethroughLines() const;

  // The letters are the label's own drawing: they share its global z-order.
  void setGlobalZOrder(float z) override;

  // The letters, then the strike-through line over them.
  void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

  // Lays the text out again and rebuilds the letters; runs after every change of text, font or
  // layout. Subclasses extend it.
  virtual void updateContent();

  Label() = default;

 protected:
  std::unique_ptr<GlyphSource> glyphs() const;
  // A system-font label's face and metrics for its name, size and weight.
  void applySystemFace();

  Kind kind_ = Kind::SYSTEM;
  TTFConfig ttf_;
  std::shared_ptr<FontMetrics> metrics_;
  std::string fntFile_;
  std::shared_ptr<BMFontConfiguration> bmfont_;
  std::shared_ptr<Texture2D> bmfontTexture_;
  Vec2 imageOffset_;
  std::string systemFontName_;
  float systemFontSize_ = 12.0f;

  std::string text_;
  std::u32string codepoints_;
  TextLayoutResult layout_;
  std::vector<LabelLetter*> letters_;  // one per code point; null for blanks

  TextHAlignment hAlign_ = TextHAlignment::LEFT;
  TextVAlignment vAlign_ = TextVAlignment::TOP;
  Size dimensions_;
  float maxLineWidth_ = 0.0f;
  float shrinkToWidth_ = 0.0f;
  float shrinkScale_ = 1.0f;
  Color4B textColor_ = Color4B::WHITE;
  Effect effect_ = Effect::NONE;
  Color4B effectColor_ = Color4B::BLACK;
  int outlineSize_ = 0;
  bool bold_ = false, italics_ = false, underline_ = false, strikethrough_ = false;
  bool hasStrikeColor_ = false;
  Color4B strikeColor_ = Color4B::WHITE;
  float strikeWidth_ = 1.0f;
};

}  // namespace engine
