// artgen - paints the game's pictures at build time from the sources under Resources/art.
#include <iostream>
#include <string>
#include <vector>

#include "BitmapFont.h"
#include "Sheet.h"

namespace {

// Reads the command line into an Options record and a list of plain arguments, then runs the build
// step named by the first argument. Options and files may be mixed in any order after the command.
// A misuse ends in usage and exit code 2, while the build steps give their own result as the exit
// code.
int usage() {
  std::cerr
      << "usage: artgen sheet SHEET.json --art DIR --out DIR [--depfile FILE]\n"
         "       artgen images IMAGES.json --art DIR --out DIR [--depfile FILE]\n"
         "       artgen fonts FONTS.json --art DIR --out DIR [--depfile FILE]\n"
         "       artgen preview OUT.png DESCRIPTION.json... --art DIR\n"
         "Options: --emoji-font TTF, --caption-font TTF (Debian's colour emoji and DejaVu by default).\n"
         "Outputs land under --out with the names the descriptions give; sheets are stored encrypted\n"
         "with the build's data-file key and IV.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  artgen::Options options;
  options.fonts.emojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  options.fonts.captionFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves i past the value, so the loop does not take it for a file. It fails when the option is
    // the last argument.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    bool ok = true;
    if (arg == "--art") {
      ok = value(options.artDir);
    } else if (arg == "--out") {
      ok = value(options.outDir);
    } else if (arg == "--depfile") {
      ok = value(options.depfile);
    } else if (arg == "--emoji-font") {
      ok = value(options.fonts.emojiFont);
    } else if (arg == "--caption-font") {
      ok = value(options.fonts.captionFont);
    } else if (arg.rfind("--", 0) == 0) {
      // Refuses unknown options, so a misspelt one is not taken for a file name.
      ok = false;
    } else {
      files.push_back(arg);
    }
    if (!ok) return usage();
  }
  // Copied after the loop, because --art may come anywhere among the arguments.
  options.fonts.artDir = options.artDir;
  if (options.artDir.empty()) return usage();
  if (command == "sheet" || command == "images" || command == "fonts") {
    if (files.size() != 1 || options.outDir.empty()) return usage();
    if (command == "fonts") return artgen::buildFonts(files[0], options);
    return command == "sheet" ? artgen::buildSheet(files[0], options)
                              : artgen::buildImages(files[0], options);
  }
  if (command == "preview") {
    // The first file is the picture to write, so at least one description must follow it.
    if (files.size() < 2) return usage();
    return artgen::buildPreview({files.begin() + 1, files.end()}, files[0], options);
  }
  return usage();
}
