// ProfileTest.cpp - the profile popup with its renaming and avatar popups, as the player uses them.
#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/ui/EditBox.h"
#include "manager/AdsManager.h"
#include "manager/JsonManager.h"
#include "menus/AvatarChangePopup.h"
#include "menus/RenamingPopup.h"
#include "menus/UserProfileLayer.h"
#include "tests/ui/UiTest.h"
#include "ui/ToastLayer.h"

namespace {

// Plays the profile screen and its two popups through taps and stepped frames, then reads back
// labels, toasts, the user store and the saved JSON. The fixture runs a plain scene, and
// openProfile adds the profile to it and steps past the entrance, because the rename button stays
// hidden until then. Controls are looked up by node name with find, tap, shown and textOf, so old
// layers have to go before the same names are looked up again. Tests that depend on the player's
// name or avatar set it first, which gives a refused or cancelled change a known value to fall
// back to.
class ProfileTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    scene = runPlainScene();
  }

  UserProfileLayer* openProfile() {
    UserProfileLayer* profile = UserProfileLayer::createLayer();
    if (profile == nullptr) return nullptr;
    scene->addChild(profile, UserProfileLayer::kMenuZOrder);
    // The extra 0.2 s carries the layer past the end of its entrance, so the hidden controls can
    // be tapped when this returns.
    step(UserProfileLayer::kEntranceSeconds + 0.2);
    return profile;
  }

  // Depth-first search that tries the node itself before its children, so the first label in child
  // order wins. A null node or a tree without labels gives null, which toastOn relies on.
  static engine::Label* firstLabel(engine::Node* node) {
    if (node == nullptr) return nullptr;
    if (auto* label = dynamic_cast<engine::Label*>(node)) return label;
    for (engine::Node* child : node->getChildren())
      if (engine::Label* found = firstLabel(child)) return found;
    return nullptr;
  }
  // A missing toast becomes the text "(none)", so the comparison fails with a readable message
  // instead of reading through a null label.
  static std::string toastOn(engine::Node* parent, const char* name) {
    engine::Label* label = firstLabel(parent == nullptr ? nullptr : parent->getChildByName(name));
    return label == nullptr ? "(none)" : label->getString();
  }
  // Looks the expected text up in the current language, so the checks hold whichever language is
  // set.
  static std::string en(const char* key) { return LanguageManager::getInstance()->getStringForKey(key); }

  // Reads the name from the user file rather than from UserManager, which shows that a rename
  // reached the disk and not just memory.
  std::string storedName() {
    rapidjson::Document doc =
        JsonManager::getInstance()->readJsonFromFile(UserManager::getUserFilePath().c_str());
    // The characters belong to doc, so they are copied into the returned string before doc goes
    // away. The file must already hold a user object with a name string.
    return doc["user"]["name"].GetString();
  }

  // A plain pointer: the fixture does not keep the scene alive.
  engine::Scene* scene = nullptr;
};

TEST_F(ProfileTest, TheProfileShowsThePlayersValuesAfterItsEntrance) {
  UserManager* user = UserManager::getInstance();
  user->setUserName("Anna", UserManager::SAVE_LOCAL);
  user->setMoney(1234567, UserManager::SAVE_LOCAL);
  // Built by hand because openProfile would step past the entrance, and the hidden button could
  // not be seen.
  UserProfileLayer* profile = UserProfileLayer::createLayer();
  ASSERT_NE(profile, nullptr);
  scene->addChild(profile, UserProfileLayer::kMenuZOrder);
  step(0.1);
  EXPECT_FALSE(shown(UserProfileLayer::kRenameButton));  // hidden during the entrance
  step(UserProfileLayer::kEntranceSeconds);
  EXPECT_TRUE(shown(UserProfileLayer::kRenameButton));
  EXPECT_EQ(textOf(UserProfileLayer::kLabelName), "Anna");
  EXPECT_EQ(textOf(UserProfileLayer::kLabelMoney), "1234567");
  EXPECT_TRUE(find<engine::ui::Button>(UserProfileLayer::kLoginButton)->isEnabled());
}

// Every row renames from "Anna" on a new profile. An accepted name closes the popup and puts the
// toast on the profile; an empty or refused one leaves the popup open with its own toast and the
// OK button disabled for a while.
TEST_F(ProfileTest, OneTableOfNamesThroughTheRenamingPopup) {
  struct Case {
    const char* name;
    std::string typed;
    const char* toastKey;  // red on the popup, or green on the profile
    const char* saved;
  };
  // Key 01 means nothing is left after trimming, 02 a refused name and 03 an accepted one.
  // "NONAME" is matched with its case, so "noname" passes, while "aDmIn" shows that ADMIN is
  // matched without it. The Vietnamese name is saved without its outer blanks.
  const Case kCases[] = {
      {"empty", "", "STR_TOAST_FOR_RENAMING01", "Anna"},
      {"blanks", "   ", "STR_TOAST_FOR_RENAMING01", "Anna"},
      {"NONAME", "NONAME", "STR_TOAST_FOR_RENAMING02", "Anna"},
      {"noname", "noname", "STR_TOAST_FOR_RENAMING03", "noname"},
      {"aDmIn", "aDmIn", "STR_TOAST_FOR_RENAMING02", "Anna"},
      {"blank ADMIN", " ADMIN", "STR_TOAST_FOR_RENAMING02", "Anna"},
      {"20 characters", std::string(20, 'z'), "STR_TOAST_FOR_RENAMING03", "zzzzzzzzzzzzzzzzzzzz"},
      // The box does not take a 21st character.
      {"21 characters", std::string(21, 'z'), "STR_TOAST_FOR_RENAMING03", "zzzzzzzzzzzzzzzzzzzz"},
      {"Vietnamese", " Trần Thị Ánh ", "STR_TOAST_FOR_RENAMING03", "Trần Thị Ánh"},
      {"control character", "An\x07na", "STR_TOAST_FOR_RENAMING02", "Anna"},
      {"right-to-left override", "\u202Eanna", "STR_TOAST_FOR_RENAMING02", "Anna"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    UserManager::getInstance()->setUserName("Anna", UserManager::SAVE_LOCAL);
    UserProfileLayer* profile = openProfile();
    ASSERT_NE(profile, nullptr);
    ASSERT_TRUE(tap(UserProfileLayer::kRenameButton));
    step(uitest::kFrame);
    // The popup is reached as the grandparent of its edit box. Another layer of nodes between them
    // would make the cast give null and stop the test here.
    auto* popup = dynamic_cast<RenamingPopup*>(find(RenamingPopup::kEditBox)->getParent()->getParent());
    ASSERT_NE(popup, nullptr);
    find<engine::ui::EditBox>(RenamingPopup::kEditBox)->setText(c.typed);
    ASSERT_TRUE(tap(RenamingPopup::kOkButton));
    step(uitest::kFrame);
    const bool accepted = std::string(c.toastKey) == "STR_TOAST_FOR_RENAMING03";
    if (accepted) {
      EXPECT_EQ(find(RenamingPopup::kOkButton), nullptr);  // closed
      EXPECT_EQ(toastOn(profile, RenamingPopup::kSuccessToast), en(c.toastKey));
    } else {
      EXPECT_EQ(toastOn(popup, ToastLayer::kName), en(c.toastKey));
      EXPECT_FALSE(find<engine::ui::Button>(RenamingPopup::kOkButton)->isEnabled());
      // Waits 0.1 s longer than the refusal lasts, after which the player can try again.
      step(RenamingPopup::kRefusedSeconds + 0.1);
      EXPECT_TRUE(find<engine::ui::Button>(RenamingPopup::kOkButton)->isEnabled());
    }
    // The name has to agree in three places: the store in memory, the label on the profile behind
    // the popup, and the file.
    EXPECT_EQ(UserManager::getInstance()->getUserName(), c.saved);
    EXPECT_EQ(textOf(UserProfileLayer::kLabelName), c.saved);
    EXPECT_EQ(storedName(), c.saved);
    // Without this the next row's lookups by name could find the controls of this old profile.
    profile->removeFromParent();
    step(uitest::kFrame);
  }
}

TEST_F(ProfileTest, TheRenamingPopupExitSavesNothingAndCanBeHidden) {
  UserManager::getInstance()->setUserName("Anna", UserManager::SAVE_LOCAL);
  RenamingPopup* popup = RenamingPopup::createLayer();
  ASSERT_NE(popup, nullptr);
  // Set before the popup joins the scene, and it must still hold after a frame has run.
  popup->setExitButtonVisible(false);
  scene->addChild(popup, RenamingPopup::kFirstRunZOrder);
  step(uitest::kFrame);
  EXPECT_FALSE(shown(RenamingPopup::kBackButton));
  popup->setExitButtonVisible(true);
  // "Bob" is typed but not confirmed, so leaving by the back button has to drop it and keep
  // "Anna".
  find<engine::ui::EditBox>(RenamingPopup::kEditBox)->setText("Bob");
  ASSERT_TRUE(tap(RenamingPopup::kBackButton));
  EXPECT_EQ(find(RenamingPopup::kEditBox), nullptr);
  EXPECT_EQ(UserManager::getInstance()->getUserName(), "Anna");
}

// The banner calls the popup makes, in order.
class BannerRecordingAds : public AdsManager {
 public:
  // Recorded and not passed on to the base class; position 1 becomes "show 1".
  void ShowBannerAds(int position) override { calls.push_back("show " + std::to_string(position)); }
  void HideBannerAds() override { calls.push_back("hide"); }
  std::vector<std::string> calls;
};

// The caption is one fixed text in both languages; the name is typed in the middle of the box; typing
// it hides the banner, and the banner comes back at the bottom once editing ends.
TEST_F(ProfileTest, TheRenamingPopupsFixedCaptionAndTheBannerAroundEditing) {
  // The scoped instance takes ownership; this pointer is kept to read the calls and must not
  // outlive scopedAds.
  auto* ads = new BannerRecordingAds();
  ScopedInstance<AdsManager> scopedAds{std::unique_ptr<AdsManager>(ads)};
  for (const char* language : {"en", "vi"}) {
    SCOPED_TRACE(language);
    LanguageManager::getInstance()->setCurrentLanguage(language);
    RenamingPopup* popup = RenamingPopup::createLayer();
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup, RenamingPopup::kProfileZOrder);
    step(uitest::kFrame);
    EXPECT_EQ(textOf(RenamingPopup::kOkButton), "Đổi Tên");
    popup->removeFromParent();
  }
  RenamingPopup* popup = RenamingPopup::createLayer();
  ASSERT_NE(popup, nullptr);
  scene->addChild(popup, RenamingPopup::kProfileZOrder);
  step(uitest::kFrame);
  // Covers all three popups shown so far: building and showing them must not touch the banner.
  EXPECT_TRUE(ads->calls.empty());
  ASSERT_TRUE(tap(RenamingPopup::kEditBox));
  EXPECT_EQ(ads->calls, std::vector<std::string>{"hide"});
  auto* box = find<engine::ui::EditBox>(RenamingPopup::kEditBox);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getTextHorizontalAlignment(), engine::TextHAlignment::CENTER)
      << "the name in the box's middle";
  box->insertText("Bình");
  // Return ends the editing and adds one "show 1". Inserting text adds no call, so the whole list
  // is one hide and one show.
  box->sendReturn();
  EXPECT_EQ(ads->calls, (std::vector<std::string>{"hide", "show 1"}));
}

// Element n - 1 tells whether avatar n has a visible border. A missing button or border counts as
// not shown.
std::vector<bool> bordersShown() {
  std::vector<bool> out;
  for (int n = 1; n <= AvatarChangePopup::kAvatarCount; ++n) {
    char name[32];
    std::snprintf(name, sizeof(name), AvatarChangePopup::kAvatarButtonFormat, n);
    engine::Node* button = testsupport::SceneDriver::find(name);
    engine::Node* border =
        button == nullptr ? nullptr : button->getChildByName(AvatarChangePopup::kSelectedBorder);
    out.push_back(border != nullptr && border->isVisible());
  }
  return out;
}
// Avatar numbers start at 1, so onlyBorder(2) sets element 1. A number outside the range sets
// nothing, which makes onlyBorder(0) stand for "no avatar selected".
std::vector<bool> onlyBorder(int n) {
  std::vector<bool> out(AvatarChangePopup::kAvatarCount, false);
  if (n >= 1 && n <= AvatarChangePopup::kAvatarCount) out[n - 1] = true;
  return out;
}

TEST_F(ProfileTest, AvatarsWithoutASocialId) {
  UserManager::getInstance()->setAvatar(Avatar{false, 2}, UserManager::SAVE_LOCAL);
  openProfile();
  ASSERT_TRUE(tap(UserProfileLayer::kChangeAvatarButton));
  step(0.5);
  EXPECT_EQ(bordersShown(), onlyBorder(2));
  EXPECT_FALSE(shown(AvatarChangePopup::kFacebookCheckbox));
  char five[32];
  std::snprintf(five, sizeof(five), AvatarChangePopup::kAvatarButtonFormat, 5);
  // One tap stores the choice and moves the border at once, with no confirming step.
  ASSERT_TRUE(tap(five));
  EXPECT_EQ(UserManager::getInstance()->getAvatar().index, 5);
  EXPECT_FALSE(UserManager::getInstance()->getAvatar().useSocialPicture);
  EXPECT_EQ(bordersShown(), onlyBorder(5));
  EXPECT_EQ(eventsLogged().back(), "change_avatar_clicked_num");
}

TEST_F(ProfileTest, AvatarsWithASocialIdAndAnIndexFromARecord) {
  UserManager::getInstance()->setFaceBookID("fb1001", false);
  // A server record may hold any number: no border is selected and nothing indexes past the eight.
  UserManager::getInstance()->setAvatar(Avatar{false, 57}, UserManager::SAVE_LOCAL);
  openProfile();
  ASSERT_TRUE(tap(UserProfileLayer::kChangeAvatarButton));
  step(0.5);
  EXPECT_EQ(bordersShown(), onlyBorder(0));
  ASSERT_TRUE(shown(AvatarChangePopup::kFacebookCheckbox));
  // The same node is read again after each tap below, so the popup must stay open and keep its
  // icon.
  engine::Node* icon = find(AvatarChangePopup::kCheckBoxIcon);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->getOpacity(), AvatarChangePopup::kIconOff);

  ASSERT_TRUE(tap(AvatarChangePopup::kFacebookCheckbox));
  EXPECT_TRUE(UserManager::getInstance()->getAvatar().useSocialPicture);
  EXPECT_EQ(icon->getOpacity(), AvatarChangePopup::kIconOn);
  EXPECT_EQ(bordersShown(), onlyBorder(0));

  char three[32];
  std::snprintf(three, sizeof(three), AvatarChangePopup::kAvatarButtonFormat, 3);
  ASSERT_TRUE(tap(three));
  EXPECT_FALSE(UserManager::getInstance()->getAvatar().useSocialPicture);
  EXPECT_EQ(icon->getOpacity(), AvatarChangePopup::kIconOff);
  // Two taps turn the social picture on and off again. Number 3 survives them, so the border
  // returns to the avatar chosen before.
  ASSERT_TRUE(tap(AvatarChangePopup::kFacebookCheckbox));
  ASSERT_TRUE(tap(AvatarChangePopup::kFacebookCheckbox));
  EXPECT_EQ(UserManager::getInstance()->getAvatar().index, 3);
  EXPECT_FALSE(UserManager::getInstance()->getAvatar().useSocialPicture);
  EXPECT_EQ(bordersShown(), onlyBorder(3));
}

}  // namespace
