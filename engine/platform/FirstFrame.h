// FirstFrame.h - work the first frame does not need waits until that frame is on screen: loading
// the HTTP and sound libraries on their own threads would otherwise hold the dynamic loader's lock
// (and the processor) while the game thread opens the window and the GL driver compiles its first
// shaders.
#pragma once

#include <chrono>

namespace engine {

// A host that shows a window holds the start from its opening to its first present; once per
// process (a later window holds nothing). Nothing is held by default: headless runs never wait.
void holdUntilFirstFrame();
void firstFrameShown();

// Returns at once when nothing is held, else when the first frame is shown or after `limit` (a
// window that never presents does not keep the network or the sound away). Not for the game thread,
// which shows that frame itself.
void waitForFirstFrame(std::chrono::milliseconds limit = std::chrono::milliseconds(3000));

}  // namespace engine
