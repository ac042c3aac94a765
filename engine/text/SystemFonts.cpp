// SystemFonts.cpp - system font names to the Liberation files of Debian's fonts-liberation2 (or the
// older fonts-liberation).
#include "engine/text/SystemFonts.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

struct Family {
  const char* name;
  const char* file;  // without "-Regular.ttf" / "-Bold.ttf"
};

constexpr Family kFamilies[] = {
    {"", "LiberationSans"},  // no name: the phone's default face, of Helvetica's and Roboto's widths
    {"arial", "LiberationSans"},
    {"helvetica", "LiberationSans"},
    {"arialmt", "LiberationSans"},
    {"helvetica neue", "LiberationSans"},
    {"times new roman", "LiberationSerif"},
    {"times", "LiberationSerif"},
    {"courier new", "LiberationMono"},
    {"courier", "LiberationMono"},
};

constexpr const char* kFolders[] = {"/usr/share/fonts/truetype/liberation2/",
                                    "/usr/share/fonts/truetype/liberation/"};

std::string lowered(const std::string& text) {
  std::string out = text;
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::string systemFontFile(const std::string& name, bool bold) {
  const std::string key = lowered(name);
  const auto family = std::find_if(std::begin(kFamilies), std::end(kFamilies),
                                   [&key](const Family& f) { return key == f.name; });
  if (family == std::end(kFamilies)) return "";
  const std::string file = std::string(family->file) + (bold ? "-Bold.ttf" : "-Regular.ttf");
  for (const char* folder : kFolders) {
    const std::string path = folder + file;
    if (access(path.c_str(), R_OK) == 0) return path;
  }
  return "";
}

}  // namespace engine
