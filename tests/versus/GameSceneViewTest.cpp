// GameSceneViewTest.cpp - what the match scene shows, headless on the real Director: the tile layout and
// its reuse, level labels, selection and lightning, removal, the versus bar, the support items and the
// more bar, the exit confirmation, the opponent's counters, the icon chat and the refreshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Director.h"
#include "engine/ui/ListView.h"
#include "manager/GUIManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "support/ScreenTest.h"
#include "ui/CommonPopup.h"
#include "ui/StormEfx.h"
#include "versus/GameScene.h"
#include "versus/MatchStake.h"
#include "versus/VersusOutsideCalls.h"
#include "voq_lib/VOQButton.h"

namespace {

using testsupport::kFrameSeconds;

// The fixture runs the real match scene with fixed random numbers, a manual clock and a stored
// profile, so a test moves time only through step() and stepUntil(). Each test calls open() first,
// then acts by taps or direct handler calls and reads the result from the node tree, the user data
// or the recorded outside calls.
class GameSceneViewTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadGameSheets();
    // The empty script drops any scripted draws and the seed then fixes the rest, so boards and
    // opponent moves repeat from run to run.
    engine::scriptRandom({});
    engine::seedRandom(9);
    engine::Clock::setManual(1.0e9, 1000.0);
    // The record outlives a single test, and the tests below compare its counters with absolute
    // numbers such as 1, so it has to start empty.
    VersusOutsideCalls::record() = {};
    // Leaving the match needs a scene to go to. This bare one charges no stake, which lets a test
    // still see the stake at risk after the exit.
    VersusOutsideCalls::setMainMenuFactory([] { return engine::Scene::create(); });
    user()->setMoney(10000, UserManager::SAVE_LOCAL);
    user()->setWinNum(0, UserManager::SAVE_LOCAL);
    user()->setLossNum(5, UserManager::SAVE_LOCAL);
    // The stake of 2000 is what the bet label shows as 2K and what the exit test finds still at
    // risk; the 10000 set above covers it.
    MatchStake::choose(2000);
  }
  void TearDown() override {
    VersusOutsideCalls::setMainMenuFactory(nullptr);
    engine::Clock::useSystem();
    engine::scriptRandom({});
    ScreenTest::TearDown();
  }
  static UserManager* user() { return UserManager::getInstance(); }
  // Makes a new scene the running one and steps one frame so the replacement takes effect. With
  // untilStart it also plays through intro and countdown, failing after 6 s; without it the test
  // sees the scene before touches count. EXPECT is used because gtest's ASSERT macros need a
  // function returning void.
  GameScene* open(GAME_MODE mode, bool untilStart = true) {
    scene = GameScene::createScene(mode);
    engine::Director::getInstance()->replaceScene(scene);
    step(kFrameSeconds);
    if (untilStart) {
      EXPECT_TRUE(stepUntil([this] { return scene->isMatchStarted(); }, 6.0));
    }
    return scene;
  }
  // The opponent's buttons carry the same names as the player's, so a lookup for them must begin
  // at this panel and not at the scene.
  engine::Node* competitor() const { return scene->getChildByName(GameScene::kCompetitorScreen); }
  static int countNamed(const engine::Node* parent, const std::string& prefix) {
    int n = 0;
    // rfind with position 0 matches only at the start of the name, and the bool adds 0 or 1. Only
    // direct children are counted, so the opponent's panel adds nothing to a count on the scene.
    for (const engine::Node* child : parent->getChildren()) n += child->getName().rfind(prefix, 0) == 0;
    return n;
  }
  template <class T>
  static int countOf(const engine::Node* parent) {
    // The cast also accepts classes derived from T, and grandchildren are not visited.
    int n = 0;
    for (engine::Node* child : parent->getChildren()) n += dynamic_cast<T*>(child) != nullptr;
    return n;
  }
  std::string text(const char* key) const { return LanguageManager::getInstance()->getStringForKey(key); }
  // Gives the badge's text even while the badge is hidden, and an empty string when there is none,
  // so visibility needs its own check.
  std::string badgeOf(engine::Node* button) const {
    auto* badge = button->getChildByName<engine::ui::Button>(GameScene::kRemainingItemNumber);
    return badge != nullptr ? badge->getTitleText() : "";
  }

  // A touch on a chat icon's own centre, inside the scrolled list.
  bool tapIcon(const std::string& name) {
    engine::Node* icon = find(name);
    if (icon == nullptr) return false;
    const engine::Size size = icon->getContentSize();
    // The centre goes through world space because scrolling the list moves its icons; half the
    // content size is the middle in the icon's own coordinates.
    return tapAt(icon->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
  }

  // Set by open(), which overwrites it on a second call in the same test; nodes fetched from the
  // earlier scene must then be fetched again.
  GameScene* scene = nullptr;
};

TEST_F(GameSceneViewTest, EachSideHasSixtyTileButtonsAtTheirPlacesReusedByTheNextBoard) {
  open(SOLO_SCORE_MODE, false);
  EXPECT_EQ(countNamed(scene, GameScene::kTileButtonPrefix), 60);
  EXPECT_EQ(countNamed(competitor(), GameScene::kOpponentTileButtonPrefix), 60);
  const GameBoard* board = scene->getGameBoard(false);
  struct Place {
    int row, column;
    float x, y;
  };
  // Columns are 66 apart and rows 70 apart, going down from (78.5, 692.5) at row 0, column 0. Row
  // 6, column 10 gives 78.5 + 660 = 738.5 and 692.5 - 420 = 272.5. The last two places are the
  // outermost corners of the grid.
  for (const Place p : {Place{1, 1, 144.5f, 622.5f}, Place{6, 10, 738.5f, 272.5f}, Place{0, 0, 78.5f, 692.5f},
                        Place{7, 11, 804.5f, 202.5f}}) {
    // Cells are numbered row by row, 12 to a row, so row 1, column 1 is cell 13, the one looked up
    // for the opponent below.
    const ZunkelObject* cell = board->getAtPosGameboard(p.column + p.row * 12);
    EXPECT_FLOAT_EQ(cell->position.x, p.x) << p.row << "," << p.column;
    EXPECT_FLOAT_EQ(cell->position.y, p.y) << p.row << "," << p.column;
  }
  auto* opponentTile = dynamic_cast<VOQButton*>(scene->getTileButton(13, true));
  ASSERT_NE(opponentTile, nullptr);
  EXPECT_FALSE(opponentTile->isEnabled());
  // The scale is read only after the start, since the intro is still animating the tiles before
  // it.
  ASSERT_TRUE(stepUntil([this] { return scene->isMatchStarted(); }, 6.0));
  EXPECT_FLOAT_EQ(opponentTile->getScale(), GameScene::kOpponentScale)
      << "the intro ends at the side's scale";
  EXPECT_EQ(textOf(GameScene::kUserLevelLabel), text("STR_LEVEL2") + ":01");
  EXPECT_EQ(textOf(GameScene::kOpponentLevelLabel), text("STR_LEVEL2") + ":01");

  scene->getGameBoard(false)->newGameLevel();  // the player's board cleared: level 1 follows
  // The label counts from 1 while levels count from 0, so level 1 reads 02.
  step(2 * kFrameSeconds);
  EXPECT_EQ(countNamed(scene, GameScene::kTileButtonPrefix), 60) << "the buttons are reused";
  EXPECT_EQ(textOf(GameScene::kUserLevelLabel), text("STR_LEVEL2") + ":02");
}

TEST_F(GameSceneViewTest, ATouchedTileIsMarkedAndAPathDrawsOneLightningPerSegment) {
  open(SOLO_SCORE_MODE);
  // The hint pair is known to be joinable, so the same two tiles can later be played for points.
  const std::vector<int> pair = scene->getGameBoard(false)->getSuggestZunkel();
  ASSERT_EQ(pair.size(), 2u);
  engine::Node* first = scene->getTileButton(pair[0], false);
  ASSERT_TRUE(tap("tileButton|" + std::to_string(pair[0])));
  EXPECT_NE(first->getChildByName(GameScene::kClickEffect), nullptr);
  // The tile must end up unselected here, because the pair is played from a fresh first touch
  // further down.
  ASSERT_TRUE(tap("tileButton|" + std::to_string(pair[0])));
  EXPECT_EQ(first->getChildByName(GameScene::kClickEffect), nullptr) << "a second touch takes the mark off";
  EXPECT_FLOAT_EQ(first->getScale(), 1.0f);

  for (int n : {2, 3, 4}) {
    SCOPED_TRACE(n);
    // No time passes between the rounds, so earlier lightning is still alive and only the
    // difference counts: rounds of 2, 3 and 4 points add 1, 2 and 3 pieces, 6 in all.
    const int before = countOf<StormEfx>(scene);
    const int beforeOpponent = countOf<StormEfx>(competitor());
    // Four points are passed each time, but only the first n make the path, giving n - 1 segments.
    scene->drawLines(false, n, {1, 1}, {100, 1}, {100, 100}, {200, 100});
    scene->drawLines(true, n, {1, 1}, {100, 1}, {100, 100}, {200, 100});
    EXPECT_EQ(countOf<StormEfx>(scene) - before, n - 1);
    EXPECT_EQ(countOf<StormEfx>(competitor()) - beforeOpponent, n - 1) << "the opponent's in its panel";
  }
  step(0.5);
  EXPECT_EQ(countOf<StormEfx>(scene), 0) << "each segment lives 0.3 s";

  const int score = scene->getScore(false);
  tap("tileButton|" + std::to_string(pair[0]));
  tap("tileButton|" + std::to_string(pair[1]));
  // Each tile of a pair is worth one point, so the score goes from 0 to 2 and the label pads it to
  // 02.
  EXPECT_EQ(scene->getScore(false), score + 2);
  // The button is hidden and not taken out of the scene, so the pointer fetched before the move
  // still serves.
  EXPECT_FALSE(first->isVisible());
  EXPECT_NE(scene->getChildByName(GameScene::kExplosionEffect), nullptr);
  EXPECT_EQ(textOf(GameScene::kUserScoreLabel), "02");
}

TEST_F(GameSceneViewTest, TheVersusBarHoldsTheBarsOfItsModeAndBouncesTheScores) {
  // Nineteen letters, some of two and three bytes; the bar shows the first eighteen.
  user()->setUserName("Nguyễn Thị Hồng Ánh", UserManager::SAVE_LOCAL);
  ASSERT_EQ(user()->getUserName(), "Nguyễn Thị Hồng Ánh") << "a name the rule accepts";
  open(SOLO_TIME_MODE, false);
  engine::Node* bar = scene->getChildByName(GameScene::kVsBar);
  EXPECT_NE(bar->getChildByName("timeBarBackground0"), nullptr);
  EXPECT_NE(bar->getChildByName("timeBarBackground1"), nullptr);
  EXPECT_EQ(bar->getChildByName("timeBarBackground"), nullptr);
  EXPECT_NE(bar->getChildByName(GameScene::kUserAvatarBg), nullptr);
  EXPECT_NE(bar->getChildByName(GameScene::kCompetitorAvatarBg), nullptr);
  std::vector<std::string> texts;
  // The name label is searched for by its text among all labels of the bar.
  for (engine::Node* child : bar->getChildren())
    if (auto* label = dynamic_cast<engine::Label*>(child)) texts.push_back(label->getString());
  // The cut counts letters, not bytes: only the final h is dropped. Eighteen bytes would have
  // ended inside the ồ of the third word.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Nguyễn Thị Hồng Án"), texts.end())
      << "the first 18 letters of the name";
  // Here true means the player, the reverse of getScore() and getGameBoard(), where false does.
  scene->updateUserScore(7, true);
  EXPECT_EQ(textOf(GameScene::kUserScoreLabel), "07");
  scene->updateUserScore(123, false);
  EXPECT_EQ(textOf(GameScene::kOpponentScoreLabel), "123");

  // A second scene in the other mode: one shared bar without a number replaces the two numbered
  // ones, so the versus bar is looked up anew.
  open(SOLO_SCORE_MODE, false);
  bar = scene->getChildByName(GameScene::kVsBar);
  EXPECT_NE(bar->getChildByName("timeBarBackground"), nullptr);
  EXPECT_EQ(bar->getChildByName("timeBarBackground0"), nullptr);
}

TEST_F(GameSceneViewTest, ItemsAreSpentFiveTimesAtMostAndNoneLeftOpensTheShop) {
  user()->setHintItemNum(3, UserManager::SAVE_LOCAL);
  // Eight is more than the five uses a match allows, so the limit is reached with stock left; the
  // three hints run out before their limit.
  user()->setShuffleItemNum(8, UserManager::SAVE_LOCAL);
  open(SOLO_SCORE_MODE);
  engine::Node* hint = scene->getChildByName(GameScene::kHintButton);
  engine::Node* shuffle = scene->getChildByName(GameScene::kShuffleButton);
  for (int i = 0; i < 3; ++i) {
    // Each hint waits up to 2 s for the board to offer a pair, so that every press has something
    // to point at.
    ASSERT_TRUE(
        stepUntil([this] { return scene->getGameBoard(false)->getSuggestZunkel().size() == 2; }, 2.0));
    scene->onHintButtonPressed(hint);
  }
  EXPECT_EQ(user()->getHintItemNum(), 0);
  EXPECT_EQ(badgeOf(hint), "00");
  EXPECT_TRUE(hint->getChildByName(GUIManager::kAddIcon)->isVisible()) << "the plus shows at once";
  step(1.1);
  EXPECT_FALSE(hint->getChildByName(GameScene::kRemainingItemNumber)->isVisible())
      << "the badge hides after its bounce";
  // This is the fourth press, still under the limit of five, so it is the empty stock that leads
  // to the shop.
  scene->onHintButtonPressed(hint);
  EXPECT_EQ(VersusOutsideCalls::record().shops, 1) << "none left: the shop";

  for (int i = 0; i < 5; ++i) {
    scene->onShuffleButtonPressed(shuffle);
    step(0.2);
  }
  // Five uses take 8 down to 3. With three left, the refusal of the next press can only come from
  // the limit.
  EXPECT_EQ(user()->getShuffleItemNum(), 3);
  scene->onShuffleButtonPressed(shuffle);
  EXPECT_EQ(user()->getShuffleItemNum(), 3) << "the sixth use in a match spends nothing";
  EXPECT_EQ(VersusOutsideCalls::record().toasts, 1);
  EXPECT_NE(VersusOutsideCalls::record().lastToast.find('5'), std::string::npos);

  // A purchase: the badges follow the stored counts, the plus goes.
  user()->setHintItemNum(4, UserManager::SAVE_LOCAL);
  // Changing the stored count does not redraw the badge; this call does, and it also brings back
  // the badge hidden earlier.
  scene->updateUIWhenSupportItemChanged(true, true, true);
  EXPECT_EQ(badgeOf(hint), "04");
  EXPECT_TRUE(hint->getChildByName(GameScene::kRemainingItemNumber)->isVisible());
  EXPECT_FALSE(hint->getChildByName(GUIManager::kAddIcon)->isVisible());
}

TEST_F(GameSceneViewTest, TheOpponentsCountersShowItsRecordAndOnlyTheHintOneChanges) {
  AIPlayer record;
  record.hintItemNum = 0;
  record.shuffleItemNum = 12;
  // The record is stored before the scene opens because the counters are filled while it is built.
  user()->setAIPlayer(record);
  open(SOLO_SCORE_MODE, false);
  engine::Node* hint = competitor()->getChildByName(GameScene::kHintButton);
  engine::Node* shuffle = competitor()->getChildByName(GameScene::kShuffleButton);
  EXPECT_EQ(badgeOf(hint), "00");
  EXPECT_TRUE(hint->getChildByName(GameScene::kRemainingItemNumber)->isVisible()) << "never hidden";
  EXPECT_EQ(badgeOf(shuffle), "12");
  record.hintItemNum = 3;
  record.shuffleItemNum = 1;
  user()->setAIPlayer(record);
  scene->updateUIWhenSupportItemOfAIChanged(true, false, false);
  EXPECT_EQ(badgeOf(hint), "03");
  // The stored shuffle count is now 1, yet the badge keeps 12: only the hint flag was passed.
  EXPECT_EQ(badgeOf(shuffle), "12");
}

TEST_F(GameSceneViewTest, TheMoreBarLightOffSettingsAndTheExitConfirmation) {
  open(SOLO_SCORE_MODE);
  engine::Node* bar = find(GameScene::kMoreBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isVisible());
  ASSERT_TRUE(tap(GameScene::kMoreButton));
  EXPECT_TRUE(bar->isVisible());
  engine::Node* background = scene->getChildByName(GameScene::kBackground);
  ASSERT_TRUE(tap(GameScene::kLightOffButton));
  EXPECT_EQ(background->getOpacity(), 0);
  ASSERT_TRUE(tap(GameScene::kLightOffButton));
  EXPECT_EQ(background->getOpacity(), 204);
  ASSERT_TRUE(tap(GameScene::kSettingsButton));
  EXPECT_EQ(VersusOutsideCalls::record().settings, 1);

  ASSERT_TRUE(tap(GameScene::kExitButton));
  step(1.0);  // the popup's entrance
  ASSERT_NE(find(CommonPopup::kBackButton), nullptr);
  ASSERT_TRUE(tap(CommonPopup::kBackButton));
  step(1.0);
  EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene) << "back leaves the match running";
  EXPECT_FALSE(scene->isMatchEnded());
  // The handler is called directly, with no sender, to ask again after the first confirmation was
  // dismissed.
  scene->onBack(nullptr);
  step(1.0);
  ASSERT_TRUE(tap(CommonPopup::kOkButton));
  step(2 * kFrameSeconds);
  EXPECT_EQ(VersusOutsideCalls::record().mainMenus, 1);
  EXPECT_NE(engine::Director::getInstance()->getRunningScene(), scene);
  // Leaving does not settle the stake itself; it stays at risk until a menu charges it.
  EXPECT_EQ(MatchStake::atRisk(), 2000) << "the next menu charges it";
}

// The back key asks the exit question once, over a match that goes on; pressed again while it shows,
// nothing more is added; OK leaves for the menu.
TEST_F(GameSceneViewTest, TheBackKeyAsksOnceWhetherToLeave) {
  open(SOLO_SCORE_MODE);
  pressBack();
  step(1.0);  // the popup's entrance
  EXPECT_TRUE(shown(GameScene::kExitConfirmPopup));
  pressBack();
  step(1.0);
  // The popup is a direct child of the scene, so a second one would raise this count to 2.
  EXPECT_EQ(countOf<CommonPopup>(scene), 1) << "a second press adds no second confirmation";
  EXPECT_FALSE(scene->isMatchEnded());
  ASSERT_TRUE(tap(CommonPopup::kOkButton));
  step(2 * kFrameSeconds);
  EXPECT_EQ(VersusOutsideCalls::record().mainMenus, 1);
}

TEST_F(GameSceneViewTest, OnlyTheLastIconSentWithinASecondCanBeAnswered) {
  open(SOLO_SCORE_MODE);
  engine::Node* bar = scene->getChildByName(GameScene::kVsBar);
  const std::string userIcon = std::string(GameScene::kSentChatIcon) + "|" + GameScene::kUserAvatarBg;
  const std::string opponentIcon =
      std::string(GameScene::kSentChatIcon) + "|" + GameScene::kCompetitorAvatarBg;
  ASSERT_TRUE(tapIcon("icon03.png"));
  step(0.5);
  ASSERT_TRUE(tapIcon("icon04.png"));
  EXPECT_EQ(countNamed(bar, userIcon), 2) << "both show over the player's avatar";
  // The first draw decides whether the opponent answers, 20 being yes and 21 no; the second is a
  // zero-based index into the candidates. The script is set before the second icon's answer falls
  // due.
  engine::scriptRandom({20, 1});  // the answer is given, the second candidate
  // Now 0.9 s after the second icon but 1.4 s after the first: an answer to the first would
  // already show, so the second icon cancelled it.
  step(0.9);
  EXPECT_EQ(countNamed(bar, opponentIcon), 0);
  step(0.2);
  EXPECT_EQ(countNamed(bar, opponentIcon), 1) << "one answer, for the second icon, 1 s after it";
  // Waiting past 1.8 s clears both sides, so the zero expected in the no-answer case below cannot
  // be confused with a leftover icon.
  step(2.0);
  EXPECT_EQ(countNamed(bar, opponentIcon), 0) << "an icon shows for 1.8 s";
  EXPECT_EQ(countNamed(bar, userIcon), 0);
  engine::scriptRandom({21});  // no answer
  ASSERT_TRUE(tapIcon("icon01.png"));
  // Long enough to pass the 1 s delay, and short enough that an answer would still be on show.
  step(1.2);
  EXPECT_EQ(countNamed(bar, opponentIcon), 0);
}

TEST_F(GameSceneViewTest, TheLastChatIconCanBeScrolledWhollyIntoTheList) {
  open(SOLO_SCORE_MODE);
  auto* list = dynamic_cast<engine::ui::ListView*>(scene->getDescendantByName(GameScene::kChatIconList));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getItems().size(), 15u);
  list->jumpToRight();
  step(kFrameSeconds);
  const engine::ui::Widget* last = list->getItems().back();
  // The icon's right edge goes through world space into the list's own coordinates, which includes
  // the scroll offset; the half unit allowed below absorbs rounding.
  const engine::Vec2 right = list->convertToNodeSpace(
      last->convertToWorldSpace(engine::Vec2(last->getContentSize().width, 0)));
  EXPECT_LE(right.x, list->getContentSize().width + 0.5f) << "the last icon is cut at the list's edge";
}

// The candidates come from a static function of icon and second, so no scene or fixture is needed.
TEST(GameSceneChatRepliesTest, TheAnswersOfEachIcon) {
  struct Case {
    int icon;
    int second;
    std::vector<int> answers;
  };
  const Case cases[] = {
      {1, 85, {1, 2}},     {2, 86, {15, 14}},     {3, 0, {9, 12, 15}},   {4, 0, {8, 12, 11, 13, 15}},
      {5, 0, {9, 12, 15}}, {6, 0, {8, 14, 2, 1}}, {7, 0, {1, 2, 8, 15}}, {8, 0, {7, 8, 15}},
      {9, 0, {8, 15}},     {15, 99, {8, 15}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon);
    // Comparing vectors checks the order too, which matters because the answer is picked by index.
    EXPECT_EQ(GameScene::chatReplyCandidates(c.icon, c.second), c.answers);
  }
}

TEST_F(GameSceneViewTest, TheTileSetAndLanguageRefreshes) {
  open(SOLO_SCORE_MODE);
  // Gives the frame of the tile's picture, or null without one. The frames are compared as
  // pointers, so a changed skin shows as a different frame object.
  auto iconFrame = [](engine::Node* button) {
    auto* icon = button->getChildByName<engine::Sprite>(GameScene::kAnimal);
    return icon != nullptr ? icon->getSpriteFrame() : nullptr;
  };
  engine::Node* mine = scene->getTileButton(13, false);
  engine::Node* theirs = scene->getTileButton(13, true);
  const auto* myBefore = iconFrame(mine);
  const auto* theirsBefore = iconFrame(theirs);
  // Switches to whichever of the two sets is not in use, so the test does not depend on the
  // default.
  user()->setTileSetType(user()->getTileSetType() == TILE_SET_3D_ANIMALS ? TILE_SET_2D_ANIMALS
                                                                         : TILE_SET_3D_ANIMALS);
  scene->updateUIWhenTileSetChanged();
  EXPECT_NE(iconFrame(mine), myBefore) << "the player's tiles are re-skinned";
  EXPECT_EQ(iconFrame(theirs), theirsBefore) << "the opponent keeps its set";

  LanguageManager::getInstance()->setCurrentLanguage("vi");
  scene->updateUIWhenLanguageChanged();
  // text() reads the language just set, so the expected strings are the new ones, and the labels
  // match only if the refresh rewrote them with stake and level kept.
  EXPECT_EQ(textOf(GameScene::kBetMoneyLabel), text("STR_BET") + " : 2K");
  EXPECT_EQ(textOf(GameScene::kExitButton), text("STR_EXIT"));
  EXPECT_EQ(textOf(GameScene::kUserLevelLabel), text("STR_LEVEL2") + ":01");
}

}  // namespace
