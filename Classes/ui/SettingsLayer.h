// SettingsLayer.h - the settings popup: music, sound and vibration switches, the language and the
// tile-set choosers; every change is stored at once and the screen below refreshes.
#pragma once

#include <array>
#include <string>

#include "engine/ui/CheckBox.h"
#include "ui/BaseLayer.h"

// A popup layer whose widgets are kept in the node tree instead of in members, so the name
// constants are the only link between building and updating. init() builds the panel once, and the
// private handlers then act on it through panel(). The value-stepping and frame-name helpers are
// static and depend only on their arguments, so they can be used without a layer.
class SettingsLayer : public BaseLayer {
 public:
  // These names are lookup keys for getChildByName(). The checkboxes, the icons and the title are
  // children of the background, and the on and off captions are children of their checkbox.
  static constexpr const char* kBackground = "background";
  static constexpr const char* kTitle = "title";
  static constexpr const char* kMusicCheckbox = "musicCheckbox";
  static constexpr const char* kSoundCheckbox = "soundCheckbox";
  static constexpr const char* kVibrationCheckbox = "vibrationCheckbox";
  // The position in this array is the row number that the build and change methods use.
  static constexpr std::array<const char*, 3> kCheckboxNames = {kMusicCheckbox, kSoundCheckbox,
                                                                kVibrationCheckbox};
  static constexpr const char* kOnTitle = "onTitle";
  static constexpr const char* kOffTitle = "offTitle";
  static constexpr const char* kLanguageIcon = "languageIcon";
  static constexpr const char* kTileSetIcon = "tileSetIcon";
  // Our own names for the buttons.
  static constexpr const char* kExitButton = "exitButton";
  static constexpr const char* kLanguageRightArrow = "languageRightArrow";
  static constexpr const char* kLanguageLeftArrow = "languageLeftArrow";
  static constexpr const char* kTileSetRightArrow = "tileSetRightArrow";
  static constexpr const char* kTileSetLeftArrow = "tileSetLeftArrow";

  static constexpr const char* kPanelFrame = "settings/background.png";
  static constexpr const char* kExitFrame = "settings/exit.png";
  // The two %s formats take a language code and the %02d one a number, so each needs its matching
  // frameName() overload.
  static constexpr const char* kTitleFormat = "settings/%s_title.png";
  static constexpr const char* kLanguageIconFormat = "settings/%s_icon.png";
  static constexpr const char* kTileSetIconFormat = "settings/tile_set_%02d.png";
  static constexpr const char* kCheckboxOffFrame = "settings/checkbox_off.png";
  static constexpr const char* kCheckboxOnFrame = "settings/checkbox_on.png";
  static constexpr const char* kArrowFrame = "settings/next_button.png";
  static constexpr const char* kCaptionFont = "fonts/UVNNhanNang.ttf";
  static constexpr float kCaptionFontSize = 20.0f;
  static constexpr uint8_t kOpacity = 127;

  // Sent only from the right tile-set arrow, with the newly chosen set as the parameter's value.
  static constexpr const char* kTileSetEvent = "change_animals_clicked_num";
  static constexpr const char* kTileSetEventParameter = "animals_set";

  static SettingsLayer* createLayer();
  bool init() override;

  // Click sound, then the popup goes.
  void onExitButtonPressed(engine::Ref* sender) override;
  // The title picture and the captions in the current language, then the screen below.
  void updateUIWhenLanguageChanged();

  // The chooser rows' values: each row has two.
  static std::string nextLanguage(const std::string& current);
  static int nextTileSet(int current);
  // A code other than "vi" or "en" is replaced by "en", so the frame name is built from a known
  // code.
  static std::string frameName(const char* format, const std::string& code);
  static std::string frameName(const char* format, int number);

  SettingsLayer() = default;

 private:
  using BaseLayer::init;
  // Called by init() after the colour layer is ready; false makes init() fail.
  bool build();
  bool buildCheckbox(engine::Node* panel, int row, bool on);
  bool buildChooser(engine::Node* panel, int row);
  void onCheckboxChanged(int row, engine::ui::CheckBox::EventType type, engine::Node* onTitle,
                         engine::Node* offTitle);
  void onTileSetArrow(bool right);
  void onLanguageArrow();
  // Null until build() has attached the background, so callers check it.
  engine::Node* panel() const { return getChildByName(kBackground); }
};
