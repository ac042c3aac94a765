// AchievementLayer.cpp - the achievement list: rows cloned from the layout's model, the intro and the claim.
#include "menus/AchievementLayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/platform/Settings.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "manager/EncryptManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"
#include "utils/SaturatingAdd.h"

namespace {

// Shows the achievements as rows in a popup and pays out the reward of a claimed one. setUp runs
// the steps in a fixed order: build loads the layout tree into root, wire connects the closing
// button, refresh clones one row per achievement, and playIntro animates what the earlier steps
// made. While adding rows, addRow records the first claimable index in firstClaimableRow, which
// playIntro later scrolls to, so the rows must exist before the intro starts. A tap on a row's
// button leads to onClaim, which saves the claim, then raises the balances and tells the main menu
// to redraw them.
constexpr float kRockSeconds = 3.0f;
// Room a reward text leaves at the end of its plate: the round end and the rim.
constexpr float kRewardTextEndGap = 12.0f;

// Depth-first search by name: a child is tested before its own descendants, and the starting node
// itself is not tested. The first match wins, so a name used in several branches must be looked up
// from the right subtree. A null start gives null, which lets callers pass a root that failed to
// load.
engine::Node* findNode(engine::Node* node, const std::string& name) {
  if (node == nullptr) return nullptr;
  for (engine::Node* child : node->getChildren()) {
    if (child->getName() == name) return child;
    if (engine::Node* found = findNode(child, name)) return found;
  }
  return nullptr;
}

// A named node the layout must hold; a missing one is logged once and the screen goes on without it.
template <class T>
T* need(engine::Node* root, const char* name) {
  // The cast also turns a node with the right name but another type into null, so it is reported
  // as lacking too.
  T* node = dynamic_cast<T*>(findNode(root, name));
  if (node == nullptr) engine::log("AchievementLayer: the layout lacks \"%s\"", name);
  return node;
}

// Builds an endless swing of two halves of kRockSeconds each, 6 seconds a cycle. With `by` set the
// angles are relative and must cancel out, as 30 and -30 do, or the node would turn a little
// further each cycle. Without it they are absolute end angles and may differ in size.
void rockForever(engine::Node* node, float first, float second, bool by) {
  if (node == nullptr) return;
  engine::ActionInterval* a =
      by ? static_cast<engine::ActionInterval*>(engine::RotateBy::create(kRockSeconds, first))
         : static_cast<engine::ActionInterval*>(engine::RotateTo::create(kRockSeconds, first));
  engine::ActionInterval* b =
      by ? static_cast<engine::ActionInterval*>(engine::RotateBy::create(kRockSeconds, second))
         : static_cast<engine::ActionInterval*>(engine::RotateTo::create(kRockSeconds, second));
  node->runAction(engine::RepeatForever::create(
      engine::Sequence::create(engine::EaseBackIn::create(a), engine::EaseBackOut::create(b))));
}

// A short squeeze to 1.1 by 0.9 and back, 0.2 seconds in all. It ends at scale 1 whatever the
// scale was before, so it suits nodes whose resting scale is 1. Each call builds a new action, as
// a running action belongs to one node.
engine::FiniteTimeAction* squash() {
  return engine::Sequence::create(engine::EaseBackIn::create(engine::ScaleTo::create(0.1f, 1.1f, 0.9f)),
                                  engine::EaseBackOut::create(engine::ScaleTo::create(0.1f, 1.0f)));
}

// Despite the name, `bold` chooses bold instead of italics; the two are not combined. A row
// without the label is left as it is.
void setItalicText(engine::Node* row, const char* name, const std::string& text, bool bold = false) {
  auto* label = dynamic_cast<engine::ui::Text*>(findNode(row, name));
  if (label == nullptr) return;
  label->setString(text);
  if (bold)
    label->getVirtualRenderer()->enableBold();
  else
    label->getVirtualRenderer()->enableItalics();
}

// `name` is the plate, not the label: the label is searched inside that plate because the labels
// of the four plates share the name kRewardText.
void setRewardText(engine::Node* row, const char* name, long long amount) {
  engine::Node* bg = findNode(row, name);
  if (bg == nullptr) return;
  // The longest 64-bit number takes 20 characters with its sign, so with the "x" and the end mark
  // 22 of the 32 bytes are used.
  char text[32];
  std::snprintf(text, sizeof(text), "x%lld", amount);
  // A long amount is drawn smaller rather than past the end of its plate.
  if (auto* label = dynamic_cast<engine::ui::Text*>(findNode(bg, AchievementLayer::kRewardText)))
    label->getVirtualRenderer()->setShrinkToWidth(bg->getContentSize().width - label->getPositionX() -
                                                  kRewardTextEndGap);
  setItalicText(bg, AchievementLayer::kRewardText, text);
}

}  // namespace

// The casts come before the division because whole numbers would lose the fraction: 3 of 8 gives
// 37.5 here, while 3 / 8 in integers is 0. The goal is tested first, so there is no division by
// zero, and negative progress is clamped to 0.
float AchievementLayer::percentOf(int progress, int totalNeed) {
  if (totalNeed < 1) return 0.0f;
  const float p = static_cast<float>(progress) / static_cast<float>(totalNeed) * 100.0f;
  return std::clamp(p, 0.0f, 100.0f);
}

// Compares the whole numbers rather than percentOf's result, so float rounding cannot make an
// unfinished achievement claimable.
bool AchievementLayer::isComplete(int progress, int totalNeed) {
  return totalNeed >= 1 && progress >= totalNeed;
}

AchievementLayer* AchievementLayer::createLayer() {
  auto* layer = engine::makeRef<AchievementLayer>();
  if (!layer) return nullptr;
  return engine::initOrNull(layer, layer->setUp());
}

bool AchievementLayer::setUp() {
  if (!initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  setOpacity(kOpacity);
  if (!build()) return false;
  wire();
  refresh();
  playIntro();
  return true;
}

// Returns true even without a layout, with root left null. The later steps therefore have to cope
// with a null root.
bool AchievementLayer::build() {
  // A data file like the others; read through the data-file key whether or not the decrypting layer is on.
  const std::string path = engine::settings().achievementLayoutFile;
  root = engine::ui::LayoutReader::createNodeFromJson(HelperManager::getStringFromEncryptedFile(path));
  if (root == nullptr) {
    engine::log("AchievementLayer: no layout in %s", path.c_str());
    return true;  // the popup still opens, and closes through the dimmed area (wire)
  }
  root->setScale(kLayoutScale);
  root->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  // With the anchor in the middle and not ignored, the position set next is the centre of the
  // scaled tree. For a visible area of 960 by 640 at origin 0 that is (480, 335), 15 above the
  // middle.
  root->setIgnoreAnchorPointForPosition(false);
  root->setPosition(visibleOrigin + engine::Vec2(visibleSize.width / 2, visibleSize.height / 2 + 15));
  addChild(root);
  return true;
}

void AchievementLayer::wire() {
  auto* exit = need<engine::ui::Button>(root, kExitButton);
  if (exit != nullptr) {
    exit->addClickEventListener([this](engine::Ref* sender) { onExitButtonPressed(sender); });
    return;
  }
  // Without its exit button the popup must still close: the dimmed area does it.
  if (lockTouchButton != nullptr)
    lockTouchButton->addClickEventListener([this](engine::Ref* sender) { onExitButtonPressed(sender); });
}

// Fills the tree once. The leaves get relative swings in opposite directions, so they keep
// whatever rest angle the layout gave them.
void AchievementLayer::refresh() {
  if (root == nullptr) return;
  rockForever(need<engine::Node>(root, kRightLeaf), 30.0f, -30.0f, true);
  rockForever(need<engine::Node>(root, kLeftLeaf), -30.0f, 30.0f, true);
  if (auto* title = need<engine::ui::ImageView>(root, kTitleText)) {
    // The fixed part of the name takes 26 characters, which leaves 37 for the language code;
    // snprintf cuts anything longer instead of writing past the buffer.
    char frame[64];
    std::snprintf(frame, sizeof(frame), kTitleFrameFormat,
                  LanguageManager::getInstance()->getCurrentLanguage().c_str());
    title->loadTexture(frame, engine::ui::TextureResType::PLIST);
  }
  auto* list = need<engine::ui::ListView>(root, kListView);
  auto* model = need<engine::ui::Widget>(root, kItemModel);
  if (list != nullptr) list->setScrollBarEnabled(false);
  if (list != nullptr && model != nullptr) {
    // A local vector that lives only until refresh returns; addRow must copy whatever a row needs
    // later.
    const std::vector<CommonAchievement> all = AchievementManager::getInstance()->getAchievementUsers();
    for (size_t i = 0; i < all.size(); ++i) addRow(model, list, all[i], static_cast<int>(i));
  }
  // The model is a template and must not show as a row of its own. It is removed only after the
  // loop, since every row is cloned from it.
  if (model != nullptr) model->removeFromParent();
  if (list != nullptr) list->setBounceEnabled(true);
}

// Makes one row from the model and appends it to the list. Parts the row lacks are skipped one by
// one, so an incomplete model still gives a usable row.
void AchievementLayer::addRow(engine::ui::Widget* model, engine::ui::ListView* list,
                              const CommonAchievement& a, int index) {
  engine::ui::Widget* row = model->clone();
  if (row == nullptr) return;
  // Makes the row show even when the model is hidden in the layout.
  row->setVisible(true);
  if (engine::Node* wing = findNode(row, kLeftWing)) {
    // The negative order draws the wing beneath its siblings of order 0 and above.
    wing->setLocalZOrder(-1);
    // Absolute angles here: 30 and -25 used as relative turns would shift the wing by 5 degrees
    // each cycle.
    rockForever(wing, 30.0f, -25.0f, false);
  }
  if (engine::Node* wing = findNode(row, kRightWing)) {
    wing->setLocalZOrder(-1);
    rockForever(wing, -30.0f, 25.0f, false);
  }
  LanguageManager* texts = LanguageManager::getInstance();
  setItalicText(row, kTitle, texts->getStringForKey(a.title));
  setItalicText(row, kDescription, texts->getStringForKey(a.description), true);
  setRewardText(row, kHintBg, a.rewardItemHint);
  setRewardText(row, kShuffleBg, a.rewardItemRefes);
  setRewardText(row, kAddingTimeBg, a.rewardItemAddTime);
  setRewardText(row, kMoneyBg, static_cast<long long>(a.rewardDiamond));

  const float p = percentOf(a.progress, a.totalNeed);
  if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(findNode(row, kProgressBar))) bar->setPercent(p);
  char percent[16];
  // The cast drops the fraction, so 199 of 200, or 99.5, reads "99%" while the bar gets the exact
  // share.
  std::snprintf(percent, sizeof(percent), "%d%%", static_cast<int>(p));
  setItalicText(row, kPercent, percent);

  const bool complete = isComplete(a.progress, a.totalNeed);
  // The test for a negative index keeps the first hit: with rows 4 and 6 claimable the field stays
  // 4.
  if (complete && !a.claimed && firstClaimableRow < 0) firstClaimableRow = index;
  if (auto* claim = dynamic_cast<engine::ui::Button*>(findNode(row, kClaimButton))) {
    claim->setEnabled(complete);
    claim->setTitleFontName(kClaimFont);
    claim->setTitleFontSize(kClaimFontSize);
    claim->setTitleColor(complete ? engine::Color3B(188, 101, 35) : kDisabledClaimGrey);
    claim->setTitleText(texts->getStringForKey("STR_CLAIM"));
    if (a.claimed) {
      showCompletedIcon(claim);
    } else {
      // The listener needs its own copy because `a` refers to an element of refresh's local
      // vector, which is gone by the time the player taps.
      const CommonAchievement copy = a;
      claim->addClickEventListener([this, claim, copy](engine::Ref*) { onClaim(claim, copy); });
    }
  }
  list->pushBackCustomItem(row);
}

// Starts the entrance and returns at once; the rest runs as actions. The background drops in for
// 0.35 seconds. The title waits 0.25, flies in for 0.35, and at 0.6 seconds the background is
// squashed with a sound. At 0.8 seconds `finish` shows the leaves, the exit button and the list.
void AchievementLayer::playIntro() {
  if (root == nullptr) return;
  engine::Node* leftLeaf = findNode(root, kLeftLeaf);
  engine::Node* rightLeaf = findNode(root, kRightLeaf);
  engine::Node* exit = findNode(root, kExitButton);
  auto* list = dynamic_cast<engine::ui::ListView*>(findNode(root, kListView));
  engine::Node* titleBg = findNode(root, kTitleBg);
  engine::Node* background = findNode(root, kBackground);
  for (engine::Node* node : {leftLeaf, rightLeaf, exit, static_cast<engine::Node*>(list), titleBg})
    if (node != nullptr) node->setVisible(false);
  if (background == nullptr || titleBg == nullptr) {
    // Nothing to animate: show what there is.
    for (engine::Node* node : {leftLeaf, rightLeaf, exit, static_cast<engine::Node*>(list), titleBg})
      if (node != nullptr) node->setVisible(true);
    return;
  }
  // The layout's place and angle are read before the nodes are moved away, as they are the targets
  // the animations return to.
  const engine::Vec2 titlePlace = titleBg->getPosition();
  const float titleRotation = titleBg->getRotation();
  titleBg->setPosition(titlePlace + engine::Vec2(-100, 500));
  titleBg->setRotation(-90.0f);
  const engine::Vec2 backgroundPlace = background->getPosition();
  background->setPosition(backgroundPlace + engine::Vec2(0, 2 * background->getContentSize().height));
  background->runAction(engine::EaseBackOut::create(engine::MoveTo::create(0.35f, backgroundPlace)));

  // Copied to a local so that the callbacks hold the number itself and do not need the layer.
  const int scrollTo = firstClaimableRow;
  auto finish = engine::CallFunc::create([titleBg, leftLeaf, rightLeaf, exit, list, scrollTo] {
    titleBg->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::EaseBackIn::create(engine::ScaleTo::create(3.0f, 0.9f, 1.1f)),
                                 engine::EaseBackOut::create(engine::ScaleTo::create(3.0f, 1.0f)))));
    if (leftLeaf != nullptr) leftLeaf->setVisible(true);
    if (rightLeaf != nullptr) rightLeaf->setVisible(true);
    if (exit != nullptr) {
      exit->setVisible(true);
      exit->runAction(squash());
    }
    if (list == nullptr) return;
    list->setVisible(true);
    list->runAction(squash());
    // Covers -1, when nothing can be claimed, and rows 0 to 2: the list then stays where it is.
    // From row 3 on it scrolls.
    if (scrollTo <= 2) return;
    // The wait of 0.25 seconds outlasts the 0.2 seconds of the squash, so the list scrolls at its
    // resting scale.
    list->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.25f), engine::CallFunc::create([list, scrollTo] {
          list->scrollToItem(scrollTo, engine::Vec2(0.5f, 0.5f), engine::Vec2(0.5f, 0.5f));
        })));
  });
  // The three parts start together and the group lasts as long as its longest, 0.35 seconds; the
  // move is over after 0.25.
  auto titleIn = engine::Spawn::create(engine::RotateTo::create(0.35f, titleRotation),
                                       engine::ScaleTo::create(0.35f, 1.0f),
                                       engine::EaseBackIn::create(engine::MoveTo::create(0.25f, titlePlace)));
  auto squashBackground = engine::CallFunc::create([background] {
    SoundManager::playShowingTileEffect();
    background->runAction(squash());
  });
  // Show has to come before titleIn, since the title was hidden above and would otherwise fly in
  // unseen.
  titleBg->runAction(engine::Sequence::create(engine::DelayTime::create(0.25f), engine::Show::create(),
                                              titleIn, squashBackground, engine::DelayTime::create(0.2f),
                                              finish));
}

// Runs on a tap of a row's button. The button is disabled and hidden before anything is saved or
// paid, and the check at the top turns away a call for a button already disabled.
void AchievementLayer::onClaim(engine::ui::Button* button, const CommonAchievement& a) {
  if (!button->isEnabled()) return;
  SoundManager::playConfirmEffect();
  button->setEnabled(false);
  showCompletedIcon(button);
  // The claim is saved first; only a claim the store took pays, so no reward is paid twice.
  if (!AchievementManager::getInstance()->setAchievementUsers(static_cast<ACHIEVEMENT_ID>(a.id), a.progress,
                                                              true))
    return;
  engine::ParticleSystem* effect = engine::ParticleSystem::create(
      EncryptManager::getInstance()->getValueMapFromEncryptedFile(kClaimEffect));
  engine::Node* row = button->getParent();
  // The effect is decoration: if it or the row is missing, the reward below is still paid.
  if (effect != nullptr && row != nullptr && row->getParent() != nullptr) {
    effect->setName(kEffect);
    effect->setPositionType(engine::ParticleSystem::PositionType::GROUPED);
    // The star's own rectangle of the sheet, not the whole sheet.
    if (engine::SpriteFrame* star = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(kStarFrame))
      effect->setDisplayFrame(star);
    // The row's own position, in world space.
    effect->setPosition(convertToNodeSpace(row->getParent()->convertToWorldSpace(row->getPosition())));
    addChild(effect, button->getLocalZOrder() + 1);
  }
  UserManager* user = UserManager::getInstance();
  const auto both = UserManager::SAVE_LOCAL_AND_SERVER;
  user->setMoney(saturatingAdd(user->getMoney(), a.rewardDiamond), both);
  user->setAddingTimeItemNum(saturatingAdd(user->getAddingTimeItemNum(), a.rewardItemAddTime), both);
  user->setShuffleItemNum(saturatingAdd(user->getShuffleItemNum(), a.rewardItemRefes), both);
  user->setHintItemNum(saturatingAdd(user->getHintItemNum(), a.rewardItemHint), both);
  // With another kind of parent the balances still change and there is just no display to redraw.
  // The flags name the items whose reward was not zero.
  if (auto* menu = dynamic_cast<MainMenuScene*>(getParent())) {
    menu->updateUIWhenSupportItemChanged(a.rewardItemHint != 0, a.rewardItemRefes != 0,
                                         a.rewardItemAddTime != 0);
    if (a.rewardDiamond != 0) menu->updateUIWhenMoneyChanged();
  }
}

void AchievementLayer::onExitButtonPressed(engine::Ref*) {
  SoundManager::playClickEffect();
  // Comes last because removal can drop the final reference to this layer; members must not be
  // used after it.
  removeFromParentAndCleanup(true);
}

// Shared by addRow, for rows claimed earlier, and onClaim, for a fresh claim. The button is hidden
// even when the icon's picture is missing.
void showCompletedIcon(engine::ui::Button* button) {
  engine::Node* parent = button->getParent();
  button->setVisible(false);
  engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(AchievementLayer::kCompletedFrame);
  if (parent == nullptr || icon == nullptr) return;
  icon->setName(AchievementLayer::kCompletedIcon);
  icon->setPosition(button->getPosition());
  // The fade-out of zero length makes the icon invisible at once; after 0.39 seconds it fades in
  // and is fully visible at 0.64.
  icon->runAction(engine::Sequence::create(engine::FadeOut::create(0.0f), engine::DelayTime::create(0.39f),
                                           engine::FadeIn::create(0.25f)));
  // Added to the button's own parent, so the button's position and drawing order apply to the icon
  // unchanged.
  parent->addChild(icon, button->getLocalZOrder());
}
