// ScheduleKeys.h - keys of the callbacks that the board and the versus scene schedule on the scene.
#pragma once

// The opponent's per-frame tick.
inline constexpr const char* kOpponentTickKey = "startGameSchedule";
