#include "window_preview.hpp"

#include "game/game_state.hpp"
#include "skin/frame_plan.hpp"
#include "skin/layout.hpp"

namespace skintool {
namespace {

Canvas MakeCanvas(int32_t width, int32_t height, uint32_t fill) {
  Canvas canvas;
  canvas.width = width > 0 ? width : 0;
  canvas.height = height > 0 ? height : 0;
  canvas.pixels.assign(static_cast<size_t>(canvas.width) * static_cast<size_t>(canvas.height), fill);
  return canvas;
}

void Fill(Canvas& canvas, const LayoutRect& r, uint32_t color) {
  for (int32_t y = r.top < 0 ? 0 : r.top; y < r.bottom && y < canvas.height; ++y)
    for (int32_t x = r.left < 0 ? 0 : r.left; x < r.right && x < canvas.width; ++x)
      canvas.pixels[static_cast<size_t>(y) * canvas.width + x] = color;
}

// A piece drawn as DrawSprite draws it: n + 1 copies down, else right.
void DrawPiece(Canvas& target, const Picture& sheet, const SpritePiece& p) {
  const SheetOrigin from = PieceOrigin(p.column, p.row, p.width, p.height, false);
  int64_t copies = 1, stepX = 0, stepY = 0;
  if (p.repeatDown != 0) {
    copies = int64_t{p.repeatDown} + 1;
    stepY = p.height;
  } else if (p.repeatRight != 0) {
    copies = int64_t{p.repeatRight} + 1;
    stepX = p.width;
  }
  for (int64_t i = 0; i < copies; ++i) {
    const int64_t x = p.x + i * stepX, y = p.y + i * stepY;
    // Copies past the canvas draw nothing; the strips are as long as they
    // are wide in pixels, so stop there.
    if (x >= target.width || y >= target.height) break;
    CopyPiece(target, sheet, static_cast<int32_t>(x), static_cast<int32_t>(y), p.width, p.height, from.x, from.y);
  }
}

// The mask goes on with AND, then the image with XOR, as the game does.
void DrawMasked(Canvas& target, const Picture& sheet, int32_t x, int32_t y, int32_t width, int32_t height,
                int32_t column) {
  const SheetOrigin from = PieceOrigin(column, 1, width, height, true);
  for (int32_t j = 0; j < height; ++j)
    for (int32_t i = 0; i < width; ++i) {
      const int32_t tx = x + i, ty = y + j, sx = from.x + i, sy = from.y + j;
      if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
      if (sx >= sheet.width || sy + height >= sheet.height) continue;
      uint32_t& pixel = target.pixels[static_cast<size_t>(ty) * target.width + tx];
      pixel &= sheet.pixels[static_cast<size_t>(sy + height) * sheet.width + sx];
      pixel ^= sheet.pixels[static_cast<size_t>(sy) * sheet.width + sx];
    }
}

void CopyRect(Canvas& window, const Canvas& back, const BlockCopy& c) {
  for (int32_t y = c.y < 0 ? 0 : c.y; y < c.y + c.height && y < window.height; ++y)
    for (int32_t x = c.x < 0 ? 0 : c.x; x < c.x + c.width && x < window.width; ++x)
      window.pixels[static_cast<size_t>(y) * window.width + x] = back.pixels[static_cast<size_t>(y) * back.width + x];
}

}  // namespace

void CopyPiece(Canvas& target, const Picture& sheet, int32_t x, int32_t y, int32_t width, int32_t height,
               int32_t fromX, int32_t fromY) {
  for (int32_t j = 0; j < height; ++j) {
    const int64_t ty = int64_t{y} + j, sy = int64_t{fromY} + j;
    if (ty < 0 || ty >= target.height || sy < 0 || sy >= sheet.height) continue;
    for (int32_t i = 0; i < width; ++i) {
      const int64_t tx = int64_t{x} + i, sx = int64_t{fromX} + i;
      if (tx < 0 || tx >= target.width || sx < 0 || sx >= sheet.width) continue;
      target.pixels[static_cast<size_t>(ty * target.width + tx)] = sheet.pixels[static_cast<size_t>(sy * sheet.width + sx)];
    }
  }
}

Canvas PaintWindow(const SkinMetrics& skin, const Picture sheets[SkinSheetCount], const PreviewField& field) {
  FrameLayout layout{};
  ComputeWindowSize(skin, field.rows, field.columns, layout);
  ComputeFramePlaces(skin, field.mines, layout);

  // The back buffer, painted as one pass of PaintFrame does.
  Canvas back = MakeCanvas(layout.windowWidth, layout.windowHeight, skin.backgroundColor);
  Fill(back, layout.fieldRect, skin.fieldColor);
  SpritePiece pieces[FramePieceCount];
  PlanFramePieces(skin, layout, field.logoFrame, pieces);
  for (int32_t i = 0; i < FramePiecesBeforeDigits; ++i) DrawPiece(back, sheets[pieces[i].sheet], pieces[i]);
  const int32_t dw = static_cast<int32_t>(skin.digitWidth), dh = static_cast<int32_t>(skin.digitHeight);
  int32_t clock[5];
  ClockColumns(0, clock);
  for (int32_t k = 0; k < 5; ++k) DrawMasked(back, sheets[DigitsSheet], layout.clockLeft + k * dw, layout.digitsTop, dw, dh, clock[k]);
  int32_t counter[11];
  const int32_t count = CounterColumns(field.mines, counter);
  for (int32_t i = 0; i < count; ++i)
    DrawMasked(back, sheets[DigitsSheet], layout.counterRight - (i + 1) * dw, layout.digitsTop, dw, dh, counter[i]);
  for (int32_t i = FramePiecesBeforeDigits; i < FramePieceCount; ++i) DrawPiece(back, sheets[pieces[i].sheet], pieces[i]);

  // The window: the copies around the children, then the children.
  Canvas window = MakeCanvas(layout.windowWidth, layout.windowHeight, 0);
  BlockCopy copies[MaxFrameCopies];
  const int32_t copyCount = PlanFrameCopies(skin, layout, copies);
  for (int32_t i = 0; i < copyCount; ++i) CopyRect(window, back, copies[i]);
  const int32_t cw = static_cast<int32_t>(skin.cellWidth), ch = static_cast<int32_t>(skin.cellHeight);
  const SheetOrigin covered = PieceOrigin(CoveredLook, 1, cw, ch, false);
  for (int32_t r = 0; r < field.rows; ++r)
    for (int32_t c = 0; c < field.columns; ++c)
      CopyPiece(window, sheets[CellsSheet], layout.fieldLeft + c * cw, layout.fieldTop + r * ch, cw, ch, covered.x,
                covered.y);
  LayoutRect buttons[ControlButtonCount];
  ControlButtonRects(skin, layout, buttons);
  // Left to right: new game, menu, minimize, close; their sheet columns.
  constexpr int32_t kinds[ControlButtonCount] = {4, 1, 2, 3};
  const int32_t bw = static_cast<int32_t>(skin.buttonWidth), bh = static_cast<int32_t>(skin.buttonHeight);
  for (int32_t i = 0; i < ControlButtonCount; ++i) {
    const SheetOrigin from = PieceOrigin(kinds[i], 1, bw, bh, false);
    CopyPiece(window, sheets[ButtonsSheet], buttons[i].left, buttons[i].top, bw, bh, from.x, from.y);
  }
  return window;
}

}  // namespace skintool
