// The skin's description file: colours, sizes and the names of its seven
// pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SkinMetrics {
  uint32_t backgroundColor;  // 0x00bbggrr
  uint32_t fieldColor;
  uint32_t cellWidth, cellHeight;
  uint32_t buttonWidth, buttonHeight;
  uint32_t edgeWidth, edgeHeight;
  uint32_t cornerOrnamentWidth, topOrnamentWidth, ornamentHeight;
  uint32_t logoWidth, logoHeight, logoFrames, logoAnimated;
  uint32_t titleTileWidth, titleHeight;
  uint32_t digitWidth, digitHeight;
};

// The seven pictures, in the order skin.dat names them.
enum SkinSheet : int32_t {
  CellsSheet = 0,
  ButtonsSheet = 1,
  EdgesSheet = 2,
  OrnamentsSheet = 3,
  LogoSheet = 4,
  TitleSheet = 5,
  DigitsSheet = 6,
  SkinSheetCount = 7,
};

constexpr size_t SkinHeaderSize = 132;
// The largest size or frame count a skin may give.
constexpr uint32_t MaxSkinSize = 16384;

struct SkinFile {
  SkinMetrics metrics;
  std::string pictureNames[SkinSheetCount];
};

// Reads skin.dat from its bytes. A file that ends before its header or
// inside one of its names, or gives a size above MaxSkinSize, is refused
// (false); nothing past size is read.
bool ParseSkinFile(const uint8_t* data, size_t size, SkinFile& skin);
