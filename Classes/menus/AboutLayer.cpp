// AboutLayer.cpp - the about popup: the packaged about text as rich text in a vertical scroll view.
#include "menus/AboutLayer.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "manager/AnimationManager.h"
#include "manager/HelperManager.h"
#include "manager/SoundManager.h"
#include "ui/PopupPanel.h"

// Builds a dimmed popup that shows the packaged about text in a scroll view. Creation runs setUp
// and then build, which makes the panel, wires its back button, finds the inner frame and lets
// addText fill it. Only a failed layer or panel makes the set-up fail; without a frame or text the
// popup still opens and can be closed.
AboutLayer* AboutLayer::createLayer() {
  auto* layer = engine::makeRef<AboutLayer>();
  if (!layer) return nullptr;
  return engine::initOrNull(layer, layer->setUp());
}

bool AboutLayer::setUp() {
  if (!initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  setOpacity(kOpacity);
  return build();
}

bool AboutLayer::build() {
  engine::Sprite* panel = PopupPanel::build(this);
  if (panel == nullptr) return false;
  PopupPanel::onClick(this, PopupPanel::kBackButton,
                      [this](engine::Ref* sender) { onExitButtonPressed(sender); });
  engine::Node* inner = nullptr;
  for (engine::Node* child : panel->getChildren()) {
    // No early exit: with several such sprites among the children, the last one becomes the frame.
    if (dynamic_cast<engine::ui::Scale9Sprite*>(child) != nullptr) inner = child;
  }
  if (inner != nullptr) {
    inner->setName(kInnerPanel);
    addText(inner);
  }
  AnimationManager::zoomInEffect(panel);
  return true;
}

void AboutLayer::addText(engine::Node* innerPanel) {
  const std::string markup = HelperManager::getStringFromEncryptedFile(kAboutFile);
  if (markup.empty()) {
    engine::log("AboutLayer: no about text in %s", kAboutFile);
    return;
  }
  engine::ui::RichText* text = engine::ui::RichText::createWithXML(markup);
  if (text == nullptr) return;  // the markup did not parse (logged by the rich text)

  const engine::Size box = innerPanel->getContentSize();
  const float width = kTextWidthShare * box.width;
  text->ignoreContentAdaptWithSize(false);
  text->setWrapMode(engine::ui::RichText::WrapMode::WRAP_PER_WORD);
  text->setContentSize(engine::Size(width, 0));
  // The order matters: the width is fixed with height 0, formatting wraps the words to it, and
  // only then is the text height known for the final size.
  text->formatText();
  const float height = text->getTextSize().height;
  text->setContentSize(engine::Size(width, height));
  text->setName(kAboutText);

  engine::ui::ScrollView* scroll = engine::ui::ScrollView::create();
  if (scroll == nullptr) return;
  scroll->setName(kScrollView);
  scroll->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  scroll->setIgnoreAnchorPointForPosition(false);
  scroll->setContentSize(box);
  scroll->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  scroll->setPosition(engine::Vec2(box.width / 2, box.height / 2));
  // Room for the text plus a gap above and below it.
  const float scrolled = height + 2 * kTextEdgeGap;
  scroll->setInnerContainerSize(engine::Size(box.width, scrolled));
  scroll->setScrollBarEnabled(true);
  scroll->setSwallowTouches(false);
  // The inner container is at least the view's height: a short text stays at the top.
  const float top = std::max(scrolled, box.height) - kTextEdgeGap;
  // The position is the text's centre. With a gap of 10, a height of 300 and a box 500 high, top
  // is 490 and the centre 340; in a box 200 high they are 310 and 160, and the view scrolls.
  text->setPosition(engine::Vec2(box.width / 2, top - height / 2));
  scroll->addChild(text);
  innerPanel->addChild(scroll);
}

void AboutLayer::onExitButtonPressed(engine::Ref*) {
  SoundManager::playClickEffect();
  // Kept last, since the removal may destroy this layer.
  removeFromParentAndCleanup(true);
}
