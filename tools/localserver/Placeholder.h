// Placeholder.h - the picture served for a player who has none: a square PNG coloured from the id.
#pragma once

#include <string>

namespace localserver {

// PNG bytes of a `size` x `size` RGB square; empty when encoding fails.
std::string placeholderPicture(const std::string& id, int size = 50);

}  // namespace localserver
