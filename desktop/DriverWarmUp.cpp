// DriverWarmUp.cpp - the off-screen warm-up context: EGL opened at run time (a machine without it
// opens the window as before), Mesa's platform without a display, a tiny framebuffer object.
#include "desktop/DriverWarmUp.h"

#if __has_include(<EGL/egl.h>)
#define VOQ_HAVE_EGL 1
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <iterator>
#include <string>

#include "engine/platform/FreeHeap.h"
#include "engine/platform/SharedLibrary.h"
#include "engine/platform/SystemAllocations.h"
#include "engine/render/GLRenderer.h"
#endif

namespace desktop {
#if defined(VOQ_HAVE_EGL)
namespace {

// The EGL calls the warm-up makes, looked up in the library opened at run time.
struct Egl {
  void* library = nullptr;
  PFNEGLGETPROCADDRESSPROC getProcAddress = nullptr;
  PFNEGLQUERYSTRINGPROC queryString = nullptr;
  PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay = nullptr;
  PFNEGLINITIALIZEPROC initialize = nullptr;
  PFNEGLBINDAPIPROC bindApi = nullptr;
  PFNEGLCHOOSECONFIGPROC chooseConfig = nullptr;
  PFNEGLCREATECONTEXTPROC createContext = nullptr;
  PFNEGLMAKECURRENTPROC makeCurrent = nullptr;
  PFNEGLDESTROYCONTEXTPROC destroyContext = nullptr;
  PFNEGLTERMINATEPROC terminate = nullptr;

  bool open() {
    std::string why;
    library = engine::openLibrary("libEGL.so.1", why);
    if (!library) return false;
    using engine::lookUp;
    if (!lookUp(library, "eglGetProcAddress", getProcAddress, why) ||
        !lookUp(library, "eglQueryString", queryString, why) ||
        !lookUp(library, "eglInitialize", initialize, why) || !lookUp(library, "eglBindAPI", bindApi, why) ||
        !lookUp(library, "eglChooseConfig", chooseConfig, why) ||
        !lookUp(library, "eglCreateContext", createContext, why) ||
        !lookUp(library, "eglMakeCurrent", makeCurrent, why) ||
        !lookUp(library, "eglDestroyContext", destroyContext, why) ||
        !lookUp(library, "eglTerminate", terminate, why))
      return false;
    const char* extensions = queryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_MESA_platform_surfaceless")) return false;
    getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(getProcAddress("eglGetPlatformDisplayEXT"));
    return getPlatformDisplay != nullptr;
  }
};

// Each start-up program compiled and linked as the renderer does; one quad drawn with the first,
// blended as the renderer blends, so the code generator has made a shader once.
void compileAndDraw() {
  GLuint framebuffer = 0, colour = 0, buffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 16, 16);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return;
  glViewport(0, 0, 16, 16);

  size_t count = 0;
  const engine::GLRenderer::ProgramSource* sources = engine::GLRenderer::startupPrograms(count);
  GLuint first = 0;
  for (size_t i = 0; i < count; ++i) {
    const GLuint program = glCreateProgram();
    const char* texts[] = {sources[i].vertex, sources[i].fragment};
    const GLenum kinds[] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    for (size_t k = 0; k < std::size(kinds); ++k) {
      const GLuint shader = glCreateShader(kinds[k]);
      glShaderSource(shader, 1, &texts[k], nullptr);
      glCompileShader(shader);
      glAttachShader(program, shader);
      glDeleteShader(shader);
    }
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glBindAttribLocation(program, 2, "a_color");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked && !first) first = program;
  }
  if (!first) return;

  const unsigned char pixels[4 * 4 * 4] = {};
  engine::GLRenderer::makePictureTexture(4, 4, pixels);
  // x, y, u, v and a colour of four bytes, as the renderer's vertices.
  struct Vertex {
    float x, y, u, v;
    unsigned char r, g, b, a;
  };
  const Vertex quad[] = {{-1, -1, 0, 0, 255, 255, 255, 255},
                         {1, -1, 1, 0, 255, 255, 255, 255},
                         {-1, 1, 0, 1, 255, 255, 255, 255},
                         {1, 1, 1, 1, 255, 255, 255, 255}};
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
  glUseProgram(first);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glFinish();
}

}  // namespace

bool warmUpGLDriver(const std::function<void()>& whileHeld) {
  [[maybe_unused]] const engine::SystemAllocations driver;
  Egl egl;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLint major = 0, minor = 0;
  if (egl.open()) display = egl.getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display != EGL_NO_DISPLAY && egl.initialize(display, &major, &minor) && egl.bindApi(EGL_OPENGL_API)) {
    const EGLint configWanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!egl.chooseConfig(display, configWanted, &config, 1, &configs)) configs = 0;
    const EGLint contextWanted[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
    context = egl.createContext(display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                contextWanted);
    if (context != EGL_NO_CONTEXT && !egl.makeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
      egl.destroyContext(display, context);
      context = EGL_NO_CONTEXT;
    }
  }
  // Its objects go with the context.
  if (context != EGL_NO_CONTEXT) compileAndDraw();
  whileHeld();
  if (context == EGL_NO_CONTEXT) {
    if (display != EGL_NO_DISPLAY) egl.terminate(display);
    return false;
  }
  egl.makeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  egl.destroyContext(display, context);
  // Its driver screen and threads go; the driver stays loaded for the window's context.
  egl.terminate(display);
  // What this thread's arena held for the compiler (its built-in functions above all) goes back to
  // the system: freed, it would stay in this thread's arena for the life of the process.
  engine::giveFreeHeapBack();
  return true;
}
#else
bool warmUpGLDriver(const std::function<void()>& whileHeld) {
  whileHeld();
  return false;
}
#endif

}  // namespace desktop
