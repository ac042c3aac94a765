// AchievementLayer.h - the achievement list: every achievement with its progress, rewards and claim button,
// from a prepared layout file.
#pragma once

#include "manager/AchievementManager.h"
#include "ui/BaseLayer.h"

namespace engine::ui {
class Button;
class ListView;
class Widget;
}  // namespace engine::ui

class AchievementLayer : public BaseLayer {
 public:
  // Named nodes of the layout file.
  static constexpr const char* kLeftLeaf = "left_leaf";
  static constexpr const char* kRightLeaf = "right_leaf";
  static constexpr const char* kTitleText = "title_text";
  static constexpr const char* kExitButton = "exit_button";
  static constexpr const char* kItemModel = "item_model";
  static constexpr const char* kListView = "list_view";
  static constexpr const char* kBackground = "background";
  static constexpr const char* kTitleBg = "title_bg";
  // Named nodes of a row.
  static constexpr const char* kLeftWing = "left_wing";
  static constexpr const char* kRightWing = "right_wing";
  static constexpr const char* kTitle = "title";
  static constexpr const char* kDescription = "description";
  static constexpr const char* kPercent = "percent";
  static constexpr const char* kHintBg = "hint_bg";
  static constexpr const char* kShuffleBg = "shuffle_bg";
  static constexpr const char* kAddingTimeBg = "adding_time_bg";
  static constexpr const char* kMoneyBg = "money_bg";
  static constexpr const char* kRewardText = "text";
  static constexpr const char* kProgressBar = "progress_bar";
  static constexpr const char* kClaimButton = "claim_button";
  static constexpr const char* kCompletedIcon = "completedIcon";
  static constexpr const char* kEffect = "effect";

  static constexpr const char* kCompletedFrame = "achievement/completed_icon.png";
  static constexpr const char* kTitleFrameFormat = "achievement/%s_title_txt.png";
  static constexpr const char* kClaimEffect = "effects/claim_effect.plist";
  static constexpr const char* kStarFrame = "effects/star.png";
  static constexpr const char* kClaimFont = "fonts/tahomabd.ttf";
  static constexpr float kClaimFontSize = 30.0f;
  // The disabled Claim's grey, dark enough to read on the disabled button's light face.
  static constexpr engine::Color3B kDisabledClaimGrey{96, 96, 96};
  static constexpr float kLayoutScale = 0.7f;
  static constexpr uint8_t kOpacity = 127;
  static constexpr int kMenuZOrder = 7;

  static AchievementLayer* createLayer();
  static AchievementLayer* create() { return createLayer(); }

  // The bar's share in percent: 0 without a goal, at most 100.
  static float percentOf(int progress, int totalNeed);
  // Complete: a goal of at least 1 that the progress reached.
  static bool isComplete(int progress, int totalNeed);

  void onExitButtonPressed(engine::Ref* sender) override;
  // The index of the row the list scrolls to after the intro, or -1.
  int getFirstClaimableRow() const { return firstClaimableRow; }

  AchievementLayer() = default;

 protected:
  virtual bool setUp();

 private:
  bool build();
  void wire();
  void refresh();
  void addRow(engine::ui::Widget* model, engine::ui::ListView* list, const CommonAchievement& a, int index);
  void playIntro();
  void onClaim(engine::ui::Button* button, const CommonAchievement& a);

  engine::Node* root = nullptr;  // the layout's tree, owned by the scene graph
  int firstClaimableRow = -1;
};

// Hides a claim button and puts the completed icon in its place.
void showCompletedIcon(engine::ui::Button* button);
