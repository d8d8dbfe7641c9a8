#include "raster.hpp"

#include <cmath>
#include <cstdlib>

namespace skingen {

Image MakeImage(int width, int height, Rgb fill) {
  return Image{width, height, std::vector<Rgb>(static_cast<size_t>(width) * height, fill)};
}

Rgb PixelAt(const Image& image, int x, int y) {
  return image.pixels[static_cast<size_t>(y) * image.width + x];
}

void SetPixel(Image& image, int x, int y, Rgb color) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  image.pixels[static_cast<size_t>(y) * image.width + x] = color;
}

void FillRect(Image& image, int x, int y, int width, int height, Rgb color) {
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column) SetPixel(image, column, row, color);
}

void DrawLine(Image& image, int x0, int y0, int x1, int y1, Rgb color) {
  // Bresenham: integer steps only, so the art is the same on every machine.
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    SetPixel(image, x0, y0, color);
    if (x0 == x1 && y0 == y1) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

void FillDisc(Image& image, double cx, double cy, double radius, Rgb color) {
  // Only the disc's bounding box, so a disc drawn into one sprite piece
  // cannot spill into its neighbours.
  const int left = static_cast<int>(std::floor(cx - radius)), right = static_cast<int>(std::ceil(cx + radius));
  const int top = static_cast<int>(std::floor(cy - radius)), bottom = static_cast<int>(std::ceil(cy + radius));
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const double ddx = x + 0.5 - cx;
      const double ddy = y + 0.5 - cy;
      if (ddx * ddx + ddy * ddy <= radius * radius) SetPixel(image, x, y, color);
    }
}

void Bevel(Image& image, int x, int y, int width, int height, Rgb light, Rgb dark, int thickness) {
  for (int i = 0; i < thickness; ++i) {
    FillRect(image, x + i, y + i, width - 2 * i, 1, light);
    FillRect(image, x + i, y + i, 1, height - 2 * i, light);
    FillRect(image, x + i, y + height - 1 - i, width - 2 * i, 1, dark);
    FillRect(image, x + width - 1 - i, y + i, 1, height - 2 * i, dark);
  }
}

void DrawArt(Image& image, int x, int y, const std::vector<std::string_view>& rows, Rgb color, int scale) {
  for (size_t row = 0; row < rows.size(); ++row)
    for (size_t column = 0; column < rows[row].size(); ++column)
      if (rows[row][column] == '#')
        FillRect(image, x + static_cast<int>(column) * scale, y + static_cast<int>(row) * scale, scale, scale, color);
}

void Blit(Image& target, int x, int y, const Image& source) {
  for (int row = 0; row < source.height; ++row)
    for (int column = 0; column < source.width; ++column)
      SetPixel(target, x + column, y + row, PixelAt(source, column, row));
}

Rgb Mix(Rgb a, Rgb b, double t) {
  auto channel = [t](uint8_t from, uint8_t to) {
    return static_cast<uint8_t>(std::lround(from + (to - from) * t));
  };
  return Rgb{channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

}  // namespace skingen
