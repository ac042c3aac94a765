// CryptoTest.cpp - AES-256-CBC known answers, padding and unpadding, hexToBinary, key and IV preparation,
// and the two file layers.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "TempDir.h"
#include "engine/platform/Settings.h"
#include "manager/EncryptManager.h"
#include "manager/FileUtilsEncrypt.h"
#include "utils/AesCbc.h"
#include "utils/HexToBinary.h"

namespace {
namespace aes = crypto::aes;

// Lower-case hex, so that a failed comparison prints digits and not raw bytes. Each byte gives two
// digits, high half first: 0xf5 becomes "f5". The loop variable is unsigned because a signed 0xf5
// would be negative, and c >> 4 would then index before the table.
std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
// The pointer refers to the bytes of s itself, so it holds only while s lives and is not changed.
// A temporary is good only within the call expression it is written in.
const unsigned char* u(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// NIST SP 800-38A, F.2.5 and F.2.6 (CBC-AES256).
const std::string kNistKey = hexToBinary("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const std::string kNistIV = hexToBinary("000102030405060708090a0b0c0d0e0f");
// 128 digits, so 64 bytes or four whole blocks; the unpadded routines can take it as it is.
const std::string kNistPlain = hexToBinary(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const std::string kNistCipher = hexToBinary(
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
}  // namespace

TEST(AesCbc, NistKnownAnswers) {
  // A copy, because the detail routines work in place: the encrypt call overwrites data with
  // ciphertext, and the decrypt call below turns the same buffer back into the plaintext.
  std::string data = kNistPlain;
  ASSERT_TRUE(aes::detail::cbc_encrypt(reinterpret_cast<unsigned char*>(data.data()), data.size(),
                                       u(kNistKey), 256, u(kNistIV)));
  EXPECT_EQ(hex(data), hex(kNistCipher));
  ASSERT_TRUE(aes::detail::cbc_decrypt(reinterpret_cast<unsigned char*>(data.data()), data.size(),
                                       u(kNistKey), 256, u(kNistIV)));
  EXPECT_EQ(hex(data), hex(kNistPlain));

  // The padded routine: the same four blocks, then one whole block of padding.
  const std::string stored = aes::encrypt(kNistPlain, u(kNistKey), 256, u(kNistIV));
  // 64 bytes already fill their blocks, yet padding still adds a whole block and never zero bytes:
  // 64 + 16 = 80. Without it the reader could not tell padding from data.
  ASSERT_EQ(stored.size(), 80u);
  // In CBC a block depends only on itself and the blocks before it, so the padding block at the
  // end leaves the first 64 bytes as in the published answer.
  EXPECT_EQ(hex(stored.substr(0, 64)), hex(kNistCipher));
  EXPECT_EQ(aes::decrypt(stored, u(kNistKey), 256, u(kNistIV)), kNistPlain);
}

TEST(AesCbc, PaddingLengths) {
  struct Case {
    std::size_t plain;
    std::size_t stored;
    unsigned char pad;
  };
  // The stored size is (plain / 16 + 1) * 16 and the pad is the difference. For 100 bytes that is
  // 7 * 16 = 112 with 12 of padding; for 15 it is 16 with 1; for 16 it jumps to 32 with 16.
  const Case cases[] = {{0, 16, 16}, {1, 16, 15}, {15, 16, 1}, {16, 32, 16}, {17, 32, 15}, {100, 112, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    const std::string plain(c.plain, 'x');
    std::string stored = aes::encrypt(plain, u(kNistKey), 256, u(kNistIV));
    ASSERT_EQ(stored.size(), c.stored);
    // The raw routine leaves the padding in the buffer, where it can be checked; aes::decrypt
    // would already have dropped it.
    ASSERT_TRUE(aes::detail::cbc_decrypt(reinterpret_cast<unsigned char*>(stored.data()), stored.size(),
                                         u(kNistKey), 256, u(kNistIV)));
    EXPECT_EQ(stored.substr(0, c.plain), plain);
    // Every padding byte holds the padding's length: 17 bytes of text are followed by fifteen
    // bytes of value 15.
    EXPECT_EQ(stored.substr(c.plain), std::string(c.pad, static_cast<char>(c.pad)));
  }
}

// Both readers share the rule "drop p when p < length"; they differ when p >= length: the text
// routines keep everything, the file layer gives nothing. A damaged length gives nothing to both.
TEST(AesCbc, UnpaddingRulesOfTextRoutinesAndFileLayer) {
  // The size must be a multiple of 16, as the block is encrypted without padding. The last two
  // fields are the byte counts that the text routine and the file layer should return for the same
  // file.
  struct Case {
    const char* name;
    std::size_t size;
    int last;
    std::size_t textKeeps;
    std::size_t layerKeeps;
  };
  // With p as the last byte: p = 5 of 32 keeps 32 - 5 = 27 in both readers, and p = 0 drops
  // nothing. For p = 40 of 32 the text routine returns all 32 bytes and the layer none; p = 32 of
  // 32 falls on the same side, 31 on the other. The value 200 needs the 256-byte block to be below
  // the length, and it shows that the byte is read as unsigned: 256 - 200 = 56.
  const Case cases[] = {
      {"empty plaintext block", 16, 16, 16, 0}, {"last byte 0", 32, 0, 32, 32},
      {"last byte 5", 32, 5, 27, 27},           {"last byte 200 of 256", 256, 200, 56, 56},
      {"last byte 40 of 32", 32, 40, 32, 0},    {"last byte 32 of 32", 32, 32, 32, 0},
      {"last byte 31 of 32", 32, 31, 1, 1},
  };
  FreshFiles env;
  const std::string key = hexToBinary(engine::settings().dataFileKey);
  const std::string iv = hexToBinary(engine::settings().dataFileIV);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string block(c.size, 'a');
    // Only the last byte is set and those before it stay 'a', so a case such as 5 is not
    // well-formed padding. That 27 bytes still come back shows that both readers go by the last
    // byte alone.
    block.back() = static_cast<char>(c.last);
    // Kept before the next call, which encrypts block in place.
    const std::string plain = block;
    // Encrypt without padding so that the decrypted last byte is exactly the case's.
    ASSERT_TRUE(aes::detail::cbc_encrypt(reinterpret_cast<unsigned char*>(block.data()), block.size(), u(key),
                                         256, u(iv)));
    const std::string path = env.writable.sub("case.voq");
    writeRawFile(path, block);

    const std::string text = EncryptManager::getInstance()->decryptTextFile(path, key, iv);
    EXPECT_EQ(text, plain.substr(0, c.textKeeps));

    // FileUtils decrypts only while the layer is on. The call puts another object behind
    // getInstance(), so the pointer below has to be fetched after it.
    EncryptManager::getInstance()->setEncryptEnabled(true, key, iv, 0);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    EXPECT_EQ(files->getStringFromFile(path), plain.substr(0, c.layerKeeps));
    const engine::Data data = files->getDataFromFile(path);
    EXPECT_EQ(data.toString(), plain.substr(0, c.layerKeeps));
    std::size_t size = 0;
    // The third way to read: string, Data and raw buffer must all apply the same unpadding rule,
    // and here the size alone tells how much was kept.
    const auto buffer = files->getFileData(path, &size);
    EXPECT_EQ(size, c.layerKeeps);
    // Back to the plain layer, so that the next round's decryptTextFile starts from the same state
    // as the first.
    EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
  }
}

TEST(AesCbc, DamagedLengthsReadAsNothing) {
  FreshFiles env;
  const std::string key = hexToBinary(engine::settings().dataFileKey);
  const std::string iv = hexToBinary(engine::settings().dataFileIV);
  // None is a multiple of 16: 1 and 15 are less than a block, 17 and 33 are one byte past one and
  // two blocks.
  for (std::size_t size : {std::size_t{1}, std::size_t{15}, std::size_t{17}, std::size_t{33}}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(aes::decrypt(std::string(size, 'z'), u(key), 256, u(iv)), "");
    const std::string path = env.writable.sub("bad.voq");
    writeRawFile(path, std::string(size, 'z'));
    EXPECT_EQ(EncryptManager::getInstance()->decryptTextFile(path, key, iv), "");
    EncryptManager::getInstance()->setEncryptEnabled(true, key, iv, 0);
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(path), "");
    EXPECT_EQ(engine::FileUtils::getInstance()->getDataFromFile(path).getSize(), 0u);
    EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
  }
  // Zero is a multiple of 16, but there is no last byte to take a padding length from; the result
  // is simply empty.
  EXPECT_EQ(aes::decrypt("", u(key), 256, u(iv)), "");
}

TEST(HexToBinary, Cases) {
  struct Case {
    const char* in;
    std::string out;
  };
  // Input that would decode to fewer than two bytes gives an empty string, so "12" is not decoded
  // to 0x12. The expected values carry explicit lengths because the third ends in a zero byte,
  // which a plain C string would lose.
  const Case cases[] = {
      {"0A1b", std::string("\x0a\x1b", 2)},
      {"0a1b2", std::string("\x0a\x1b", 2)},  // a last single digit is ignored
      {"FFff00", std::string("\xff\xff\x00", 3)},
      {"abc", ""},  // one byte only
      {"12", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(hexToBinary(c.in), c.out);
  }
  EXPECT_EQ(hexToBinary(engine::settings().dataFileKey).size(), 32u);
  EXPECT_EQ(hexToBinary(engine::settings().dataFileIV).size(), 16u);
}

TEST(EncryptManager, KeyAndIVPreparation) {
  const std::string key20(20, 'k');
  // The two preparations fill a short key differently: 20 bytes get twelve 'T's for the text
  // routines but twelve zero bytes for the file layer. A key over 32 bytes is cut to its first 32
  // by both.
  EXPECT_EQ(EncryptManager::prepareTextKey(key20), key20 + std::string(12, 'T'));
  EXPECT_EQ(EncryptManager::prepareLayerKey(key20), key20 + std::string(12, '\0'));
  const std::string key40 = std::string(32, 'a') + std::string(8, 'b');
  EXPECT_EQ(EncryptManager::prepareTextKey(key40), std::string(32, 'a'));
  EXPECT_EQ(EncryptManager::prepareLayerKey(key40), std::string(32, 'a'));

  EXPECT_EQ(EncryptManager::prepareIV(std::string(16, 'i') + "jjjj"), std::string(16, 'i'));
  EXPECT_EQ(EncryptManager::prepareIV("abcd"), "abcd" + std::string(12, '\0'));
  // An empty IV is not filled with zeros like a short one; the configured default takes its place.
  EXPECT_EQ(EncryptManager::prepareIV(""), hexToBinary(engine::settings().defaultIV));

  // With the configured settings all three preparations agree.
  const std::string key = hexToBinary(engine::settings().dataFileKey);
  // A 32-byte key passes through both unchanged, which is what lets the layer read files that the
  // text routines wrote.
  EXPECT_EQ(EncryptManager::prepareTextKey(key), key);
  EXPECT_EQ(EncryptManager::prepareLayerKey(key), key);
}

TEST(EncryptManager, ShortKeyDiffersBetweenTextRoutinesAndLayer) {
  FreshFiles env;
  const std::string key20(20, 'k');
  const std::string iv = hexToBinary(engine::settings().dataFileIV);
  const std::string path = env.writable.sub("short.voq");
  ASSERT_TRUE(EncryptManager::getInstance()->encryptText("{\"a\":1}", path, key20, iv));
  EXPECT_EQ(EncryptManager::getInstance()->decryptTextFile(path, key20, iv), "{\"a\":1}");
  // The same bytes with twelve 'T's appended are the key the text routines used.
  EncryptManager::getInstance()->setEncryptEnabled(true, key20 + std::string(12, 'T'), iv, 0);
  EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(path), "{\"a\":1}");
  EncryptManager::getInstance()->setEncryptEnabled(true, key20, iv, 0);
  // The layer fills the 20 bytes with zeros, which makes another key. The test asks only for a
  // different text, since the garbled last byte decides how much of the wrong plaintext is
  // dropped.
  EXPECT_NE(engine::FileUtils::getInstance()->getStringFromFile(path), "{\"a\":1}");
  EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
}

TEST(EncryptManager, SwitchingLayers) {
  FreshFiles env;
  LogCapture logs;
  EncryptManager* em = EncryptManager::getInstance();
  const std::string key = hexToBinary(engine::settings().dataFileKey);
  const std::string iv = hexToBinary(engine::settings().dataFileIV);
  writeRawFile(env.packaged.sub("config/t.voq"), "");
  ASSERT_TRUE(em->encryptText("{\"x\":\"y\"}", env.packaged.sub("config/t.voq"), key, iv));

  em->setEncryptEnabled(true, key, iv, 0);
  engine::FileUtils* files = engine::FileUtils::getInstance();
  EXPECT_TRUE(em->isEnabled());
  EXPECT_NE(dynamic_cast<FileUtilsEncrypt*>(files), nullptr);
  // Turning the layer on puts the writable directory in front, with a trailing slash, so a saved
  // copy wins over the packaged one. Here only the packaged copy exists, and the relative name
  // below still finds it.
  EXPECT_EQ(files->getSearchPaths().front(), env.writable.str() + "/");
  EXPECT_EQ(files->getSearchPaths().size(), 2u);
  EXPECT_EQ(files->getStringFromFile("config/t.voq"), "{\"x\":\"y\"}");
  // The text routine reads the stored bytes even now, so it does not decrypt twice.
  EXPECT_EQ(em->decryptTextFile("config/t.voq", key, iv), "{\"x\":\"y\"}");
  // Installing again keeps one copy of the writable directory at the front.
  em->setEncryptEnabled(true, key, iv, 0);
  EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths().size(), 2u);
  bool logged = false;
  for (const std::string& l : logs.lines) logged = logged || l == "Writable Path:" + env.writable.str();
  EXPECT_TRUE(logged);

  em->setEncryptEnabled(false, "", "", 0);
  // Fetched again, because switching the layer replaces the object behind getInstance().
  files = engine::FileUtils::getInstance();
  EXPECT_FALSE(em->isEnabled());
  EXPECT_NE(dynamic_cast<FileUtilsNoEncrypt*>(files), nullptr);
  EXPECT_EQ(files->getSearchPaths().front(), env.writable.str() + "/");  // it stays at the front
  // The plain layer hands over the stored ciphertext as it is.
  EXPECT_NE(files->getStringFromFile("config/t.voq"), "{\"x\":\"y\"}");

  // An empty key installs the plain layer.
  em->setEncryptEnabled(true, "", iv, 0);
  EXPECT_FALSE(em->isEnabled());
  EXPECT_NE(dynamic_cast<FileUtilsNoEncrypt*>(engine::FileUtils::getInstance()), nullptr);
}

// The key and IVs are secrets of the build: no path through the data-file layer may log them.
TEST(EncryptManager, SettingsNeverReachTheLog) {
  FreshFiles env;
  LogCapture logs;
  EncryptManager* em = EncryptManager::getInstance();
  const engine::Settings& s = engine::settings();
  const std::string key = hexToBinary(s.dataFileKey);
  const std::string iv = hexToBinary(s.dataFileIV);
  // 17 bytes are not whole blocks, so decrypting this file must fail.
  writeRawFile(env.writable.sub("damaged.voq"), std::string(17, 'x'));

  // These calls walk through switching on and off and three failures: a missing plist, a damaged
  // file read with the default IV, and a write into a folder that is not there.
  em->setEncryptEnabled(true, key, iv, 0);
  em->getValueMapFromEncryptedFile("effects/missing.plist");
  em->setEncryptEnabled(false, "", "", 0);
  em->decryptTextFile(env.writable.sub("damaged.voq"), key, "");
  em->encryptText("{}", env.writable.sub("no/such/folder/x.voq"), key, iv);
  // With no lines captured, the loop below would check nothing and still pass.
  ASSERT_FALSE(logs.lines.empty());

  for (const std::string& line : logs.lines) {
    SCOPED_TRACE(line);
    // Both forms are searched for: the hex text from the settings and the decoded bytes of the
    // data-file key and IV.
    for (const std::string& secret : {s.dataFileKey, s.dataFileIV, s.defaultIV, key, iv}) {
      EXPECT_EQ(line.find(secret), std::string::npos);
    }
  }
}
