// MainMenuScene.cpp - the main menu's tree (player panel, mode buttons, chat, corner buttons), its two
// start-up checks and its press handlers.
#include "menus/MainMenuScene.h"

#include <cstdio>

#include "classic/ClassicGameScene.h"
#include "classic/ContinuingClassicPopup.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "manager/AchievementManager.h"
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

const std::array<const char*, MainMenuScene::kModeButtonCount> MainMenuScene::kModeButtonNames = {
    kStoreButton, kSoloScoreButton, kSoloTimeButton, kClassicButton};
const std::array<const char*, MainMenuScene::kModeButtonCount> MainMenuScene::kModeButtonKeys = {
    "STR_MM_STORE_BUTTON", "STR_MM_SOLO_SCORE_BUTTON", "STR_MM_SOLO_TIME_BUTTON", "STR_MM_CLASSIC_BUTTON"};

namespace {

constexpr const char* kPanelFont = "fonts/UVNNhanNang.ttf";
constexpr const char* kModeFont = "fonts/UVNBaiSau_N.ttf";

struct ModeButtonLook {
  const char* icon;
  float labelX;
  float x, y;
};
constexpr ModeButtonLook kModeLooks[MainMenuScene::kModeButtonCount] = {
    {"mm_store_icon.png", 97, 721.5f, 541.5f},
    {"mm_score_icon.png", 97, 810.5f, 461.5f},
    {"mm_clock_icon.png", 79, 721.5f, 381.5f},
    {"mm_classic_icon.png", 97, 810.5f, 301.5f},
};
constexpr float kModeScale = 0.7644628f;

std::string text(const char* key) { return LanguageManager::getInstance()->getStringForKey(key); }

engine::Sprite* frameSprite(const char* frame) {
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
  if (sprite == nullptr) engine::log("MainMenuScene: no frame %s", frame);
  return sprite;
}

std::string countText(int count) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", count);
  return buffer;
}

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

VOQLabelBMFontAnimated* countLabel(engine::Node* parent, int count, float x, float y, const char* name) {
  VOQLabelBMFontAnimated* label = VOQLabelBMFontAnimated::createWithTTF(countText(count), kPanelFont, 15.38f);
  if (label == nullptr) return nullptr;
  const engine::Color4B blue(28, 121, 208, 255);
  label->setTextColor(engine::Color4B(228, 250, 224, 255));
  label->enableGlow(blue);
  label->enableBold();
  label->enableOutline(blue, 2);
  label->setPosition(engine::Vec2(x, y));
  label->setName(name);
  parent->addChild(label);
  return label;
}

VOQButton* pictureButton(const char* frame) {
  VOQButton* button = VOQButton::create(frame, "", "", engine::ui::TextureResType::PLIST);
  if (button == nullptr) {
    engine::log("MainMenuScene: no frame %s", frame);
    return nullptr;
  }
  button->setPressedActionEnabled(true);
  return button;
}

// A message popup without exit button whose OK plays the click sound and closes it.
void addOkPopupTo(engine::Node* parent, CommonPopup* popup, int z) {
  if (popup == nullptr) return;
  popup->setExitButtonVisible(false);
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
    if (engine::Sprite* border = frameSprite("avatars/border.png")) {
      const engine::Size bg = avatarBg->getContentSize();
      border->setName(kAvatarBorder);
      border->setPosition(engine::Vec2(bg.width / 2, bg.height / 2));
      avatarBg->addChild(border);
      GUIManager::addAvatar(border, user->getAvatar(), user->getFacebookID(), "user_avatar.png");
    }
  }
  panelLabel(panel, HelperManager::shortenUTF8String(user->getUserName(), kShownNameLength),
             engine::Color4B(134, 205, 19, 255), 163.5f, H - 23.5f, kNameLabel);
  panelLabel(panel, HelperManager::convertMoneyIntToStringKMB(user->getMoney()),
             engine::Color4B(104, 174, 42, 255), 188.5f, H - 53.5f, kMoneyLabel);
  panelLabel(panel, HelperManager::convertMoneyIntToStringKMB(user->getScore()),
             engine::Color4B(60, 200, 15, 255), 172, H - 76.6f, kScoreLabel);
  if (engine::Sprite* strip = frameSprite("user_infor_support_item.png")) {
    strip->setPosition(engine::Vec2(47, H - 87));
    panel->addChild(strip);
  }
  countLabel(panel, user->getHintItemNum(), 46.3f, H - 106.9f, kHintLabel);
  countLabel(panel, user->getShuffleItemNum(), 76.3f, H - 95.9f, kShuffleLabel);
  countLabel(panel, user->getAddingTimeItemNum(), 16.3f, H - 95.9f, kAddingTimeLabel);
}

void MainMenuScene::buildModeButtons() {
  for (int i = 0; i < kModeButtonCount; ++i) {
    const ModeButtonLook& look = kModeLooks[i];
    VOQButton* button = VOQButton::create("mm_common_button.png", "mm_common_button.png",
                                          "mm_common_button.png", engine::ui::TextureResType::PLIST);
    if (button == nullptr) {
      engine::log("MainMenuScene: no mode button picture");
      return;
    }
    button->setPressedActionEnabled(true);
    button->setScale(kModeScale);
    button->setName(kModeButtonNames[i]);
    button->setPosition(engine::Vec2(look.x, look.y));
    const engine::Size size = button->getContentSize();
    const float h = size.height;
    button->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::EaseBackIn::create(engine::ScaleTo::create(3.0f, 0.7797521f, 0.6880165f)),
        engine::EaseBackOut::create(engine::ScaleTo::create(3.0f, kModeScale)))));

    if (engine::Sprite* icon = frameSprite(look.icon)) {
      icon->setPosition(engine::Vec2(i == 2 ? 50.0f : 56.0f, h / 2));
      button->addChild(icon);
      const float ih = icon->getContentSize().height;
      if (i == 0 || i == 3) {
        icon->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::DelayTime::create(2.0f),
                                     engine::EaseBackIn::create(engine::RotateBy::create(1.0f, -30.0f)),
                                     engine::RotateBy::create(1.0f, 45.0f),
                                     engine::EaseBackOut::create(engine::RotateBy::create(1.0f, -15.0f)))));
      } else if (i == 1) {
        const engine::Vec2 places[4] = {
            {20.5f, ih - 12}, {36.5f, ih - 12}, {20.5f, ih - 19}, {36.5f, ih - 19}};
        for (int k = 0; k < 4; ++k) {
          engine::Sprite* bar = frameSprite("mm_score_icon2.png");
          if (bar == nullptr) break;
          bar->setPosition(places[k]);
          icon->addChild(bar);
          const float s = k % 2 == 0 ? 1.0f : -1.0f;  // even: down, up, up, down; odd: the reverse
          const float steps[4] = {-2 * s, 2 * s, 2 * s, -2 * s};
          std::vector<engine::FiniteTimeAction*> seq{engine::DelayTime::create(2.0f)};
          for (int m = 0; m < 4; ++m) {
            if (m > 0) seq.push_back(engine::DelayTime::create(0.2f));
            seq.push_back(engine::MoveBy::create(0.0f, engine::Vec2(0, steps[m])));
          }
          bar->runAction(engine::RepeatForever::create(engine::Sequence::createWithVector(seq)));
        }
      } else {
        if (engine::Sprite* hand = frameSprite("mm_clock_icon2.png")) {
          hand->setAnchorPoint(engine::Vec2(0.5f, 0));
          hand->setPosition(engine::Vec2(24, ih - 28));
          icon->addChild(hand);
          hand->runAction(engine::RepeatForever::create(
              engine::Sequence::create(engine::DelayTime::create(2.0f),
                                       engine::EaseBackOut::create(engine::RotateBy::create(2.0f, 720.0f)))));
        }
      }
    }

    VOQLabelBMFontAnimated* label =
        VOQLabelBMFontAnimated::createWithTTF(text(kModeButtonKeys[i]), kModeFont, 26.23f);
    if (label != nullptr) {
      label->setName(kMenuLabel);
      label->setAnchorPoint(engine::Vec2(0, 0.5f));
      label->setPosition(engine::Vec2(look.labelX, h / 2));
      label->setTextColor(engine::Color4B(228, 255, 232, 255));
      label->enableOutline(engine::Color4B(40, 188, 57, 255), 4);
      button->addChild(label);
      label->runAction(engine::RepeatForever::create(
          engine::Sequence::create(engine::CallFuncN::create([](engine::Node* node) {
                                     if (auto* swelling = dynamic_cast<VOQLabelBMFontAnimated*>(node))
                                       swelling->animateInSwell(1.5f);
                                   }),
                                   engine::DelayTime::create(8.0f))));
    }
    addLightSweep(button, "mm_common_button.png", {0.75f, 4, true, 2.5f, 5, 5});
    button->addClickEventListener([this, i](engine::Ref*) { onModeButtonClicked(i); });
    addChild(button, kButtonZ);
  }
}

void MainMenuScene::buildChat() {
  ChatManager* chat = ChatManager::getInstance();
  chat->setChatLayerVisible(false);
  engine::Node* panel = createChatPanel();
  if (panel != nullptr) {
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
  button->addClickEventListener([this, button, panel](engine::Ref*) { onChatButtonClicked(button, panel); });
  addChild(button, kChatZ);
}

void MainMenuScene::buildCornerButtons() {
  const float right = visibleOrigin.x + visibleSize.width;
  const float top = visibleOrigin.y + visibleSize.height;
  if (VOQButton* ads = pictureButton("mm_coin_ads.png")) {
    ads->setName(kAdMoneyButton);
    ads->setPosition(engine::Vec2(right - 0.55f * ads->getContentSize().width, 589.5f));
    ads->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(5.0f), engine::RotateBy::create(0.1f, -30.0f),
        engine::RotateBy::create(0.05f, 60.0f), engine::RotateBy::create(0.05f, -60.0f),
        engine::RotateBy::create(0.05f, 60.0f), engine::RotateBy::create(0.05f, -30.0f))));
    ads->addClickEventListener([this](engine::Ref*) { onAdMoneyButtonClicked(); });
    addChild(ads, kButtonZ);
  }
  VOQButton* about = pictureButton("about_button.png");
  if (about == nullptr) return;
  const engine::Size aboutSize = about->getContentSize();
  about->setName(kAboutButton);
  about->setPosition(engine::Vec2(right - 0.55f * aboutSize.width, top - 0.55f * aboutSize.height));
  about->addClickEventListener([this](engine::Ref*) { onAboutClicked(); });
  addChild(about, kButtonZ);

  VOQButton* settings = pictureButton("setting_button.png");
  if (settings == nullptr) return;
  settings->setName(kSettingsButton);
  settings->setPosition(
      engine::Vec2(about->getPositionX() - 1.1f * settings->getContentSize().width, about->getPositionY()));
  settings->addClickEventListener([this](engine::Ref*) { onSettingsClicked(); });
  addChild(settings, kButtonZ);

  VOQButton* achievements = pictureButton("achievement_button.png");
  if (achievements == nullptr) return;
  achievements->setName(kAchievementButton);
  achievements->setPosition(engine::Vec2(settings->getPositionX() - 1.1f * settings->getContentSize().width,
                                         settings->getPositionY()));
  achievements->addClickEventListener([this](engine::Ref*) { onAchievementClicked(); });
  addChild(achievements, kButtonZ);

  // Decided once per build: a claim does not hide it until the next visit.
  if (engine::Sprite* dot = frameSprite("red_icon.png")) {
    dot->setName(kRedDot);
    dot->setPosition(engine::Vec2(55, achievements->getContentSize().height - 13.5f));
    dot->setVisible(AchievementManager::getInstance()->hasAchievementComplete());
    dot->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(0.0f, 63), engine::DelayTime::create(0.5f),
                                 engine::FadeTo::create(0.0f, 255), engine::DelayTime::create(0.5f))));
    achievements->addChild(dot);
  }
}

// ---- start-up checks ----

void MainMenuScene::hasNameChanged() {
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
  engine::WeakRef<MainMenuScene> weak(this);
  if (ExitWatcher* watcher = ExitWatcher::create([weak] {
        // The popup refreshes only a profile screen; here the panel shows the chosen name itself.
        if (MainMenuScene* menu = weak.get()) {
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
  CommonPopup* popup = CommonPopup::createLayer(shown, true, false);
  if (popup == nullptr) {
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
  EventLoggerManager* events = EventLoggerManager::getInstance();
  switch (index) {
    case 0:
      events->logEvent("shop_menu_clicked_num");
      if (ShopLayer* shop = ShopLayer::createLayer()) addChild(shop, kPopupZ);
      return;
    case 1:
    case 2: {
      events->logEvent(index == 1 ? "score_solo_mode_click_num" : "time_solo_mode_clicked_num");
      if (BetMoneyPopup* stake = BetMoneyPopup::createLayer(index == 1 ? SOLO_SCORE_MODE : SOLO_TIME_MODE))
        addChild(stake, kPopupZ);
      return;
    }
    case 3:
      events->logEvent("classic_mode_clicked_num");
      if (UserManager::getInstance()->getCurrentLevel() < 1) {
        engine::Scene* level = ClassicGameScene::createScene();
        if (level == nullptr) {
          engine::log("MainMenuScene: the classic level could not be made; the menu stays");
          return;
        }
        engine::Director::getInstance()->replaceScene(level);
        return;
      }
      if (ContinuingClassicPopup* popup = ContinuingClassicPopup::createPopup()) addChild(popup, kPopupZ);
      return;
    default:
      return;
  }
}

void MainMenuScene::onUserPanelClicked() {
  SoundManager::playClickEffect();
  if (UserProfileLayer* profile = UserProfileLayer::createLayer()) addChild(profile, kPopupZ);
}

void MainMenuScene::onAboutClicked() {
  SoundManager::playClickEffect();
  if (AboutLayer* about = AboutLayer::createLayer()) addChild(about, kPopupZ);
}

void MainMenuScene::onSettingsClicked() {
  SoundManager::playClickEffect();
  if (SettingsLayer* settings = SettingsLayer::createLayer()) addChild(settings, kPopupZ);
}

void MainMenuScene::onAchievementClicked() {
  SoundManager::playClickEffect();
  if (AchievementLayer* list = AchievementLayer::createLayer()) addChild(list, kPopupZ);
}

void MainMenuScene::onAdMoneyButtonClicked() {
  SoundManager::playClickEffect();
  EventLoggerManager::getInstance()->logEvent("money_ads_clicked_num");
  AdsLayer* layer = AdsLayer::createAdsLayer(this);
  if (layer == nullptr) return;
  layer->setParamForMain("0", "");
  addChild(layer, kAdLayerZ);
}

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
  chat->setBackgroundVisible(ChatManager::getInstance()->getChatLayerVisible());
  return chat;
}

void MainMenuScene::showChatPanel(engine::Node* chatLayer) {
  auto* chat = dynamic_cast<ChatLayer*>(chatLayer);
  if (chat == nullptr) return;
  chat->setEnableLockTouch(true);
  chat->setBackgroundVisible(true);
}

void MainMenuScene::addNewChat(ChatInfor message) {
  if (auto* chat = getChildByName<ChatLayer>(kChatLayer)) chat->addChatLine(std::move(message));
}
