// VOQButton.h - the game's button: the engine button whose program-added children follow its press zoom.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Button.h"

class VOQButton : public engine::ui::Button {
 public:
  // Children with a tag at or above this keep their own scale as the base of the press zoom.
  static constexpr int kScaledChildMinTag = 100;
  // The tag of the children's press-zoom actions.
  static constexpr int kZoomActionTag = 123;
  static constexpr float kZoomDuration = 0.05f;

  // A button without pictures, or null.
  static VOQButton* create();
  // Null when a named picture cannot be found. Empty names leave that state without a picture.
  static VOQButton* create(const std::string& normal, const std::string& selected,
                           const std::string& disabled, engine::ui::TextureResType textureKind);

  // Tints the pressed-state picture.
  virtual void setPressedColor(const engine::Color3B& color);

  VOQButton() = default;

 protected:
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  void onPressStateChangedToDisabled() override;
  engine::ui::Widget* createCloneInstance() override { return VOQButton::create(); }

 private:
  float baseScaleOf(const engine::Node* child) const;
  void setChildrenToBaseScale();

  std::vector<std::pair<float, int>> childBaseScales;  // (scale, tag), refilled at every press
};
