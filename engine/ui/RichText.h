// RichText.h - text in several styles and inline pictures, from markup (see RichTextMarkup.h) or
// from appended elements, laid out in lines at a fixed width with word wrap.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/text/RichTextLayout.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// An element to append: a run of text, a picture or a line break.
class RichElementItem : public Ref {
 public:
  const ::engine::RichElement& data() const { return data_; }
  int getTag() const { return tag_; }
  RichElementItem() = default;

  // Filled by the factories.
  ::engine::RichElement data_;
  int tag_ = 0;
};

class RichElementText : public RichElementItem {
 public:
  enum { BOLD_FLAG = 1, ITALICS_FLAG = 2, UNDERLINE_FLAG = 4, STRIKETHROUGH_FLAG = 8 };
  static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                 const std::string& fontName, float fontSize, unsigned flags = 0);
};

class RichElementImage : public RichElementItem {
 public:
  // type: 0 a file, 1 a sprite frame name.
  static RichElementImage* create(int tag, const Color3B& color, uint8_t opacity, const std::string& path,
                                  int type = 0);
  void setWidth(float width) { data_.imageWidth = width; }
  void setHeight(float height) { data_.imageHeight = height; }
};

class RichElementNewLine : public RichElementItem {
 public:
  static RichElementNewLine* create(int tag, const Color3B& color, uint8_t opacity);
};

class RichText : public Widget {
 public:
  enum class WrapMode { WRAP_PER_WORD, WRAP_PER_CHAR };
  using OpenUrlHandler = std::function<void(const std::string&)>;
  // Keys of the defaults map.
  static constexpr const char* KEY_FONT_COLOR_STRING = "KEY_FONT_COLOR_STRING";
  static constexpr const char* KEY_FONT_SIZE = "KEY_FONT_SIZE";
  static constexpr const char* KEY_FONT_FACE = "KEY_FONT_FACE";

  static RichText* create();
  // Null when the markup is not valid (the reason is logged).
  static RichText* createWithXML(const std::string& xml, const ValueMap& defaults = ValueMap(),
                                 const OpenUrlHandler& handleOpenUrl = nullptr);
  bool init() override;
  bool initWithXML(const std::string& xml, const ValueMap& defaults, const OpenUrlHandler& handleOpenUrl);

  void pushBackElement(RichElementItem* element);
  void insertElement(RichElementItem* element, int index);
  void removeElement(int index);
  size_t getElementCount() const { return elements_.size(); }

  void setWrapMode(WrapMode mode) { wrapMode_ = mode; }
  WrapMode getWrapMode() const { return wrapMode_; }
  void setHorizontalAlignment(TextHAlignment alignment) { align_ = alignment; }
  TextHAlignment getHorizontalAlignment() const { return align_; }
  // Where the lines sit in a fixed box taller than the text: at its top (the default), centre or
  // bottom. Without a fixed height the box is the text and this changes nothing.
  void setVerticalAlignment(TextVAlignment alignment) {
    vAlign_ = alignment;
    dirty_ = true;
  }
  TextVAlignment getVerticalAlignment() const { return vAlign_; }

  // Lays the elements out now (at the custom width when sizing is not automatic) and builds the
  // letters and pictures. Runs on its own before the first draw if not called.
  void formatText();
  const RichLayoutResult& getLayout() const { return layout_; }
  // The laid-out text's own size (the content size follows it with automatic sizing).
  Size getTextSize() const { return Size(layout_.width, layout_.height); }
  // Text pieces in order, for tests and tools: each a label part of this widget.
  std::string getPlainText() const;

  void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

  RichText() = default;

 protected:
  Widget* createCloneInstance() override { return RichText::create(); }
  void copySpecialProperties(Widget* model) override;

  std::vector<RefPtr<RichElementItem>> elements_;
  RichLayoutResult layout_;
  WrapMode wrapMode_ = WrapMode::WRAP_PER_WORD;
  TextHAlignment align_ = TextHAlignment::LEFT;
  TextVAlignment vAlign_ = TextVAlignment::TOP;
  bool dirty_ = true;
  std::vector<Node*> pieces_;
  OpenUrlHandler urlHandler_;
};

}  // namespace engine::ui
