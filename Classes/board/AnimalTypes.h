// AnimalTypes.h - how many animal tile types the game deals (wood and metal come after them).
#pragma once

inline constexpr int kAnimalTypeCount = 41;
