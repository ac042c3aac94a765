// MenusTestSupport.h - what the start-up scene tests share: a loopback server whose answers each
// test sets, a texture list of the test's choosing, and the start-up settings pointed at both.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "manager/EncryptManager.h"
#include "manager/HelperManager.h"
#include "support/ScreenTest.h"
#include "utils/HexToBinary.h"

namespace menustest {

// Sound effects played since the audio recorder was last put in place.
inline int effectsPlayed() {
  int played = 0;
  // The comparison yields 0 or 1, so the sum counts the effect calls and passes over the other
  // audio calls.
  for (const engine::AudioCall& call : engine::AudioEngine::getRecorder()->calls()) played += call.op == "playEffect";
  return played;
}

// One canned answer per path; "silent" holds the request until the server stops.
struct Answer {
  // A default answer is an empty 200, so a test sets only the fields it cares about.
  int status = 200;
  std::string body;
  bool silent = false;
};

// Serves requests on its own threads while the test changes answers and reads the log from
// another. One mutex guards the answers, the received paths and the stop flag.
class CannedServer {
 public:
  CannedServer() {
    server_.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      Answer answer;
      {
        // The answer is copied out under the lock, which is then released, so a silent request
        // does not block the others. Each path is logged before it is answered, including unknown
        // ones, which get a 404.
        std::lock_guard<std::mutex> lock(mutex_);
        received_.push_back(request.path);
        const auto found = answers_.find(request.path);
        if (found != answers_.end())
          answer = found->second;
        else
          answer.status = 404;
      }
      if (answer.silent) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The flag is tested under the lock, so a stop that was signalled before the wait began is
        // not missed.
        release_.wait(lock, [this] { return stopping_; });
        return;
      }
      response.status = answer.status;
      response.set_content(answer.body, "application/json");
    });
    // Bound before the thread starts, so the port is known by the time host() is called. The
    // constructor returns only once the server is running.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Silent requests must be released first: their handlers would otherwise wait for ever, and the
  // join could not finish.
  ~CannedServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    release_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string host() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void answer(const std::string& path, Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = std::move(answer);
  }
  std::vector<std::string> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable release_;
  bool stopping_ = false;
  std::map<std::string, Answer> answers_;
  std::vector<std::string> received_;
};

// The screen fixture with the start-up hosts on a canned server, a short request time-out and a
// texture list of the test's choosing (written encrypted, as the packaged one is).
class StartupSceneTest : public testsupport::ScreenTest {
 protected:
  // The server is a member and already runs, so its address can go into the settings before a
  // scene reads them. The time-out is short so that a silent answer ends as a failed request
  // within a test. The test's folder is put in front of the search paths, so its list is found
  // before the packaged one, and only then is the list written.
  void SetUp() override {
    ScreenTest::SetUp();
    engine::Application::resetForTests();
    engine::settings().databaseHost = server_.host();
    engine::settings().functionsHost = server_.host();
    engine::settings().timeZoneHost = server_.host();
    engine::settings().storeHost = server_.host();
    engine::settings().startupRequestTimeoutMs = 1500;
    listDir_ = writableDir() / "listed";
    std::filesystem::create_directories(listDir_ / "config");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), listDir_.string());
    files->setSearchPaths(paths);
    setTextureList("res/common_ui.png\n");
    loadSplashSheet();
  }
  // Undoes the global state that the scenes and this fixture changed, before the base fixture
  // closes. The server itself stops later, when the fixture object is destroyed.
  void TearDown() override {
    EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
    engine::TextureCache::getInstance()->removeAllTextures();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    HelperManager::resetSourceListForTests();
    engine::HttpClient::destroyInstance();
    engine::Application::resetForTests();
    engine::resetSettings();
    ScreenTest::TearDown();
  }
  void setTextureList(const std::string& lines) {
    // Drops the list that was already read, so the next use takes the newly written file.
    HelperManager::resetSourceListForTests();
    const engine::Settings& s = engine::settings();
    // Uses the key and IV from the settings, turned from hex to bytes, so that the game can
    // decrypt the file with the same pair. A failure here ends only this helper, not the test that
    // called it.
    ASSERT_TRUE(EncryptManager::getInstance()->encryptText(lines, (listDir_ / "config" / "sys.voq").string(),
                                                           hexToBinary(s.dataFileKey),
                                                           hexToBinary(s.dataFileIV)));
  }

  CannedServer server_;
  std::filesystem::path listDir_;
};

}  // namespace menustest
