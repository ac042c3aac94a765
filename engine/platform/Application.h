// Application.h - the application object: lifecycle hooks the game overrides, language, URLs, quitting.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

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
