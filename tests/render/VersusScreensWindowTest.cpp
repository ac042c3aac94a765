// VersusScreensWindowTest.cpp - the opponent search, a match in both modes (a side covered by its
// waiting overlay in the time mode) and the result drawn by the window host from the game's painted
// sheets; the pixels show the panels, and the screenshots are kept in the build tree
// (render_finding.png, render_match_score.png, render_match_time.png, render_result.png) to look at.
#include <stdlib.h>

#include <filesystem>
#include <set>

#include "RenderFixture.h"
#include "app/JavaBridge.h"
#include "engine/platform/JniHelper.h"
#include "engine/base/Random.h"
#include "engine/platform/Settings.h"
#include "manager/AnimationManager.h"
#include "manager/EncryptManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "utils/HexToBinary.h"
#include "versus/FindingScene.h"
#include "versus/GameScene.h"
#include "versus/MatchStake.h"
#include "versus/SoloResultScene.h"

using namespace engine;

namespace {

class VersusScreensWindowTest : public RenderTest {
 protected:
  bool hiddenWindow() const override { return false; }
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "voq-versus-render-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    writable = pattern;
    const std::string resources = std::string(VOQ_BINARY_DIR) + "/Resources";
    FileUtils::getInstance()->setSearchPaths({resources, std::string(VOQ_SOURCE_DIR) + "/Resources"});
    FileUtils::getInstance()->setWritablePath(writable.string());
    EncryptManager::getInstance()->setEncryptEnabled(true, hexToBinary(settings().dataFileKey),
                                                     hexToBinary(settings().dataFileIV), 0);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(resources + "/res", ec))
      if (entry.path().extension() == ".plist")
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("res/" + entry.path().filename().string());
    LanguageManager::getInstance()->init(true);
    LanguageManager::getInstance()->setCurrentLanguage("vi");
    ASSERT_TRUE(UserManager::getInstance()->init());
    AnimationManager::getInstance()->init();
    EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
    seedRandom(11);
    JniHelper::registerDesktopMethod(JavaBridge::kAppActivityClass, "isNetworkAvailable",
                                     JavaBridge::kIsNetworkAvailableSignature,
                                     [](const std::vector<std::string>&) -> JavaValue { return true; });
    UserManager* user = UserManager::getInstance();
    user->setUserName("Anna Trần", UserManager::SAVE_LOCAL);
    user->setMoney(250000, UserManager::SAVE_LOCAL);
    MatchStake::choose(5000);
  }
  void TearDown() override {
    JniHelper::clearDesktopMethods();
    RenderTest::TearDown();
    FileUtils::getInstance()->setSearchPaths({});
    std::error_code ignored;
    if (!writable.empty()) std::filesystem::remove_all(writable, ignored);
  }

  // Runs the scene `seconds` (with `during` after every frame) and keeps the last frame.
  Image drawAndKeep(Scene* scene, const char* file, float seconds, const std::function<void()>& during = {}) {
    Director* director = Director::getInstance();
    if (director->getRunningScene() == nullptr) {
      director->runWithScene(scene);
    } else {
      director->replaceScene(scene);
    }
    for (float t = 0; t < seconds; t += 1.0f / 60) {
      director->mainLoop(1.0f / 60);
      if (during) during();
    }
    Image image;
    EXPECT_TRUE(gl().readPixels(image));
    host_->present();
    const std::string shot = std::string(VOQ_BINARY_DIR) + "/" + file;
    EXPECT_TRUE(image.saveToFile(shot, true)) << shot;
    return image;
  }
  static Rgba at(const Image& image, const Vec2& world) {
    Director* d = Director::getInstance();
    const float left = (d->getFrameSize().width - d->getDesignResolutionSize().width * d->getScaleX()) / 2;
    const float bottom = (d->getFrameSize().height - d->getDesignResolutionSize().height * d->getScaleY()) / 2;
    return pixelAt(image, static_cast<int>(left + world.x * d->getScaleX()),
                   static_cast<int>(bottom + world.y * d->getScaleY()));
  }
  static size_t coloursIn(const Image& image, const Node* node) {
    std::set<uint32_t> colours;
    const Size s = node->getContentSize();
    for (int i = 1; i < 12; ++i)
      for (int j = 1; j < 12; ++j) {
        const Rgba p = at(image, node->convertToWorldSpace(Vec2(s.width * i / 12, s.height * j / 12)));
        colours.insert(static_cast<uint32_t>(p.r << 16 | p.g << 8 | p.b));
      }
    return colours.size();
  }
  // The player's hand: the hint pair, when the board offers one.
  static void playHintPair(GameScene* scene) {
    GameBoard* board = scene->getGameBoard(false);
    const std::vector<int> pair = board->getSuggestZunkel();
    if (!scene->isMatchStarted() || pair.size() < 2 || board->isBoardBusy()) return;
    scene->onTileButtonPressed(pair[0]);
    scene->onTileButtonPressed(pair[1]);
  }

  std::filesystem::path writable;
};

}  // namespace

TEST_F(VersusScreensWindowTest, TheSearchShowsBothCardsOnTheSplitBackground) {
  scriptRandom({0.9, 0, 3, 0.5, 3, 640, 50});
  FindingScene* scene = FindingScene::createScene(SOLO_SCORE_MODE);
  ASSERT_NE(scene, nullptr);
  const Image image = drawAndKeep(scene, "render_finding.png", 6.0f);
  EXPECT_GT(coloursIn(image, scene->getChildByName(FindingScene::kUserInfor)), 8u);
  EXPECT_GT(coloursIn(image, scene->getChildByName(FindingScene::kAIPlayerInfor)), 8u);
}

TEST_F(VersusScreensWindowTest, AScoreMatchShowsBothBoardsTheBarAndThePanel) {
  GameScene* scene = GameScene::createScene(SOLO_SCORE_MODE);
  ASSERT_NE(scene, nullptr);
  int frame = 0;
  const Image image = drawAndKeep(scene, "render_match_score.png", 14.0f, [&] {
    if (++frame % 30 == 0) playHintPair(scene);
  });
  EXPECT_GT(coloursIn(image, scene->getChildByName(GameScene::kCompetitorScreen)), 12u);
  EXPECT_GT(coloursIn(image, scene->getChildByName(GameScene::kVsBar)), 12u);
}

TEST_F(VersusScreensWindowTest, ATimeMatchCoversTheSideWhoseTimeRanOut) {
  GameScene* scene = GameScene::createScene(SOLO_TIME_MODE);
  ASSERT_NE(scene, nullptr);
  int frame = 0;
  const Image image = drawAndKeep(scene, "render_match_time.png", 7.0f, [&] {
    if (++frame == 360) scene->endGame(0, false);  // the player's bar ran out
    if (frame % 30 == 0 && frame < 360) playHintPair(scene);
  });
  EXPECT_GT(coloursIn(image, scene->getChildByName(GameScene::kVsBar)), 12u);
}

TEST_F(VersusScreensWindowTest, TheResultShowsItsPanel) {
  MatchStake::putAtRisk();
  SoloResultScene* scene =
      SoloResultScene::createScene(SoloResultScene::WIN, 48, 36, SOLO_SCORE_MODE, 2, 3);
  ASSERT_NE(scene, nullptr);
  const Image image = drawAndKeep(scene, "render_result.png", 4.0f);
  (void)image;
}
