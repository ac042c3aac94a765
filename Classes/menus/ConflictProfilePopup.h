// ConflictProfilePopup.h - the account-conflict popup offered when a social login finds the account's
// stored record: this device's profile (side A) beside the account's (side B), and the two choices,
// keep this device's values under the account's id or take the account over.
#pragma once

#include <cstdint>
#include <string>

#include "ui/BaseLayer.h"

namespace engine::ui {
class Button;
}

class ConflictProfilePopup : public BaseLayer {
 public:
  static constexpr const char* kBackground = "background";
  static constexpr const char* kAvatarBg = "avatarBg";
  static constexpr const char* kAvatarBorder = "avatarBorder";
  static constexpr const char* kLabelName = "labelName";
  static constexpr const char* kLabelMoney = "labelMoney";
  static constexpr const char* kLabelRank = "labelRank";
  // Rows and tiles of side A start with 'A', of side B with 'B'.
  static constexpr const char* kLineName = "lineName";
  static constexpr const char* kLineMoney = "lineMoney";
  static constexpr const char* kLineRank = "lineRank";
  static constexpr const char* kSupportItemFormat = "%csupportItem%02d";
  // Our own names for the buttons and the counts the player reads.
  static constexpr const char* kContinueButton = "continueWithCurrentButton";
  static constexpr const char* kSwitchButton = "switchToAccountBButton";
  static constexpr const char* kCountLabel = "countLabel";
  static constexpr const char* kMaskFrame = "user_avatar.png";
  static constexpr int kSceneZOrder = 1000;
  static constexpr uint8_t kOpacity = 127;
  static constexpr int64_t kTrackedMoney = 1000000;
  static constexpr float kPanelWidth = 926;
  static constexpr float kPanelHeight = 480;
  static constexpr float kAvatarFrameScale = 0.75f;

  // Null when the colour layer's set-up fails; the caller adds the popup.
  static ConflictProfilePopup* createPopup(const std::string& key, const std::string& name, int64_t money,
                                           int64_t score, int hintItemNum, int shuffleItemNum,
                                           int addingTimeItemNum, const std::string& achievements);

  // Keeps this device's profile, written whole to the account's record under its id.
  void onContinueWithCurrent(engine::Ref* sender);
  // Takes the account's values, its achievements and its social picture over.
  void onSwitchToAccountB(engine::Ref* sender);

  const std::string& getKey() const { return key; }
  const std::string& getName() const { return name; }
  int64_t getMoney() const { return money; }
  int64_t getScore() const { return score; }
  int getHintItemNum() const { return hintItemNum; }
  int getShuffleItemNum() const { return shuffleItemNum; }
  int getAddingTimeItemNum() const { return addingTimeItemNum; }
  const std::string& getAchievements() const { return achievements; }

 protected:
  ConflictProfilePopup() = default;
  virtual bool initWithRecord(const std::string& key, const std::string& name, int64_t money, int64_t score,
                              int hintItemNum, int shuffleItemNum, int addingTimeItemNum,
                              const std::string& achievements);

  std::string key;  // the social id under which the record is stored
  std::string name;
  int64_t money = 0;
  int64_t score = 0;
  int hintItemNum = 0;
  int shuffleItemNum = 0;
  int addingTimeItemNum = 0;
  std::string achievements;

 private:
  struct Side;
  void buildSide(engine::Node* panel, const Side& side);
  // Both choices are final: the first press takes both buttons away from a second one.
  bool takeChoice();
  static void openNewMainMenu();

  engine::ui::Button* continueButton = nullptr;  // owned by the scene graph
  engine::ui::Button* switchButton = nullptr;
};
