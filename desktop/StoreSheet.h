// StoreSheet.h - the desktop's stand-in of a store's purchase sheet: a small dialog over the game's
// window that asks the player to buy or cancel a product.
#pragma once

#include <string>

struct SDL_Window;

namespace desktop {

// Blocks the game (as a store's sheet does) until the player answers; true for buy. Clicks made on
// the game while the dialog was up are dropped. `language` is the game's ("vi" or "en").
bool askToBuy(SDL_Window* parent, const std::string& productId, const std::string& language);

// The dialog's texts in a language ("vi", else English).
struct StoreSheetTexts {
  std::string title, message, buy, cancel;
};
StoreSheetTexts storeSheetTexts(const std::string& productId, const std::string& language);

}  // namespace desktop
