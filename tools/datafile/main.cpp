// datafile - shows or makes a stored data file: `datafile encrypt IN OUT`, `datafile decrypt IN`.
// The key and IV are the build's settings unless --key HEX / --iv HEX are given; they are never printed.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/platform/Settings.h"
#include "utils/AesCbc.h"
#include "utils/HexToBinary.h"

namespace {

// Encrypts a plain file into an AES-256-CBC data file, or decrypts one to standard output. main
// starts from the key and IV in the settings, lets options replace them, checks both, then works
// on a whole file held in memory. Encrypting can first compact the JSON, and it writes through a
// temporary file. Decrypting checks size, padding and UTF-8 before it prints, because CBC itself
// cannot tell a wrong key from the right one. The exit code is 0 on success, 1 when the work fails
// and 2 for a wrong command line.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int usage() {
  std::cerr
      << "usage: datafile encrypt IN OUT [--key HEX] [--iv HEX] [--compact-json]\n"
         "       datafile decrypt IN [--key HEX] [--iv HEX]\n"
         "The key is 64 hex digits and the IV 32; both default to the build's data-file settings.\n"
         "--compact-json checks that IN is JSON and stores it compactly, as the game writes its files.\n";
  return kUsage;
}

int fail(const std::string& message) {
  std::cerr << "datafile: " << message << "\n";
  return kFailed;
}

// An empty string passes, so main checks the length as well.
bool isHex(const std::string& s) {
  for (char c : s) {
    // isxdigit is undefined for negative values, which a plain char above 0x7f can have.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool readWhole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

// Writes beside the target and renames, so an interrupted run never leaves a torn file.
bool writeWhole(const std::string& path, const std::string& bytes) {
  // The temporary file shares the target's directory because rename cannot cross file systems.
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here lets a full disk show up while the old target is still untouched.
    out.flush();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool isValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    // The smallest code point that needs this many bytes; a lower result is an overlong form.
    unsigned min = 0;
    unsigned cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xe0) == 0xc0) {
      extra = 1, min = 0x80, cp = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      extra = 2, min = 0x800, cp = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      extra = 3, min = 0x10000, cp = c & 0x07;
    } else {
      return false;
    }
    // i + extra is the sequence's last byte, so a text cut inside a character fails here instead
    // of being read past its end.
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xc0) != 0x80) return false;
      // Each continuation byte adds six bits: for c3 a9, cp starts at 3 and becomes (3 << 6) |
      // 0x29 = 0xe9.
      cp = (cp << 6) | (cc & 0x3f);
    }
    // c0 80 decodes to 0, below its min of 0x80, and is refused; so are surrogates and values past
    // 0x10ffff.
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += extra + 1;
  }
  return true;
}

// Rewrites JSON text the way the game's writer stores it: compact UTF-8.
bool compactJson(std::string& text) {
  rapidjson::Document doc;
  // On a parse error the text stays as it was, and main adds the file's name to the message.
  doc.Parse(text.c_str(), text.size());
  if (doc.HasParseError()) {
    std::cerr << "datafile: offset " << doc.GetErrorOffset() << ": "
              << rapidjson::GetParseError_En(doc.GetParseError()) << "\n";
    return false;
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  doc.Accept(writer);
  text.assign(buffer.GetString(), buffer.GetSize());
  return true;
}

struct Options {
  std::vector<std::string> files;
  std::string keyHex;
  std::string ivHex;
  bool compactJson = false;
};

bool parseOptions(int argc, char** argv, Options& o) {
  // The settings come first so that an option found later overwrites them.
  o.keyHex = engine::settings().dataFileKey;
  o.ivHex = engine::settings().dataFileIV;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--key" || arg == "--iv") {
      if (i + 1 >= argc) return false;
      (arg == "--key" ? o.keyHex : o.ivHex) = argv[++i];
    } else if (arg == "--compact-json") {
      o.compactJson = true;
    } else {
      // A misspelt option lands here too, and main's file count then turns it into the usage text.
      o.files.push_back(arg);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  Options o;
  if (!parseOptions(argc, argv, o)) return usage();
  // 64 hex digits make the 32 bytes of a 256-bit key. The message leaves the value out.
  if (o.keyHex.size() != 64 || !isHex(o.keyHex)) return fail("the key must be 64 hex digits");
  if (o.ivHex.size() != 32 || !isHex(o.ivHex)) return fail("the IV must be 32 hex digits");
  const std::string key = hexToBinary(o.keyHex);
  const std::string iv = hexToBinary(o.ivHex);
  // k and v point into key and iv, which must stay alive and unchanged while they are used.
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.data());

  if (command == "encrypt") {
    if (o.files.size() != 2) return usage();
    std::string plain;
    if (!readWhole(o.files[0], plain)) return fail("cannot read " + o.files[0]);
    if (o.compactJson && !compactJson(plain)) return fail(o.files[0] + ": not valid JSON");
    const std::string stored = crypto::aes::encrypt(plain, k, 256, v);
    // An empty result can only mean failure, since a stored file holds at least one padded block.
    if (stored.empty()) return fail("encryption failed");
    if (!writeWhole(o.files[1], stored)) return fail("cannot write " + o.files[1]);
    return 0;
  }

  if (command == "decrypt") {
    if (o.files.size() != 1) return usage();
    const std::string& in = o.files[0];
    std::string data;
    if (!readWhole(in, data)) return fail("cannot read " + in);
    if (data.empty() || data.size() % 16 != 0) {
      return fail(in + ": " + std::to_string(data.size()) +
                  " bytes is not a whole number of 16-byte blocks: a damaged file, not a data file");
    }
    // Decrypts in place and leaves the padding on, so it is checked and cut below.
    if (!crypto::aes::detail::cbc_decrypt(reinterpret_cast<unsigned char*>(data.data()), data.size(), k, 256,
                                          v)) {
      return fail("decryption failed");
    }
    const auto pad = static_cast<unsigned char>(data.back());
    // The last byte gives the padding length. Limiting it to 16 first keeps the loop inside data,
    // which has at least one block.
    bool padOk = pad >= 1 && pad <= 16;
    for (std::size_t i = 0; padOk && i < pad; ++i)
      padOk = static_cast<unsigned char>(data[data.size() - 1 - i]) == pad;
    if (!padOk) return fail(in + ": bad padding: a wrong key or IV, or a damaged file");
    // 13 bytes of text were stored with three bytes of 03, so 16 shrinks to 13; a full block of
    // padding after no text leaves an empty result.
    data.resize(data.size() - pad);
    // A wrong key still gives valid padding about once in 256 tries, so the text is checked too.
    if (!isValidUtf8(data))
      return fail(in + ": the content is not UTF-8 text: a wrong key or IV, or a damaged file");
    std::fwrite(data.data(), 1, data.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : kFailed;
  }
  return usage();
}
