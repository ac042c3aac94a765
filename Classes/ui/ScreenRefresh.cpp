// ScreenRefresh.cpp - one type test per screen that has the refresh.
#include "ui/ScreenRefresh.h"

#include "versus/GameScene.h"

namespace ScreenRefresh {

void languageChanged(engine::Node* screen) {
  if (auto* versus = dynamic_cast<GameScene*>(screen)) versus->updateUIWhenLanguageChanged();
}

void tileSetChanged(engine::Node* screen) {
  if (auto* versus = dynamic_cast<GameScene*>(screen)) versus->updateUIWhenTileSetChanged();
}

void supportItemsChanged(engine::Node* screen) {
  if (auto* versus = dynamic_cast<GameScene*>(screen))
    versus->updateUIWhenSupportItemChanged(true, true, true);
}

void moneyChanged(engine::Node* /*screen*/) {}

}  // namespace ScreenRefresh
