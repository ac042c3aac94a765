// Sheet.h - reading art descriptions, packing frames into one picture and writing the sheet's files.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "Painters.h"

namespace artgen {

struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
};

// Shelf packing, tallest first, with `gap` pixels between frames and around the edge. Fills `out` (in
// the order of `sizes`) and the picture's size; false when it would pass `maxSide` on a side.
bool packFrames(const std::vector<Placement>& sizes, int gap, int maxSide, std::vector<Placement>& out,
                int& sheetWidth, int& sheetHeight);

struct NamedPlacement {
  std::string name;
  Placement rect;
};
// The sprite-sheet property list (the packer's format 2: frame, offset, rotated, sourceColorRect,
// sourceSize; no rotation, no trimming).
std::string sheetPlist(const std::vector<NamedPlacement>& frames, const std::string& textureFileName,
                       int sheetWidth, int sheetHeight);

// One JSON frame description into `spec`; false with `error` when a field is malformed.
bool readFrameSpec(const std::string& name, const rapidjson::Value& json, FrameSpec& spec,
                   std::string& error);

struct Output {
  std::string path;  // under the output folder
  std::string bytes;
  bool encrypted = true;
};
// Writes every output (encrypted with the build's data-file key and IV where asked), each atomically.
bool writeOutputs(const std::string& outDir, const std::vector<Output>& outputs, std::string& error);
// A make-style dependency file: `target` depends on every file in `deps`.
bool writeDepfile(const std::string& path, const std::string& target, const std::vector<std::string>& deps);

// The build steps behind the command line; each returns 0 on success and prints its own errors.
struct Options {
  std::string artDir;
  std::string outDir;
  std::string depfile;
  PainterConfig fonts;
};
int buildSheet(const std::string& jsonFile, const Options& options);
int buildImages(const std::string& jsonFile, const Options& options);
// A contact sheet of every frame of the given sheet descriptions, each with its name below it.
int buildPreview(const std::vector<std::string>& jsonFiles, const std::string& outPng,
                 const Options& options);

}  // namespace artgen
