// A plain PNG writer: 8-bit RGB, rows unfiltered, deflate in stored blocks.
// The files are larger than a compressor's but need no library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skintool {

// pixels: 0x00bbggrr, row by row, top row first.
std::vector<uint8_t> EncodePng(int32_t width, int32_t height, const std::vector<uint32_t>& pixels);
bool WritePng(const std::string& path, int32_t width, int32_t height, const std::vector<uint32_t>& pixels);

}  // namespace skintool
