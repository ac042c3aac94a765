// TimeZone.cpp - a small reader of the compiled zone files (TZif, versions 1 to 4): the
// transition list decides the offset. Zone files carry their transitions decades ahead, so a
// time after the last one keeps the last offset.
#include "tools/localserver/TimeZone.h"

#include <ctime>
#include <vector>

#include "tools/localserver/Files.h"

namespace localserver {

namespace {

// Finds a zone's offset, daylight flag and abbreviation at a UTC second by parsing its TZif file.
// zoneTimeAt checks the name, loads the file and walks it with a Reader strictly in file order:
// header, transition times, type indices, types, abbreviation text. A read past the end clears
// `ok` for good and later reads return 0, so the loops need no checks of their own and one test
// afterwards covers them. The Reader refers to the byte vector, which must outlive it.
// formatLocalTime stands apart and prints seconds the caller has already shifted.
struct Reader {
  const std::vector<unsigned char>& bytes;
  size_t at = 0;
  bool ok = true;

  bool has(size_t n) const { return ok && at + n <= bytes.size(); }
  // Big-endian, as TZif stores its numbers: 00 01 51 80 gives 86400.
  uint32_t u32() {
    if (!has(4)) {
      ok = false;
      return 0;
    }
    const uint32_t v = (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
                       (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]};
    at += 4;
    return v;
  }
  int64_t i64() {
    // Two statements fix the order of the reads, high half first. Within a single expression the
    // order would be unspecified.
    const uint64_t high = u32();
    const uint64_t low = u32();
    return static_cast<int64_t>((high << 32) | low);
  }
  unsigned char u8() {
    if (!has(1)) {
      ok = false;
      return 0;
    }
    return bytes[at++];
  }
  void skip(size_t n) {
    if (!has(n)) {
      ok = false;
      return;
    }
    at += n;
  }
};

struct Counts {
  uint32_t isut, isstd, leap, time, type, chars;
};

bool readHeader(Reader& r, char& version, Counts& c) {
  // A header is 44 bytes: 4 of magic, 1 of version, 15 reserved and six 4-byte counts.
  if (!r.has(44) || r.bytes[r.at] != 'T' || r.bytes[r.at + 1] != 'Z' || r.bytes[r.at + 2] != 'i' ||
      r.bytes[r.at + 3] != 'f') {
    return false;
  }
  version = static_cast<char>(r.bytes[r.at + 4]);
  r.skip(20);
  // Braces evaluate left to right, so the counts land in file order. At least one type is required
  // because zoneTimeAt falls back on type 0.
  c = {r.u32(), r.u32(), r.u32(), r.u32(), r.u32(), r.u32()};
  // Bounds that no real zone file comes near; they keep the arithmetic below safe.
  return r.ok && c.type > 0 && c.type <= 256 && c.time <= 100000 && c.chars <= 4096 && c.leap <= 10000 &&
         c.isut <= 256 && c.isstd <= 256;
}

}  // namespace

bool isValidZoneName(const std::string& zone) {
  // A leading slash has to go: joining a folder with an absolute path drops the folder.
  if (zone.empty() || zone.size() > 64 || zone.front() == '/' || zone.back() == '/') {
    return false;
  }
  size_t partStart = 0;
  // Runs one step past the end so that the last part is checked like the others. "a//b" fails on
  // its empty middle part.
  for (size_t i = 0; i <= zone.size(); ++i) {
    if (i == zone.size() || zone[i] == '/') {
      const std::string part = zone.substr(partStart, i - partStart);
      if (part.empty() || part == "." || part == "..") {
        return false;
      }
      partStart = i + 1;
      continue;
    }
    const char c = zone[i];
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '_' || c == '+' || c == '-';
    if (!allowed) {
      return false;
    }
  }
  return true;
}

std::optional<ZoneTime> zoneTimeAt(const std::filesystem::path& zoneDir, const std::string& zone,
                                   int64_t utcSeconds) {
  if (!isValidZoneName(zone)) {
    return std::nullopt;
  }
  // A folder ("America") or anything but a plain file is an unknown zone.
  const std::optional<std::string> text = readRegularFile(zoneDir / zone, 1u << 20);
  if (!text) {
    return std::nullopt;
  }
  const std::vector<unsigned char> bytes(text->begin(), text->end());
  Reader r{bytes};
  char version = 0;
  Counts c{};
  if (!readHeader(r, version, c)) {
    return std::nullopt;
  }
  int timeSize = 4;
  if (version >= '2') {
    // Skip the 32-bit block; the 64-bit one follows with its own header.
    r.skip(size_t{c.time} * 5 + size_t{c.type} * 6 + c.chars + size_t{c.leap} * 8 + c.isstd + c.isut);
    if (!r.ok || !readHeader(r, version, c)) {
      return std::nullopt;
    }
    timeSize = 8;
  }
  std::vector<int64_t> times(c.time);
  for (auto& t : times) {
    // The signed cast keeps 32-bit times before 1970 negative.
    t = timeSize == 8 ? r.i64() : static_cast<int32_t>(r.u32());
  }
  std::vector<unsigned char> indices(c.time);
  for (auto& index : indices) {
    index = r.u8();
  }
  struct Type {
    int32_t offset;
    bool dst;
    unsigned char designation;
  };
  std::vector<Type> types(c.type);
  for (auto& type : types) {
    type.offset = static_cast<int32_t>(r.u32());
    type.dst = r.u8() != 0;
    type.designation = r.u8();
  }
  // Tested before a pointer into the bytes is formed. has() is also false after any failed read
  // above.
  if (!r.has(c.chars)) {
    return std::nullopt;
  }
  const std::string chars(reinterpret_cast<const char*>(bytes.data() + r.at), c.chars);
  if (!r.ok) {
    return std::nullopt;
  }

  size_t chosen = 0;  // before the first transition: the first type
  for (size_t i = 0; i < times.size(); ++i) {
    // A time equal to a transition already has the new type: with transitions at 100, 200 and 300,
    // second 200 takes the second index.
    if (times[i] <= utcSeconds) {
      chosen = indices[i];
    } else {
      break;
    }
  }
  // The index comes from the file, so it is checked before use.
  if (chosen >= types.size()) {
    return std::nullopt;
  }
  ZoneTime result;
  result.offsetSeconds = types[chosen].offset;
  result.dst = types[chosen].dst;
  // The designation is a byte offset into NUL-separated names: in "LMT\0EST\0", 4 gives "EST". An
  // offset out of range leaves the abbreviation empty but keeps the result.
  if (types[chosen].designation < chars.size()) {
    result.abbreviation = chars.substr(types[chosen].designation);
    result.abbreviation = result.abbreviation.substr(0, result.abbreviation.find('\0'));
  }
  return result;
}

std::string formatLocalTime(int64_t localSeconds) {
  const std::time_t t = static_cast<std::time_t>(localSeconds);
  std::tm parts{};
  // The UTC conversion adds no zone of its own, as the shift is already in the number: 3600 prints
  // as "1970-01-01 01:00:00".
  gmtime_r(&t, &parts);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &parts);
  return buffer;
}

}  // namespace localserver
