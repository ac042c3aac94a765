// VOQSpriteWithHue.cpp - the shared hue program, the per-sprite uniforms and the hue matrix.
#include "voq_lib/VOQSpriteWithHue.h"

#include <cmath>

#include "engine/render/GLProgram.h"
#include "engine/render/SpriteFrameCache.h"

namespace {

using Mat3 = std::array<std::array<float, 3>, 3>;  // [row][column]

// Draws a sprite with its colours turned by an angle, using one shared shader program and a
// separate program state for each sprite. The three-argument initWithTexture attaches the shader;
// the other initialisers only forward to Sprite. After that, a change of hue or opacity rebuilds
// the matrix and hands it to the state. The matrix already contains the opacity, so the two must
// be updated together.
Mat3 multiply(const Mat3& a, const Mat3& b) {
  Mat3 out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) out[i][j] += a[i][k] * b[k][j];
  return out;
}

Mat3 transpose(const Mat3& m) {
  // Only the order of the indices changes. For an orthonormal matrix the result is also its
  // inverse, which hueMatrix relies on.
  Mat3 out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = m[j][i];
  return out;
}

// Rows: an orthonormal basis whose third vector is the grey axis, so it turns grey onto the third axis.
constexpr float kSqrt2Over3 = 0.8164966f;
constexpr float kInvSqrt3 = 0.57735026f;
constexpr float kInvSqrt6 = 0.40824827f;
constexpr float kInvSqrt2 = 0.70710677f;
constexpr Mat3 kGreyToZ{
    {{kInvSqrt2, -kInvSqrt2, 0.0f}, {kInvSqrt6, kInvSqrt6, -kSqrt2Over3}, {kInvSqrt3, kInvSqrt3, kInvSqrt3}}};

}  // namespace

// The matrix is already scaled by the opacity, so u_alpha is applied to the alpha channel only.
// Multiplying the colour by it as well would darken a faded sprite twice.
const char* const VOQSpriteWithHue::kHueFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform mat3 u_hue;
uniform float u_alpha;
void main() {
  vec4 pixel = texture2D(u_texture, v_texCoord);
  gl_FragColor = vec4(u_hue * pixel.rgb, pixel.a * u_alpha);
}
)";

VOQSpriteWithHue* VOQSpriteWithHue::createWithSpriteFrameName(const std::string& name) {
  return createWithSpriteFrame(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

VOQSpriteWithHue* VOQSpriteWithHue::createWithSpriteFrame(engine::SpriteFrame* frame) {
  if (frame == nullptr) return nullptr;
  auto* sprite = engine::makeRef<VOQSpriteWithHue>();
  if (!sprite) return nullptr;
  return engine::initOrNull(sprite, sprite->initWithSpriteFrame(frame));
}

bool VOQSpriteWithHue::initWithTexture(engine::Texture2D* texture) {
  return Sprite::initWithTexture(texture);
}

bool VOQSpriteWithHue::initWithTexture(engine::Texture2D* texture, const engine::Rect& rect) {
  return Sprite::initWithTexture(texture, rect);
}

bool VOQSpriteWithHue::initWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated) {
  if (!Sprite::initWithTexture(texture, rect, rotated)) return false;
  // Reset before setupShader, which ends by building the matrix from this value. Initialising a
  // sprite again therefore drops its earlier hue.
  hue = 0.0f;
  setupShader();
  return true;
}

bool VOQSpriteWithHue::initWithSpriteFrame(engine::SpriteFrame* frame) {
  return Sprite::initWithSpriteFrame(frame);
}

void VOQSpriteWithHue::setHue(float angle) {
  // Kept even when no shader state exists yet. The angle needs no wrapping, since sine and cosine
  // repeat.
  hue = angle;
  updateColorMatrix();
}

std::array<float, 9> VOQSpriteWithHue::hueMatrix(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const Mat3 turn{{{c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  // Read from right to left: turn the grey axis onto the third axis, rotate about it, turn back.
  // Greys keep their value, angle 0 changes nothing, and a third of a full turn takes pure red to
  // pure green.
  const Mat3 m = multiply(transpose(kGreyToZ), multiply(turn, kGreyToZ));
  std::array<float, 9> columns{};
  // GL reads a mat3 column by column, so row 0, column 1 goes to slot 3, not slot 1.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) columns[static_cast<size_t>(3 * j + i)] = m[i][j];
  return columns;
}

void VOQSpriteWithHue::setupShader() {
  engine::GLProgramCache* cache = engine::GLProgramCache::getInstance();
  std::shared_ptr<engine::GLProgram> program = cache->getGLProgram(kProgramName);
  // The first hue sprite builds the program; later ones find it in the cache by name.
  if (!program) {
    program = engine::GLProgram::createWithByteArrays(engine::GLProgram::kPositionTextureColorNoMvpVert,
                                                      kHueFragmentShader);
    // What the shader does, so the renderer may batch hue sprites of different hues.
    program->setColorMatrixUniforms(kHueUniform, kAlphaUniform);
    cache->addGLProgram(program, kProgramName);
  }
  // Every sprite gets its own state on the shared program, or all of them would show the same hue
  // and opacity.
  setGLProgramState(engine::GLProgramState::create(program));
  // Gives the new state both of its uniforms before the first draw.
  updateColor();
}

void VOQSpriteWithHue::updateColor() {
  Sprite::updateColor();
  engine::GLProgramState* state = getGLProgramState();
  if (state == nullptr) return;  // before the shader set-up
  // An opacity change has to reach the colours too: at opacity 51 both the matrix and the alpha
  // are scaled by 0.2.
  updateColorMatrix();
  state->setUniformFloat(kAlphaUniform, static_cast<float>(getDisplayedOpacity()) / 255.0f);
}

void VOQSpriteWithHue::updateColorMatrix() {
  const float alpha = static_cast<float>(getDisplayedOpacity()) / 255.0f;
  // Rebuilt from hue each time, so the opacity factor never builds up over repeated calls.
  colorMatrix = hueMatrix(hue);
  for (float& entry : colorMatrix) entry *= alpha;
  engine::GLProgramState* state = getGLProgramState();
  if (state == nullptr) return;
  // The callback holds its own copy: a renderer may keep the state past the sprite.
  state->setUniformCallback(kHueUniform,
                            [matrix = colorMatrix](engine::GLProgram* program, engine::Uniform* uniform) {
                              program->setUniformLocationWithMatrix3fv(uniform->location, matrix.data(), 1);
                            });
}
