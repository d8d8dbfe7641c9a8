#include "credits/scene_layers.hpp"

void PlotPixel(uint32_t x, uint32_t y, uint8_t colour, uint8_t* layer, int32_t mode) {
  if (y == 0 || y >= LayerHeight) return;
  // 64-bit sums: a column of 0xFFFFFFFF (a negative place) must not wrap
  // round to column 0.
  const uint64_t right = uint64_t{x} + 1;
  const uint64_t below = uint64_t{y} + 1;
  auto put = [&](uint64_t px, uint64_t py) {
    if (px < LayerWidth && py < LayerHeight) layer[py * LayerWidth + px] = colour;
  };
  put(x, y);
  if (mode == 1 || mode == 2) put(right, y);
  if (mode == 2) {
    put(x, below);
    put(right, below);
  }
}

void OverlayLayer(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height, uint8_t skip) {
  for (uint32_t row = 0; row < height; ++row) {
    const uint8_t* from = source + size_t{row} * LayerWidth;
    uint8_t* to = destination + size_t{row} * LayerWidth;
    for (uint32_t column = 0; column < width; ++column) {
      const uint8_t value = from[column];
      if (value != 0 && value != skip) to[column] = value;
    }
  }
}
