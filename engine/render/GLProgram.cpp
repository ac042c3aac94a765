// GLProgram.cpp - programs as sources and uniform bookkeeping; the standard shader sources.
#include "engine/render/GLProgram.h"

namespace engine {
namespace {

// Keeps shader programs as source text and their uniforms as names with last values, without
// calling GL itself. A GLProgramState holds its own floats and callbacks over a shared program;
// apply() turns each name into a location and sends the value through the program, which passes it
// to the installed sink and remembers it. The sink is one global for all programs, guarded by this
// mutex.
std::mutex g_sinkMutex;
std::shared_ptr<UniformSink> g_sink;

// Returns a copy of the pointer, so the sink stays alive through an upload even if another is
// installed meanwhile, and the lock is not held while the sink runs.
std::shared_ptr<UniformSink> sink() {
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  return g_sink;
}

}  // namespace

const char* const GLProgram::kPositionTextureColorNoMvpVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif
void main() {
  gl_Position = a_position;
  v_fragmentColor = a_color;
  v_texCoord = a_texCoord;
}
)";

const char* const GLProgram::kPositionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_mvp;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif
void main() {
  gl_Position = u_mvp * a_position;
  v_fragmentColor = a_color;
  v_texCoord = a_texCoord;
}
)";

// The varyings must match the names in the vertex sources above. OpenGL ES gives fragment shaders
// no default float precision, hence the declaration. A white vertex colour leaves the texel as it
// is.
const char* const GLProgram::kPositionTextureColorFrag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
  gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
)";

std::shared_ptr<GLProgram> GLProgram::createWithByteArrays(const char* vertexSource,
                                                           const char* fragmentSource) {
  if (!vertexSource || !fragmentSource || !*vertexSource || !*fragmentSource) return nullptr;
  auto program = std::make_shared<GLProgram>();
  program->vertexSource_ = vertexSource;
  program->fragmentSource_ = fragmentSource;
  return program;
}

// A location is the name's index in uniformNames_: the first name asked for gets 0, the next new
// one 1. Names are not removed, so an index stays good for the program's life. A name the shader
// lacks gets one too.
int GLProgram::getUniformLocation(const std::string& name) {
  for (size_t i = 0; i < uniformNames_.size(); ++i)
    if (uniformNames_[i] == name) return static_cast<int>(i);
  uniformNames_.push_back(name);
  return static_cast<int>(uniformNames_.size() - 1);
}

const std::string& GLProgram::uniformName(int location) const {
  static const std::string none;
  if (location < 0 || static_cast<size_t>(location) >= uniformNames_.size()) return none;
  return uniformNames_[static_cast<size_t>(location)];
}

void GLProgram::setUniformLocationWith1f(int location, float value) {
  if (auto s = sink()) s->uniform1f(location, value);
  last_[uniformName(location)] = {value};
}

void GLProgram::setUniformLocationWithMatrix3fv(int location, const float* values, unsigned count) {
  if (!values || count == 0) return;
  if (auto s = sink()) s->uniformMatrix3fv(location, values, count);
  // Each matrix is 9 floats, so a count of 2 copies 18; the caller's array must hold that many.
  last_[uniformName(location)] = std::vector<float>(values, values + 9 * count);
}

// A name not uploaded yet gives a shared empty vector, so the reference is valid either way.
const std::vector<float>& GLProgram::lastValues(const std::string& name) const {
  static const std::vector<float> none;
  auto found = last_.find(name);
  return found == last_.end() ? none : found->second;
}

void GLProgram::setUniformSink(std::shared_ptr<UniformSink> newSink) {
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  g_sink = std::move(newSink);
}

void GLProgram::setColorMatrixUniforms(const std::string& matrix, const std::string& alpha) {
  colorMatrixUniform_ = matrix;
  alphaUniform_ = alpha;
}

GLProgramCache* GLProgramCache::getInstance() {
  static GLProgramCache cache;
  return &cache;
}

// The caller shares ownership, so a program in use outlives clear() or a replacement under the
// same key.
std::shared_ptr<GLProgram> GLProgramCache::getGLProgram(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = programs_.find(key);
  return found == programs_.end() ? nullptr : found->second;
}

void GLProgramCache::addGLProgram(std::shared_ptr<GLProgram> program, const std::string& key) {
  if (!program) return;
  std::lock_guard<std::mutex> lock(mutex_);
  programs_[key] = std::move(program);
}

void GLProgramCache::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  programs_.clear();
}

std::shared_ptr<GLProgramState> GLProgramState::create(std::shared_ptr<GLProgram> program) {
  // apply() uses program_ without a check, so a state is not made without one.
  if (!program) return nullptr;
  auto state = std::make_shared<GLProgramState>();
  state->program_ = std::move(program);
  return state;
}

void GLProgramState::setUniformFloat(const std::string& name, float value) { floats_[name] = value; }

void GLProgramState::setUniformCallback(const std::string& name, UniformCallback callback) {
  if (callback)
    callbacks_[name] = std::move(callback);
  else
    callbacks_.erase(name);
}

// An unset uniform reads as 0, the same as one set to 0; hasUniformFloat tells them apart.
float GLProgramState::getUniformFloat(const std::string& name) const {
  auto found = floats_.find(name);
  return found == floats_.end() ? 0.0f : found->second;
}

void GLProgramState::apply() {
  for (const auto& [name, value] : floats_)
    program_->setUniformLocationWith1f(program_->getUniformLocation(name), value);
  // Callbacks run after the floats, so a callback that uploads the same uniform has the last word.
  // A callback must not remove itself from this state, as that would break the loop.
  for (auto& [name, callback] : callbacks_) {
    // The Uniform lives for this one call only, so a callback must not keep the pointer.
    Uniform uniform{name, program_->getUniformLocation(name)};
    callback(program_.get(), &uniform);
  }
}

}  // namespace engine
