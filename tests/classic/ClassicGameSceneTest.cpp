// ClassicGameSceneTest.cpp - the level scene on the real Director: layout by band, support items by
// count, the light-off button, wood breaking and obstacle touches on a board from a picture, time
// away and the away-too-long popup, and the timer under a lost connection or without its particle.
#include <gtest/gtest.h>

#include "ClassicLevelTest.h"
#include "classic/ClassicGameScene.h"
#include "classic/ClassicLosingLayer.h"
#include "engine/base/Log.h"
#include "engine/platform/AudioEngine.h"
#include "engine/scene/EventDispatcher.h"
#include "menus/MainMenuScene.h"
#include "ui/CommonPopup.h"

namespace {

// An empty fixture of its own name, so these tests form their own suite while startLevel,
// waitForPlay, item and tapNode come from the shared level fixture.
class ClassicGameSceneTest : public classictest::ClassicLevelTest {};

// Letters are animal types (A = 1 ...), W wood, M metal, '.' empty; the picture is the 6 x 12
// playfield, the border is added around it.
std::vector<int> typesFromPicture(const std::vector<std::string>& rows) {
  // 14 is the 12 playfield columns plus one border cell on each side, and the 8 rows allocated
  // below are the 6 playfield rows plus a border row above and below. The picture must fit in 6 x
  // 12: a wider row would write into the border, and then into the next row.
  const int width = 14;
  std::vector<int> types(width * 8, 0);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
      const char ch = rows[r][c];
      int type = 0;
      // Any character without a match here stays 0, so '.' and the cells after a short row's end
      // come out equally empty.
      if (ch == 'W') type = 42;
      if (ch == 'M') type = 43;
      if (ch >= 'A' && ch <= 'H') type = ch - 'A' + 1;
      // The + 1 on both axes skips the border. The picture's first letter (r = 0, c = 0) lands at
      // index 1 + 1 * 14 = 15.
      types[(c + 1) + (r + 1) * width] = type;
    }
  }
  return types;
}

}  // namespace

// One level from the narrowest board and one from the widest, so places are checked both at full
// scale and shrunk. On level 68 a cell is 69 x 0.826 = 57 wide, which puts the left border at 148
// - 57 = 91.
TEST_F(ClassicGameSceneTest, EveryCellGetsItsPlaceAndEveryPlayfieldCellItsTile) {
  struct Case {
    int level;
    int cols;
    float firstX;
    float topY;
    float scale;
  };
  for (const Case& c : {Case{0, 12, 286, 622.5f, 1.0f}, Case{68, 20, 148, 632.5f, 0.82608694f}}) {
    SCOPED_TRACE(c.level);
    ClassicGameScene* scene = startLevel(c.level);
    ASSERT_NE(scene, nullptr);
    GameBoard* board = scene->getGameBoard();
    ASSERT_EQ(board->getWidth(), c.cols + 2);
    // Indices run row by row over the bordered width, so 1 + 1 * (cols + 2) is row 1, column 1:
    // index 15 on level 0 and 23 on level 68.
    EXPECT_FLOAT_EQ(board->getAtPosGameboard(1 + 1 * (c.cols + 2))->position.x, c.firstX);
    EXPECT_FLOAT_EQ(board->getAtPosGameboard(1 + 1 * (c.cols + 2))->position.y, c.topY);
    // The border too: paths turn there.
    EXPECT_FLOAT_EQ(board->getAtPosGameboard(0)->position.x, c.firstX - 69 * c.scale);
    EXPECT_FLOAT_EQ(board->getAtPosGameboard(0)->position.y, c.topY + 70 * c.scale);
    int buttons = 0;
    for (ZunkelObject* cell : board->getArrayZunkel()) {
      EXPECT_FLOAT_EQ(cell->size.width, 69 * c.scale);
      EXPECT_FLOAT_EQ(cell->size.height, 70 * c.scale);
      engine::Node* button = scene->getTileButton(cell->index);
      // Border cells have a position and a size but must have no button; a playfield cell must
      // have one.
      EXPECT_EQ(button != nullptr, board->isPlayfield(cell->index)) << cell->index;
      buttons += button != nullptr;
      if (button != nullptr) {
        EXPECT_NE(button->getChildByName(ClassicGameScene::kAnimal), nullptr);
      }
    }
    // Six rows of buttons: 72 on level 0 and 120 on level 68.
    EXPECT_EQ(buttons, 6 * c.cols);
    // The label counts from 1 and pads to two digits, while the stored level counts from 0.
    EXPECT_EQ(textOf(ClassicGameScene::kLevelLabel), c.level == 0 ? "01" : "69");
  }
}

// A level start and its intro stay quiet about the tiles: nothing per tile button reaches the log.
TEST_F(ClassicGameSceneTest, ALevelStartLogsNoLinePerTile) {
  // The sink below writes into this local vector by reference, so it must not outlive the test.
  std::vector<std::string> lines;
  const engine::LogSink previous =
      engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
  ClassicGameScene* scene = startLevel(68);
  waitForPlay();
  // The previous sink goes back before the first assertion that can leave the test, otherwise a
  // failure would leave a sink pointing at a destroyed vector.
  engine::setLogSink(previous);
  ASSERT_NE(scene, nullptr);
  for (const std::string& line : lines)
    EXPECT_EQ(line.find(ClassicGameScene::kTileButtonPrefix), std::string::npos) << line;
}

// Three counts cover the branches: with 0 the shop opens and nothing is spent, with 1 the last
// item is used and the add icon takes the badge's place, with 5 the badge stays and 4 remain.
TEST_F(ClassicGameSceneTest, SupportItemsByCount) {
  struct Case {
    int count;
    int storedAfter;
    bool shopOpened;
    bool addIconShown;
    bool badgeShownAfter;
  };
  for (const Case& c :
       {Case{0, 0, true, true, false}, Case{1, 0, false, true, false}, Case{5, 4, false, false, true}}) {
    SCOPED_TRACE(c.count);
    UserManager::getInstance()->setHintItemNum(c.count, UserManager::SAVE_LOCAL);
    // The record of outside calls is shared by the loop's passes, so it is cleared before each
    // one; otherwise the shop opened for count 0 would still be counted for count 1.
    ClassicOutsideCalls::record() = {};
    ClassicGameScene* scene = startLevel(0);
    ASSERT_NE(scene, nullptr);
    waitForPlay();
    engine::Node* hint = item(scene, ClassicGameScene::kHintButton);
    ASSERT_TRUE(tapNode(hint));
    EXPECT_EQ(stored("hintItemNum"), c.storedAfter);
    EXPECT_EQ(ClassicOutsideCalls::record().shops, c.shopOpened ? 1 : 0);
    EXPECT_EQ(hint->getChildByName(ClassicGameScene::kAddIcon)->isVisible(), c.addIconShown);
    step(0.6);  // the badge's two pulses
    EXPECT_EQ(hint->getChildByName(ClassicGameScene::kRemainingItemNumber)->isVisible(), c.badgeShownAfter);
    // A used hint marks the board's pair.
    const std::vector<int> pair = scene->getGameBoard()->getSuggestZunkel();
    const bool marked =
        scene->getTileButton(pair[0])->getChildByName(ClassicGameScene::kHintEffect) != nullptr;
    // The mark appears exactly when an item was spent: opening the shop must not give a free hint.
    EXPECT_EQ(marked, !c.shopOpened);
  }
}

// Only about five seconds have been played when the item is used, less than it gives back, so the
// clock has to stop at 0 instead of turning negative.
TEST_F(ClassicGameSceneTest, AddingTimeNeverGoesBelowZeroAndSaysSo) {
  UserManager::getInstance()->setAddingTimeItemNum(3, UserManager::SAVE_LOCAL);
  ClassicGameScene* scene = startLevel(0);
  waitForPlay();
  step(5.0);
  ASSERT_TRUE(tapNode(item(scene, ClassicGameScene::kAddingTimeButton)));
  // Read straight after the tap, with no step between, because the running timer would move the
  // clock off 0 again.
  EXPECT_FLOAT_EQ(scene->getClock().elapsed, 0.0f);
  EXPECT_EQ(stored("addingTimeItemNum"), 2);
  engine::Node* toast = scene->getChildByName("toastLayer");
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->getLocalZOrder(), 7);
}

// The level starts with the tutorial flag off, which is what brings up the hand button; the first
// press must remove the hand and store the flag.
TEST_F(ClassicGameSceneTest, LightOffCyclesTheBackgroundAndEndsTheTutorialOnce) {
  ClassicGameScene* scene = startLevel(0, false);
  engine::Node* background = scene->getChildByName(ClassicGameScene::kBackground);
  ASSERT_NE(find(ClassicGameScene::kHandButton), nullptr);
  // The opacity before any press is the first entry, so the list holds five values for four
  // presses.
  std::vector<int> seen{background->getOpacity()};
  for (int press = 0; press < 4; ++press) {
    ASSERT_TRUE(tap(ClassicGameScene::kLightOffButton));
    seen.push_back(background->getOpacity());
    // Only the first press is followed by reopening the bar. The three later presses tap the
    // light-off button without it, so the bar is expected to stay open from then on.
    if (press == 0) {
      EXPECT_EQ(find(ClassicGameScene::kHandButton), nullptr);
      EXPECT_FALSE(shown(ClassicGameScene::kMoreBar));
      ASSERT_TRUE(tap(ClassicGameScene::kMoreButton));  // the bar opens again by the more button
    }
  }
  // The starting 127 is never returned to: after the first press the background alternates between
  // 0 and 204.
  EXPECT_EQ(seen, (std::vector<int>{127, 0, 204, 0, 204}));
  EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey(ClassicGameScene::kLightOffTutorialKey));
}

// Wood breaks only when it touches a removed tile. The board is drawn so that each removed A has
// wood beside it, one of them has wood below and the other has metal below. The two Bs stay
// behind, so this match does not clear the board.
TEST_F(ClassicGameSceneTest, RemovingATileBreaksItsStandingWoodenNeighboursOnly) {
  ClassicGameScene* scene = startLevel(0);
  // W A A W          the pair of As joins; the three Ws beside them break, the M stays
  // . W M .
  // B . . B
  scene->useBoard(
      GameBoard::createFromTypes(41, 14, 8, 0, false, typesFromPicture({"WAAW", ".WM.", "B..B"})));
  waitForPlay();
  GameBoard* board = scene->getGameBoard();
  // Row and column count the border, so the picture's first letter is cell(1, 1), not cell(0, 0).
  auto cell = [](int row, int column) { return column + row * 14; };
  // clickAction is called directly, as two picks of the same animal. The second pick completes the
  // pair and triggers the breaking.
  scene->clickAction(cell(1, 2));
  scene->clickAction(cell(1, 3));
  // Left of the first A, right of the second A, and below the first A.
  for (int wood : {cell(1, 1), cell(1, 4), cell(2, 2)}) {
    EXPECT_FALSE(board->getAtPosGameboard(wood)->alive) << wood;
    EXPECT_FALSE(scene->getTileButton(wood)->isVisible()) << wood;
  }
  EXPECT_TRUE(board->getAtPosGameboard(cell(2, 3))->alive) << "metal never breaks";
  // The 2 points are the pair's own; three broken woods would show here if they scored.
  EXPECT_EQ(scene->getLevelScore(), 2) << "broken wood scores nothing";

  // Touching an obstacle selects nothing.
  ASSERT_TRUE(tapAt(engine::EventDispatcher::worldCenterOf(scene->getTileButton(cell(2, 3)))));
  EXPECT_FALSE(board->getAtPosGameboard(cell(2, 3))->selected);
  EXPECT_TRUE(board->getSelection().empty());
}

// Absences add up over one attempt. In the second case 100 + 90 = 190 s passes the 180 s
// allowance, so the second absence ends the attempt and is not charged, leaving 100. In the third
// case 170 s is within the allowance, but the clock stops at the level's 120 s limit.
TEST_F(ClassicGameSceneTest, TimeAwayIsChargedOnceAndEndsTheAttemptAtTheLimit) {
  struct Case {
    const char* name;
    std::vector<double> absences;
    float elapsed;
    bool ended;
  };
  const Case kCases[] = {
      {"30 s then 10 s", {30, 10}, 40, false},
      {"100 s then 90 s", {100, 90}, 100, true},
      {"170 s, capped at the limit", {170}, 120, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClassicGameScene* scene = startLevel(0);
    waitForPlay();
    // The clock has already taken a few steps by now, so expectations are relative to this
    // reading.
    const float before = scene->getClock().elapsed;
    for (double away : c.absences) {
      scene->onPause(false);
      EXPECT_NE(scene->getChildByName(ClassicGameScene::kWaittingLayer), nullptr);
      // This moves the clock without running frames, so the time is seen only through the pause
      // and the resume, not through the level timer.
      engine::Clock::advance(away);
      scene->onResume(false);
    }
    // The cap matters for the third case: a few tenths plus 170 would otherwise be expected far
    // past 120.
    EXPECT_NEAR(scene->getClock().elapsed, std::min(120.0f, before + c.elapsed), 0.01f);
    EXPECT_EQ(scene->getChildByName(ClassicGameScene::kAwayTooLongPopup) != nullptr, c.ended);
    // Just over the 0.5 s after which the waiting layer goes away. When the attempt has ended, the
    // layer has to remain under the popup.
    step(0.6);
    EXPECT_EQ(scene->getChildByName(ClassicGameScene::kWaittingLayer) != nullptr, c.ended)
        << "the waiting layer leaves 0.5 s after a return in time";
  }
}

// Pauses are counted: the time away is charged by the resume that matches the outermost pause,
// once for the whole period.
TEST_F(ClassicGameSceneTest, PausesNestAndAResumeWithoutAPauseDoesNothing) {
  ClassicGameScene* scene = startLevel(0);
  waitForPlay();
  const float before = scene->getClock().elapsed;
  // A resume with no pause before it must charge nothing and must not upset the count for the
  // nested pauses that follow.
  scene->onResume(false);
  EXPECT_FLOAT_EQ(scene->getClock().elapsed, before);
  scene->onPause(false);
  scene->onPause(false);
  engine::Clock::advance(20);
  scene->onResume(false);
  EXPECT_FLOAT_EQ(scene->getClock().elapsed, before) << "the outer pause is still on";
  scene->onResume(false);
  // All 20 s are charged here, although the inner resume came after the same 20 s and charged
  // none.
  EXPECT_NEAR(scene->getClock().elapsed, before + 20, 0.01f);
  // Network pauses are not this scene's business.
  const float after = scene->getClock().elapsed;
  // The flag marks a network pause. The 50 s that pass between the two calls must leave the clock
  // alone.
  scene->onPause(true);
  engine::Clock::advance(50);
  scene->onResume(true);
  EXPECT_FLOAT_EQ(scene->getClock().elapsed, after);
}

// The connection popup may restart only a timer that was running for play. The three phases are
// the intro, play, and the time after the limit.
TEST_F(ClassicGameSceneTest, ALostConnectionHoldsTheTimerOnlyWhileTheLevelIsPlayed) {
  ClassicGameScene* scene = startLevel(0);
  // In the intro the timer does not run, and the connection's return does not start it.
  scene->showFailedConnectionPopup();
  scene->removeFailedConnectionPopup();
  EXPECT_FALSE(scene->isTimerRunning());
  waitForPlay();
  EXPECT_TRUE(scene->isTimerRunning());

  scene->showFailedConnectionPopup();
  EXPECT_TRUE(shown("failedConnectionPopup"));
  // Frames run for two seconds under the popup, so an unchanged reading proves that the timer is
  // held and not merely slow.
  const float held = scene->getClock().elapsed;
  step(2.0);
  EXPECT_FLOAT_EQ(scene->getClock().elapsed, held);
  scene->removeFailedConnectionPopup();
  EXPECT_TRUE(scene->isTimerRunning());

  // The level allows 120 s, so a bound of 125 is enough for the losing layer to appear and still
  // ends the wait if it never does.
  ASSERT_TRUE(
      stepUntil([scene] { return scene->getChildByName(ClassicGameScene::kLosingLayer) != nullptr; }, 125));
  scene->showFailedConnectionPopup();
  scene->removeFailedConnectionPopup();
  EXPECT_FALSE(scene->isTimerRunning()) << "out of time: only the losing layer's play restarts it";
}

// The label shows the stored run score plus this level's score: six pairs at 2 points give 12, so
// 300 becomes 312.
TEST_F(ClassicGameSceneTest, TheScoreLabelAddsTheLevelToTheRun) {
  UserManager::getInstance()->setCurrentScore(300);
  ClassicGameScene* scene = startLevel(0);
  waitForPlay();
  GameBoard* board = scene->getGameBoard();
  for (int pairs = 0; pairs < 6; ++pairs) {
    // The pair is asked for anew on each pass, because removing the previous one changes which
    // tiles can be joined.
    const std::vector<int> pair = board->getSuggestZunkel();
    scene->clickAction(pair[0]);
    scene->clickAction(pair[1]);
  }
  EXPECT_EQ(scene->getLevelScore(), 12);
  EXPECT_EQ(textOf(ClassicGameScene::kScoreLabel), "Score: 312");
}

// Leaving by the confirmation keeps level 3 and score 40 in storage, so the run can be taken up
// again from the menu.
TEST_F(ClassicGameSceneTest, TheExitConfirmationLeavesTheRunAsItWas) {
  UserManager::getInstance()->setCurrentScore(40);
  ClassicGameScene* scene = startLevel(3);
  ASSERT_NE(scene, nullptr);
  scene->onBack(nullptr);
  step(0.5);  // the popup zooms in
  ASSERT_TRUE(tap("okButton"));
  // One frame lets the director switch to the menu scene before it is looked up.
  step(testsupport::kFrameSeconds);
  EXPECT_NE(running<MainMenuScene>(), nullptr);
  EXPECT_EQ(storedClassic("currentLevel"), 3);
  EXPECT_EQ(storedClassic("currentScore"), 40);
  EXPECT_EQ(ClassicOutsideCalls::record().interstitials, 1);
}

// The back key asks the exit question once; pressed again while it shows, nothing more is added.
TEST_F(ClassicGameSceneTest, TheBackKeyAsksOnceWhetherToLeave) {
  ClassicGameScene* scene = startLevel(3);
  ASSERT_NE(scene, nullptr);
  waitForPlay();
  // Counts popups by type among the scene's direct children, so a second one is noticed even if it
  // has another name.
  auto popups = [scene] {
    int n = 0;
    for (engine::Node* child : scene->getChildren()) n += dynamic_cast<CommonPopup*>(child) != nullptr;
    return n;
  };
  // The recorder keeps earlier sounds too, so the test compares against a count taken before the
  // first press.
  auto clicks = [] {
    int n = 0;
    for (const engine::AudioCall& call : engine::AudioEngine::getRecorder()->calls())
      n += call.op == "playEffect" && call.path == "sound/click.mp3";
    return n;
  };
  const int clicksBefore = clicks();
  pressBack();
  step(0.5);  // the popup zooms in
  EXPECT_TRUE(shown(ClassicGameScene::kExitConfirmPopup));
  EXPECT_EQ(scene->getChildByName(ClassicGameScene::kExitConfirmPopup)->getLocalZOrder(), ClassicGameScene::kPopupZ);
  EXPECT_EQ(clicks(), clicksBefore + 1);
  pressBack();
  step(0.5);
  EXPECT_EQ(popups(), 1) << "a second press adds no second confirmation";
  // The ignored press is silent as well: no second click is played.
  EXPECT_EQ(clicks(), clicksBefore + 1);

  // The popup's own back button declines the question. The level must still be the running scene,
  // and the next back press must be able to ask again.
  ASSERT_TRUE(tap(CommonPopup::kBackButton));
  step(0.5);
  EXPECT_EQ(popups(), 0);
  EXPECT_EQ(running<ClassicGameScene>(), scene) << "closing the question leaves the level running";
  pressBack();
  step(0.5);
  EXPECT_EQ(popups(), 1) << "asked again once closed";
}

// A single absence of 181 s passes the 180 s allowance. The level must then stay frozen, take no
// touches, and leave only through the popup's button, with the stored run unchanged.
TEST_F(ClassicGameSceneTest, AwayTooLongFreezesTheLevelUntilItsOkLeadsToTheMenu) {
  UserManager::getInstance()->setCurrentScore(40);
  ClassicGameScene* scene = startLevel(3);
  waitForPlay();
  scene->onPause(false);
  engine::Clock::advance(181);
  scene->onResume(false);
  auto* popup = scene->getChildByName<engine::Node>(ClassicGameScene::kAwayTooLongPopup);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getLocalZOrder(), ClassicGameScene::kPauseZ);
  EXPECT_FALSE(scene->isTimerRunning());
  // Read after the return, so the steps below test only whether frames still move the clock.
  const float held = scene->getClock().elapsed;
  step(1.0);  // the popup zooms in; the level stays frozen under it
  EXPECT_FLOAT_EQ(scene->getClock().elapsed, held);
  // Tiles take no touch through the popup.
  GameBoard* board = scene->getGameBoard();
  const int tile = board->getSuggestZunkel()[0];
  // The result is not asserted, because the popup may take the touch; what counts is that the tile
  // stays unselected.
  tapNode(scene->getTileButton(tile));
  EXPECT_FALSE(board->getAtPosGameboard(tile)->selected);

  // The ok button hangs below the popup's background panel, so it has to be looked up in two
  // steps.
  engine::Node* panel = popup->getChildByName(CommonPopup::kBackground);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(tapNode(panel->getChildByName(CommonPopup::kOkButton)));
  step(testsupport::kFrameSeconds);
  EXPECT_NE(running<MainMenuScene>(), nullptr);
  EXPECT_EQ(storedClassic("currentLevel"), 3);
  EXPECT_EQ(storedClassic("currentScore"), 40);
}

// The bar's particle only decorates: a level without it still runs out of time.
TEST_F(ClassicGameSceneTest, TimeRunsOutWithoutTheBarsParticle) {
  ClassicGameScene* scene = startLevel(0);
  waitForPlay();
  engine::Node* bar =
      scene->getChildByName(ClassicGameScene::kTimeBarBackground)->getChildByName(ClassicGameScene::kTimeBar);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->getChildByName(ClassicGameScene::kFillingBarEffect), nullptr);
  // Removed while the timer is running, so each later bar update has to cope without the particle.
  bar->removeChildByName(ClassicGameScene::kFillingBarEffect);
  step(60.0);
  // The bar shows the share of time left: with 60 s used of 120 it stands at 50.
  EXPECT_NEAR(dynamic_cast<engine::ProgressTimer*>(bar)->getPercentage(),
              100.0f - scene->getClock().elapsed / 120.0f * 100.0f, 0.01f);
  // About 60 s are already used, so 65 more reach past the 120 s limit.
  ASSERT_TRUE(
      stepUntil([scene] { return scene->getChildByName(ClassicGameScene::kLosingLayer) != nullptr; }, 65.0));
  // Strictly greater, because a clock at exactly the limit still counts as in time. The bar shows
  // 0, not a negative value, once the limit is passed.
  EXPECT_GT(scene->getClock().elapsed, 120.0f);
  EXPECT_FLOAT_EQ(dynamic_cast<engine::ProgressTimer*>(bar)->getPercentage(), 0.0f);
  EXPECT_FALSE(scene->isTimerRunning());
}
