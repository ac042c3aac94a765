// ScreenRefresh.cpp - one type test per screen that has the refresh.
#include "ui/ScreenRefresh.h"

#include "classic/ClassicGameScene.h"
#include "classic/ClassicLosingLayer.h"
#include "menus/MainMenuScene.h"
#include "versus/GameScene.h"

namespace ScreenRefresh {

// Finds out which screen a popup sits on by trying dynamic_cast against the known scene types, and
// forwards the refresh to the first that matches. No function keeps state, so the calls may come
// in any order. A null `screen` fails each cast and nothing happens, which lets callers pass
// getParent() unchecked.
void languageChanged(engine::Node* screen) {
  if (auto* menu = dynamic_cast<MainMenuScene*>(screen)) {
    menu->updateUIWhenLanguageChanged();
  } else if (auto* versus = dynamic_cast<GameScene*>(screen)) {
    versus->updateUIWhenLanguageChanged();
  } else if (auto* classic = dynamic_cast<ClassicGameScene*>(screen)) {
    classic->updateUIWhenLanguageChanged();
  }
}

void tileSetChanged(engine::Node* screen) {
  if (auto* versus = dynamic_cast<GameScene*>(screen)) {
    versus->updateUIWhenTileSetChanged();
  } else if (auto* classic = dynamic_cast<ClassicGameScene*>(screen)) {
    classic->updateUIWhenTileSetChanged();
  }
}

// The three flags ask for all the counts, since a purchase may add to several items at once.
void supportItemsChanged(engine::Node* screen) {
  if (auto* menu = dynamic_cast<MainMenuScene*>(screen)) {
    menu->updateUIWhenSupportItemChanged(true, true, true);
  } else if (auto* classic = dynamic_cast<ClassicGameScene*>(screen)) {
    classic->updateUIWhenSupportItemChanged(true, true, true);
  } else if (auto* versus = dynamic_cast<GameScene*>(screen)) {
    versus->updateUIWhenSupportItemChanged(true, true, true);
  } else if (auto* losing = dynamic_cast<ClassicLosingLayer*>(screen)) {
    losing->updateUIWhenSupportItemChanged(true, true, true);
  }
}

// Other screens fall through silently, so callers need not know which one is below.
void moneyChanged(engine::Node* screen) {
  if (auto* menu = dynamic_cast<MainMenuScene*>(screen)) menu->updateUIWhenMoneyChanged();
}

}  // namespace ScreenRefresh
