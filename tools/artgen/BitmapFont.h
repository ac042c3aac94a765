// BitmapFont.h - bitmap fonts painted from TrueType fonts, for the engine's bitmap-font labels.
#pragma once

#include <rapidjson/document.h>

#include <set>
#include <string>
#include <vector>

#include "Sheet.h"

namespace artgen {

// One font's .fnt text and page picture into `outputs` (named `name` and `name` with ".png" for ".fnt").
bool paintBitmapFont(const std::string& name, const rapidjson::Value& json, std::vector<Output>& outputs,
                     std::set<std::string>& filesRead, std::string& error);
// Every font of a description under "fonts"; 0 on success, errors printed.
int buildFonts(const std::string& jsonFile, const Options& options);

}  // namespace artgen
