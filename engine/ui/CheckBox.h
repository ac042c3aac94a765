// CheckBox.h - a two-state widget with five pictures: background, selected background, cross,
// disabled background and disabled cross. A release inside toggles it and reports the new state.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class CheckBox : public Widget {
 public:
  enum class EventType { SELECTED, UNSELECTED };
  using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;

  static CheckBox* create();
  // Empty names: no such picture. Null when a named picture cannot be found.
  static CheckBox* create(const std::string& background, const std::string& backgroundSelected,
                          const std::string& cross, const std::string& backgroundDisabled,
                          const std::string& crossDisabled, TextureResType type = TextureResType::LOCAL);
  bool init() override;
  bool loadTextures(const std::string& background, const std::string& backgroundSelected,
                    const std::string& cross, const std::string& backgroundDisabled,
                    const std::string& crossDisabled, TextureResType type = TextureResType::LOCAL);

  // Changes the state without an event.
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  void addEventListener(ccCheckBoxCallback callback) { callback_ = std::move(callback); }

  Sprite* getRendererBackground() const { return parts_[0]; }
  Sprite* getRendererBackgroundSelected() const { return parts_[1]; }
  Sprite* getRendererFrontCross() const { return parts_[2]; }
  Sprite* getRendererBackgroundDisabled() const { return parts_[3]; }
  Sprite* getRendererFrontCrossDisabled() const { return parts_[4]; }
  Size getVirtualRendererSize() const override;

  CheckBox() = default;

 protected:
  void releaseUpEvent() override;
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  void onPressStateChangedToDisabled() override;
  void onSizeChanged() override;
  Widget* createCloneInstance() override { return CheckBox::create(); }
  void copySpecialProperties(Widget* model) override;
  void showState();

  Sprite* parts_[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  bool loaded_[5] = {false, false, false, false, false};
  std::string names_[5];
  TextureResType type_ = TextureResType::LOCAL;
  bool selected_ = false;
  ccCheckBoxCallback callback_;
};

}  // namespace engine::ui
