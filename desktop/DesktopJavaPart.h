// DesktopJavaPart.h - the desktop stand-in of the app's Java part: the static methods the game calls.
#pragma once

namespace desktop {

// Registers isNetworkAvailable, getDeviceID, purchase, loginToFacebook and copyUID with the Java-call
// helper. A purchase always completes and a social login always succeeds, reported from a thread of
// their own as the Java part's callbacks would be.
void registerJavaPart();

}  // namespace desktop
