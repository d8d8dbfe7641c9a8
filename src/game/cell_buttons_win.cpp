#include "game/cell_buttons_win.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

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

// The main window chords the cell when the queue reaches the request.
void PostChordRequest(Cell* cell) {
  if (!RequestChord(game, *cell)) return;
  HWND window = static_cast<HWND>(cell->window);
  PostMessageA(GetParent(window), ChordRequest, ChordRequestTag, static_cast<LPARAM>(cell->id));
}

void HandleFieldCell(Cell* cell, UINT message, WPARAM flags) {
  switch (message) {
    case WM_MOUSEHOVER: {
      const int32_t look = cell->uncovered ? cell->spriteColumn
                           : cell->pressed ? EmptyLook
                           : cell->flagged ? FlagLook
                                           : HoverLook;
      DrawCellLook(cell, skin.SkinImages[CellsSheet], look, 1);
      break;
    }
    case WM_MOUSELEAVE: {
      if (uint8_t* queued = RedrawQueuedFlag(cell)) *queued = 0;
      cell->pressed = 0;
      const int32_t look = cell->uncovered ? cell->spriteColumn : cell->flagged ? FlagLook : CoveredLook;
      DrawCellLook(cell, skin.SkinImages[CellsSheet], look, 1);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (cell->uncovered == 1) {
        if (flags == (MK_LBUTTON | MK_RBUTTON)) PostChordRequest(cell);
      } else if (cell->flagged == 0) {
        cell->pressed = 1;
      }
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      if (cell->uncovered == 1) {
        if (flags == (MK_LBUTTON | MK_RBUTTON)) PostChordRequest(cell);
      } else {
        ToggleFlag(game, *cell);
      }
      break;
    case WM_LBUTTONUP:
      if (flags == MK_RBUTTON) ReleaseChord(game, *cell);
      else cell->pressed = 0;
      break;
    case WM_RBUTTONUP:
      if (flags == MK_LBUTTON) ReleaseChord(game, *cell);
      else cell->pressed = 0;
      break;
    case WM_MBUTTONDOWN:
      if (cell->uncovered == 1) PostChordRequest(cell);
      break;
    case WM_MBUTTONUP:
      ReleaseChord(game, *cell);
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
  DrawSprite(static_cast<HWND>(cell->window), skin.SkinImages[ButtonsSheet], 0, 0,
             static_cast<int32_t>(skin.skinMetrics.buttonWidth), static_cast<int32_t>(skin.skinMetrics.buttonHeight),
             column, row, target, nullptr, 0, 0);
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
  DrawCellLook(cell, skin.SkinImages[CellsSheet], look, 1, target);
}

// Where a control button stands: close, minimize and menu from the right
// edge, the new-game button where the skin puts it.
int32_t ControlLeft(int32_t id) {
  LayoutRect places[ControlButtonCount];
  ControlButtonRects(skin.skinMetrics, skin.frameLayout, places);
  switch (id) {
    case CloseButtonId: return places[3].left;
    case MinimizeButtonId: return places[2].left;
    case MenuButtonId: return places[1].left;
    default: return places[0].left;
  }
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
  ReleaseField(game);
  // The corrected configured size is the new field's.
  ClampConfiguredField(game);
  redrawQueued.assign(static_cast<size_t>(game.state.rows * game.state.columns), 0);
  std::fill(std::begin(shownControlRow), std::end(shownControlRow), 0);
  StartField(game);
}

HWND AddButton(HWND main, Cell* cell) {
  if (cell->kind == FieldCell) {
    cell->left = skin.frameLayout.fieldLeft + cell->column * static_cast<int32_t>(skin.skinMetrics.cellWidth);
    cell->top = skin.frameLayout.fieldTop + cell->row * static_cast<int32_t>(skin.skinMetrics.cellHeight);
    cell->width = static_cast<int32_t>(skin.skinMetrics.cellWidth);
    cell->height = static_cast<int32_t>(skin.skinMetrics.cellHeight);
  } else {
    cell->left = ControlLeft(cell->id);
    cell->top = 0;
    cell->width = static_cast<int32_t>(skin.skinMetrics.buttonWidth);
    cell->height = static_cast<int32_t>(skin.skinMetrics.buttonHeight);
  }
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(main, GWLP_HINSTANCE));
  HWND window = CreateWindowExA(0, "Button", nullptr, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, cell->left, cell->top,
                                cell->width, cell->height, main,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(cell->id)), instance, nullptr);
  if (window == nullptr) FatalError(FatalCode::ButtonNotCreated);
  if (cell->kind == ControlButton && SetTimer(window, HoverTimerId, TrackRequest.dwHoverTime, HoverPoll) == 0) {
    FatalError(FatalCode::ButtonNotCreated);
  }
  const LONG_PTR classProc =
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CellButtonProc));
  if (classProc == 0) FatalError(FatalCode::UnknownButtonWindow);
  buttonClassProc = reinterpret_cast<WNDPROC>(classProc);
  return window;
}

void DestroyButtonWindow(Cell* cell) {
  HWND window = static_cast<HWND>(cell->window);
  if (cell->kind == ControlButton && !KillTimer(window, HoverTimerId)) {
    FatalError(FatalCode::HoverTimerNotStopped);
  }
  DestroyWindow(window);
}

LRESULT CALLBACK CellButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A button's control identifier is its record's identifier. The record
  // must also be this window's: a forged identifier reaches no other record.
  Cell* cell = FindCellById(game, GetDlgCtrlID(window));
  if (cell == nullptr || cell->window != window) FatalError(FatalCode::UnknownButtonWindow);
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
