// OpponentFacesWindowTest.cpp - a bot opponent met through the local picture service shows a drawn
// face in the search, the match and the result; the frames are kept in the build tree
// (render_face_finding.png, render_face_match.png, render_face_result.png) to look at.
#include "VersusWindowFixture.h"
#include "manager/AnimationManager.h"
#include "manager/GameManager.h"
#include "manager/UserManager.h"
#include "tools/localserver/LocalServer.h"
#include "versus/FindingScene.h"
#include "versus/GameScene.h"
#include "versus/MatchStake.h"
#include "versus/SoloResultLayer.h"
#include "versus/SoloResultScene.h"

using namespace engine;

namespace {

class OpponentFacesWindowTest : public VersusWindowTest {
 protected:
  void readMorePackagedData() override {
    AnimationManager::getInstance()->init();
    GameManager::getInstance()->init();  // the configured bots
  }
  void SetUp() override {
    VersusWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The picture service of the local server, on a folder of its own.
    localserver::Options options;
    options.dataDir = writable / "server";
    server = std::make_unique<localserver::LocalServer>(options);
    ASSERT_TRUE(server->start());
    settings().pictureHost = server->url();
  }
  void TearDown() override {
    if (server) server->stop();
    VersusWindowTest::TearDown();
  }
  std::unique_ptr<localserver::LocalServer> server;
};

Node* findNamed(Node* node, const std::string& name) {
  if (node == nullptr || node->getName() == name) return node;
  for (Node* child : node->getChildren())
    if (Node* found = findNamed(child, name)) return found;
  return nullptr;
}

}  // namespace

TEST_F(OpponentFacesWindowTest, ABotHasAFaceInTheSearchTheMatchAndTheResult) {
  // A configured bot (the third), then the stake multiple and the score it shows.
  scriptRandom({0.2, 2, 0.5, 3, 640});
  const std::vector<CommonUserInfor> bots = GameManager::getInstance()->getFacebookAIers();
  ASSERT_GT(bots.size(), 2u);
  FindingScene* finding = FindingScene::createScene(SOLO_SCORE_MODE);
  ASSERT_NE(finding, nullptr);
  Image image = drawAndKeep(finding, "render_face_finding.png", 6.0f);
  Node* card = finding->getChildByName(FindingScene::kAIPlayerInfor);
  ASSERT_NE(card, nullptr);
  Node* border = card->getChildByName(FindingScene::kAvatarBg)->getChildByName(FindingScene::kAvatarBorder);
  ASSERT_NE(border->getChildByName(FindingScene::kAvatar), nullptr) << "the picture arrived and is shown";
  // A portrait has many colours where a flat square has its two.
  EXPECT_GT(coloursIn(image, border), 30u);

  // The search hands over to the match by itself.
  for (int frame = 0;
       frame < 600 && dynamic_cast<GameScene*>(Director::getInstance()->getRunningScene()) == nullptr;
       ++frame)
    Director::getInstance()->mainLoop(1.0f / 60);
  auto* match = dynamic_cast<GameScene*>(Director::getInstance()->getRunningScene());
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(UserManager::getInstance()->getAIPlayer().socialId, bots[2].socialId);
  image = drawAndKeep(match, "render_face_match.png", 3.0f);
  Node* competitor = findNamed(match, GameScene::kCompetitorAvatarBg);
  ASSERT_NE(competitor, nullptr);
  EXPECT_GT(coloursIn(image, competitor), 30u);

  MatchStake::putAtRisk();
  SoloResultScene* result =
      SoloResultScene::createScene(SoloResultScene::LOSE, 36, 48, SOLO_SCORE_MODE, 2, 3);
  ASSERT_NE(result, nullptr);
  image = drawAndKeep(result, "render_face_result.png", 4.0f);
  Node* photo = findNamed(result, SoloResultLayer::kAvatar);
  ASSERT_NE(photo, nullptr) << "the opponent's picture on its plate";
  EXPECT_GT(coloursIn(image, photo->getParent()), 30u);
}
