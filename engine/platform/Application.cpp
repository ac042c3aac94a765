// Application.cpp - process-wide application state; the desktop host plugs in its own handlers.
#include "engine/platform/Application.h"

#include <cctype>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/FileSync.h"

namespace engine {
namespace {

// Keeps the process-wide state behind the static Application methods: the registered instance, the
// language, the window and the handlers a host plugs in. Constructing an Application registers it
// here; hosts set an opener, window maker or end handler, and openURL, makeWindow and end call
// them if present. Without handlers the calls still record their URL, title or ending flag.
struct AppState {
  Application* instance = nullptr;
  std::string language;
  std::function<bool(const std::string&)> opener;
  std::vector<std::string> opened;
  std::function<void()> endHandler;
  bool ending = false;
  GLContextAttrs glAttrs;
  bool hasWindow = false;
  std::string windowTitle;
  std::function<bool(const std::string&)> windowMaker;
};

AppState& app() {
  // Built on first use, so it is ready even for an Application constructed during static
  // initialization.
  static AppState s;
  return s;
}

std::string codeFromLocale(const char* locale) {
  if (!locale) return "";
  std::string code;
  // Reads up to three letters so that longer names can be told from two-letter codes:
  // "en_US.UTF-8" stops at "en", while "POSIX" gives "pos" and is rejected below. The unsigned
  // char casts matter because isalpha is undefined for negative values.
  for (const char* p = locale; *p && std::isalpha(static_cast<unsigned char>(*p)) && code.size() < 3; ++p) {
    code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
  }
  if (code.size() != 2) return "";  // "C", "POSIX" and the like say nothing
  return code;
}

}  // namespace

Application::Application() { app().instance = this; }

Application::~Application() {
  // A newer application may have registered since; destroying the older one must not unregister
  // it.
  if (app().instance == this) app().instance = nullptr;
}

Application* Application::getInstance() { return app().instance; }

std::string Application::getCurrentLanguageCode() {
  if (!app().language.empty()) return app().language;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    // An unset variable or one such as "C" yields "", and the search moves on to the next name.
    const std::string code = codeFromLocale(std::getenv(name));
    if (!code.empty()) return code;
  }
  return "en";
}

void Application::setCurrentLanguageCode(const std::string& code) { app().language = code; }

bool Application::openURL(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    log("Application::openURL: refused a URL that is not http or https");
    return false;
  }
  // Remembered before the opener runs, so the list also holds URLs the opener failed to open.
  app().opened.push_back(url);
  return app().opener ? app().opener(url) : true;
}

void Application::setUrlOpener(std::function<bool(const std::string&)> opener) {
  app().opener = std::move(opener);
}
const std::vector<std::string>& Application::openedUrls() { return app().opened; }

void Application::end() {
  // Set first, so the end handler already sees isEnding() as true; pending files are synced before
  // the handler, which may stop the process.
  app().ending = true;
  syncPendingFiles();
  if (app().endHandler) app().endHandler();
}

bool Application::isEnding() { return app().ending; }
void Application::setEndHandler(std::function<void()> handler) { app().endHandler = std::move(handler); }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { app().glAttrs = attrs; }
GLContextAttrs Application::getGLContextAttrs() { return app().glAttrs; }
void Application::setHasWindow(bool hasWindow) { app().hasWindow = hasWindow; }
bool Application::hasWindow() { return app().hasWindow; }
void Application::setWindowMaker(std::function<bool(const std::string&)> maker) {
  app().windowMaker = std::move(maker);
}
bool Application::makeWindow(const std::string& title) {
  app().windowTitle = title;
  // The maker runs only while there is no window. If it fails, hasWindow stays false and a later
  // call tries again.
  if (!app().hasWindow && app().windowMaker) app().hasWindow = app().windowMaker(title);
  return app().hasWindow;
}
std::string Application::getWindowTitle() { return app().windowTitle; }

// Leaves the registered instance alone, since that follows the application object's own lifetime.
void Application::resetForTests() {
  app().language.clear();
  app().opener = nullptr;
  app().opened.clear();
  app().endHandler = nullptr;
  app().ending = false;
  app().glAttrs = GLContextAttrs();
  app().hasWindow = false;
  app().windowTitle.clear();
  app().windowMaker = nullptr;
}

}  // namespace engine
