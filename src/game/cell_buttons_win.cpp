#include "game/cell_buttons_win.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include "app/app_state.hpp"
#include "base/fatal_error.hpp"
#include "base/ids.h"
#include "game/field.hpp"
#include "game/uncover.hpp"
#include "skin/skin_win.hpp"

namespace {

TRACKMOUSEEVENT TrackRequest;
WNDPROC buttonClassProc;

// Field cells with a redraw already queued. A cell meets many messages while
// a click passes through it (focus, capture, state); one queued redraw
// serves them all, and a flood over a large field stays fast.
std::vector<uint8_t> redrawQueued;

uint8_t* RedrawQueuedFlag(const Cell* cell) {
  const size_t slot = static_cast<size_t>(cell->id - FirstCellId);
  return slot < redrawQueued.size() ? &redrawQueued[slot] : nullptr;
}

void DrawCellLook(const Cell* cell, HBITMAP sheet, int32_t column, int32_t row, HDC target = nullptr) {
  DrawSprite(static_cast<HWND>(cell->window), sheet, 0, 0, cell->width, cell->height, column, row, target, nullptr,
             0, 0);
}

void ToggleFlag(Cell* cell) {
  cell->pressed = 1;
  if (cell->flagged == 0) {
    if (gameState.flagsLeft > 0 && gameState.phase != Over) {
      cell->flagged = 1;
      gameState.flagsLeft -= 1;
    }
  } else if (gameState.phase != Over) {
    cell->flagged = 0;
    gameState.flagsLeft += 1;
  }
}

void HandleFieldCell(Cell* cell, UINT message, WPARAM flags) {
  switch (message) {
    case WM_MOUSEHOVER: {
      const int32_t look = cell->uncovered ? cell->spriteColumn
                           : cell->pressed ? EmptyLook
                           : cell->flagged ? FlagLook
                                           : HoverLook;
      DrawCellLook(cell, SkinImages[CellsSheet], look, 1);
      break;
    }
    case WM_MOUSELEAVE: {
      if (uint8_t* queued = RedrawQueuedFlag(cell)) *queued = 0;
      cell->pressed = 0;
      const int32_t look = cell->uncovered ? cell->spriteColumn : cell->flagged ? FlagLook : CoveredLook;
      DrawCellLook(cell, SkinImages[CellsSheet], look, 1);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (cell->uncovered == 1) {
        if (flags == (MK_LBUTTON | MK_RBUTTON)) RequestChord(cell);
      } else if (cell->flagged == 0) {
        cell->pressed = 1;
      }
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      if (cell->uncovered == 1) {
        if (flags == (MK_LBUTTON | MK_RBUTTON)) RequestChord(cell);
      } else {
        ToggleFlag(cell);
      }
      break;
    case WM_LBUTTONUP:
      if (flags == MK_RBUTTON) ReleaseChord(cell);
      else cell->pressed = 0;
      break;
    case WM_RBUTTONUP:
      if (flags == MK_LBUTTON) ReleaseChord(cell);
      else cell->pressed = 0;
      break;
    case WM_MBUTTONDOWN:
      if (cell->uncovered == 1) RequestChord(cell);
      break;
    case WM_MBUTTONUP:
      ReleaseChord(cell);
      break;
    default:
      RefreshCell(cell);
      break;
  }
}

// The row each control button (by its sheet column) shows now. Its poll
// asks a hundred times a second; a look already on screen is not drawn
// again, and a repaint the system asks for draws it whatever this says.
int32_t shownControlRow[5];

void DrawControlLook(const Cell* cell, int32_t row, HDC target = nullptr) {
  const int32_t column = cell->spriteColumn;
  const bool tracked = column >= 1 && column <= 4;
  if (target == nullptr && tracked && shownControlRow[column] == row) return;
  DrawSprite(static_cast<HWND>(cell->window), SkinImages[ButtonsSheet], 0, 0,
             static_cast<int32_t>(skinMetrics.buttonWidth), static_cast<int32_t>(skinMetrics.buttonHeight), column,
             row, target, nullptr, 0, 0);
  if (tracked) shownControlRow[column] = row;
}

void HandleControlButton(Cell* cell, UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      cell->pressed = 1;
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      cell->pressed = 0;
      break;
    case WM_MOUSEHOVER:
      DrawControlLook(cell, cell->pressed == 1 ? 3 : 2);
      break;
    case WM_MOUSELEAVE:
      cell->pressed = 0;
      DrawControlLook(cell, 1);
      break;
    default:
      break;
  }
}

// By geometry alone: asking the system which window is under the pointer
// sends the cell a hit-test message, which would come back here as a refresh.
bool PointerIsOver(HWND window) {
  POINT pointer;
  RECT area;
  GetCursorPos(&pointer);
  GetWindowRect(window, &area);
  return PtInRect(&area, pointer) != 0;
}

bool refreshing = false;

// The look a button shows right now, for a repaint the system asks for.
void PaintCurrentLook(const Cell* cell, HDC target) {
  const bool over = PointerIsOver(static_cast<HWND>(cell->window));
  if (cell->kind == ControlButton) {
    DrawControlLook(cell, over ? (cell->pressed == 1 ? 3 : 2) : 1, target);
    return;
  }
  const int32_t look = cell->uncovered            ? cell->spriteColumn
                       : over && cell->pressed    ? EmptyLook
                       : cell->flagged            ? FlagLook
                       : over                     ? HoverLook
                                                  : CoveredLook;
  DrawCellLook(cell, SkinImages[CellsSheet], look, 1, target);
}

void DestroyButtonWindow(Cell* cell) {
  HWND window = static_cast<HWND>(cell->window);
  if (cell->kind == ControlButton && !KillTimer(window, HoverTimerId)) {
    FatalError(FatalCode::HoverTimerNotStopped);
  }
  DestroyWindow(window);
}

}  // namespace

void FillTrackRequest() {
  TrackRequest.cbSize = sizeof TrackRequest;
  TrackRequest.dwFlags = TME_HOVER | TME_LEAVE;
  TrackRequest.dwHoverTime = 10;
  TrackRequest.hwndTrack = nullptr;
}

void NewField(HWND main) {
  UpdateLayout(main);
  TrackRequest.hwndTrack = nullptr;
  if (cellTable.slots != nullptr) DestroyField();
  ResetFieldState();
  OpenFieldStorage();
  redrawQueued.assign(static_cast<size_t>(gameState.fieldRows * gameState.fieldColumns), 0);
  std::fill(std::begin(shownControlRow), std::end(shownControlRow), 0);

  int32_t id = FirstCellId;
  int32_t y = frameLayout.fieldTop;
  for (int32_t row = 0; row < gameState.fieldRows; ++row) {
    int32_t x = frameLayout.fieldLeft;
    for (int32_t column = 0; column < gameState.fieldColumns; ++column) {
      Cell* cell = AddButton(main, x, y, id, FieldCell);
      cell->row = row;
      cell->column = column;
      x += static_cast<int32_t>(skinMetrics.cellWidth);
      ++id;
    }
    y += static_cast<int32_t>(skinMetrics.cellHeight);
  }
  gameState.coveredCells = gameState.fieldRows * gameState.fieldColumns;

  const int32_t w = frameLayout.windowWidth;
  const int32_t bw = static_cast<int32_t>(skinMetrics.buttonWidth);
  struct ControlPlace {
    int32_t id, column, left;
  };
  const ControlPlace controls[4] = {
      {CloseButtonId, 3, w - bw},
      {MinimizeButtonId, 2, w - 2 * bw},
      {MenuButtonId, 1, w - 3 * bw},
      {NewGameButtonId, 4, NewGameLeft(skinMetrics, frameLayout)},
  };
  for (const ControlPlace& control : controls) {
    AddButton(main, control.left, 0, control.id, ControlButton)->spriteColumn = control.column;
  }
}

Cell* AddButton(HWND main, int32_t x, int32_t y, int32_t id, CellKind kind) {
  Cell* cell = NewCellRecord();
  cell->id = id;
  cell->left = x;
  cell->top = y;
  cell->width = static_cast<int32_t>(kind == FieldCell ? skinMetrics.cellWidth : skinMetrics.buttonWidth);
  cell->height = static_cast<int32_t>(kind == FieldCell ? skinMetrics.cellHeight : skinMetrics.buttonHeight);
  HWND window = CreateWindowExA(0, "Button", nullptr, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, x, y, cell->width,
                                cell->height, main, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                instanceHandle, nullptr);
  if (window == nullptr) FatalError(FatalCode::ButtonNotCreated);
  cell->window = window;
  cell->kind = kind;
  if (kind == ControlButton && SetTimer(window, HoverTimerId, TrackRequest.dwHoverTime, HoverPoll) == 0) {
    FatalError(FatalCode::ButtonNotCreated);
  }
  const LONG_PTR classProc =
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CellButtonProc));
  if (classProc == 0) FatalError(FatalCode::UnknownButtonWindow);
  buttonClassProc = reinterpret_cast<WNDPROC>(classProc);
  CommitCellRecord();
  return cell;
}

void DestroyField() { CloseFieldStorage(DestroyButtonWindow); }

LRESULT CALLBACK CellButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Cell* cell = FindCellByWindow(window);
  if (cell == nullptr) FatalError(FatalCode::UnknownButtonWindow);
  // A repaint the system asks for (an exposed window, or the button class
  // marking itself for repaint after a state change) shows the button's
  // current look. The class's own painting knows nothing of the skin and
  // would only cover the look with its plain face, so it is not asked.
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC target = BeginPaint(window, &paint);
    PaintCurrentLook(cell, target);
    EndPaint(window, &paint);
    return 0;
  }
  // A click on a cell that is already uncovered ends in an uncover request
  // that changes nothing. A flood posts many such clicks (a cell is clicked
  // by each of its empty neighbours); dropping them here spares the button
  // machinery (focus, capture, state, repaint) that each would run.
  if (message == BM_CLICK && cell->kind == FieldCell && cell->uncovered == 1) return 0;
  if (cell->kind == FieldCell) {
    HandleFieldCell(cell, message, wParam);
  } else {
    HandleControlButton(cell, message);
    // The hover and leave messages of a control button are its own poll's,
    // a hundred a second: the class would only answer each with a repaint
    // of a face that the skin's look covers again at once.
    if (message == WM_MOUSEHOVER || message == WM_MOUSELEAVE) return 0;
  }
  return CallWindowProcA(buttonClassProc, window, message, wParam, lParam);
}

void CALLBACK HoverPoll(HWND window, UINT, UINT_PTR, DWORD) {
  RECT area;
  GetClientRect(window, &area);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  POINT pointer;
  GetCursorPos(&pointer);
  const bool over = PtInRect(&area, pointer) && WindowFromPoint(pointer) == window;
  PostMessageA(window, over ? WM_MOUSEHOVER : WM_MOUSELEAVE, 0, 0);
}

void RefreshCell(Cell* cell) {
  // Arming the tracking can make the system send the cell messages of its
  // own (a hit test); those must not arm it again.
  if (refreshing) return;
  refreshing = true;
  HWND window = static_cast<HWND>(cell->window);
  // Arming the tracking while the pointer is elsewhere makes Windows post the
  // leave message at once, which redraws the cell; Wine posts nothing then,
  // so in that case the leave message is posted here, as Windows would.
  if (!PointerIsOver(window)) {
    uint8_t* queued = RedrawQueuedFlag(cell);
    if (queued == nullptr || *queued == 0) {
      if (queued != nullptr) *queued = 1;
      PostMessageA(window, WM_MOUSELEAVE, 0, 0);
    }
  } else {
    TrackRequest.hwndTrack = window;
    TrackMouseEvent(&TrackRequest);
  }
  refreshing = false;
}

void RequestChord(Cell* cell) {
  if (gameState.phase == Over) return;
  cell->pressed = 1;
  PostMessageA(mainWindow, ChordRequest, ChordRequestTag, reinterpret_cast<LPARAM>(cell));
}

void ReleaseChord(Cell* cell) {
  if (gameState.phase != Over) cell->pressed = 0;
}
