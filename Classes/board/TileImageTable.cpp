// TileImageTable.cpp - the two constant picture lists.
#include "board/TileImageTable.h"

#include <array>

#include "board/AnimalTypes.h"

namespace {

// The position is the link to the cell type: "alligator" is type 1 and "iguana" type 41, so moving
// a name changes the picture of a type. A list with too few names would still compile and leave
// null pointers at its end, which buildTable must not turn into strings.
constexpr std::array<const char*, kAnimalTypeCount> k3DAnimals = {
    "alligator", "bee",        "cow",        "elephant",   "fish",      "frog",    "jellyfish",
    "ladybug",   "narwhal",    "octopus",    "owl",        "panda",     "parrot",  "quokka",
    "rabbit",    "rooster",    "shark",      "tiger",      "turtle",    "unicorn", "yak",
    "zebra",     "narwhal2",   "elephant2",  "x_ray_fish", "butterfly", "vulture", "vampire_bat",
    "dinosaur",  "mouse",      "king_cobra", "whale",      "cat",       "dog",     "stork",
    "horse",     "alligator2", "kangaroo",   "giraffe",    "goose",     "iguana"};

constexpr std::array<const char*, kAnimalTypeCount> k2DAnimals = {
    "alligator", "bee",    "dragon", "elephant", "fix",     "fox",     "jaguar", "lion",       "narwhal",
    "owl",       "parrot", "rhino",  "seal",     "sheep",   "tiger",   "turtle", "whale",      "yak",
    "ant",       "monkey", "dog",    "unicorn",  "raccoon", "hare",    "wolf",   "x_ray_fish", "chinchilla",
    "kangaroo",  "cat",    "goat",   "zebra",    "giraffe", "vulture", "emu",    "flamingo",   "heron",
    "otter",     "quail",  "rat",    "bear",     "pig"};

std::vector<std::string> buildTable(const char* folder,
                                    const std::array<const char*, kAnimalTypeCount>& animals) {
  std::vector<std::string> table;
  table.reserve(animals.size() + 2);
  for (const char* name : animals) table.push_back(std::string(folder) + name + ".png");
  // Wood has to follow the last animal and metal has to follow wood: entries 41 and 42 serve types
  // 42 and 43.
  table.emplace_back("gs/wooden_tile.png");
  table.emplace_back("gs/metal_tile.png");
  return table;
}

}  // namespace

const std::vector<std::string>& tileImageTable(int tileSet) {
  // Function statics: safe to use from other files' static set-up.
  static const std::vector<std::string> table3D = buildTable("animals/", k3DAnimals);
  // The first call builds both tables, whichever set it asks for; later calls return references to
  // the same vectors, which last until the program ends.
  static const std::vector<std::string> table2D = buildTable("animals_02/", k2DAnimals);
  return tileSet == TILE_SET_3D_ANIMALS ? table3D : table2D;
}
