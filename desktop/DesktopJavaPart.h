// DesktopJavaPart.h - the desktop stand-in of the app's Java part: the static methods the game calls.
#pragma once

#include <functional>
#include <string>

namespace desktop {

// Registers isNetworkAvailable, getDeviceID, purchase, loginToFacebook and copyUID with the Java-call
// helper. A purchase is first put to the player, as a store's own sheet does: a confirmed one
// completes, a cancelled one is logged as cancelled and reports nothing to the game (as the store's
// Java part does). A social login always succeeds. Completions are reported from a thread of their
// own, as the Java part's callbacks would be.
void registerJavaPart();

// The store sheet: asked on the game thread with the product id, true when the player buys. The
// window host shows a dialog; tests answer themselves. With none set every purchase is cancelled (a
// desktop without a window has no sheet to show).
using PurchaseConfirmation = std::function<bool(const std::string& productId)>;
void setPurchaseConfirmation(PurchaseConfirmation confirm);

// What isNetworkAvailable answers (true until the host turns it off), so the game's no-network path can
// be played on a desktop. Any thread.
void setNetworkAvailable(bool available);
bool isNetworkAvailable();

}  // namespace desktop
