// DesktopJavaPart.h - the desktop stand-in of the app's Java part: the static methods the game calls.
#pragma once

namespace desktop {

// Registers isNetworkAvailable, getDeviceID, purchase, loginToFacebook and copyUID with the Java-call
// helper. A purchase always completes and a social login always succeeds, reported from a thread of
// their own as the Java part's callbacks would be.
void registerJavaPart();

// What isNetworkAvailable answers (true until the host turns it off), so the game's no-network path can
// be played on a desktop. Any thread.
void setNetworkAvailable(bool available);
bool isNetworkAvailable();

}  // namespace desktop
