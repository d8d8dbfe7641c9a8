// A labelled picture of a skin's seven sprite sheets: each sheet at twice
// its size with its pieces outlined and numbered, the labels drawn with the
// skin's own credits font.
#pragma once

#include <cstdint>
#include <vector>

#include "skin/bmp_picture.hpp"
#include "skin/skin_file.hpp"
#include "window_preview.hpp"

namespace skintool {

// The labels are drawn in the given credits font; none without one.
Canvas PaintSheetGuide(const SkinMetrics& skin, const Picture sheets[SkinSheetCount], const uint8_t* font);

}  // namespace skintool
