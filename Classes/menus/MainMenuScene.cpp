// MainMenuScene.cpp - the main menu's tree (player panel, mode buttons, chat, corner buttons), its two
// start-up checks and its press handlers.
#include "menus/MainMenuScene.h"

#include <cstdio>

#include "classic/ClassicGameScene.h"
#include "classic/ContinuingClassicPopup.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "manager/AdsManager.h"
#include "manager/ChatManager.h"
#include "manager/EventLoggerManager.h"
#include "manager/GUIManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/TextFormat.h"
#include "manager/UserManager.h"
#include "menus/AboutLayer.h"
#include "menus/AchievementLayer.h"
#include "menus/ChatLayer.h"
#include "menus/RenamingPopup.h"
#include "menus/UserProfileLayer.h"
#include "ui/AdsLayer.h"
#include "ui/CommonPopup.h"
#include "ui/SettingsLayer.h"
#include "ui/ShopLayer.h"
#include "versus/BetMoneyPopup.h"
#include "versus/MatchStake.h"
#include "voq_lib/VOQButton.h"
#include "voq_lib/VOQLabelBMFontAnimated.h"

// Builds the main menu, runs two start-up checks on the player's record and answers the presses.
// init() builds the tree first, since both checks may lay a popup over it and refresh its player
// panel afterwards. The panel reads its values from UserManager while it is built, so a later
// change needs one of the updateUI calls. Layers and scenes opened by a press are tested for null,
// in addPopup() or on the spot, so a failed factory leaves the menu standing. The chat panel is
// made with the menu, and its button opens it later.
const std::array<const char*, MainMenuScene::kModeButtonCount> MainMenuScene::kModeButtonNames = {
    kStoreButton, kSoloScoreButton, kSoloTimeButton, kClassicButton};
// Runs parallel to the names above, entry by entry, and in the order onModeButtonClicked()
// expects: 0 store, 1 score, 2 time, 3 classic. Moving an entry means moving it in all three
// places.
const std::array<const char*, MainMenuScene::kModeButtonCount> MainMenuScene::kModeButtonKeys = {
    "STR_MM_STORE_BUTTON", "STR_MM_SOLO_SCORE_BUTTON", "STR_MM_SOLO_TIME_BUTTON", "STR_MM_CLASSIC_BUTTON"};

namespace {

constexpr const char* kPanelFont = "fonts/UVNNhanNang.ttf";

std::string text(const char* key) { return LanguageManager::getInstance()->getStringForKey(key); }

// Gives null for a missing frame, so callers build what hangs under the sprite inside their own
// null test.
engine::Sprite* frameSprite(const char* frame) {
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
  if (sprite == nullptr) engine::log("MainMenuScene: no frame %s", frame);
  return sprite;
}

// Pads to two digits and cuts nothing: 7 gives "07" and 1250 gives "1250". The longest 32-bit int,
// eleven characters with its sign, fits the 16 bytes together with the closing zero.
std::string countText(int count) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", count);
  return buffer;
}

// On null nothing was added to the parent. Otherwise the parent holds the label, and the pointer
// is returned for further styling, as with the name in buildUserPanel().
engine::Label* panelLabel(engine::Node* parent, const std::string& shown, const engine::Color4B& glow,
                          float x, float y, const char* name) {
  engine::Label* label = engine::Label::createWithTTF(shown, kPanelFont, 20);
  if (label == nullptr) return nullptr;
  label->enableGlow(glow);
  label->setAlignment(engine::TextHAlignment::CENTER);
  label->setPosition(engine::Vec2(x, y));
  label->setName(name);
  parent->addChild(label);
  return label;
}

// The name band runs from the avatar's ring (x 88) to the panel's right rim; the name is centred at
// x 163.5, so a name wider than twice its room on the left is drawn smaller to stay on the band.
constexpr float kNameBandWidth = 2 * (163.5f - 92.0f);

// Each count's place on the strip under the avatar is about 30 wide.
constexpr float kCountBadgeWidth = 28.0f;

// Gives null, with nothing added, when no label can be made; the panel then simply lacks that
// count.
VOQLabelBMFontAnimated* countLabel(engine::Node* parent, int count, float x, float y, const char* name) {
  VOQLabelBMFontAnimated* label = VOQLabelBMFontAnimated::createWithTTF(countText(count), kPanelFont, 15.38f);
  if (label == nullptr) return nullptr;
  const engine::Color4B blue(28, 121, 208, 255);
  label->setTextColor(engine::Color4B(228, 250, 224, 255));
  label->enableGlow(blue);
  label->enableBold();
  label->enableOutline(blue, 2);
  label->setShrinkToWidth(kCountBadgeWidth);  // four digits and more drawn smaller, inside the badge
  label->setPosition(engine::Vec2(x, y));
  label->setName(name);
  parent->addChild(label);
  return label;
}

// A factory's null is never added: the menu stays as it is, with a log line.
void addPopup(engine::Node* parent, engine::Node* popup, int z, const char* what) {
  if (popup == nullptr) {
    engine::log("MainMenuScene: the %s could not be made", what);
    return;
  }
  parent->addChild(popup, z);
}

// A message popup without exit button whose OK plays the click sound and closes it.
void addOkPopupTo(engine::Node* parent, CommonPopup* popup, int z) {
  if (popup == nullptr) return;
  popup->setExitButtonVisible(false);
  // The popup holds this callback, so a strong reference inside it would keep the popup alive
  // through itself.
  engine::WeakRef<CommonPopup> weak(popup);
  popup->setOKButtonCallBack([weak] {
    SoundManager::playClickEffect();
    if (CommonPopup* shown = weak.get()) shown->removeFromParent();
  });
  parent->addChild(popup, z);
}

// Runs `onExit` when the node it is added to leaves the scene graph.
class ExitWatcher : public engine::Node {
 public:
  static ExitWatcher* create(std::function<void()> onExit) {
    auto* watcher = engine::makeRef<ExitWatcher>();
    if (watcher == nullptr) return nullptr;
    watcher->callback = std::move(onExit);
    return engine::initOrNull(watcher, watcher->init());
  }
  void onExit() override {
    engine::Node::onExit();
    // The function is moved to a local before the call, so it runs from there even if the call
    // ends up destroying this node and its member. The base class's onExit() has finished by then.
    if (auto run = std::move(callback)) run();
  }

 private:
  std::function<void()> callback;
};

}  // namespace

MainMenuScene* MainMenuScene::createScene() {
  auto* scene = new (std::nothrow) MainMenuScene();
  if (scene == nullptr) return nullptr;
  return engine::initOrNull(scene, scene->init());
}

bool MainMenuScene::init() {
  if (!BaseScene::init("MainMenuScene", true)) return false;
  initGUI();
  // Both checks can leave a popup open at the same time; neither waits for the other, and their
  // z-orders settle which lies on top.
  hasNameChanged();
  hasUserExitedTheGameIllegally();
  scheduleUpdate();
  return true;
}

void MainMenuScene::update(float) {}

void MainMenuScene::onExit() { BaseScene::onExit(); }

void MainMenuScene::initGUI() {
  AdsManager::getInstance()->loadInter();
  AdsManager::getInstance()->ShowBannerAds(1);
  buildBackground();
  buildUnicorn();
  buildLogo();
  buildUserPanel();
  buildLeaderboard();
  buildModeButtons();
  buildChat();
  buildCornerButtons();
  schedule([this](float dt) { createLeaf(dt); }, 0.5f, kLeafSchedule);
}

// A missing panel picture ends the method early, since everything below hangs under the panel. A
// missing avatar or strip picture costs only itself and what it carries.
void MainMenuScene::buildUserPanel() {
  UserManager* user = UserManager::getInstance();
  auto* panel = engine::ui::Button::create("user_infor_bg.png", "", "", engine::ui::TextureResType::PLIST);
  if (panel == nullptr) {
    engine::log("MainMenuScene: no player panel picture");
    return;
  }
  const engine::Size size = panel->getContentSize();
  const float H = size.height;
  panel->setName(kUserInfo);
  // Half the size is added or taken off so that the panel's edges, not its centre, touch the top
  // left corner: a width of 240 puts the centre 120 from the left. Y grows upwards, so each "H
  // minus a number" below is a distance down from the panel's top rim.
  panel->setPosition(
      engine::Vec2(visibleOrigin.x + size.width / 2, visibleOrigin.y + visibleSize.height - size.height / 2));
  panel->addClickEventListener([this](engine::Ref*) { onUserPanelClicked(); });
  addChild(panel, kUserInfoZ);

  if (engine::Sprite* avatarBg = frameSprite("user_avatar.png")) {
    avatarBg->setName(kAvatarBg);
    avatarBg->setPosition(engine::Vec2(49, H - 49));
    // The shared avatar pictures are drawn for the larger profile screen.
    avatarBg->setScale(kAvatarScale);
    panel->addChild(avatarBg);
    // The border hangs under the avatar's ground and so takes on its kAvatarScale. Its place is
    // half the ground's content size, which does not include that scale.
    if (engine::Sprite* border = frameSprite("avatars/border.png")) {
      const engine::Size bg = avatarBg->getContentSize();
      border->setName(kAvatarBorder);
      border->setPosition(engine::Vec2(bg.width / 2, bg.height / 2));
      avatarBg->addChild(border);
      GUIManager::addAvatar(border, user->getAvatar(), user->getFacebookID(), "user_avatar.png");
    }
  }
  // Two limits work in turn: the text is first shortened to kShownNameLength, then drawn smaller
  // if it is still wider than 143. Centred at 163.5, that width reaches from 92 to 235, which
  // stays 4 clear of the ring at 88.
  if (engine::Label* name =
          panelLabel(panel, HelperManager::shortenUTF8String(user->getUserName(), kShownNameLength),
                     engine::Color4B(134, 205, 19, 255), 163.5f, H - 23.5f, kNameLabel))
    name->setShrinkToWidth(kNameBandWidth);
  panelLabel(panel, HelperManager::convertMoneyIntToStringKMB(user->getMoney()),
             engine::Color4B(104, 174, 42, 255), 188.5f, H - 53.5f, kMoneyLabel);
  panelLabel(panel, HelperManager::convertMoneyIntToStringKMB(user->getScore()),
             engine::Color4B(60, 200, 15, 255), 172, H - 76.6f, kScoreLabel);
  // Added before the three counts so that they are drawn over it.
  if (engine::Sprite* strip = frameSprite("user_infor_support_item.png")) {
    strip->setPosition(engine::Vec2(47, H - 87));
    panel->addChild(strip);
  }
  // The three places lie 30 apart (16.3, 46.3, 76.3), so counts at most 28 wide keep 2 between
  // neighbours. The middle one sits 11 lower than the others.
  countLabel(panel, user->getHintItemNum(), 46.3f, H - 106.9f, kHintLabel);
  countLabel(panel, user->getShuffleItemNum(), 76.3f, H - 95.9f, kShuffleLabel);
  countLabel(panel, user->getAddingTimeItemNum(), 16.3f, H - 95.9f, kAddingTimeLabel);
}

void MainMenuScene::buildChat() {
  ChatManager* chat = ChatManager::getInstance();
  // Cleared before the panel is made, because createChatPanel() reads this flag to decide whether
  // the background shows.
  chat->setChatLayerVisible(false);
  engine::Node* panel = createChatPanel();
  if (panel != nullptr) {
    // Named and added before the stored messages are replayed: addNewChat() looks the panel up by
    // this name among the scene's children and would show none of them otherwise.
    panel->setName(kChatLayer);
    addChild(panel, kChatZ);
    for (const ChatInfor& message : chat->getChatMessages()) addNewChat(message);
  }
  auto* button = engine::ui::Button::create("chat_button.png", "", "", engine::ui::TextureResType::PLIST);
  if (button == nullptr) {
    engine::log("MainMenuScene: no chat button picture");
    return;
  }
  const engine::Size size = button->getContentSize();
  button->setName(kChatButton);
  button->setPosition(engine::Vec2(visibleOrigin.x + visibleSize.width - size.width / 2,
                                   visibleOrigin.y + visibleSize.height / 2));
  button->setVisible(false);
  if (!chat->getChatLayerVisible())
    button->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::Show::create()));
  // The panel may be null here; showChatPanel() copes with that through its cast.
  button->addClickEventListener([this, button, panel](engine::Ref*) { onChatButtonClicked(button, panel); });
  addChild(button, kChatZ);
}

// ---- start-up checks ----

void MainMenuScene::hasNameChanged() {
  // "NONAME" marks a player who still has to choose a name. setUserProperties() is called at once
  // for a named player, or when no popup can be made; otherwise it is put off until the popup
  // leaves the scene.
  if (UserManager::getInstance()->getUserName() != "NONAME") {
    setUserProperties();
    return;
  }
  RenamingPopup* popup = RenamingPopup::createLayer();
  if (popup == nullptr) {
    engine::log("MainMenuScene: the renaming popup could not be made");
    setUserProperties();
    return;
  }
  popup->setExitButtonVisible(false);
  // The menu holds the popup, the popup its watcher and the watcher this function, so a strong
  // reference to the menu would close a ring and keep it alive.
  engine::WeakRef<MainMenuScene> weak(this);
  if (ExitWatcher* watcher = ExitWatcher::create([weak] {
        // The popup refreshes only a profile screen; here the panel shows the chosen name itself.
        // Not when the whole menu leaves with the popup still open (the game ending).
        MainMenuScene* menu = weak.get();
        if (menu != nullptr && menu->isRunning()) {
          menu->updateUIWhenNameChanged();
          menu->setUserProperties();
        }
      }))
    popup->addChild(watcher);
  addChild(popup, kRenamingZ);
}

void MainMenuScene::hasUserExitedTheGameIllegally() {
  // Through the stake's own record: a match that never started costs nothing, a settled one is
  // never charged again.
  const int64_t fee = MatchStake::settleAbandoned();
  if (fee <= 0) return;
  const std::string shown = TextFormat::format(text("STR_SUBTRACT_MONEY_WHEN_EXIT_GAME"), fee);
  // The last argument differs between the calls in this file: true goes with a string key, false
  // with text that is ready to show, as here where the fee is already filled in.
  CommonPopup* popup = CommonPopup::createLayer(shown, true, false);
  if (popup == nullptr) {
    // The panel was built from the balance read before settleAbandoned() ran, so it is refreshed
    // either way: here at once, with a popup when OK is pressed.
    updateUIWhenMoneyChanged();
    return;
  }
  popup->setExitButtonVisible(false);
  engine::WeakRef<CommonPopup> weakPopup(popup);
  engine::WeakRef<MainMenuScene> weak(this);
  popup->setOKButtonCallBack([weak, weakPopup] {
    if (MainMenuScene* menu = weak.get()) menu->updateUIWhenMoneyChanged();
    if (CommonPopup* shownPopup = weakPopup.get()) shownPopup->removeFromParent();
  });
  addChild(popup, kPopupZ);
}

// ---- presses ----

void MainMenuScene::onBack(engine::Ref*) {
  SoundManager::playClickEffect();
  engine::Director::getInstance()->end();
}

void MainMenuScene::onPlayButtonPressed(engine::Ref*) { SoundManager::playClickEffect(); }

// Indexes 1 and 2 are the versus modes and pass two gates, money and then network, so a player
// short of both is told only about the money. A balance equal to kLowestVersusMoney passes. The
// shop and the classic mode skip both gates, and an index outside 0 to 3 does nothing beyond the
// sound.
void MainMenuScene::onModeButtonClicked(int index) {
  SoundManager::playClickEffect();
  const int64_t money = UserManager::getInstance()->getMoney();
  if (index == 1 || index == 2) {
    // A versus match needs the lowest stake; only then does the network matter.
    if (money < kLowestVersusMoney) {
      addOkPopupTo(this, CommonPopup::createLayer("STR_CANNOT_START_GAME", true, true), kPopupZ);
      return;
    }
    if (!isInternetConnected()) {
      addOkPopupTo(this, CommonPopup::createLayer(text("STR_PLEASE_ENABLE_INTERNET"), true, false),
                   kNoNetworkPopupZ);
      return;
    }
  }
  // Events are logged after the gates, so a refused versus press is not counted, but before the
  // popup or scene is made, so a failed one is.
  EventLoggerManager* events = EventLoggerManager::getInstance();
  switch (index) {
    case 0:
      events->logEvent("shop_menu_clicked_num");
      addPopup(this, ShopLayer::createLayer(), kPopupZ, "shop");
      return;
    case 1:
    case 2: {
      events->logEvent(index == 1 ? "score_solo_mode_click_num" : "time_solo_mode_clicked_num");
      addPopup(this, BetMoneyPopup::createLayer(index == 1 ? SOLO_SCORE_MODE : SOLO_TIME_MODE), kPopupZ,
               "stake popup");
      return;
    }
    case 3:
      events->logEvent("classic_mode_clicked_num");
      // Below level 1 a classic game starts at once and replaces this scene; from level 1 on the
      // popup opens and the menu stays beneath it.
      if (UserManager::getInstance()->getCurrentLevel() < 1) {
        engine::Scene* level = ClassicGameScene::createScene();
        if (level == nullptr) {
          engine::log("MainMenuScene: the classic level could not be made; the menu stays");
          return;
        }
        engine::Director::getInstance()->replaceScene(level);
        return;
      }
      addPopup(this, ContinuingClassicPopup::createPopup(), kPopupZ, "continue popup");
      return;
    default:
      return;
  }
}

void MainMenuScene::onUserPanelClicked() {
  SoundManager::playClickEffect();
  addPopup(this, UserProfileLayer::createLayer(), kPopupZ, "profile screen");
}

void MainMenuScene::onAboutClicked() {
  SoundManager::playClickEffect();
  addPopup(this, AboutLayer::createLayer(), kPopupZ, "about popup");
}

void MainMenuScene::onSettingsClicked() {
  SoundManager::playClickEffect();
  addPopup(this, SettingsLayer::createLayer(), kPopupZ, "settings popup");
}

void MainMenuScene::onAchievementClicked() {
  SoundManager::playClickEffect();
  addPopup(this, AchievementLayer::createLayer(), kPopupZ, "achievement list");
}

// Does its own null test instead of using addPopup(), because the layer is given its parameters
// between that test and the adding. The press is logged even when no layer can be made.
void MainMenuScene::onAdMoneyButtonClicked() {
  SoundManager::playClickEffect();
  EventLoggerManager::getInstance()->logEvent("money_ads_clicked_num");
  AdsLayer* layer = AdsLayer::createAdsLayer(this);
  if (layer == nullptr) {
    engine::log("MainMenuScene: the ad layer could not be made");
    return;
  }
  layer->setParamForMain("0", "");
  addChild(layer, kAdLayerZ);
}

// The flag set here is the one buildChat() clears for each new menu. The button is disabled as
// well as hidden, so no second press comes through.
void MainMenuScene::onChatButtonClicked(engine::ui::Button* button, engine::Node* chatLayer) {
  ChatManager::getInstance()->setChatLayerVisible(true);
  button->setEnabled(false);
  button->setVisible(false);
  showChatPanel(chatLayer);
}

// ---- the chat panel ----

engine::Node* MainMenuScene::createChatPanel() {
  ChatLayer* chat = ChatLayer::createLayer();
  if (chat == nullptr) {
    engine::log("MainMenuScene: the chat panel could not be made");
    return nullptr;
  }
  // buildChat() has just cleared this flag, so a new menu starts with the background hidden until
  // showChatPanel() turns it on.
  chat->setBackgroundVisible(ChatManager::getInstance()->getChatLayerVisible());
  return chat;
}

void MainMenuScene::showChatPanel(engine::Node* chatLayer) {
  // The cast gives null both for a null pointer and for a node of another type, so a menu whose
  // chat panel could not be made simply returns here.
  auto* chat = dynamic_cast<ChatLayer*>(chatLayer);
  if (chat == nullptr) return;
  chat->setEnableLockTouch(true);
  chat->setBackgroundVisible(true);
}

// Looks the panel up by name for each message; without a panel the message is not shown. The
// parameter is the function's own copy, so moving it on leaves the list that buildChat() replays
// untouched.
void MainMenuScene::addNewChat(ChatInfor message) {
  if (auto* chat = getChildByName<ChatLayer>(kChatLayer)) chat->addChatLine(std::move(message));
}
