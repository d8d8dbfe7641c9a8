#include "skin/bmp_picture.hpp"

#include "base/little_endian.hpp"

namespace {

constexpr size_t FileHeaderSize = 14;
constexpr uint32_t PlainRgb = 0, BitFields = 3;

uint32_t ColorWord(uint8_t blue, uint8_t green, uint8_t red) {
  return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

Refusal NotBmp(uint64_t offset) {
  return Refuse(RefusalKind::NotThisFormat, "signature", "is not a BMP picture", offset);
}
Refusal BadHeader(const char* field, uint64_t offset) {
  return Refuse(RefusalKind::OutOfRange, field, "has a damaged BMP header", offset);
}
Refusal Unsupported(const char* field, uint64_t offset) {
  return Refuse(RefusalKind::NotSupported, field, "is a compressed BMP or one of an unusual depth", offset);
}
Refusal DataCut(const char* field, uint64_t offset) {
  return Refuse(RefusalKind::CutShort, field, "ends before its pixels do", offset);
}

}  // namespace

Refusal DecodeBmp(const uint8_t* data, size_t size, Picture& picture) {
  if (size < FileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M') return NotBmp(0);
  const uint32_t pixelsAt = ReadLittle32(data + 10);
  const uint8_t* info = data + FileHeaderSize;
  const uint32_t infoSize = ReadLittle32(info);
  int64_t width = 0, height = 0;
  uint32_t bits = 0, compression = PlainRgb, paletteSize = 0;
  size_t paletteEntry = 4;
  size_t heightAt = FileHeaderSize + 8, bitsAt = FileHeaderSize + 14;
  if (infoSize == 12) {  // the old core header: 16-bit sizes, 3-byte palette entries
    width = ReadLittle16(info + 4);
    height = ReadLittle16(info + 6);
    if (ReadLittle16(info + 8) != 1) return BadHeader("planes", FileHeaderSize + 8);
    bits = ReadLittle16(info + 10);
    paletteEntry = 3;
    heightAt = FileHeaderSize + 6;
    bitsAt = FileHeaderSize + 10;
  } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124) {
    if (size < FileHeaderSize + infoSize) return NotBmp(size);
    width = static_cast<int32_t>(ReadLittle32(info + 4));
    height = static_cast<int32_t>(ReadLittle32(info + 8));
    if (ReadLittle16(info + 12) != 1) return BadHeader("planes", FileHeaderSize + 12);
    bits = ReadLittle16(info + 14);
    compression = ReadLittle32(info + 16);
    paletteSize = ReadLittle32(info + 32);
  } else {
    return BadHeader("header size", FileHeaderSize);
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0) return BadHeader("width", FileHeaderSize + 4);
  if (height <= 0 || width * height > MaxPicturePixels) return BadHeader("height", heightAt);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return Unsupported("bit count", bitsAt);
  // Bit fields are read only in their usual places, which is how 32-bit
  // pictures are mostly written.
  if (compression == BitFields) {
    if (bits != 32 || infoSize < 52 || ReadLittle32(info + 40) != 0x00FF0000u ||
        ReadLittle32(info + 44) != 0x0000FF00u || ReadLittle32(info + 48) != 0x000000FFu) {
      return Unsupported("bit fields", FileHeaderSize + 16);
    }
  } else if (compression != PlainRgb) {
    return Unsupported("compression", FileHeaderSize + 16);
  }

  uint32_t palette[256] = {};
  if (bits <= 8) {
    const uint32_t most = 1u << bits;
    const uint32_t count = paletteSize == 0 || paletteSize > most ? most : paletteSize;
    const uint64_t start = FileHeaderSize + infoSize;
    if (start + uint64_t{count} * paletteEntry > size) return DataCut("palette", start);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* entry = data + start + i * paletteEntry;
      palette[i] = ColorWord(entry[0], entry[1], entry[2]);
    }
  }

  const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  if (pixelsAt > size || stride * static_cast<uint64_t>(height) > size - pixelsAt) return DataCut("pixels", pixelsAt);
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
  return {};
}
