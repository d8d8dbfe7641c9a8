#include "skin/skin_file.hpp"

#include <cstring>

namespace {

uint32_t ReadWord(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace

bool ParseSkinFile(const uint8_t* data, size_t size, SkinFile& skin) {
  if (size < SkinHeaderSize) return false;
  SkinMetrics& m = skin.metrics;
  m.backgroundColor = ReadWord(data + 0);
  m.fieldColor = ReadWord(data + 4);
  // Offsets 8..35 are the in-memory picture slots; their bytes mean nothing.
  uint32_t* const sizes[] = {&m.cellWidth,      &m.cellHeight,       &m.buttonWidth,         &m.buttonHeight,
                             &m.edgeWidth,      &m.edgeHeight,       &m.cornerOrnamentWidth, &m.topOrnamentWidth,
                             &m.ornamentHeight, &m.logoWidth,        &m.logoHeight,          &m.logoFrames,
                             &m.logoAnimated,   &m.titleTileWidth,   &m.titleHeight,         &m.digitWidth,
                             &m.digitHeight};
  size_t offset = 36;
  for (uint32_t* field : sizes) {
    *field = ReadWord(data + offset);
    offset += 4;
  }
  // No bitmap is that large, and bounded sizes keep every place the frame
  // computes from them (a piece's row times its height, say) within 32 bits.
  for (const uint32_t* field : sizes) {
    if (field != &m.logoAnimated && *field > MaxSkinSize) return false;
  }

  // Each name starts where the previous one's length and zero byte end; a
  // name itself runs to its zero byte. The seventh length is never needed.
  uint64_t start = SkinHeaderSize;
  for (int32_t k = 0; k < SkinSheetCount; ++k) {
    if (start >= size) return false;
    const uint8_t* name = data + start;
    const void* end = std::memchr(name, 0, size - static_cast<size_t>(start));
    if (end == nullptr) return false;
    skin.pictureNames[k].assign(reinterpret_cast<const char*>(name), static_cast<const uint8_t*>(end) - name);
    if (k < SkinSheetCount - 1) start += uint64_t{ReadWord(data + 104 + 4 * k)} + 1;
  }
  return true;
}
