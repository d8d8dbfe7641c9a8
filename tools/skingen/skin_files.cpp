#include "skin_files.hpp"

#include <bit>
#include <limits>

namespace skingen {
namespace {

void Put16(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(Bytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

Bytes EncodeSkinDat(const SkinMetrics& m, const PictureNames& names) {
  Bytes out;
  Put32(out, m.backgroundColor);
  Put32(out, m.fieldColor);
  // The picture slots only reserve room for the loaded pictures; zeros keep
  // the file reproducible.
  out.resize(out.size() + 4 * kPictureCount, 0);
  for (uint32_t value : {m.cellWidth, m.cellHeight, m.buttonWidth, m.buttonHeight, m.edgeWidth, m.edgeHeight,
                         m.cornerOrnamentWidth, m.topOrnamentWidth, m.ornamentHeight, m.logoWidth, m.logoHeight,
                         m.logoFrames, m.logoAnimated, m.titleTileWidth, m.titleHeight, m.digitWidth, m.digitHeight})
    Put32(out, value);
  for (const std::string& name : names) {
    if (name.empty() || name.find('\0') != std::string::npos)
      throw std::invalid_argument("picture name must be non-empty text without zero bytes");
    Put32(out, static_cast<uint32_t>(name.size()));
  }
  for (const std::string& name : names) {
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
  }
  return out;
}

Bytes EncodeBmp(const Image& image) {
  const uint32_t rowBytes = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
  const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(image.height);
  constexpr uint32_t kHeaderBytes = 14 + 40;
  constexpr uint32_t kPixelsPerMetre = 3780;  // 96 dpi: one picture pixel per screen pixel
  Bytes out;
  out.reserve(kHeaderBytes + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, kHeaderBytes + pixelBytes);
  Put32(out, 0);
  Put32(out, kHeaderBytes);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(image.width));
  Put32(out, static_cast<uint32_t>(image.height));  // positive: rows stored bottom-up
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // uncompressed
  Put32(out, pixelBytes);
  Put32(out, kPixelsPerMetre);
  Put32(out, kPixelsPerMetre);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = PixelAt(image, x, y);
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    out.resize(out.size() + (rowBytes - static_cast<uint32_t>(image.width) * 3), 0);
  }
  return out;
}

Bytes EncodeFont(const std::array<GlyphArt, kGlyphCount>& glyphs) {
  Bytes out;
  out.reserve(kFontSize);
  for (const GlyphArt& glyph : glyphs) {
    for (std::string_view row : glyph) {
      if (row.size() > 6) throw std::invalid_argument("glyph row wider than 6 pixels");
      uint8_t bits = 0;
      for (size_t column = 0; column < row.size(); ++column) {
        if (row[column] == '#')
          bits |= static_cast<uint8_t>(0x80 >> column);  // bit 7 is the leftmost column
        else if (row[column] != '.')
          throw std::invalid_argument("glyph art holds a character other than '#' and '.'");
      }
      out.push_back(bits);
    }
    out.push_back(0);  // the seventh byte of a glyph is never drawn
  }
  return out;
}

Bytes EncodeModel(const std::vector<Point3>& points) {
  static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559);
  Bytes out;
  out.reserve(points.size() * 12);
  for (const Point3& p : points)
    for (float value : {p.x, p.y, p.z}) Put32(out, std::bit_cast<uint32_t>(value));
  return out;
}

}  // namespace skingen
