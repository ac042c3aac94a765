// GUIManager.cpp - the avatar, support-item and sliding-light builders.
#include "manager/GUIManager.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "manager/ServerDataType.h"

namespace {

// Builds small pieces of screen as children of a node the caller passes in. The builders place
// their pieces from the content size of that node or of the new button, so the size has to be
// final before the call. A missing sprite frame is logged, and the build then goes on without the
// piece or stops, depending on the builder. The pieces carry fixed names for later lookup, and
// nothing here removes what an earlier call added. centreOf gives the middle in the node's own
// coordinates, the ones its children are placed in.
engine::Vec2 centreOf(const engine::Node* node) {
  return {node->getContentSize().width / 2, node->getContentSize().height / 2};
}

// A zero-width picture keeps its own scale instead of dividing by zero.
void scaleToWidth(engine::Node* picture, float width) {
  const float own = picture->getContentSize().width;
  // The scale is the same both ways: a picture 50 wide on a node 100 wide gets 2.0, and its height
  // doubles too.
  if (own > 0.0f) picture->setScale(width / own);
}

// Null comes back after the log line. addSupportItem then goes without that piece, while addAvatar
// and addSlidingLightEffectFunc give up the whole build.
engine::Sprite* spriteOrLog(const std::string& frame) {
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
  if (sprite == nullptr) engine::log("GUIManager: no sprite frame '%s', piece skipped", frame.c_str());
  return sprite;
}

}  // namespace

std::string GUIManager::socialPicturePath(const std::string& socialId) {
  // Trailing slashes go first, so exactly one stands before "avatars": "/data/files/" and
  // "/data/files" both give "/data/files/avatars/42.png" for the id "42".
  std::string dir = engine::FileUtils::getInstance()->getWritablePath();
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir + "/avatars/" + socialId + ".png";
}

// Takes one of two ways: a built-in picture chosen by index, or the cached social picture cut to
// the mask's shape. In both, the child is added only after its pictures were found, so a failure
// leaves the node as it was. A second call adds a second "avatar" child, so remove the first one
// before refreshing.
void GUIManager::addAvatar(engine::Node* node, const Avatar& avatar, const std::string& socialId,
                           const std::string& maskFrame) {
  if (node == nullptr) return;
  const engine::Vec2 centre = centreOf(node);
  const float width = node->getContentSize().width;
  if (!avatar.useSocialPicture) {
    if (avatar.index < 1 || avatar.index > kAvatarCount) {
      engine::log("GUIManager: no built-in avatar %d", avatar.index);
      return;
    }
    char frame[64];
    // Index 3 gives "avatars/av_03.png". The range test above keeps the number to one digit, far
    // within the buffer.
    std::snprintf(frame, sizeof frame, kAvatarFrameFormat, avatar.index);
    engine::Sprite* picture = spriteOrLog(frame);
    if (picture == nullptr) return;
    picture->setPosition(centre);
    picture->setName(kAvatar);
    scaleToWidth(picture, width);
    // The negative z draws the picture behind the node's own content, so a frame drawn by the node
    // stays on top.
    node->addChild(picture, -1);
    return;
  }
  // The id becomes a file name: only a safe key may.
  if (socialId.empty() || !isSafeKey(socialId)) {
    if (!socialId.empty()) engine::log("GUIManager: social id not usable as a file name");
    return;
  }
  const std::string path = socialPicturePath(socialId);
  if (!engine::FileUtils::getInstance()->isFileExist(path)) return;
  engine::Sprite* mask = spriteOrLog(maskFrame);
  engine::Sprite* picture = engine::Sprite::create(path);
  if (mask == nullptr || picture == nullptr) return;
  // The clipper is given no position, so it sits at the node's origin, and the mask and the
  // picture both use the node's centre.
  mask->setPosition(centre);
  engine::ClippingNode* clipper = engine::ClippingNode::create(mask);
  if (clipper == nullptr) return;
  clipper->setName(kAvatar);
  clipper->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
  // Mask pixels with an alpha above one half let the picture show; fainter ones cut it away.
  clipper->setAlphaThreshold(0.5f);
  node->addChild(clipper, -1);
  picture->setPosition(centre);
  scaleToWidth(picture, width);
  clipper->addChild(picture, -1);
}

std::string GUIManager::countText(int count) {
  // An int that is not negative has at most ten digits, so 16 bytes are enough. 3 gives "03", 120
  // gives "120" and -5 gives "00".
  char text[16];
  std::snprintf(text, sizeof text, "%02d", std::max(count, 0));
  return text;
}

VOQButton* GUIManager::addSupportItem(engine::Node* parent, int zOrder, const std::string& name,
                                      const std::string& buttonFrame, const std::string& iconFrame,
                                      const engine::Vec2& position, std::function<void(engine::Ref*)> onClick,
                                      int count) {
  if (parent == nullptr) return nullptr;
  VOQButton* button = VOQButton::create(buttonFrame, "", "", engine::ui::TextureResType::PLIST);
  if (button == nullptr) {
    engine::log("GUIManager: no support-item picture '%s'", buttonFrame.c_str());
    return nullptr;
  }
  button->setPosition(position);
  button->setPressedActionEnabled(true);
  button->addClickEventListener(std::move(onClick));
  button->setName(name);
  parent->addChild(button, zOrder);

  const engine::Size size = button->getContentSize();
  if (engine::Sprite* icon = spriteOrLog(iconFrame)) {
    icon->setName(kButtonIcon);
    icon->setPosition(centreOf(button));
    button->addChild(icon);
  }
  // Badge and plus sign share this point: x is fixed, y is measured down from the top edge. A
  // button 70 high gives y = 60.5.
  const engine::Vec2 corner(kBadgeX, size.height - kBadgeTopOffset);
  if (auto* badge = engine::ui::Button::create(kBadgeFrame, "", "", engine::ui::TextureResType::PLIST)) {
    badge->setPosition(corner);
    badge->setTitleText(countText(count));
    badge->setTitleFontSize(kBadgeFontSize);
    badge->setTitleFontName(kBadgeFont);
    if (engine::Label* title = badge->getTitleRenderer()) title->enableBold();
    fitTitleToBadge(badge);
    badge->setEnabled(false);
    badge->setName(kRemainingItemNumber);
    // Badge and plus sign are built whatever the count, and only visibility differs: the badge
    // shows from 1 up, the plus sign below 1. Code that changes the count later has to switch
    // both.
    badge->setVisible(count > 0);
    button->addChild(badge);
  } else {
    engine::log("GUIManager: no sprite frame '%s', piece skipped", kBadgeFrame);
  }
  if (engine::Sprite* plus = spriteOrLog(kAddFrame)) {
    plus->setPosition(corner);
    plus->setName(kAddIcon);
    plus->setVisible(count < 1);
    // One pulse takes half a second: down to 0.85 and back to full size.
    plus->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0.25f, 0.85f), engine::ScaleTo::create(0.25f, 1.0f))));
    button->addChild(plus);
  }
  return button;
}

void GUIManager::fitTitleToBadge(engine::ui::Button* badge) {
  engine::Label* title = badge != nullptr ? badge->getTitleRenderer() : nullptr;
  if (title == nullptr) return;
  // The badge's rounded ends take about a quarter of its height each side.
  const engine::Size size = badge->getContentSize();
  // A badge 40 wide and 24 high leaves 40 - 12 = 28 for the title. The lower bound of 1 keeps the
  // width positive when a badge is narrower than half its height.
  title->setShrinkToWidth(std::max(1.0f, size.width - size.height / 2));
}

engine::ClippingNode* GUIManager::addSlidingLightEffectFunc(engine::Node* node,
                                                            const std::string& stencilFrame,
                                                            const std::string& lightFrame) {
  if (node == nullptr) return nullptr;
  engine::Sprite* stencil = spriteOrLog(stencilFrame);
  engine::Sprite* light = spriteOrLog(lightFrame);
  if (stencil == nullptr || light == nullptr) return nullptr;
  stencil->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
  stencil->setPosition(engine::Vec2::ZERO);
  engine::ClippingNode* clipper = engine::ClippingNode::create(stencil);
  if (clipper == nullptr) return nullptr;
  clipper->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
  // With the clipper at the node's centre and the stencil at the clipper's origin, positions
  // inside the clipper count from the middle of the node.
  clipper->setPosition(centreOf(node));
  clipper->setInverted(false);
  clipper->setAlphaThreshold(0.25f);
  clipper->setName(kClipper);
  node->addChild(clipper, 100);

  const engine::Vec2 home(-100.0f, 0.0f);
  light->setPosition(home);
  light->setName(kContent);
  // This blend adds the light multiplied by the colour already drawn, so bright parts of the node
  // gain most and black stays black.
  light->setBlendFunc({engine::BLEND_DST_COLOR, engine::BLEND_ONE});
  light->setOpacity(63);
  clipper->addChild(light);
  // The light moves from x = -100 to 130 in 2 s, waits 5 s, jumps home and waits 5 s more. Place
  // is needed because MoveBy is relative: without it each round would start 230 further right.
  light->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::MoveBy::create(2.0f, engine::Vec2(230.0f, 0.0f)), engine::DelayTime::create(5.0f),
      engine::Place::create(home), engine::DelayTime::create(5.0f))));
  return clipper;
}
