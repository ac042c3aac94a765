// PopupPanel.cpp - the panel, inner panel and close button of the panel popups.
#include "ui/PopupPanel.h"

#include "engine/base/Log.h"
#include "engine/ui/Scale9Sprite.h"

// Builds the panel from three pictures and attaches it under fixed names, which find and onClick
// later use to reach its buttons. The layer's visible area must already be set, since the panel is
// centred on it.
engine::Sprite* PopupPanel::build(BaseLayer* layer) {
  engine::Sprite* panel = engine::Sprite::createWithSpriteFrameName(kPanelFrame);
  engine::ui::Scale9Sprite* inner = engine::ui::Scale9Sprite::createWithSpriteFrameName(kInnerPanelFrame);
  engine::ui::Button* close =
      engine::ui::Button::create(kCloseFrame, "", "", engine::ui::TextureResType::PLIST);
  // All three are checked before anything is attached, so a failure leaves the layer as it was.
  if (panel == nullptr || inner == nullptr || close == nullptr) {
    engine::log("PopupPanel: a panel picture is missing");
    return nullptr;
  }
  const engine::Size size = panel->getContentSize();
  panel->setName(kBackground);
  panel->setPosition(layer->getVisibleOrigin().x + layer->getVisibleSize().width / 2, kPanelY);
  layer->addChild(panel);

  inner->setContentSize(engine::Size(kInnerWidth, kInnerHeight));
  // Centred 227.5 below the panel's top and 331 high, the inner box spans from 62 to 393 below
  // that edge.
  inner->setPosition(size.width / 2, size.height - kInnerTopOffset);
  panel->addChild(inner);

  close->setName(kBackButton);
  close->setPosition(engine::Vec2(kCloseX, size.height - kCloseTopOffset));
  panel->addChild(close);
  return panel;
}

engine::Node* PopupPanel::find(const engine::Node* layer, const char* name) {
  engine::Node* panel = layer->getChildByName(kBackground);
  return panel == nullptr ? nullptr : panel->getChildByName(name);
}

// A missing name, or a node that is not a widget, is skipped silently, so this must come after the
// button was added.
void PopupPanel::onClick(const engine::Node* layer, const char* name,
                         std::function<void(engine::Ref*)> handler) {
  if (auto* button = dynamic_cast<engine::ui::Widget*>(find(layer, name)))
    button->addClickEventListener(std::move(handler));
}
