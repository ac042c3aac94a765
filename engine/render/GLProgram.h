// GLProgram.h - shader programs, the program cache and per-sprite program state with float uniforms
// and uniform callbacks. Headless these hold state only; a renderer compiles and draws with them
// through the UniformSink it installs.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

struct Uniform {
  std::string name;
  int location = -1;
};

// Where uniform uploads go. Headless, the program keeps the last values itself (see lastValues).
class UniformSink {
 public:
  virtual ~UniformSink() = default;
  virtual void uniform1f(int location, float value) = 0;
  virtual void uniformMatrix3fv(int location, const float* values, unsigned count) = 0;
};

class GLProgram {
 public:
  // Position, texture coordinates and colour, already in clip space (no model-view-projection).
  static const char* const kPositionTextureColorNoMvpVert;
  // Position, texture coordinates and colour with the model-view-projection matrix.
  static const char* const kPositionTextureColorVert;
  static const char* const kPositionTextureColorFrag;

  // Null when either source is empty. Compiling is the renderer's job, on first use.
  static std::shared_ptr<GLProgram> createWithByteArrays(const char* vertexSource,
                                                         const char* fragmentSource);

  const std::string& getVertexSource() const { return vertexSource_; }
  const std::string& getFragmentSource() const { return fragmentSource_; }

  // Stable per name within the program; the renderer maps them to real locations.
  int getUniformLocation(const std::string& name);
  const std::string& uniformName(int location) const;

  // Uploads (to the installed sink, when one is) and remembers the values.
  void setUniformLocationWith1f(int location, float value);
  void setUniformLocationWithMatrix3fv(int location, const float* values, unsigned count);
  const std::vector<float>& lastValues(const std::string& name) const;

  static void setUniformSink(std::shared_ptr<UniformSink> sink);

  // Says that the program draws only the texel's colour turned by the 3 x 3 matrix uniform `matrix`
  // and its alpha scaled by the float uniform `alpha` (no vertex colour): a renderer may then draw its
  // sprites through a program of its own that takes both per vertex, so that they batch.
  void setColorMatrixUniforms(const std::string& matrix, const std::string& alpha);
  bool hasColorMatrixUniforms() const { return !colorMatrixUniform_.empty(); }
  const std::string& colorMatrixUniform() const { return colorMatrixUniform_; }
  const std::string& alphaUniform() const { return alphaUniform_; }

 private:
  std::string colorMatrixUniform_, alphaUniform_;
  std::string vertexSource_;
  std::string fragmentSource_;
  std::vector<std::string> uniformNames_;
  std::map<std::string, std::vector<float>> last_;
};

class GLProgramCache {
 public:
  static GLProgramCache* getInstance();
  std::shared_ptr<GLProgram> getGLProgram(const std::string& key) const;
  void addGLProgram(std::shared_ptr<GLProgram> program, const std::string& key);
  void clear();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<GLProgram>> programs_;
};

// One sprite's uniform values over a shared program.
class GLProgramState {
 public:
  using UniformCallback = std::function<void(GLProgram*, Uniform*)>;

  static std::shared_ptr<GLProgramState> create(std::shared_ptr<GLProgram> program);

  GLProgram* getGLProgram() const { return program_.get(); }
  const std::shared_ptr<GLProgram>& getSharedProgram() const { return program_; }

  void setUniformFloat(const std::string& name, float value);
  // Replaces an earlier callback of the same uniform; it runs each time the sprite is drawn.
  void setUniformCallback(const std::string& name, UniformCallback callback);

  bool hasUniformFloat(const std::string& name) const { return floats_.count(name) != 0; }
  float getUniformFloat(const std::string& name) const;
  bool hasUniformCallback(const std::string& name) const { return callbacks_.count(name) != 0; }

  // Uploads every float and runs every callback: what a draw of the sprite does first.
  void apply();

 private:
  std::shared_ptr<GLProgram> program_;
  std::map<std::string, float> floats_;
  std::map<std::string, UniformCallback> callbacks_;
};

}  // namespace engine
