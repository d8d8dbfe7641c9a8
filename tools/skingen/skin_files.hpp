#pragma once
// Writers for the files of a skin folder: the skin.dat description, 24-bit
// BMP pictures, the credits font and the credits point model. They only turn
// records into bytes; what goes into the default skin is default_skin.cpp's.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "raster.hpp"

namespace skingen {

using Bytes = std::vector<uint8_t>;

// The numeric header of skin.dat, in file order. Colours are 0x00bbggrr.
struct SkinMetrics {
  uint32_t backgroundColor = 0;
  uint32_t fieldColor = 0;
  uint32_t cellWidth = 0;
  uint32_t cellHeight = 0;
  uint32_t buttonWidth = 0;
  uint32_t buttonHeight = 0;
  uint32_t edgeWidth = 0;
  uint32_t edgeHeight = 0;
  uint32_t cornerOrnamentWidth = 0;
  uint32_t topOrnamentWidth = 0;
  uint32_t ornamentHeight = 0;
  uint32_t logoWidth = 0;
  uint32_t logoHeight = 0;
  uint32_t logoFrames = 0;
  uint32_t logoAnimated = 0;
  uint32_t titleTileWidth = 0;
  uint32_t titleHeight = 0;
  uint32_t digitWidth = 0;
  uint32_t digitHeight = 0;
};

// Byte offsets in skin.dat that the game reads.
inline constexpr size_t kPictureSlotsOffset = 8;  // 28 bytes the game ignores
inline constexpr size_t kCellWidthOffset = 36;
inline constexpr size_t kNameLengthsOffset = 104;
inline constexpr size_t kNamesOffset = 132;
inline constexpr int kPictureCount = 7;

// The seven picture names in sheet order: cells, buttons, edges, ornaments,
// logo, title tile, digits. The game appends a name to the folder path as it
// is, so each one carries its own leading backslash.
using PictureNames = std::array<std::string, kPictureCount>;
// The optional picture of the question-mark looks (covered and under the
// pointer, side by side), found by this fixed name.
inline constexpr const char* kQuestionMarkFile = "question.bmp";

constexpr uint32_t ColorRef(Rgb color) {
  return static_cast<uint32_t>(color.r) | static_cast<uint32_t>(color.g) << 8 | static_cast<uint32_t>(color.b) << 16;
}
Bytes EncodeSkinDat(const SkinMetrics& metrics, const PictureNames& names);
// Uncompressed bottom-up 24-bit BMP at 96 dpi.
Bytes EncodeBmp(const Image& image);

// One credits glyph: six rows of up to six characters, '#' lit, '.' dark.
using GlyphArt = std::array<std::string_view, 6>;
inline constexpr int kGlyphCount = 46;
inline constexpr size_t kFontSize = kGlyphCount * 7;
// Throws std::invalid_argument on art that is not 6 x 6 of '#' and '.'.
Bytes EncodeFont(const std::array<GlyphArt, kGlyphCount>& glyphs);

struct Point3 {
  float x = 0;
  float y = 0;
  float z = 0;
};
// Three little-endian 32-bit floats per point, no header.
Bytes EncodeModel(const std::vector<Point3>& points);

// One generated file of the skin folder, by its file name.
struct SkinFile {
  std::string name;
  Bytes bytes;
};

}  // namespace skingen
