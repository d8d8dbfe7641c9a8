#pragma once
// A small true-colour canvas and the few shape primitives the skin art is
// drawn with. Everything clips at the canvas edge, so the art code can draw
// freely near borders.
#include <cstdint>
#include <string_view>
#include <vector>

namespace skingen {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;  // row by row, top row first
};

Image MakeImage(int width, int height, Rgb fill);
Rgb PixelAt(const Image& image, int x, int y);
void SetPixel(Image& image, int x, int y, Rgb color);
void FillRect(Image& image, int x, int y, int width, int height, Rgb color);
void DrawLine(Image& image, int x0, int y0, int x1, int y1, Rgb color);
// Every pixel whose centre lies within radius of (cx, cy).
void FillDisc(Image& image, double cx, double cy, double radius, Rgb color);
// A raised (or, with the colours swapped, sunken) border `thickness` pixels
// wide inside the rectangle: light along the top and left, dark along the
// bottom and right.
void Bevel(Image& image, int x, int y, int width, int height, Rgb light, Rgb dark, int thickness);
// Pixel art: one text row per pixel row, '#' sets a pixel, anything else
// leaves it. `scale` draws every art pixel as a scale x scale square.
void DrawArt(Image& image, int x, int y, const std::vector<std::string_view>& rows, Rgb color, int scale = 1);
void Blit(Image& target, int x, int y, const Image& source);
// Linear blend from a (t = 0) to b (t = 1), rounded.
Rgb Mix(Rgb a, Rgb b, double t);

}  // namespace skingen
