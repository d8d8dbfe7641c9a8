// skintool: helps a skin's author without Windows.
//   skintool check FOLDER
//       every rule the game loads the skin and its credits scene by; one line
//       per problem; exit 0 only when there is none.
//   skintool preview FOLDER [--field WxH] [--mines N] [--logo-frame N] -o window.png
//       the game window as the game paints it for a new field of W columns
//       and H rows (default 9x9).
//   skintool sheets FOLDER -o sheets.png
//       the seven sprite sheets with their pieces outlined and numbered.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "credits/scene_record.hpp"
#include "game/game_state.hpp"
#include "settings/field_settings.hpp"
#include "png.hpp"
#include "sheet_guide.hpp"
#include "skin_check.hpp"
#include "window_preview.hpp"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: skintool check FOLDER\n"
               "       skintool preview FOLDER [--field WxH] [--mines N] [--logo-frame N] -o window.png\n"
               "       skintool sheets FOLDER -o sheets.png\n");
  return 2;
}

bool ParseCount(const char* text, int32_t low, int32_t high, int32_t& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < low || parsed > high) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

// The mines of the game's preset with that field, else the Beginner count.
int32_t DefaultMines(int32_t columns, int32_t rows) {
  for (const FieldPreset& preset : FieldPresets) {
    if (preset.id != CustomPreset && preset.field.columns == columns && preset.field.rows == rows) {
      return preset.field.mines;
    }
  }
  return FieldPresets[0].field.mines;
}

int Check(const char* folder) {
  const skintool::CheckedSkin checked = skintool::CheckSkinFolder(folder);
  for (const skintool::SkinProblem& problem : checked.problems) {
    std::printf("%s\n", skintool::FormatProblem(problem).c_str());
  }
  if (!checked.problems.empty()) return 1;
  std::printf("%s: the game loads this skin and its credits scene\n", folder);
  return 0;
}

// The pictures the drawings need; says why when they cannot be had.
bool LoadForDrawing(const char* folder, skintool::CheckedSkin& checked) {
  checked = skintool::CheckSkinFolder(folder);
  bool usable = checked.fileRead;
  for (int32_t s = 0; s < SkinSheetCount; ++s) usable = usable && checked.pictureRead[s];
  if (!usable) {
    for (const skintool::SkinProblem& problem : checked.problems) {
      std::fprintf(stderr, "%s\n", skintool::FormatProblem(problem).c_str());
    }
    std::fprintf(stderr, "skintool: %s: the pictures cannot be drawn\n", folder);
  }
  return usable;
}

int Preview(int argc, char** argv) {
  const char* folder = argv[2];
  const char* output = nullptr;
  skintool::PreviewField field;
  bool minesGiven = false;
  for (int i = 3; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "-o") == 0 && hasValue) {
      output = argv[++i];
    } else if (std::strcmp(argv[i], "--field") == 0 && hasValue) {
      const std::string size = argv[++i];
      const size_t x = size.find('x');
      if (x == std::string::npos || !ParseCount(size.substr(0, x).c_str(), 1, MaxFieldSide, field.columns) ||
          !ParseCount(size.substr(x + 1).c_str(), 1, MaxFieldSide, field.rows)) {
        return Usage();
      }
    } else if (std::strcmp(argv[i], "--mines") == 0 && hasValue) {
      if (!ParseCount(argv[++i], 0, MaxFieldSide * MaxFieldSide, field.mines)) return Usage();
      minesGiven = true;
    } else if (std::strcmp(argv[i], "--logo-frame") == 0 && hasValue) {
      if (!ParseCount(argv[++i], 0, static_cast<int32_t>(MaxSkinSize), field.logoFrame)) return Usage();
    } else {
      return Usage();
    }
  }
  if (output == nullptr) return Usage();
  if (!minesGiven) field.mines = DefaultMines(field.columns, field.rows);
  skintool::CheckedSkin checked;
  if (!LoadForDrawing(folder, checked)) return 1;
  const skintool::Canvas window = skintool::PaintWindow(checked.skin.metrics, checked.pictures, field);
  if (!skintool::WritePng(output, window.width, window.height, window.pixels)) {
    std::fprintf(stderr, "skintool: cannot write %s\n", output);
    return 1;
  }
  return 0;
}

int Sheets(int argc, char** argv) {
  if (argc != 5 || std::strcmp(argv[3], "-o") != 0) return Usage();
  const char* folder = argv[2];
  skintool::CheckedSkin checked;
  if (!LoadForDrawing(folder, checked)) return 1;
  std::ifstream in(skintool::ResolveSkinName(folder, "font.bin"), std::ios::binary);
  const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (font.size() != CreditsFontSize) {
    std::fprintf(stderr, "skintool: %s: the labels need the skin's font.bin\n", folder);
    return 1;
  }
  const skintool::Canvas guide = skintool::PaintSheetGuide(checked.skin.metrics, checked.pictures,
                                                           reinterpret_cast<const uint8_t*>(font.data()));
  if (!skintool::WritePng(argv[4], guide.width, guide.height, guide.pixels)) {
    std::fprintf(stderr, "skintool: cannot write %s\n", argv[4]);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  if (std::strcmp(argv[1], "check") == 0 && argc == 3) return Check(argv[2]);
  if (std::strcmp(argv[1], "preview") == 0) return Preview(argc, argv);
  if (std::strcmp(argv[1], "sheets") == 0) return Sheets(argc, argv);
  return Usage();
}
