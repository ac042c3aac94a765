// AsyncImageTest.cpp - the engine's asynchronous image loading reads through the decrypting layer on its
// loader thread, so an encrypted sprite-sheet image arrives decoded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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

namespace {
// What a gated layer shares with the test; it outlives the layer, which a swap frees.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int reads = 0;
  bool layerWasCurrent = true;
};

// A plain layer whose reads stop at the gate until the test opens it.
class GatedLayer : public engine::FileUtils {
 public:
  explicit GatedLayer(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  engine::Data getDataFromFile(const std::string& filename) override {
    {
      std::unique_lock<std::mutex> lock(gate_->mutex);
      ++gate_->reads;
      gate_->changed.notify_all();
      gate_->changed.wait(lock, [&] { return gate_->open; });
      gate_->layerWasCurrent = gate_->layerWasCurrent && engine::FileUtils::getInstance() == this;
    }
    return FileUtils::getDataFromFile(filename);
  }

 private:
  std::shared_ptr<Gate> gate_;
};
}  // namespace

TEST(LayerSwap, WaitsForTheLoadsQueuedUnderTheOldLayer) {
  FreshFiles env;
  TempDir scratch;
  const std::string png = pngBytes(scratch, 4, 2);
  writeRawFile(env.packaged.sub("a.png"), png);
  writeRawFile(env.packaged.sub("b.png"), png);
  auto gate = std::make_shared<Gate>();
  engine::FileUtils::setDelegate(std::make_unique<GatedLayer>(gate));
  engine::TextureCache* cache = engine::TextureCache::getInstance();
  int arrived = 0;
  for (const char* name : {"a.png", "b.png"}) {
    cache->addImageAsync(name, [&](engine::Texture2D* t) { arrived += t != nullptr ? 1 : 100; });
  }
  {
    std::unique_lock<std::mutex> lock(gate->mutex);
    ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(20), [&] { return gate->reads == 1; }));
  }

  // The swap (as a test's tear-down does it) starts while the first read is held at the gate.
  std::atomic<bool> swapped{false};
  std::thread swapper([&] {
    engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
    swapped = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(swapped) << "the old layer was freed under a read";
  {
    std::lock_guard<std::mutex> lock(gate->mutex);
    gate->open = true;
  }
  gate->changed.notify_all();
  swapper.join();

  std::lock_guard<std::mutex> lock(gate->mutex);
  EXPECT_EQ(gate->reads, 2) << "the queued load went through the layer it was queued under";
  EXPECT_TRUE(gate->layerWasCurrent);
  EXPECT_TRUE(pumpUntil([&] { return arrived >= 2; }));
  EXPECT_EQ(arrived, 2);
  engine::TextureCache::destroyInstance();
}

TEST(LayerSwap, SwitchingTheDecryptionOffWaitsForTheSheetsBeingLoaded) {
  FreshFiles env;
  TempDir scratch;
  const std::string key = hexToBinary(engine::settings().dataFileKey);
  const std::string iv = hexToBinary(engine::settings().dataFileIV);
  const std::string sheet =
      crypto::aes::encrypt(pngBytes(scratch, 6, 6), reinterpret_cast<const unsigned char*>(key.data()), 256,
                           reinterpret_cast<const unsigned char*>(iv.data()));
  constexpr int kSheets = 12;
  for (int i = 0; i < kSheets; ++i)
    writeRawFile(env.packaged.sub("sheet" + std::to_string(i) + ".png"), sheet);

  // The loading screen's order: the key on, every sheet asked for, the key off at once.
  EncryptManager::getInstance()->setEncryptEnabled(true, key, iv, 0);
  engine::TextureCache* cache = engine::TextureCache::getInstance();
  int decoded = 0, failed = 0;
  for (int i = 0; i < kSheets; ++i) {
    cache->addImageAsync("sheet" + std::to_string(i) + ".png",
                         [&](engine::Texture2D* t) { ++(t != nullptr ? decoded : failed); });
  }
  EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
  ASSERT_TRUE(pumpUntil([&] { return decoded + failed == kSheets; }));
  EXPECT_EQ(decoded, kSheets);
  engine::TextureCache::destroyInstance();
}
