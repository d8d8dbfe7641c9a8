#include "skin/frame_plan.hpp"

#include <cstring>

#include "base/cell_looks.hpp"
#include "base/text.hpp"

SheetOrigin PieceOrigin(int32_t column, int32_t row, int32_t width, int32_t height, bool masked) {
  const int32_t c = column == 0 ? 1 : column;
  const int32_t r = row == 0 ? 1 : row;
  return {(c - 1) * width, (r - 1) * (masked ? 2 * height : height)};
}

void PlanFramePieces(const SkinMetrics& skin, const FrameLayout& layout, int32_t logoFrame,
                     SpritePiece pieces[FramePieceCount]) {
  const int32_t ew = static_cast<int32_t>(skin.edgeWidth);
  const int32_t eh = static_cast<int32_t>(skin.edgeHeight);
  const int32_t th = static_cast<int32_t>(skin.titleHeight);
  const int32_t oh = static_cast<int32_t>(skin.ornamentHeight);
  const int32_t bh = static_cast<int32_t>(skin.buttonHeight);
  const int32_t cow = static_cast<int32_t>(skin.cornerOrnamentWidth);
  const int32_t lw = static_cast<int32_t>(skin.logoWidth);
  const int32_t w = layout.windowWidth;
  const int32_t h = layout.windowHeight;
  const int32_t f = layout.fieldTop + layout.fieldHeight;  // top of the bottom edge
  // The repeat counts are the strips' spans in pixels, so each strip runs on
  // past its span; the buffer's edge or a later piece cuts it off.
  const SpritePiece plan[FramePieceCount] = {
      {EdgesSheet, 1, 1, ew, eh, 0, th, f - th, 0},                                   // left edge
      {EdgesSheet, 3, 1, ew, eh, ew, f, 0, w - 2 * ew},                               // bottom edge
      {EdgesSheet, 2, 1, ew, eh, 0, f, 0, 0},                                         // bottom-left corner
      {EdgesSheet, 5, 1, ew, eh, w - ew, bh, h - oh - bh, 0},                         // right edge
      {TitleSheet, 1, 1, static_cast<int32_t>(skin.titleTileWidth), th, ew, 0, 0, w - ew},  // title band
      {EdgesSheet, 4, 1, ew, eh, w - ew, h - eh, 0, 0},                               // bottom-right corner
      {OrnamentsSheet, 1, 1, cow, oh, w - cow, h - oh, 0, 0},                         // bottom-right ornament
      {OrnamentsSheet, 1, 2, static_cast<int32_t>(skin.topOrnamentWidth), oh, lw, 0, 0, 0},  // top ornament
      {LogoSheet, 1, logoFrame, lw, static_cast<int32_t>(skin.logoHeight), 0, 0, 0, 0},     // logo
  };
  std::memcpy(pieces, plan, sizeof plan);
}

namespace {

bool Overlaps(const BlockCopy& copy, const LayoutRect& r) {
  return r.left < r.right && copy.x < r.right && r.left < copy.x + copy.width && copy.y < r.bottom &&
         r.top < copy.y + copy.height;
}

// Adds the copy less the buttons, which all stand on the rows [0, bottom).
int32_t AddAroundButtons(const BlockCopy& copy, const LayoutRect buttons[ControlButtonCount], int32_t bottom,
                         BlockCopy* out) {
  if (copy.width <= 0 || copy.height <= 0) return 0;
  bool touches = false;
  for (int32_t i = 0; i < ControlButtonCount; ++i) touches = touches || Overlaps(copy, buttons[i]);
  if (!touches) {
    out[0] = copy;
    return 1;
  }
  int32_t count = 0;
  const int32_t end = copy.y + copy.height;
  if (end > bottom) out[count++] = {copy.x, bottom, copy.width, end - bottom};
  // The copy's columns less each button's. The spans never overlap, so a
  // button splits a span in two only when it lies inside it, and then it
  // touches no other: each button adds at most one span, and four leave at
  // most five.
  struct Span {
    int32_t left, right;
  } spans[ControlButtonCount + 1] = {{copy.x, copy.x + copy.width}};
  int32_t spanCount = 1;
  for (int32_t b = 0; b < ControlButtonCount; ++b) {
    const LayoutRect& button = buttons[b];
    if (button.right <= button.left) continue;
    Span kept[ControlButtonCount + 1];
    int32_t keptCount = 0;
    for (int32_t s = 0; s < spanCount; ++s) {
      const Span span = spans[s];
      if (button.right <= span.left || span.right <= button.left) {
        kept[keptCount++] = span;
        continue;
      }
      if (span.left < button.left) kept[keptCount++] = {span.left, button.left};
      if (button.right < span.right) kept[keptCount++] = {button.right, span.right};
    }
    std::memcpy(spans, kept, sizeof kept);
    spanCount = keptCount;
  }
  const int32_t bandEnd = end < bottom ? end : bottom;
  for (int32_t s = 0; s < spanCount; ++s) {
    out[count++] = {spans[s].left, copy.y, spans[s].right - spans[s].left, bandEnd - copy.y};
  }
  return count;
}

}  // namespace

int32_t PlanFrameCopies(const SkinMetrics& skin, const FrameLayout& layout, BlockCopy copies[MaxFrameCopies]) {
  const int32_t w = layout.windowWidth;
  const int32_t h = layout.windowHeight;
  const int32_t eh = static_cast<int32_t>(skin.edgeHeight);
  const int32_t bw = static_cast<int32_t>(skin.buttonWidth);
  const int32_t bh = static_cast<int32_t>(skin.buttonHeight);
  const int32_t lw = static_cast<int32_t>(skin.logoWidth);
  const int32_t tow = static_cast<int32_t>(skin.topOrnamentWidth);
  const int32_t fieldEnd = layout.fieldLeft + layout.fieldWidth;
  const int32_t newGame = NewGameLeft(skin, layout);
  // Seven strips that together cover the frame but leave out the field and,
  // for buttons as high as the edges, the four control buttons.
  const BlockCopy plan[7] = {
      {0, 0, layout.fieldLeft, h},
      {0, h - eh, w, eh},
      {fieldEnd, bh, w - fieldEnd, h - bh},
      {0, eh, w, static_cast<int32_t>(skin.titleHeight)},
      {lw + tow, 0, newGame - lw - tow, eh},
      {newGame + bw, 0, w - 3 * bw - newGame - bw, eh},
      // The top ornament's strip, widened to the window's left edge: no other
      // copy reaches the logo's top rows right of the field's left edge,
      // and no button sits there.
      {0, 0, lw + tow, eh},
  };
  LayoutRect buttons[ControlButtonCount];
  ControlButtonRects(skin, layout, buttons);
  int32_t count = 0;
  for (const BlockCopy& copy : plan) count += AddAroundButtons(copy, buttons, bh, copies + count);
  return count;
}

void ClockColumns(int32_t seconds, int32_t columns[5]) {
  int32_t s = seconds < 0 ? 0 : seconds;
  if (s > 99 * 60 + 59) s = 99 * 60 + 59;
  const int32_t minutes = s / 60;
  const int32_t rest = s - 60 * minutes;
  columns[0] = minutes / 10 + 1;
  columns[1] = minutes % 10 + 1;
  columns[2] = ColonColumn;
  columns[3] = rest / 10 + 1;
  columns[4] = rest % 10 + 1;
}

int32_t CounterColumns(int32_t flagsLeft, int32_t columns[11]) {
  char text[FormatDecimalSize];
  FormatDecimal(flagsLeft, text);
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  for (int32_t i = 0; i < length; ++i) {
    // The counter is never negative; a '-' would take column 0, drawn as 1.
    const char ch = text[length - 1 - i];
    columns[i] = ch >= '0' && ch <= '9' ? ch - '0' + 1 : 0;
  }
  return length;
}

int32_t ShownLogoFrames(const SkinMetrics& skin) {
  if (skin.logoAnimated != 1 || skin.logoFrames < 1) return 1;
  return skin.logoFrames > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(skin.logoFrames);
}

namespace {

// The far corner of the last piece, found where the painter finds it.
SheetExtent PieceEnd(int32_t column, int32_t row, uint32_t width, uint32_t height, bool masked) {
  const int32_t w = static_cast<int32_t>(width);
  const int32_t h = static_cast<int32_t>(height);
  const SheetOrigin at = PieceOrigin(column, row, w, h, masked);
  return {at.x + w, at.y + (masked ? 2 * h : h)};
}

}  // namespace

SheetExtent SheetNeeds(const SkinMetrics& skin, int32_t sheet) {
  // Sizes are at most MaxSkinSize (skin.dat is refused otherwise), so no
  // product here leaves 32 bits.
  switch (sheet) {
    case CellsSheet: return PieceEnd(MineLook, 1, skin.cellWidth, skin.cellHeight, false);
    case ButtonsSheet: return PieceEnd(ControlButtonCount, 3, skin.buttonWidth, skin.buttonHeight, false);
    case EdgesSheet: return PieceEnd(5, 1, skin.edgeWidth, skin.edgeHeight, false);
    case OrnamentsSheet: {
      const SheetExtent corner = PieceEnd(1, 1, skin.cornerOrnamentWidth, skin.ornamentHeight, false);
      const SheetExtent top = PieceEnd(1, 2, skin.topOrnamentWidth, skin.ornamentHeight, false);
      return {corner.width > top.width ? corner.width : top.width, top.height};
    }
    case LogoSheet: return PieceEnd(1, ShownLogoFrames(skin), skin.logoWidth, skin.logoHeight, false);
    case TitleSheet: return PieceEnd(1, 1, skin.titleTileWidth, skin.titleHeight, false);
    case DigitsSheet: return PieceEnd(ColonColumn, 1, skin.digitWidth, skin.digitHeight, true);
    default: return {0, 0};
  }
}

SheetExtent QuestionMarkPictureNeeds(const SkinMetrics& skin) {
  return PieceEnd(QuestionMarkLooks, 1, skin.cellWidth, skin.cellHeight, false);
}

bool QuestionMarkPictureFits(const SkinMetrics& skin, int64_t width, int64_t height) {
  const SheetExtent need = QuestionMarkPictureNeeds(skin);
  return need.width > 0 && need.height > 0 && width == need.width && height == need.height;
}
