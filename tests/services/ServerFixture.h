// ServerFixture.h - a local server on a free port over a fresh data folder, for one test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "tools/localserver/LocalServer.h"

class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dataDir_ = std::filesystem::temp_directory_path() /
               ("voq-localserver-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
    startServer();
  }
  void TearDown() override {
    server_.reset();
    std::filesystem::remove_all(dataDir_);
  }

  virtual localserver::Options options() {
    localserver::Options o;
    o.port = port_;  // 0 at first; a restart takes the same port again
    o.dataDir = dataDir_;
    o.keepAliveInterval = std::chrono::milliseconds(200);
    return o;
  }
  void startServer() {
    server_ = std::make_unique<localserver::LocalServer>(options());
    ASSERT_TRUE(server_->start());
    port_ = server_->port();
  }
  void stopServer() { server_.reset(); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::filesystem::path dataDir_;
  int port_ = 0;
  std::unique_ptr<localserver::LocalServer> server_;
};
