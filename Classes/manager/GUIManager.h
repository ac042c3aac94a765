// GUIManager.h - builders several screens share: a player's avatar, the game scenes' support-item
// button with its count badge, and a light that sweeps across a node. They keep no state.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/ClippingNode.h"
#include "manager/Avatar.h"
#include "manager/BaseSingleton.h"
#include "voq_lib/VOQButton.h"

class GUIManager : public BaseSingleton<GUIManager> {
 public:
  static constexpr const char* kAvatar = "avatar";
  static constexpr const char* kButtonIcon = "buttonIcon";
  static constexpr const char* kRemainingItemNumber = "remainingItemNumber";
  static constexpr const char* kAddIcon = "addIcon";
  static constexpr const char* kClipper = "clipper";
  static constexpr const char* kContent = "content";

  static constexpr const char* kAvatarFrameFormat = "avatars/av_%02d.png";
  static constexpr int kAvatarCount = 8;
  static constexpr const char* kBadgeFrame = "gs/remaining_item_num.png";
  static constexpr const char* kAddFrame = "gs/add_ic.png";
  static constexpr const char* kBadgeFont = "fonts/UVNNhanNang.ttf";
  static constexpr float kBadgeFontSize = 18.0f;
  static constexpr float kBadgeX = 57.5f;
  static constexpr float kBadgeTopOffset = 9.5f;

  // The avatar centred on `node` at z -1, scaled to its width, named "avatar". A social picture not
  // cached yet (or an id that cannot name a file) adds nothing.
  static void addAvatar(engine::Node* node, const Avatar& avatar, const std::string& socialId,
                        const std::string& maskFrame);
  // The social picture's path in the picture cache.
  static std::string socialPicturePath(const std::string& socialId);

  // A support-item button added to `parent`: icon, count badge and plus sign. Null when its picture is
  // missing.
  static VOQButton* addSupportItem(engine::Node* parent, int zOrder, const std::string& name,
                                   const std::string& buttonFrame, const std::string& iconFrame,
                                   const engine::Vec2& position, std::function<void(engine::Ref*)> onClick,
                                   int count);
  // The badge's text for a count: at least two digits, a negative count as 0.
  static std::string countText(int count);
  // A count badge's title is drawn smaller when its number is wider than the badge's inside.
  static void fitTitleToBadge(engine::ui::Button* badge);

  // A light sweeping across `node` inside the stencil's shape, one sweep every 12 s.
  static engine::ClippingNode* addSlidingLightEffectFunc(engine::Node* node, const std::string& stencilFrame,
                                                         const std::string& lightFrame);

 private:
  friend class BaseSingleton<GUIManager>;
  GUIManager() = default;
};
