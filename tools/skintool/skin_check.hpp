// Checks a skin folder by the rules the game loads it with, and reads what
// the preview needs. Every rule comes from the game's own cores.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "skin/bmp_picture.hpp"
#include "skin/skin_file.hpp"

namespace skintool {

struct SkinProblem {
  std::string file;   // the file's name in the folder
  std::string where;  // the field, offset or part
  std::string rule;   // what is wrong, and what the rule asks
  int32_t code;       // the fatal code the game ends with; 0 when it goes on
  std::string shown;  // the game's message, or what it does instead
};

struct CheckedSkin {
  std::vector<SkinProblem> problems;
  bool fileRead = false;  // skin.dat read: skin holds its metrics and names
  SkinFile skin{};
  bool pictureRead[SkinSheetCount]{};
  Picture pictures[SkinSheetCount];
};

CheckedSkin CheckSkinFolder(const std::filesystem::path& folder);

// One line: file: where: rule -> game: error N "message".
std::string FormatProblem(const SkinProblem& problem);

// Where a name from skin.dat (joined to the folder as the game joins it,
// backslashes and all) leads on this system, matching letters in any case
// as Windows does.
std::filesystem::path ResolveSkinName(const std::filesystem::path& folder, const std::string& name);

}  // namespace skintool
