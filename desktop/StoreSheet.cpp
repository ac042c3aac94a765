// StoreSheet.cpp - the purchase dialog, drawn by SDL's message box.
#include "desktop/StoreSheet.h"

#include <SDL.h>

#include "engine/base/Log.h"

namespace desktop {

// Asks the player to confirm a purchase in a modal message box and reduces the outcome to yes or
// no. The texts are built first, in Vietnamese for "vi" and in English for anything else, and must
// outlive the call because the box holds only pointers into them.
StoreSheetTexts storeSheetTexts(const std::string& productId, const std::string& language) {
  if (language == "vi")
    return {"Xác nhận mua hàng",
            "Mua sản phẩm " + productId + "?\n(Cửa hàng thử trên máy tính: không trừ tiền thật.)", "Mua",
            "Hủy"};
  return {"Confirm purchase",
          "Buy the product " + productId + "?\n(Desktop test store: no real money is charged.)", "Buy",
          "Cancel"};
}

bool askToBuy(SDL_Window* parent, const std::string& productId, const std::string& language) {
  const StoreSheetTexts texts = storeSheetTexts(productId, language);
  enum { kCancel = 0, kBuy = 1 };
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kCancel, texts.cancel.c_str()},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kBuy, texts.buy.c_str()},
  };
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION,
                               parent,
                               texts.title.c_str(),
                               texts.message.c_str(),
                               static_cast<int>(SDL_arraysize(buttons)),
                               buttons,
                               nullptr};
  // Starts as cancel and is reset to it if the box fails, so a purchase needs an explicit press of
  // the buy button.
  int answer = kCancel;
  if (SDL_ShowMessageBox(&box, &answer) != 0) {
    engine::log("desktop store: no purchase dialog (%s)", SDL_GetError());
    answer = kCancel;
  }
  // The sheet was modal: what was clicked on the game meanwhile does not reach it.
  SDL_PumpEvents();
  // The range is inclusive and covers motion, button down, button up and wheel; key and window
  // events stay queued.
  SDL_FlushEvents(SDL_MOUSEMOTION, SDL_MOUSEWHEEL);
  return answer == kBuy;
}

}  // namespace desktop
