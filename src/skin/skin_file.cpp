#include "skin/skin_file.hpp"

#include <cstring>

namespace {

uint32_t ReadWord(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace

const char* const SkinSizeNames[SkinSizeCount] = {
    "cellWidth",      "cellHeight",    "buttonWidth",    "buttonHeight", "edgeWidth",    "edgeHeight",
    "cornerOrnamentWidth", "topOrnamentWidth", "ornamentHeight", "logoWidth", "logoHeight", "logoFrames",
    "logoAnimated",   "titleTileWidth", "titleHeight",   "digitWidth",   "digitHeight"};

std::vector<SkinFileProblem> ReadSkinFile(const uint8_t* data, size_t size, SkinFile& skin) {
  std::vector<SkinFileProblem> problems;
  if (size < SkinHeaderSize) {
    problems.push_back({SkinFileFault::HeaderCut, size, 0});
    return problems;
  }
  SkinMetrics& m = skin.metrics;
  m.backgroundColor = ReadWord(data + 0);
  m.fieldColor = ReadWord(data + 4);
  // Offsets 8..35 are the in-memory picture slots; their bytes mean nothing.
  uint32_t* const sizes[SkinSizeCount] = {
      &m.cellWidth,      &m.cellHeight,     &m.buttonWidth, &m.buttonHeight,   &m.edgeWidth,  &m.edgeHeight,
      &m.cornerOrnamentWidth, &m.topOrnamentWidth, &m.ornamentHeight, &m.logoWidth, &m.logoHeight, &m.logoFrames,
      &m.logoAnimated,   &m.titleTileWidth, &m.titleHeight, &m.digitWidth,     &m.digitHeight};
  for (int32_t k = 0; k < SkinSizeCount; ++k) {
    *sizes[k] = ReadWord(data + SkinSizesOffset + 4 * static_cast<size_t>(k));
    // No bitmap is that large, and bounded sizes keep every place the frame
    // computes from them (a piece's row times its height, say) within 32 bits.
    if (sizes[k] != &m.logoAnimated && *sizes[k] > MaxSkinSize) {
      problems.push_back({SkinFileFault::SizeTooLarge, SkinSizesOffset + 4 * static_cast<uint64_t>(k), k});
    }
  }

  // Each name starts where the previous one's length and zero byte end; a
  // name itself runs to its zero byte. The seventh length is never needed.
  uint64_t start = SkinHeaderSize;
  for (int32_t k = 0; k < SkinSheetCount; ++k) {
    if (start >= size) {
      problems.push_back({SkinFileFault::NameOutsideFile, start, k});
      break;
    }
    const uint8_t* name = data + start;
    const void* end = std::memchr(name, 0, size - static_cast<size_t>(start));
    if (end == nullptr) {
      problems.push_back({SkinFileFault::NameUnterminated, start, k});
      break;
    }
    skin.pictureNames[k].assign(reinterpret_cast<const char*>(name), static_cast<const uint8_t*>(end) - name);
    if (k < SkinSheetCount - 1) start += uint64_t{ReadWord(data + SkinNameLengthsOffset + 4 * k)} + 1;
  }
  return problems;
}

bool ParseSkinFile(const uint8_t* data, size_t size, SkinFile& skin) { return ReadSkinFile(data, size, skin).empty(); }
