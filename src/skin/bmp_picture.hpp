// A BMP picture file read into plain pixels, for the tools that check and
// preview a skin away from Windows (the game itself hands the bytes to the
// platform's picture loader). Only uncompressed pictures are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/refusal.hpp"

struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00bbggrr, row by row, top row first
};

// Largest picture read: as wide and as high as a skin's largest sheet can
// need (16384 pieces of MaxSkinSize), and no more than 2^28 pixels.
constexpr int64_t MaxPicturePixels = int64_t{1} << 28;

// Refusals: NotThisFormat (no "BM" signature, or shorter than its two
// headers), OutOfRange (an unknown header size, planes other than 1, a zero
// or huge size), NotSupported (compressed, or a pixel depth other than 1, 4,
// 8, 24 or 32), CutShort (the palette or the pixel rows run past the end).
Refusal DecodeBmp(const uint8_t* data, size_t size, Picture& picture);
