// What one paint pass of the frame draws, as plain data: the sprite pieces
// in order, the digit columns of the clock and the counter, and the block
// copies that bring the back buffer to the window around the child buttons.
#pragma once

#include <cstdint>

#include "skin/layout.hpp"
#include "skin/skin_file.hpp"

struct SpritePiece {
  int32_t sheet;  // SkinSheet
  int32_t column, row;
  int32_t width, height;
  int32_t x, y;
  int32_t repeatDown, repeatRight;  // n + 1 copies; down wins when both are set
};

struct BlockCopy {
  int32_t x, y, width, height;
};

// Where a piece starts on its sheet. Column and row count from 1, and 0
// counts as 1. A masked sheet's rows are two pieces high, mask below image.
struct SheetOrigin {
  int32_t x, y;
};
SheetOrigin PieceOrigin(int32_t column, int32_t row, int32_t width, int32_t height, bool masked);

// The frame is painted as: the first three pieces, the clock, the counter,
// then the remaining six pieces.
constexpr int32_t FramePiecesBeforeDigits = 3;
constexpr int32_t FramePieceCount = 9;
void PlanFramePieces(const SkinMetrics& skin, const FrameLayout& layout, int32_t logoFrame,
                     SpritePiece pieces[FramePieceCount]);

// The copies that bring the back buffer to the window. The main window does
// not clip its children, so they leave out the field and the four control
// buttons, which paint themselves. Seven strips cover the frame; where one
// meets a control button (buttons higher than the edges reach into the
// title band) it is cut around the buttons: its part below their row, and
// at most five pieces beside them in it. Returns how many copies there are.
constexpr int32_t MaxFrameCopies = 7 * (1 + ControlButtonCount + 1);
int32_t PlanFrameCopies(const SkinMetrics& skin, const FrameLayout& layout, BlockCopy copies[MaxFrameCopies]);

// Digit sheet columns: the digits 0-9 are columns 1-10, the colon column 11.
constexpr int32_t ColonColumn = 11;

// The five columns of the clock, mm:ss. From 100 minutes on the clock holds
// at 99:59: the sheet has no digit for the hundreds.
void ClockColumns(int32_t seconds, int32_t columns[5]);

// The counter's columns from its last character to its first; returns how
// many there are.
int32_t CounterColumns(int32_t flagsLeft, int32_t columns[11]);

// The smallest picture that holds every piece the game draws from a sheet:
// all cell looks, the three rows of the four control buttons, the five edge
// pieces, both ornaments, every logo frame the animation shows (one when
// the logo is still) and the eleven masked digit pieces.
struct SheetExtent {
  int32_t width, height;
};
SheetExtent SheetNeeds(const SkinMetrics& skin, int32_t sheet);

// The skin's optional question-mark picture, a file of this name in its
// folder: two cell pieces side by side, the covered look with its "?" and
// the same under the pointer. Only a picture of exactly that size is used;
// any other (or none) leaves the "?" drawn over the covered look.
constexpr const char* QuestionMarkPictureName = "\\question.bmp";
constexpr int32_t QuestionMarkLooks = 2;
SheetExtent QuestionMarkPictureNeeds(const SkinMetrics& skin);
bool QuestionMarkPictureFits(const SkinMetrics& skin, int64_t width, int64_t height);
// The logo frames the game shows: 1..logoFrames when it is animated (1 when
// it asks for animation with no frames), else only the first.
int32_t ShownLogoFrames(const SkinMetrics& skin);
