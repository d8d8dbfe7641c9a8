// The game window as the game paints it at the start of a field: frame,
// title band, logo, clock 00:00, the mine count and every cell covered,
// through the game's own layout and frame plan.
#pragma once

#include <cstdint>
#include <vector>

#include "settings/field_settings.hpp"
#include "skin/bmp_picture.hpp"
#include "skin/skin_file.hpp"

namespace skintool {

struct Canvas {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00bbggrr, top row first
};

// The game's first field unless told otherwise: the Beginner preset.
struct PreviewField {
  int32_t columns = FieldPresets[0].field.columns, rows = FieldPresets[0].field.rows,
          mines = FieldPresets[0].field.mines;
  int32_t logoFrame = 0;  // 0 until the animation runs: the first frame
};

Canvas PaintWindow(const SkinMetrics& skin, const Picture sheets[SkinSheetCount], const PreviewField& field);

// The same piece copy the game makes with a plain block copy: pixels outside
// the sheet are left as they are, and so is everything outside the canvas.
void CopyPiece(Canvas& target, const Picture& sheet, int32_t x, int32_t y, int32_t width, int32_t height,
               int32_t fromX, int32_t fromY);

}  // namespace skintool
