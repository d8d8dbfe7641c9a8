#include "skin/bmp_picture.hpp"

namespace {

uint32_t Read32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}
uint16_t Read16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

constexpr size_t FileHeaderSize = 14;
constexpr uint32_t PlainRgb = 0, BitFields = 3;

uint32_t ColorWord(uint8_t blue, uint8_t green, uint8_t red) {
  return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

}  // namespace

const char* PictureFaultText(PictureFault fault) {
  switch (fault) {
    case PictureFault::None: return "reads";
    case PictureFault::NotBmp: return "is not a BMP picture";
    case PictureFault::BadHeader: return "has a damaged BMP header";
    case PictureFault::Unsupported: return "is a compressed BMP or one of an unusual depth";
    case PictureFault::DataCut: return "ends before its pixels do";
  }
  return "is not a picture";
}

PictureFault DecodeBmp(const uint8_t* data, size_t size, Picture& picture) {
  if (size < FileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') return PictureFault::NotBmp;
  const uint32_t pixelsAt = Read32(data + 10);
  const uint8_t* info = data + FileHeaderSize;
  const uint32_t infoSize = Read32(info);
  int64_t width = 0, height = 0;
  uint32_t bits = 0, compression = PlainRgb, paletteSize = 0;
  size_t paletteEntry = 4;
  if (infoSize == 12) {  // the old core header: 16-bit sizes, 3-byte palette entries
    width = Read16(info + 4);
    height = Read16(info + 6);
    if (Read16(info + 8) != 1) return PictureFault::BadHeader;
    bits = Read16(info + 10);
    paletteEntry = 3;
  } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124) {
    if (size < FileHeaderSize + infoSize) return PictureFault::NotBmp;
    width = static_cast<int32_t>(Read32(info + 4));
    height = static_cast<int32_t>(Read32(info + 8));
    if (Read16(info + 12) != 1) return PictureFault::BadHeader;
    bits = Read16(info + 14);
    compression = Read32(info + 16);
    paletteSize = Read32(info + 32);
  } else {
    return PictureFault::BadHeader;
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width * height > MaxPicturePixels) return PictureFault::BadHeader;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return PictureFault::Unsupported;
  // Bit fields are read only in their usual places, which is how 32-bit
  // pictures are mostly written.
  if (compression == BitFields) {
    if (bits != 32 || infoSize < 52 || Read32(info + 40) != 0x00FF0000u || Read32(info + 44) != 0x0000FF00u ||
        Read32(info + 48) != 0x000000FFu) {
      return PictureFault::Unsupported;
    }
  } else if (compression != PlainRgb) {
    return PictureFault::Unsupported;
  }

  uint32_t palette[256] = {};
  if (bits <= 8) {
    const uint32_t most = 1u << bits;
    const uint32_t count = paletteSize == 0 || paletteSize > most ? most : paletteSize;
    const uint64_t start = FileHeaderSize + infoSize;
    if (start + uint64_t{count} * paletteEntry > size) return PictureFault::DataCut;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* entry = data + start + i * paletteEntry;
      palette[i] = ColorWord(entry[0], entry[1], entry[2]);
    }
  }

  const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  if (pixelsAt > size || stride * static_cast<uint64_t>(height) > size - pixelsAt) return PictureFault::DataCut;
  picture.width = static_cast<int32_t>(width);
  picture.height = static_cast<int32_t>(height);
  picture.pixels.assign(static_cast<size_t>(width * height), 0);
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* row = data + pixelsAt + stride * static_cast<uint64_t>(topDown ? y : height - 1 - y);
    uint32_t* out = picture.pixels.data() + y * width;
    for (int64_t x = 0; x < width; ++x) {
      switch (bits) {
        case 32: out[x] = ColorWord(row[4 * x], row[4 * x + 1], row[4 * x + 2]); break;
        case 24: out[x] = ColorWord(row[3 * x], row[3 * x + 1], row[3 * x + 2]); break;
        case 8: out[x] = palette[row[x]]; break;
        case 4: out[x] = palette[(row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF]; break;
        default: out[x] = palette[(row[x / 8] >> (7 - x % 8)) & 1]; break;
      }
    }
  }
  return PictureFault::None;
}
