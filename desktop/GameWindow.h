// GameWindow.h - the desktop host's answer to the launch's request for a window: the window with its
// renderer, and the sound output with it. The game and the start-up benchmark open them the same way.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "desktop/WindowHost.h"

namespace desktop {

// From now on the launch's request opens the window into `window` (the caller keeps it) and installs
// the sound output; `failed` hears why when no window could be opened.
void setGameWindowMaker(std::unique_ptr<WindowHost>& window,
                        std::function<void(const std::string& why)> failed = nullptr);

}  // namespace desktop
