// MainMenuSceneDecoration.cpp - the main menu's moving decoration: the scrolling background with its
// butterflies, the unicorn, the logo, the light sweeps, the falling glow points and the support-item
// icons that fly into the player's counters.
#include <cmath>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/Animation.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Sprite.h"
#include "menus/MainMenuScene.h"
#include "voq_lib/VOQSpriteWithHue.h"

namespace {

// Dresses the menu with sprites that move by themselves once built. The build methods add their
// pictures to the scene at a fixed depth and start endless actions; the two background strips also
// reposition themselves by each other. Glow points and flying icons are short-lived instead: their
// sequence ends by removing them. A missing picture leaves out the ornament concerned, and
// addLightSweep also serves the mode buttons and the leaderboard title.
constexpr float kPi = 3.14159265358979f;

engine::Sprite* frameSprite(const char* frame) {
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
  if (sprite == nullptr) engine::log("MainMenuScene: no frame %s", frame);
  return sprite;
}

// The result never finishes by itself, so it must be run on its own and not as a step inside a
// sequence.
engine::ActionInterval* forever(engine::ActionInterval* action) {
  return engine::RepeatForever::create(action);
}

}  // namespace

// The host's own picture serves as the stencil, so hostFrame must name the frame the host shows or
// the light will not follow its outline. The clipper is a child of the host and therefore moves
// and scales with it. If a picture is missing, the host simply gets no sweep.
void MainMenuScene::addLightSweep(engine::Node* host, const std::string& hostFrame, const Sweep& sweep) {
  engine::Sprite* stencil = engine::Sprite::createWithSpriteFrameName(hostFrame);
  engine::Sprite* band = engine::Sprite::createWithSpriteFrameName("menu_button_blend.png");
  if (host == nullptr || stencil == nullptr || band == nullptr) return;
  engine::ClippingNode* clipper = engine::ClippingNode::create(stencil);
  if (clipper == nullptr) return;
  clipper->setName(kClipper);
  clipper->setInverted(false);
  // Only stencil pixels with alpha above a quarter let the band through, which keeps it off the
  // transparent surroundings.
  clipper->setAlphaThreshold(0.25f);
  const engine::Size size = host->getContentSize();
  // The stencil sits centred on the clipper's origin, so moving that origin to the host's centre
  // lays the stencil exactly over the host.
  clipper->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  host->addChild(clipper, 100);

  const float w = size.width;
  const float h = size.height;
  // Measured from the host's centre. For a host 400 wide the band runs from -400 to 600, while the
  // host covers -200 to 200.
  const engine::Vec2 start(-w, sweep.centredY ? -h / 2 : 0);
  band->setName(kSweepContent);
  // Adds the picture beneath, multiplied by the band, to itself: bright areas light up and black
  // stays black.
  band->setBlendFunc(engine::BlendFunc{engine::BLEND_DST_COLOR, engine::BLEND_ONE});
  band->setOpacity(63);
  band->setScale(sweep.scaleX, sweep.scaleY);
  band->setPosition(start);
  clipper->addChild(band);
  // Place puts the band back at the start in one jump between the two waits, so no return pass is
  // seen.
  band->runAction(forever(
      engine::Sequence::create(engine::MoveBy::create(sweep.move, engine::Vec2(2.5f * w, 0)),
                               engine::DelayTime::create(sweep.firstWait), engine::Place::create(start),
                               engine::DelayTime::create(sweep.secondWait))));
}

// Two strips, each two pictures wide, follow each other to the left at the same speed, w per 15
// seconds. When one has left the screen it is put behind the other. Four sprites are needed, or no
// background is added at all.
void MainMenuScene::buildBackground() {
  const float ox = visibleOrigin.x;
  const float oy = visibleOrigin.y;
  const float vh = visibleSize.height;
  engine::Sprite* a = frameSprite("menu_background_01.png");
  engine::Sprite* aNext = frameSprite("menu_background_02.png");
  engine::Sprite* b = frameSprite("menu_background_02.png");
  engine::Sprite* bNext = frameSprite("menu_background_01.png");
  if (a == nullptr || aNext == nullptr || b == nullptr || bNext == nullptr) return;

  // Both strips are spaced by this one width, so the two pictures must be equally wide for the
  // strips to meet.
  const float w = a->getContentSize().width;
  const engine::Size next = aNext->getContentSize();
  aNext->setPosition(engine::Vec2(w + next.width / 2, next.height / 2));
  a->addChild(aNext);
  a->setPosition(engine::Vec2(ox + w / 2, oy + vh / 2));
  addChild(a, kBackgroundZ);

  // The second strip repeats the pictures mirrored, so every seam meets its mirror image.
  b->setFlippedX(true);
  const engine::Size bSize = b->getContentSize();
  const engine::Size bNextSize = bNext->getContentSize();
  // Flipping b mirrors its own picture but not its child, so bNext needs its own mirroring. The
  // negative scale also mirrors what is attached to bNext.
  bNext->setScaleX(-1);
  bNext->setPosition(engine::Vec2(bSize.width + bNextSize.width / 2, bNextSize.height / 2));
  b->addChild(bNext);
  // Widens the strip so that it overlaps its neighbour and hides the seam. A picture 1600 wide
  // gets scale 1.01 and is drawn 1616 wide, 8 more on each side.
  b->setScaleX(1 + 16 / bSize.width);
  b->setPosition(engine::Vec2(ox + 2.5f * w, oy + vh / 2));
  addChild(b, kBackgroundZ);

  addButterflies(a, a);
  // bNext shows the same picture as a, mirrored, so the same positions fit and its negative scale
  // turns the butterflies with it.
  addButterflies(a, bNext);

  // The callbacks belong to actions of the strips themselves; weak references keep them from
  // holding the sprites alive and yield null once a strip is gone.
  engine::WeakRef<engine::Sprite> weakA(a);
  engine::WeakRef<engine::Sprite> weakB(b);
  // The first strip starts on screen and has only half a round to go. With ox = 0 it moves from
  // 0.5w to -1.5w in 30 s, by which time b has come from 2.5w to 0.5w; it then jumps to 2.5w and
  // joins the 60-second loop.
  a->runAction(engine::Sequence::create(
      engine::MoveBy::create(30.0f, engine::Vec2(-2 * w, 0)), engine::CallFunc::create([weakA, weakB, w] {
        engine::Sprite* stripA = weakA.get();
        engine::Sprite* stripB = weakB.get();
        if (stripA == nullptr || stripB == nullptr) return;
        // Placed relative to the other strip and not at a fixed x, so small timing errors cannot
        // build up into a gap.
        stripA->setPosition(stripB->getPosition() + engine::Vec2(2 * w, 0));
        stripA->runAction(forever(
            engine::Sequence::create(engine::MoveBy::create(60.0f, engine::Vec2(-4 * w, 0)),
                                     engine::CallFunc::create([weakA, weakB, w] {
                                       if (weakA.get() && weakB.get())
                                         weakA.get()->setPositionX(weakB.get()->getPositionX() + 2 * w);
                                     }))));
      })));
  b->runAction(forever(engine::Sequence::create(
      engine::MoveBy::create(60.0f, engine::Vec2(-4 * w, 0)), engine::CallFunc::create([weakA, weakB, w] {
        if (weakA.get() && weakB.get()) weakB.get()->setPositionX(weakA.get()->getPositionX() + 2 * w);
      }))));
}

// host only supplies the height that fromTop is measured against; the sprites are attached to
// target.
void MainMenuScene::addButterflies(engine::Node* host, engine::Node* target) {
  if (host == nullptr || target == nullptr) return;
  struct Butterfly {
    bool flipped;
    float x, fromTop, scale, hueDegrees;
  };
  static constexpr Butterfly kButterflies[2] = {{false, 1137, 785, 0.8f, 0}, {true, 783, 801, 0.5f, -150}};
  const float H = host->getContentSize().height;
  engine::Animation* flap = engine::AnimationCache::getInstance()->getAnimation("butterfly01");
  for (const Butterfly& b : kButterflies) {
    VOQSpriteWithHue* butterfly = VOQSpriteWithHue::createWithSpriteFrameName("effects/butterfly/01.png");
    if (butterfly == nullptr) {
      engine::log("MainMenuScene: no butterfly picture");
      return;
    }
    butterfly->setFlippedX(b.flipped);
    butterfly->setPosition(engine::Vec2(b.x, H - b.fromTop));
    butterfly->setScale(b.scale);
    // The table holds degrees and setHue is given radians: -150 becomes about -2.62.
    butterfly->setHue(b.hueDegrees * kPi / 180);
    target->addChild(butterfly);
    // The butterflies share one animation from the cache, but each gets its own Animate. Without
    // that animation they keep their still picture.
    if (flap != nullptr) butterfly->runAction(engine::RepeatForever::create(engine::Animate::create(flap)));
    if (engine::Sprite* shadow = frameSprite("object_shadow.png")) {
      shadow->setPosition(engine::Vec2(47.5f, 0));
      butterfly->addChild(shadow, -1);
    }
  }
}

void MainMenuScene::buildUnicorn() {
  engine::Sprite* unicorn = frameSprite("unicorn.png");
  if (unicorn == nullptr) return;
  constexpr float kScale = 0.7902870f;
  const engine::Size size = unicorn->getContentSize();
  unicorn->setScale(kScale);
  // Half the scaled width is 0.395 of the full width, so a centre 0.3 from the edge lets about
  // 0.095 run off the right side. The bottom edge lies 58 below the visible area.
  unicorn->setPosition(engine::Vec2(visibleOrigin.x + visibleSize.width - 0.3f * size.width,
                                    visibleOrigin.y + 0.5f * size.height * kScale - 58));
  addChild(unicorn, kUnicornZ);
  if (engine::Sprite* tail = frameSprite("unicorn_tail.png")) {
    // The anchor is the pivot at which the tail joins the body; it swings 37 degrees out and back
    // in five seconds.
    tail->setAnchorPoint(engine::Vec2(0.3271605f, 0.9647887f));
    tail->setPosition(engine::Vec2(292.5f, size.height - 180.5f));
    tail->runAction(forever(engine::Sequence::create(engine::RotateBy::create(2.5f, 37.0f),
                                                     engine::RotateBy::create(2.5f, -37.0f))));
    unicorn->addChild(tail);
  }
  if (engine::Sprite* eye = frameSprite("unicorn_eye.png")) {
    eye->setPosition(engine::Vec2(213, size.height - 85));
    // Starts hidden, then shows twice for 0.15 s after every three-second wait.
    eye->setOpacity(0);
    eye->runAction(forever(engine::Sequence::create(
        engine::DelayTime::create(3.0f), engine::FadeTo::create(0.0f, 255), engine::DelayTime::create(0.15f),
        engine::FadeTo::create(0.0f, 0), engine::DelayTime::create(0.15f), engine::FadeTo::create(0.0f, 255),
        engine::DelayTime::create(0.15f), engine::FadeTo::create(0.0f, 0))));
    unicorn->addChild(eye);
  }
  unicorn->runAction(forever(engine::Sequence::create(engine::MoveBy::create(3.0f, engine::Vec2(-50, 0)),
                                                      engine::MoveBy::create(3.0f, engine::Vec2(50, 0)))));
}

void MainMenuScene::buildLogo() {
  engine::Sprite* logo = frameSprite("logo.png");
  if (logo == nullptr) return;
  logo->setScale(0.7571168f);
  logo->setPosition(engine::Vec2(735.5f, 660));
  addChild(logo, kLogoZ);
  // The sweep is sized from the unscaled content size and hangs below the logo, so the stretching
  // that follows carries it along.
  addLightSweep(logo, "logo.png", {0.75f, 5, true, 4, 5, 5});
  logo->runAction(forever(engine::Sequence::create(
      engine::EaseBackIn::create(engine::ScaleTo::create(3.0f, 0.9253650f, 0.7571168f)),
      engine::EaseBackOut::create(engine::ScaleTo::create(3.0f, 0.8412409f)))));
}

// Makes one point per call. The actions on it run side by side without conflict because they
// change different things: scale, opacity, position and rotation.
void MainMenuScene::createLeaf(float) {
  VOQSpriteWithHue* point = VOQSpriteWithHue::createWithSpriteFrameName("effects/glow_point.png");
  if (point == nullptr) return;
  const float r1 = engine::random_real();
  const float r2 = engine::random_real();
  const engine::Size size = point->getContentSize();
  // Keeps the start one point width inside both edges: with a visible width of 960 and a point 20
  // wide, r1 = 0.5 gives 20 + 920 * 0.5 = 480.
  const float x = visibleOrigin.x + size.width + (visibleSize.width - 2 * size.width) * r1;
  const float y = visibleOrigin.y + visibleSize.height + size.height;
  point->setName(kLeafName);
  point->setPosition(engine::Vec2(x, y));
  const float m = 0.5f + 0.5f * r2;
  point->runAction(forever(
      engine::Sequence::create(engine::ScaleTo::create(0.1f, m), engine::ScaleTo::create(0.1f, 0.85f * m))));
  point->runAction(forever(
      engine::Sequence::create(engine::FadeTo::create(0.1f, 127), engine::FadeTo::create(0.1f, 255))));
  // The random depth puts some points behind the buttons at 6 and others in front of them.
  addChild(point, engine::random_int(0, 11));
  // Falls for 15 s from above the top to below the bottom edge, then leaves the scene, which also
  // ends the endless actions and keeps points from piling up.
  point->runAction(engine::Sequence::create(
      engine::MoveTo::create(15.0f, engine::Vec2(x + 2 * size.width, visibleOrigin.y - 2 * size.height)),
      engine::RemoveSelf::create()));
  const float a = static_cast<float>(engine::random_int(0, 100));
  point->runAction(
      forever(engine::Sequence::create(engine::EaseInOut::create(engine::RotateBy::create(2.0f, -a), 3),
                                       engine::EaseInOut::create(engine::RotateBy::create(2.0f, a), 3))));
}

// Sends five icons along separate curves to the label. r is drawn once per call, so their first
// control points lie on one arc around the target.
void MainMenuScene::flySupportItemIcons(engine::Node* label, const std::string& iconFrame) {
  if (label == nullptr || label->getParent() == nullptr) return;
  const float r = static_cast<float>(engine::random_int(300, 350));
  // The label's position is in its parent's space while the icons are children of the scene, so it
  // is converted by way of world space.
  const engine::Vec2 target =
      convertToNodeSpace(label->getParent()->convertToWorldSpace(label->getPosition()));
  static constexpr float kAngles[5] = {-75, -60, -45, -30, -15};
  for (float degrees : kAngles) {
    engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(iconFrame);
    if (icon == nullptr) {
      engine::log("MainMenuScene: no frame %s", iconFrame.c_str());
      return;
    }
    const float width = icon->getContentSize().width;
    // Brings the icon to 34 units wide whatever its frame size; the test avoids dividing by zero.
    if (width > 0) icon->setScale(34 / width);
    icon->setName(kFlyingIconName);
    icon->setPosition(engine::Vec2(210, 680));
    addChild(icon, kFlyingIconZ);
    const float radians = degrees * kPi / 180;
    engine::BezierConfig path;
    // For r = 300 and -30 degrees this is about (260, -150) from the target, so the icons come in
    // from the lower right.
    path.controlPoint_1 = target + engine::Vec2(r * std::cos(radians), r * std::sin(radians));
    const float d = engine::random_int(0, 1) == 1 ? -50.0f : 50.0f;
    path.controlPoint_2 = path.controlPoint_1 + engine::Vec2(d, 0);
    path.endPosition = target;
    // Flight and fade last equally long, so the icon is fully transparent just as it arrives and
    // is then removed.
    icon->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::BezierTo::create(1.5f, path), engine::FadeOut::create(1.5f)),
        engine::RemoveSelf::create()));
  }
}
