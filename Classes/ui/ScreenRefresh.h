// ScreenRefresh.h - the refreshes a popup asks of the screen it was added to, found by the
// screen's type: a screen of another type gets none.
#pragma once

namespace engine {
class Node;
}

namespace ScreenRefresh {

// The captions in the current language: the main menu, the versus and the classic scene.
void languageChanged(engine::Node* screen);
// The tiles of the stored tile set: the versus and the classic scene (the main menu shows none).
void tileSetChanged(engine::Node* screen);
// The support-item counts, all three flagged: the first of the main menu, the classic scene, the
// versus scene and the out-of-time screen that `screen` is.
void supportItemsChanged(engine::Node* screen);
// The money label: the main menu only.
void moneyChanged(engine::Node* screen);

}  // namespace ScreenRefresh
