// ScreenCalls.h - the popups every game screen opens the same way: the rewarded-ad layer, the shop
// and the settings popup. The screens' own call seams go through these.
#pragma once

#include <string>

namespace engine {
class Node;
}

namespace ScreenCalls {

// The rewarded-ad layer for `owner` with its two parameters, added to the owner at `z`.
void openRewardedAd(engine::Node* owner, const std::string& kind, const std::string& value, int z);
// The shop popup, added to `parent` at `z`.
void openShop(engine::Node* parent, int z);
// The settings popup, added to `parent` at `z`.
void openSettings(engine::Node* parent, int z);

}  // namespace ScreenCalls
