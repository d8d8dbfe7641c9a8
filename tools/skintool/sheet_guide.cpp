#include "sheet_guide.hpp"

#include <algorithm>
#include <string>

#include "credits/credits_text.hpp"
#include "game/game_state.hpp"
#include "skin/frame_plan.hpp"

namespace skintool {
namespace {

constexpr int32_t Scale = 2, Margin = 8, LabelHeight = 7 * Scale;
constexpr uint32_t Paper = 0x00F4F4F4, Ink = 0x00302820, Grid = 0x000080FF;

// Text in the credits font, drawn as the scene maps characters to glyphs.
// Without a font (the skin's cannot be used) the sheets go unlabelled.
void DrawText(Canvas& canvas, const uint8_t* font, int32_t x, int32_t y, const std::string& text) {
  if (font == nullptr) return;
  for (char ch : text) {
    const int32_t glyph = GlyphIndex(static_cast<uint8_t>(ch));
    if (ch != ' ')
      for (int32_t r = 0; r < 6; ++r)
        for (int32_t c = 0; c < 6; ++c)
          if (font[glyph * GlyphBytes + r] & (0x80 >> c))
            for (int32_t dy = 0; dy < Scale; ++dy)
              for (int32_t dx = 0; dx < Scale; ++dx) {
                const int32_t px = x + c * Scale + dx, py = y + r * Scale + dy;
                if (px < canvas.width && py < canvas.height) canvas.pixels[static_cast<size_t>(py) * canvas.width + px] = Ink;
              }
    x += 6 * Scale;
  }
}

struct SheetGrid {
  const char* title;
  int32_t columns, rows, width, height;  // pieces
  bool masked;
};

}  // namespace

Canvas PaintSheetGuide(const SkinMetrics& skin, const Picture sheets[SkinSheetCount], const uint8_t* font) {
  const auto u = [](uint32_t v) { return static_cast<int32_t>(v); };
  const int32_t ornamentWidth = skin.cornerOrnamentWidth > skin.topOrnamentWidth ? u(skin.cornerOrnamentWidth)
                                                                                 : u(skin.topOrnamentWidth);
  const SheetGrid grids[SkinSheetCount] = {
      {"0 cells: looks 1-13", MineLook, 1, u(skin.cellWidth), u(skin.cellHeight), false},
      {"1 buttons: menu, min, close, new / rows 1-3", ControlButtonCount, 3, u(skin.buttonWidth), u(skin.buttonHeight), false},
      {"2 edges: left, corner, bottom, corner, right", 5, 1, u(skin.edgeWidth), u(skin.edgeHeight), false},
      {"3 ornaments: corner (1), top (2)", 1, 2, ornamentWidth, u(skin.ornamentHeight), false},
      {"4 logo: one frame a row", 1, ShownLogoFrames(skin), u(skin.logoWidth), u(skin.logoHeight), false},
      {"5 title tile", 1, 1, u(skin.titleTileWidth), u(skin.titleHeight), false},
      {"6 digits: 0-9, colon / image over mask", ColonColumn, 1, u(skin.digitWidth), u(skin.digitHeight), true},
  };
  int32_t width = 0, height = Margin;
  for (int32_t s = 0; s < SkinSheetCount; ++s) {
    const int32_t w = sheets[s].width * Scale + 2 * Margin;
    const int32_t title = static_cast<int32_t>(std::string(grids[s].title).size()) * 6 * Scale + 2 * Margin;
    width = std::max({width, w, title});
    height += LabelHeight + 4 + sheets[s].height * Scale + LabelHeight + Margin;
  }
  Canvas canvas;
  canvas.width = width;
  canvas.height = height;
  canvas.pixels.assign(static_cast<size_t>(width) * height, Paper);

  int32_t y = Margin;
  for (int32_t s = 0; s < SkinSheetCount; ++s) {
    const SheetGrid& g = grids[s];
    const Picture& sheet = sheets[s];
    DrawText(canvas, font, Margin, y, g.title);
    y += LabelHeight + 4;
    for (int32_t j = 0; j < sheet.height * Scale; ++j)
      for (int32_t i = 0; i < sheet.width * Scale; ++i)
        canvas.pixels[static_cast<size_t>(y + j) * width + Margin + i] =
            sheet.pixels[static_cast<size_t>(j / Scale) * sheet.width + i / Scale];
    // Piece outlines, and the column numbers under them.
    const int32_t pieceHeight = g.masked ? 2 * g.height : g.height;
    for (int32_t c = 0; c < g.columns; ++c)
      for (int32_t r = 0; r < g.rows; ++r) {
        const int32_t x0 = Margin + c * g.width * Scale, y0 = y + r * pieceHeight * Scale;
        const int32_t x1 = x0 + g.width * Scale - 1, y1 = y0 + pieceHeight * Scale - 1;
        for (int32_t x = x0; x <= x1 && x < width; ++x)
          for (int32_t yy : {y0, y1})
            if (yy < height) canvas.pixels[static_cast<size_t>(yy) * width + x] = Grid;
        for (int32_t yy = y0; yy <= y1 && yy < height; ++yy)
          for (int32_t x : {x0, x1})
            if (x < width) canvas.pixels[static_cast<size_t>(yy) * width + x] = Grid;
      }
    y += sheet.height * Scale + 2;
    if (g.columns > 1)
      for (int32_t c = 0; c < g.columns; ++c)
        DrawText(canvas, font, Margin + c * g.width * Scale + 1, y, std::to_string(c + 1));
    y += LabelHeight + Margin - 2;
  }
  return canvas;
}

}  // namespace skintool
