// The credits scene's 8-bit layers: 256 x 110 palette indices each, the
// palette's entry type and the indices with a meaning of their own, and the
// two pixel steps every drawing of the scene is made of. Plain byte work.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t LayerWidth = 256;
constexpr uint32_t LayerHeight = 110;
constexpr size_t LayerBytes = size_t{LayerWidth} * LayerHeight;

// Palette indices with a meaning of their own.
constexpr uint8_t TextShadowColour = 7;
constexpr uint8_t WhiteColour = 14;
constexpr uint8_t PointColour = 40;
constexpr uint8_t FadedColour = 61;  // black, and see-through like 0

enum LayerIndex : int32_t { NoiseLayerIndex, TextLayerIndex, DotsLayerIndex, ModelLayerIndex, LayerCount };

// One colour-table entry, in the byte order of a bitmap's colour table.
struct PaletteEntry {
  uint8_t blue, green, red, reserved;
};
constexpr int32_t PaletteSize = 62;

// Writes a pixel (mode 0), a pair to the right (mode 1) or a 2 x 2 block
// (mode 2). Row 0 and everything outside the layer is never written.
void PlotPixel(uint32_t x, uint32_t y, uint8_t colour, uint8_t* layer, int32_t mode);

// Copies every source byte that is neither 0 nor the skip index.
void OverlayLayer(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height, uint8_t skip);
