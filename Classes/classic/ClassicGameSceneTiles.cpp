// ClassicGameSceneTiles.cpp - the classic scene's tiles: layout, intro, touches, the selection and
// hint effects, the lightning of a matched pair and the wood-breaking burst.
#include <charconv>
#include <string>

#include "classic/ClassicGameScene.h"
#include "classic/ClassicScreenEffects.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/Random.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Animation.h"
#include "engine/scene/ParticleSystem.h"
#include "manager/AnimationManager.h"
#include "manager/EncryptManager.h"
#include "manager/SoundManager.h"
#include "ui/TileEffects.h"
#include "voq_lib/VOQButton.h"
#include "voq_lib/VOQSpriteWithHue.h"

namespace {

// Turns the game board into tappable tile buttons and carries taps back to it. newLevelGame gives
// the grid cells their screen place, creates or reuses a button for each inner cell and passes it
// to runTileShowingAction, which plays the intro chosen in showingEffect. The last tile's intro
// carries the callback to onTilesShown, which checks the board and starts the timer. A tap goes
// the other way: the cell index is read out of the button's name, wood and metal answer with sound
// and particles, and other types go on to clickAction.
constexpr const char* kTileFrame = "gs/tile.png";
constexpr int kIconTagBase = 100;
constexpr int kIntroCount = 7;

// Reads the number behind the first '|', so a name ending in "|17" gives 17. The button prefix
// must therefore have its first bar directly before the index. A missing bar, no digits or a
// number too big for int gives -1.
int cellOfButtonName(const std::string& name) {
  const std::size_t bar = name.find('|');
  if (bar == std::string::npos) return -1;
  int cell = -1;
  const char* begin = name.data() + bar + 1;
  const char* end = name.data() + name.size();
  if (std::from_chars(begin, end, cell).ec != std::errc()) return -1;
  return cell;
}

// Returns null when the description is empty or the particle cannot be made, so callers must
// check. A missing picture frame is not a failure: the particle then keeps what its description
// set up.
engine::ParticleSystem* encryptedParticle(const std::string& plist, const std::string& frame) {
  engine::ValueMap description = EncryptManager::getInstance()->getValueMapFromEncryptedFile(plist);
  if (description.empty()) return nullptr;
  engine::ParticleSystem* particle = engine::ParticleSystem::create(description);
  if (particle == nullptr) return nullptr;
  if (engine::SpriteFrame* picture = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) {
    particle->setDisplayFrame(picture);
  }
  return particle;
}

}  // namespace

engine::Node* ClassicGameScene::getTileButton(int cell) const {
  return getChildByName(kTileButtonPrefix + std::to_string(cell));
}

// Types count from 1, so type 3 shows tileImages[2]. A type outside the list changes nothing,
// while a picture missing from the frame cache keeps the old picture but still sets the scale.
void ClassicGameScene::setIconPicture(engine::Node* button, int type) {
  auto* icon = button != nullptr ? button->getChildByName<engine::Sprite>(kAnimal) : nullptr;
  if (icon == nullptr || type < 1 || type > static_cast<int>(tileImages.size())) return;
  if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(tileImages[type - 1]) != nullptr) {
    icon->setSpriteFrame(tileImages[type - 1]);
  }
  icon->setScale(type < woodType ? 0.5f : 1.0f);
}

void ClassicGameScene::newLevelGame() {
  if (!gameBoard) return;
  SoundManager::playShowingEffect();
  // Drawn once per layout because every tile reads it; a draw per tile would mix the intros on one
  // board.
  showingEffect = engine::random_int(0, kIntroCount - 1);
  const float scale = getTileScale();
  const engine::Size cellSize(ClassicLevelRules::kTileWidth * scale, ClassicLevelRules::kTileHeight * scale);
  // The stride includes the two border columns: with 12 columns it is 14, so the cell at row 1,
  // column 1 has index 15.
  const int width = cols + 2;
  int order = 0;
  for (int j = 0; j <= rows + 1; ++j) {
    for (int k = 0; k <= cols + 1; ++k) {
      ZunkelObject* cell = gameBoard->getAtPosGameboard(k + j * width);
      if (cell == nullptr) continue;
      const ClassicLevelRules::CellPlace place = ClassicLevelRules::cellPlace(cols, j, k);
      // Border cells get a place too: drawn paths turn there.
      cell->position = ZunkelPoint{place.x, place.y};
      cell->size = ZunkelSize{cellSize.width, cellSize.height};
      if (j < 1 || j > rows || k < 1 || k > cols) continue;

      const std::string name = kTileButtonPrefix + std::to_string(cell->index);
      // A later layout finds the button of an earlier one by its name. Its scale, place and click
      // listener were set at creation and are not set again here.
      auto* button = dynamic_cast<VOQButton*>(getChildByName(name));
      engine::Sprite* icon = nullptr;
      if (button != nullptr) {
        button->setVisible(true);
        icon = button->getChildByName<engine::Sprite>(kAnimal);
        if (icon != nullptr) {
          icon->setPosition(button->getContentSize().width / 2, button->getContentSize().height / 2);
        }
      } else {
        button = VOQButton::create(kTileFrame, kTileFrame, kTileFrame, engine::ui::TextureResType::PLIST);
        if (button == nullptr) {
          // The failed tile still counts, so the tiles after it keep their order and the last one
          // can still be recognised.
          ++order;
          continue;
        }
        button->setName(name);
        button->setPressedActionEnabled(true);
        button->setScale(scale);
        button->setPosition(place.x, place.y);
        button->addClickEventListener([this](engine::Ref* sender) { onTileClicked(sender); });
        addChild(button, 0);
        // The clamp keeps the index valid for odd types: 0 becomes 1 and picks entry 0. tileImages
        // must hold at least metalType entries.
        const std::string& picture = tileImages[std::clamp(cell->type, 1, metalType) - 1];
        icon = ClassicScreenEffects::frameSprite(picture);
        // An empty sprite stands in, so setIconPicture still finds a child named kAnimal to work
        // on.
        if (icon == nullptr) icon = engine::Sprite::create();
        icon->setName(kAnimal);
        icon->setTag(kIconTagBase + j);
        icon->setPosition(button->getContentSize().width / 2, button->getContentSize().height / 2);
        button->addChild(icon);
      }
      // Needed for reused buttons too, whose icon may still show the picture and scale of the
      // cell's former type.
      setIconPicture(button, cell->type);
      // A dead cell is hidden but still goes through the intro call and the count below, so the
      // last position is reached even if its tile is gone.
      button->setVisible(cell->alive);
      runTileShowingAction(button, icon, j, k, order, engine::Vec2(place.x, place.y), scale);
      ++order;
    }
  }
}

void ClassicGameScene::runTileShowingAction(engine::Node* tile, engine::Node* icon, int row, int column,
                                            int order, const engine::Vec2& position, float scale) {
  AnimationManager* animations = AnimationManager::getInstance();
  // order starts at 0, so on a board of 6 rows and 12 columns the last tile has order 71.
  const bool last = order == rows * cols - 1;
  // Tied to the first tile, so the sliding particles start once per intro and not once per tile.
  if (row == 1 && column == 1 && animations != nullptr) {
    if (engine::Node* sliding = animations->addParticleEffectToNode(this, "effects/sliding_eff.plist", 6,
                                                                    "particle/sliding_texture.png")) {
      sliding->setPosition(300, 450);
      sliding->runAction(engine::MoveBy::create(1.0f, engine::Vec2(915, 0)));
    }
  }
  // Tiles before the last get an empty function rather than a null one, so calling it does no
  // harm.
  std::function<void()> done = [] {};
  if (last) done = engine::whileAlive(this, [this] { onTilesShown(); });
  engine::Node* background = getChildByName(kBackground);
  // Without animations the intro is skipped, but the last tile still reports, or the level would
  // wait for its timer forever.
  if (animations == nullptr) {
    if (last) done();
    return;
  }
  // Cases 0 to 5 are listed and 6 lands in the default, so an unexpected value also plays an intro
  // and passes done on. The first three effects take the tile scale, the fades do not.
  switch (showingEffect) {
    case 0:
      animations->tilesShowingActionDisplayFromLeftToRight(tile, icon, position, rows, cols, row, column,
                                                           done, background, scale);
      break;
    case 1:
      animations->tilesShowingActionDisplayFromTopToBottom(tile, icon, position, rows, cols, row, column,
                                                           done, background, scale);
      break;
    case 2:
      animations->showingTilesByRowsAndColumsAction(tile, icon, position, rows, cols, row, column, order,
                                                    done, background, scale);
      break;
    case 3:
      animations->tilesShowingActionFadeFromTopAndBottomToCenter(tile, icon, position, rows, cols, row,
                                                                 column, order, done, background);
      break;
    case 4:
      animations->tilesShowingActionFadeFromLeftToRight(tile, icon, position, rows, cols, row, column, order,
                                                        done, background);
      break;
    case 5:
      animations->tilesShowingActionFadeFromRightToLeft(tile, icon, position, rows, cols, row, column, order,
                                                        done, background);
      break;
    default:
      animations->tilesShowingActionFadeFromTopToBottom(tile, icon, position, rows, cols, row, column, order,
                                                        done, background);
      break;
  }
}

void ClassicGameScene::onTilesShown() {
  runAction(
      engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create([this] {
                                 // Must come before the isInPlay test below, which depends on its
                                 // outcome.
                                 if (gameBoard) gameBoard->onValueGameBoardChange();
                                 // The search may have ended the level (a board with no pair).
                                 if (isInPlay()) startTimer();
                                 for (const char* item : {kHintButton, kAddingTimeButton, kShuffleButton}) {
                                   if (engine::Node* button = getChildByName(item)) button->setVisible(true);
                                 }
                               })));
}

void ClassicGameScene::onTileClicked(engine::Ref* sender) {
  SoundManager::playClickEffect();
  auto* button = dynamic_cast<engine::Node*>(sender);
  if (button == nullptr || !gameBoard) return;
  const int cell = cellOfButtonName(button->getName());
  // A name without a usable index arrives here as -1; the null test below ends the click if the
  // board has no such cell.
  const ZunkelObject* zunkel = gameBoard->getAtPosGameboard(cell);
  if (zunkel == nullptr) return;
  if (zunkel->type == woodType || zunkel->type == metalType) {
    if (zunkel->type == woodType) {
      SoundManager::playClickedWoodenEffect();
    } else {
      SoundManager::playClickedMetalEffect();
    }
    if (engine::ParticleSystem* effect =
            encryptedParticle("effects/metal_box_effect.plist", "particle/clicked_metal_texture.png")) {
      effect->setName(kMetalClickedEffect);
      effect->setPositionType(engine::ParticleSystem::PositionType::GROUPED);
      effect->setPosition(button->getPosition());
      addChild(effect, 6);
    }
    // Wood and metal stop here and never reach clickAction from a tap.
    return;
  }
  clickAction(cell);
}

void ClassicGameScene::actionWhenClick(engine::Node* tile) { TileEffects::addSelection(tile, 1.0f, 0.1f); }

void ClassicGameScene::removeClickEffect(engine::Node* tile) { TileEffects::removeSelection(tile); }

void ClassicGameScene::actionWhenUseHintItem(engine::Node* tile) { TileEffects::addHintMark(tile, 1.0f); }

void ClassicGameScene::removeHintEffect(engine::Node* tile) { TileEffects::removeHintMark(tile); }

void ClassicGameScene::drawLines(int n, ZunkelPoint p1, ZunkelPoint p2, ZunkelPoint p3, ZunkelPoint p4) {
  TileEffects::addPathLightning(this, n, {p1, p2, p3, p4}, 2);
}

void ClassicGameScene::addWoodenBoxBreakingEffect(float x, float y) {
  if (engine::ParticleSystem* burst =
          encryptedParticle("effects/wooden_box_breaking_effect.plist", "gs/wooden_tile.png")) {
    burst->setPosition(x, y);
    // Tiles are added at z 0, so at 1000 the burst is drawn over them.
    addChild(burst, 1000);
  }
}
