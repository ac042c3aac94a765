// GameScreens.h - the game's real screens for the render benchmarks: the build's packaged data read
// as the loading scene reads it, and each screen brought to the state it is named for.
#pragma once

#include <functional>
#include <string>

namespace benchscreens {

enum class Screen { MAIN_MENU, CLASSIC_LEVEL_68, VERSUS_MATCH, SETTINGS_OVER_LEVEL_68 };

// The name a case and the probe use: "main_menu", "classic_level_68", ...
const char* nameOf(Screen screen);
bool screenNamed(const std::string& name, Screen& out);

// The profile (fresh from the packaged template in `writableDir`), the texts, every sheet (through
// the decrypting layer) and the frame animations, as the loading scene readies them; the log is quiet.
void readPackagedData(const std::string& writableDir);

// Once per process: readPackagedData, the game's settings, the tutorial done, money to stake; the
// network is up.
void loadPackagedData(const std::string& writableDir);

// Makes the screen, runs it in the Director at 60 frames a second until it shows what it is named
// for (the menu's decoration risen, the level in play, the match started, the popup in), and returns
// false when it never got there. `afterFrame` runs after every frame (a window host presents it).
bool showScreen(Screen screen, const std::function<void()>& afterFrame = {});

}  // namespace benchscreens
