// GameSceneBoardView.cpp - how the match scene shows both boards: the tile buttons and their intros,
// the level labels, the selection and hint marks, lightning, removal and wood effects, the overlays.
#include <cstdio>

#include "board/TileImageTable.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Random.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "manager/AnimationManager.h"
#include "manager/EncryptManager.h"
#include "manager/EventLoggerManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
#include "ui/TileEffects.h"
#include "versus/GameScene.h"
#include "versus/GameSceneWidgets.h"
#include "voq_lib/VOQButton.h"
#include "voq_lib/VOQSpriteWithHue.h"

using namespace match_widgets;

namespace {

constexpr const char* kTileFrame = "gs/tile.png";
// The tile size is also the user's cell pitch: newLevelGame steps 66 per column and 70 per row, so
// neighbouring tiles touch with no gap. Changing it moves the whole board, not just the pictures.
constexpr float kTileWidth = 66.0f;
constexpr float kTileHeight = 70.0f;
constexpr int kIconTagBase = 100;
// Must agree with the switch in showTileWithIntroAnimation, which names 0 to 5 and leaves 6 to its
// default. With a larger count the extra numbers would repeat the default intro.
constexpr int kIntroCount = 7;
// Playfield rows run from 1 to 6 and columns from 1 to 10, which makes 60 cells. Cells outside
// these ranges are the border and get no button.
constexpr int kRows = 6;
constexpr int kColumns = 10;

std::string tileButtonName(int cell, bool isAI) {
  return (isAI ? GameScene::kOpponentTileButtonPrefix : GameScene::kTileButtonPrefix) + std::to_string(cell);
}

// Gives null when the description comes back empty or the particle cannot be made, so callers have
// to test the result. A frame missing from the cache is no failure: the particle then keeps the
// picture its description gave it.
engine::ParticleSystem* encryptedParticle(const std::string& plist, const std::string& frame) {
  engine::ValueMap description = EncryptManager::getInstance()->getValueMapFromEncryptedFile(plist);
  if (description.empty()) return nullptr;
  engine::ParticleSystem* particle = engine::ParticleSystem::create(description);
  if (particle == nullptr) return nullptr;
  if (engine::SpriteFrame* picture = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame))
    particle->setDisplayFrame(picture);
  return particle;
}

engine::Animation* animationNamed(const char* name) {
  return engine::AnimationCache::getInstance()->getAnimation(name);
}

// The icon of a cell type: animals at half size, the obstacle pictures whole.
void setIcon(engine::Node* button, const std::vector<std::string>& images, int type, int woodType,
             bool rescale) {
  // Types count from 1, so type 1 takes images[0]. With a null button, a missing icon or a type
  // outside the list, nothing is changed, not even the scale.
  auto* icon = button != nullptr ? button->getChildByName<engine::Sprite>(GameScene::kAnimal) : nullptr;
  if (icon == nullptr || type < 1 || type > static_cast<int>(images.size())) return;
  if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(images[type - 1]) != nullptr)
    icon->setSpriteFrame(images[type - 1]);
  // Types below woodType count as animals; woodType and everything above it is drawn whole. The
  // numbering of types has to keep that order.
  if (rescale) icon->setScale(type < woodType ? 0.5f : 1.0f);
}

}  // namespace

// Starts a board for one side: logs the time spent on the previous stretch, refreshes the level
// label, draws an intro, then gives each playfield cell its button and starts that button's part
// of the intro. The last cell carries the callback that lets play go on. Each side has its own
// level start, first level flag, images and parent node.
void GameScene::newLevelGame(bool isAI) {
  GameBoard* board = getGameBoard(isAI);
  engine::Node* parent = isAI ? getChildByName(kCompetitorScreen) : this;
  if (board == nullptr || parent == nullptr) return;
  // A reference, so setting it below restarts the clock of this side in the scene itself. The
  // event has to be built before that, since it reports now minus the old start.
  int64_t& levelStart = isAI ? aiLevelStart : userLevelStart;
  const int64_t now = HelperManager::getTime();
  char event[32];
  // Levels are stored from 0 and reported from 1, so level 0 logs "level_1_time". The longest
  // result, with an 11 character number, takes 25 characters and the terminator, which fits the
  // 32.
  std::snprintf(event, sizeof event, isAI ? "ai_level_%d_time" : "level_%d_time", board->getLevel() + 1);
  EventLoggerManager::getInstance()->logEvent(
      event, {{"time", services::Variant::FromInt64(now - levelStart)},
              {"adding_time_clicked_num", services::Variant(addingTimeItemUsedNum)},
              {"hint_clicked_num", services::Variant(hintItemUsedNum)},
              {"shuffle_clicked_num", services::Variant(shuffleItemUsedNum)},
              {"pause_count", services::Variant(pauseCount)},
              {"resume_count", services::Variant(resumeCount)},
              {"bet_money", services::Variant::FromInt64(UserManager::getInstance()->getStartGameFee())},
              {"game_mode", services::Variant(gameModeEventName(gameMode))}});
  levelStart = now;
  SoundManager::playShowingEffect();
  updateLevelUI(isAI);
  // Drawn once per board, before the loop, so that all its tiles play the same intro. Both sides
  // share the field, but showTileWithIntroAnimation reads it within this same call, so a later
  // draw for the other side cannot mix two intros on one board.
  showingEffect = engine::random_int(0, kIntroCount - 1);
  engine::Node* background = isAI ? nullptr : getChildByName(kBackground);

  // firstLevel refers to the scene's flag, which the loop clears at the last cell. The copy in
  // firstBoard keeps the old value for the callback, which runs after that.
  bool& firstLevel = isAI ? aiFirstLevel : userFirstLevel;
  const bool firstBoard = firstLevel;
  if (!isAI && firstBoard) {
    // Nothing is touched before the match starts.
    engine::ui::Button* blocker = engine::ui::Button::create();
    // Anchored at its lower left corner, so that placing it at visibleOrigin covers exactly the
    // visible area. At z 5 it lies over the user's tile buttons, which are added at 0.
    blocker->setName(kDisableLayer);
    blocker->setScale9Enabled(true);
    blocker->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    blocker->setContentSize(visibleSize);
    blocker->setPosition(visibleOrigin);
    addChild(blocker, 5);
  }

  const std::vector<std::string>& images = isAI ? aiTileImages : userTileImages;
  const int woodType = isAI ? aiWoodType : userWoodType;
  const float scale = isAI ? kOpponentScale : 1.0f;
  const float parentHeight = parent->getContentSize().height;
  int order = 0;
  for (ZunkelObject* cell : board->getArrayZunkel()) {
    const int row = cell->row();
    const int column = cell->column();
    // Row 1, column 1 lands at x 78.5 + 66 = 144.5 and y 692.5 - 70 = 622.5 for the user. For the
    // opponent it is x 59 and 50.5 below the top of the competitor screen. Rows grow downwards,
    // and each position is in the coordinates of that side's parent.
    const float x = isAI ? 24.656105f + 34.343895f * column : 78.5f + kTileWidth * column;
    const float y = isAI ? parentHeight - 14.074657f - 36.425343f * row : 692.5f - kTileHeight * row;
    // Border cells get a place too: drawn paths turn there.
    cell->position = ZunkelPoint{x, y};
    cell->size = ZunkelSize{kTileWidth, kTileHeight};
    // Leaves before order is raised: order counts playfield cells alone and so runs from 0 to 59.
    if (row < 1 || row > kRows || column < 1 || column > kColumns) continue;

    const engine::Vec2 place(x, y);
    auto* button = dynamic_cast<VOQButton*>(getTileButton(cell->index, isAI));
    if (button != nullptr) {
      // Every later board reuses the side's buttons.
      button->setVisible(true);
      button->setScale(scale);
      removeHintEffect(button);
      removeClickEffect(button);
      // Rescaled here because a reused button may have held an animal on the last board and hold
      // an obstacle now, or the other way round.
      setIcon(button, images, cell->type, woodType, true);
    } else {
      button = frameButton(kTileFrame, engine::Size(kTileWidth, kTileHeight));
      if (button == nullptr) {
        // A cell whose button could not be made still takes its number, so the cells after it keep
        // theirs and the last one is still 59.
        ++order;
        continue;
      }
      button->setName(tileButtonName(cell->index, isAI));
      button->setPressedActionEnabled(true);
      button->setPosition(place);
      if (isAI) {
        button->setScale(kOpponentScale);
        button->setEnabled(false);
      } else {
        // The listener keeps the cell's number rather than the pointer, and onTileButtonPressed
        // looks the cell up on the board again at each press. The type it acts on is therefore the
        // current one.
        const int index = cell->index;
        button->addClickEventListener([this, index](engine::Ref*) { onTileButtonPressed(index); });
      }
      parent->addChild(button, 0);
      const int type = cell->type;
      const std::string picture =
          type >= 1 && type <= static_cast<int>(images.size()) ? images[type - 1] : "";
      engine::Sprite* icon = frameSprite(picture, engine::Size(kTileWidth, kTileHeight));
      icon->setName(kAnimal);
      icon->setTag(kIconTagBase + row);
      icon->setScale(type < woodType ? 0.5f : 1.0f);
      icon->setPosition(
          engine::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
      button->addChild(icon);
    }
    // A hidden button still goes through the intro below, so the callback does not depend on the
    // last cell being alive.
    button->setVisible(cell->alive);
    std::function<void()> done;
    // With 6 rows and 10 columns this is order 59, the last playfield cell. The other cells pass
    // an empty function, so the end of the intro is reported by a single tile.
    if (order == kRows * kColumns - 1) {
      firstLevel = false;
      done = engine::whileAlive(this, [this, isAI, firstBoard] { onLevelIntroEnded(isAI, firstBoard); });
    }
    showTileWithIntroAnimation(button, button->getChildByName(kAnimal), place, row, column, order,
                               std::move(done), background, scale, isAI);
    ++order;
  }
}

// Plays one tile's part of the intro that newLevelGame drew into showingEffect. It is called once
// per button; row, column and order go to AnimationManager, which gets the whole grid's size with
// them.
void GameScene::showTileWithIntroAnimation(engine::Node* button, engine::Node* icon,
                                           const engine::Vec2& position, int row, int column, int order,
                                           std::function<void()> done, engine::Node* background, float scale,
                                           bool isAI) {
  engine::Node* parent = isAI ? getChildByName(kCompetitorScreen) : this;
  // Tied to the tile at row 1, column 1, so that a board gets one sliding effect and not one per
  // tile.
  if (row == 1 && column == 1 && parent != nullptr) {
    if (engine::ParticleSystem* sliding = AnimationManager::addParticleEffectToNode(
            parent, "effects/sliding_eff.plist", 8, "particle/sliding_texture.png")) {
      sliding->setScale(scale);
      sliding->setPosition(isAI ? engine::Vec2(42.0f, parent->getContentSize().height - 137.0f)
                                : engine::Vec2(68.0f, 450.0f));
      // The user's 660 is the width of ten columns of 66. The opponent's 350 is a little over ten
      // of its columns of about 34.3.
      sliding->runAction(engine::MoveBy::create(1.0f, engine::Vec2(isAI ? 350.0f : 660.0f, 0.0f)));
    }
  }
  const AnimationManager::Done onDone =
      done ? AnimationManager::Done(std::move(done)) : AnimationManager::Done();
  // The first three intros are given the scale, the fades are not. The intro numbered 1 and the
  // one numbered 0 work from row and column without order.
  switch (showingEffect) {
    case 0:
      AnimationManager::tilesShowingActionDisplayFromLeftToRight(button, icon, position, kRows, kColumns, row,
                                                                 column, onDone, background, scale);
      break;
    case 1:
      AnimationManager::tilesShowingActionDisplayFromTopToBottom(button, icon, position, kRows, kColumns, row,
                                                                 column, onDone, background, scale);
      break;
    case 2:
      AnimationManager::showingTilesByRowsAndColumsAction(button, icon, position, kRows, kColumns, row,
                                                          column, order, onDone, background, scale);
      break;
    case 3:
      AnimationManager::tilesShowingActionFadeFromTopAndBottomToCenter(
          button, icon, position, kRows, kColumns, row, column, order, onDone, background);
      break;
    case 4:
      AnimationManager::tilesShowingActionFadeFromLeftToRight(button, icon, position, kRows, kColumns, row,
                                                              column, order, onDone, background);
      break;
    case 5:
      AnimationManager::tilesShowingActionFadeFromRightToLeft(button, icon, position, kRows, kColumns, row,
                                                              column, order, onDone, background);
      break;
    default:
      AnimationManager::tilesShowingActionFadeFromTopToBottom(button, icon, position, kRows, kColumns, row,
                                                              column, order, onDone, background);
      break;
  }
}

// Reached through the callback of the last tile. On a first board the user goes on to the start
// countdown and the opponent to its own follow-up; on later boards the level timer of that side
// starts at once.
void GameScene::onLevelIntroEnded(bool isAI, bool firstBoard) {
  if (!firstBoard) {
    startLevelTimer(isAI);
  } else if (isAI) {
    onOpponentFirstTilesShown();
  } else {
    showStartCountdown();
  }
}

// Both labels hang on the same plate, and the side picks which is rewritten. The level is shown
// from 1, as in the logged event. It also serves updateUIWhenLanguageChanged, so it must work in
// the middle of a level.
void GameScene::updateLevelUI(bool isAI) {
  engine::Node* plate = getChildByName(kSoloLevelBg);
  engine::Node* label =
      plate != nullptr ? plate->getChildByName(isAI ? kOpponentLevelLabel : kUserLevelLabel) : nullptr;
  const GameBoard* board = getGameBoard(isAI);
  if (label == nullptr || board == nullptr) return;
  setNodeText(label, LanguageManager::getInstance()->getStringForKey("STR_LEVEL2") + ":" +
                         twoDigits(board->getLevel() + 1));
}

// Serves the user's board alone, since the opponent's buttons are disabled and get no listener.
// Animals go on to clickAction; wood and metal answer with a sound and a particle effect and leave
// the selection as it is.
void GameScene::onTileButtonPressed(int cell) {
  SoundManager::playClickEffect();
  const GameBoard* board = getGameBoard(false);
  const ZunkelObject* zunkel = board != nullptr ? board->getAtPosGameboard(cell) : nullptr;
  if (zunkel == nullptr) return;
  if (zunkel->type != userWoodType && zunkel->type != userMetalType) {
    clickAction(cell, false);
    return;
  }
  // Obstacles are never selected.
  if (zunkel->type == userWoodType) {
    SoundManager::playClickedWoodenEffect();
  } else {
    SoundManager::playClickedMetalEffect();
  }
  engine::Node* button = getTileButton(cell, false);
  engine::ParticleSystem* effect =
      encryptedParticle("effects/metal_box_effect.plist", "particle/clicked_metal_texture.png");
  if (effect == nullptr || button == nullptr) return;
  effect->setName(kMetalClickedEffect);
  effect->setPositionType(engine::ParticleSystem::PositionType::GROUPED);
  // The user's buttons are children of the scene, as the effect will be, so the button's position
  // can be taken over without conversion.
  effect->setPosition(button->getPosition());
  addChild(effect, 8);
}

// Brings existing buttons in line with the board: visibility from alive, picture from type. It
// creates and moves nothing, so newLevelGame must have made the buttons first; cells without one
// are skipped.
void GameScene::refeshGame(bool isAI) {
  GameBoard* board = getGameBoard(isAI);
  if (board == nullptr) return;
  const std::vector<std::string>& images = isAI ? aiTileImages : userTileImages;
  const int woodType = isAI ? aiWoodType : userWoodType;
  for (ZunkelObject* cell : board->getArrayZunkel()) {
    if (!board->isPlayfield(cell->index)) continue;
    auto* button = dynamic_cast<VOQButton*>(getTileButton(cell->index, isAI));
    if (button == nullptr) continue;
    if (button->isVisible() != cell->alive) button->setVisible(cell->alive);
    // The opponent's icons keep the scale they had.
    setIcon(button, images, cell->type, woodType, !isAI);
  }
}

void GameScene::actionWhenClick(engine::Node* button, bool isAI) {
  // The opponent's small tiles pulse around their own scale, twice as fast.
  TileEffects::addSelection(button, isAI ? kOpponentScale : 1.0f, isAI ? 0.05f : 0.1f);
}

void GameScene::removeClickEffect(engine::Node* button) { TileEffects::removeSelection(button); }

void GameScene::removeHintEffect(engine::Node* button) { TileEffects::removeHintMark(button); }

void GameScene::actionWhenUseHintItem(engine::Node* button, bool opponent) {
  TileEffects::addHintMark(button, opponent ? kOpponentScale : 1.0f);
}

// The points must be in the coordinates of the side's parent, which are the ones newLevelGame
// stores in each cell's position.
void GameScene::drawLines(bool isAI, int n, ZunkelPoint p1, ZunkelPoint p2, ZunkelPoint p3, ZunkelPoint p4) {
  engine::Node* parent = isAI ? getChildByName(kCompetitorScreen) : this;
  if (parent == nullptr) return;
  TileEffects::addPathLightning(parent, n, {p1, p2, p3, p4}, 3);
}

// The burst is added to the scene, so x and y are scene coordinates. A position stored in an
// opponent's cell is relative to the competitor screen and would have to be converted first.
void GameScene::addWoodenBoxBreakingEffect(float x, float y) {
  engine::ParticleSystem* burst =
      encryptedParticle("effects/wooden_box_breaking_effect.plist", "gs/wooden_tile.png");
  if (burst == nullptr) return;
  burst->setPosition(x, y);
  addChild(burst, 1000);
}

// Both effects are added to the button's parent at the button's position, which makes the same
// code fit either side. The button itself is left untouched; hiding it is up to the caller.
void GameScene::addRemovalEffects(engine::Node* button, bool isAI) {
  engine::Node* parent = button != nullptr ? button->getParent() : nullptr;
  if (parent == nullptr) return;
  AnimationManager::addParticleEffectToNode(parent, "effects/clicked_effect_01.plist", button->getPosition(),
                                            0, "particle/iap_eff_texture.png");
  engine::Sprite* explosion = engine::Sprite::createWithSpriteFrameName("effects/clicked_eff/sk_00.png");
  if (explosion == nullptr) return;
  explosion->setName(kExplosionEffect);
  explosion->setPosition(button->getPosition());
  if (isAI) explosion->setScale(kOpponentScale);
  engine::Animation* frames = animationNamed(AnimationManager::kExplosion);
  // Without the cached animation the first frame stands still for 0.3 seconds instead. Either way
  // the sprite removes itself, so callers have nothing to clean up.
  if (frames != nullptr) {
    explosion->runAction(
        engine::Sequence::create(engine::Animate::create(frames), engine::RemoveSelf::create()));
  } else {
    explosion->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.3f), engine::RemoveSelf::create()));
  }
  parent->addChild(explosion);
}

// Darkens one side's board and shows a text with a give-up button on it. The text and the button
// are children of the cover, so for the opponent they shrink with its scale.
void GameScene::addWaitingLayerWhenUserLostInSoloMode(bool isAI) {
  engine::Node* parent = isAI ? getChildByName(kCompetitorScreen) : this;
  if (parent == nullptr) return;
  engine::LayerColor* cover = engine::LayerColor::create(engine::Color4B(0, 0, 0, 127), 670.0f, 425.0f);
  // Layers are by default placed by their lower left corner. This makes the anchor count, so the
  // positions below are those of the centre.
  cover->setIgnoreAnchorPointForPosition(false);
  cover->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  if (isAI) {
    cover->setPosition(engine::Vec2(214.5f, parent->getContentSize().height - 137.0f));
    cover->setScale(kOpponentScale);
  } else {
    // The middle of the user's tiles: columns 1 and 10 are centred at 144.5 and 738.5, rows 1 and
    // 6 at 622.5 and 272.5. The board is 660 by 420, so the cover reaches 5 past it on the left
    // and right and 2.5 above and below.
    cover->setPosition(engine::Vec2(441.5f, 447.5f));
  }
  parent->addChild(cover, 9);
  // Half of 670 by 425, in the cover's own coordinates.
  const engine::Vec2 centre(335.0f, 212.5f);
  // Takes every touch on the covered board.
  engine::ui::Button* blocker = engine::ui::Button::create();
  blocker->setScale9Enabled(true);
  blocker->setContentSize(cover->getContentSize());
  blocker->setPosition(centre);
  cover->addChild(blocker);
  LanguageManager* texts = LanguageManager::getInstance();
  engine::Label* text = ttfLabel(texts->getStringForKey("STR_WILL_LOSE"), 30);
  text->setAlignment(engine::TextHAlignment::CENTER);
  text->enableBold();
  // updateUIWhenLanguageChanged finds the text by these same literals and the button by its name
  // constant, so a renaming has to be done in both places.
  text->setName(isAI ? "waittingTextAI" : "waittingTextUser");
  text->setPosition(centre);
  cover->addChild(text);
  VOQButton* giveUp = frameButton("9path/orange_btn.png", engine::Size(226.0f, 78.0f));
  if (giveUp == nullptr) return;
  giveUp->setScale9Enabled(true);
  giveUp->setContentSize(engine::Size(226.0f, 78.0f));
  giveUp->setPressedActionEnabled(true);
  giveUp->setTitleFontName(kFont);
  giveUp->setTitleFontSize(22);
  giveUp->setTitleText(texts->getStringForKey("STR_WILL_LOSE_BUTTON"));
  if (engine::Label* title = giveUp->getTitleLabel()) title->enableBold();
  giveUp->setName(isAI ? kOpponentGiveUpButton : kUserGiveUpButton);
  // Keeps the button clear of the text however tall that is: a text 40 high puts the button's
  // centre 20 + 54.6 = 74.6 below the middle.
  giveUp->setPosition(centre - engine::Vec2(0.0f, text->getContentSize().height * 0.5f + 78.0f * 0.7f));
  // The opponent's button is shown but cannot be pressed.
  giveUp->setEnabled(!isAI);
  giveUp->addClickEventListener([this, isAI](engine::Ref*) {
    SoundManager::playClickEffect();
    onGiveUpWaiting(isAI);
  });
  cover->addChild(giveUp);
}
