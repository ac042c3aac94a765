// VOQSpriteWithHue.h - a sprite whose colours are turned about the grey axis by a shader, so one picture
// shows in many hues.
#pragma once

#include <array>
#include <string>

#include "engine/scene/Sprite.h"

class VOQSpriteWithHue : public engine::Sprite {
 public:
  static constexpr const char* kProgramName = "hue_program";
  static constexpr const char* kHueUniform = "u_hue";
  static constexpr const char* kAlphaUniform = "u_alpha";
  static const char* const kHueFragmentShader;

  // Null when the frame cache has no such frame.
  static VOQSpriteWithHue* createWithSpriteFrameName(const std::string& name);
  // Null for a null frame or a failed set-up.
  static VOQSpriteWithHue* createWithSpriteFrame(engine::SpriteFrame* frame);

  // Radians.
  void setHue(float angle);
  float getHue() const { return hue; }
  // Nine floats, column by column, premultiplied by the displayed opacity.
  const std::array<float, 9>& getColorMatrix() const { return colorMatrix; }

  // The hue rotation for `angle`, column by column (what the shader multiplies a colour column by).
  static std::array<float, 9> hueMatrix(float angle);

  bool initWithTexture(engine::Texture2D* texture) override;
  bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect) override;
  bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) override;
  bool initWithSpriteFrame(engine::SpriteFrame* frame) override;

  VOQSpriteWithHue() = default;

 protected:
  void updateColor() override;

 private:
  void setupShader();
  void updateColorMatrix();

  float hue = 0.0f;
  std::array<float, 9> colorMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
};
