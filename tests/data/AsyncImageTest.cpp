// AsyncImageTest.cpp - the engine's asynchronous image loading reads through the decrypting layer on its
// loader thread, so an encrypted sprite-sheet image arrives decoded.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TempDir.h"
#include "engine/platform/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "manager/EncryptManager.h"
#include "utils/AesCbc.h"
#include "utils/HexToBinary.h"

namespace {
// Runs the game-thread queue until `done`; the loader thread's result reaches the game thread through it.
template <typename Done>
bool pumpUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    engine::Director::getInstance()->getScheduler()->runFunctionsFromGameThreadQueue();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

std::string pngBytes(const TempDir& dir, int width, int height) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width * height * 4), 0x7f);
  engine::Image image;
  EXPECT_TRUE(image.initWithRawData(rgba.data(), width, height));
  const std::string path = dir.sub("plain.png");
  EXPECT_TRUE(image.saveToFile(path));
  return readRawFile(path);
}
}  // namespace

TEST(DecryptingLayer, AsynchronousImageLoadDecryptsOnTheLoaderThread) {
  FreshFiles env;
  TempDir scratch;
  const std::string key = hexToBinary(engine::settings().dataFileKey);
  const std::string iv = hexToBinary(engine::settings().dataFileIV);
  const std::string png = pngBytes(scratch, 5, 3);
  ASSERT_FALSE(png.empty());
  writeRawFile(env.packaged.sub("res/sheet.png"),
               crypto::aes::encrypt(png, reinterpret_cast<const unsigned char*>(key.data()), 256,
                                    reinterpret_cast<const unsigned char*>(iv.data())));
  writeRawFile(env.packaged.sub("res/plain.png"), png);

  EncryptManager::getInstance()->setEncryptEnabled(true, key, iv, 0);
  engine::TextureCache* cache = engine::TextureCache::getInstance();
  int calls = 0;
  engine::Texture2D* sheet = nullptr;
  engine::Texture2D* plain = nullptr;
  cache->addImageAsync("res/sheet.png", [&](engine::Texture2D* t) {
    ++calls;
    sheet = t;
  });
  // A file stored unencrypted is taken for an encrypted one while the layer is installed.
  cache->addImageAsync("res/plain.png", [&](engine::Texture2D* t) {
    ++calls;
    plain = t;
  });
  ASSERT_TRUE(pumpUntil([&] { return calls == 2; }));
  EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);

  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->getPixelsWide(), 5);
  EXPECT_EQ(sheet->getPixelsHigh(), 3);
  EXPECT_EQ(plain, nullptr);
  engine::TextureCache::destroyInstance();
}
