// Placeholder.h - the picture served for a player who has none of their own: one of the portraits
// painted from our art (an animal on a lit square), chosen by the id, or a square coloured from the id
// when the portraits are not built.
#pragma once

#include <filesystem>
#include <string>

namespace localserver {

// PNG bytes of the portrait for `id`: the same id always gets the same one. Falls back to the square.
std::string portraitPicture(const std::string& id);

// The folder of the portraits (portrait_NN.png), read once at the first request. The build's own
// folder by default; tests may point it elsewhere before the first request.
void setPortraitFolder(const std::filesystem::path& folder);

// PNG bytes of a `size` x `size` RGB square; empty when encoding fails.
std::string placeholderPicture(const std::string& id, int size = 50);

}  // namespace localserver
