// Application.h - the application object: lifecycle hooks the game overrides, language, URLs, quitting.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// The drawing surface the application asks for (bits per channel, multisampling samples).
struct GLContextAttrs {
  int redBits = 8;
  int greenBits = 8;
  int blueBits = 8;
  int alphaBits = 8;
  int depthBits = 24;
  int stencilBits = 8;
  int multisamplingCount = 0;
};

class Application {
 public:
  Application();
  virtual ~Application();

  // The one registered application (the most recently constructed), or null.
  static Application* getInstance();

  // Lifecycle, called by the host.
  virtual bool applicationDidFinishLaunching() { return true; }
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
  // Called before the host makes its drawing surface; the application sets the attributes it wants.
  virtual void initGLContextAttrs() {}

  // What the host reads when it makes its surface and window.
  static void setGLContextAttrs(const GLContextAttrs& attrs);
  static GLContextAttrs getGLContextAttrs();
  // The host says whether it has a window already (the phone's surface exists before the launch).
  static void setHasWindow(bool hasWindow);
  static bool hasWindow();
  // The launch asks for a window with its title when there is none. A host that makes windows sets
  // a maker (it reads getGLContextAttrs); without one only the title is kept. True when a window
  // exists afterwards.
  static void setWindowMaker(std::function<bool(const std::string& title)> maker);
  static bool makeWindow(const std::string& title);
  static std::string getWindowTitle();

  // Two-letter code of the device language ("vi", "en", ...): the set one, else from the
  // environment (LC_ALL, LC_MESSAGES, LANG), else "en".
  static std::string getCurrentLanguageCode();
  static void setCurrentLanguageCode(
      const std::string& code);  // tests and hosts; "" goes back to the environment

  // Hands the URL to the host's opener; only http and https URLs are passed on. Headless, the
  // URL is only remembered (see openedUrls).
  static bool openURL(const std::string& url);
  static void setUrlOpener(std::function<bool(const std::string&)> opener);
  static const std::vector<std::string>& openedUrls();

  // Asks the host to quit after the current frame.
  static void end();
  static bool isEnding();
  static void setEndHandler(std::function<void()> handler);
  static void resetForTests();
};

}  // namespace engine
