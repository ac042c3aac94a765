// ClassicScreenEffects.h - the small animations and node helpers the classic screens share: the pop,
// breathing and pulse loops, swinging leaves, panels that drop in, and texts on badges.
#pragma once

#include <functional>
#include <string>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace ClassicScreenEffects {

// A node revealed: 0.1 s back-in scale to (1.1, 0.9), then 0.1 s back-out scale to 1.
engine::ActionInterval* pop();
// Makes the node visible and pops it; a null node is ignored.
void showWithPop(engine::Node* node);
// Forever: back-in scale to (sx, sy) in `half` s, back-out scale to `base` in `half` s.
engine::ActionInterval* breathing(float half, float sx, float sy, float base = 1.0f);
// Twice: scale to 1.2 in 0.125 s, back to 1 in 0.125 s.
engine::ActionInterval* pulseTwice();
// The title's reveal over `duration`: fade in, turn to 0, scale to 1, back-in move to `target`.
engine::ActionInterval* titleReveal(float duration, const engine::Vec2& target);

// The two leaves of a title bar, swinging forever (3 s back-in turn by +30 degrees, 3 s back-out
// by -30; the flipped leaf the other way).
void addSwingingLeaves(engine::Node* titleBar);

// Where a dropping panel starts: centred on the visible area, half its height above the top edge.
engine::Vec2 panelStartPosition(const engine::Vec2& visibleOrigin, const engine::Size& visibleSize,
                                float panelHeight);
// Where popup panels rest: the visible centre in x, 492 (the design height 900 minus 408) in y.
engine::Vec2 panelRestPosition(const engine::Vec2& visibleOrigin, const engine::Size& visibleSize);

// A sprite of a sheet frame, or null with one log line when the frame is not loaded.
engine::Sprite* frameSprite(const std::string& frame);

// A TrueType label; a font file that is not there falls back to the system face, so the text
// still shows.
engine::Label* ttfLabel(const std::string& text, const std::string& fontFile, float fontSize);

// "%02d" of a count.
std::string twoDigits(int value);
// Sets the text of a label, a text widget or a button's title; anything else is left alone.
void setNodeText(engine::Node* node, const std::string& text);
// The text shown by a label, a text widget or a button's title ("" for anything else).
std::string nodeText(const engine::Node* node);

inline constexpr const char* kExitConfirmPopup = "exitConfirmPopup";

// The "leave this screen?" confirmation, named kExitConfirmPopup: back button shown, exit button
// hidden, `onOk` on OK.
void addExitConfirmPopup(engine::Node* parent, int z, std::function<void()> onOk);

}  // namespace ClassicScreenEffects
