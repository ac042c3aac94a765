// TimeZone.h - the local time of a named zone, read from the system's zone files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace localserver {

struct ZoneTime {
  int offsetSeconds = 0;  // east of UTC
  bool dst = false;
  std::string abbreviation;
};

// A zone name is letters, digits, '_', '+', '-' in '/'-separated parts (never "." or ".."),
// so it cannot leave the zone folder.
bool isValidZoneName(const std::string& zone);

// The zone's offset at `utcSeconds`, or nothing for an unknown zone or unreadable file.
std::optional<ZoneTime> zoneTimeAt(const std::filesystem::path& zoneDir, const std::string& zone,
                                   int64_t utcSeconds);

// "YYYY-MM-DD HH:MM:SS" of `localSeconds` (already shifted by the offset).
std::string formatLocalTime(int64_t localSeconds);

}  // namespace localserver
