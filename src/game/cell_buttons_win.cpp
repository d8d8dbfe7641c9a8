#include "game/cell_buttons_win.hpp"

#include <algorithm>
#include <deque>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "base/fatal_error.hpp"
#include "base/ids.h"
#include "game/field.hpp"
#include "game/uncover.hpp"
#include "skin/skin_win.hpp"

namespace {

TRACKMOUSEEVENT TrackRequest;
WNDPROC buttonClassProc;
HWND fieldOwner;

// The clicks the game queued on cells (a flood, a chord), by identifier, in
// the order asked, and the field cells asked to repaint. One message to the
// main window runs both: a flood's clicks cost no round trip each through
// the system's queue, and its repaints are drawn together, once each.
std::deque<int32_t> queuedClicks;
std::vector<int32_t> askedRepaints;
std::vector<uint8_t> repaintAsked;  // by field slot
bool queueRequestPosted = false;
// While the queue runs, what it asks for is done before it returns.
int32_t queueRunning = 0;

void AskForQueueRun() {
  if (queueRequestPosted || queueRunning != 0) return;
  queueRequestPosted = true;
  PostMessageA(fieldOwner, CellQueueRequest, 0, 0);
}

void AskRepaint(const Cell* cell) {
  const size_t slot = static_cast<size_t>(cell->id - FirstCellId);
  if (slot >= repaintAsked.size()) return;
  if (repaintAsked[slot] == 0) {
    repaintAsked[slot] = 1;
    askedRepaints.push_back(cell->id);
  }
  AskForQueueRun();
}

// The buttons of the field being replaced, by identifier, with their place:
// a new record with the same identifier and place takes its window again
// (a new field of the same size creates no window at all).
struct ParkedButton {
  HWND window;
  RECT place;
};
std::unordered_map<int32_t, ParkedButton> parkedButtons;
bool parking = false;

RECT PlaceOf(const Cell* cell) { return {cell->left, cell->top, cell->left + cell->width, cell->top + cell->height}; }

HWND TakeParkedButton(const Cell* cell) {
  const auto found = parkedButtons.find(cell->id);
  if (found == parkedButtons.end()) return nullptr;
  const RECT place = PlaceOf(cell);
  if (!EqualRect(&found->second.place, &place)) return nullptr;
  HWND window = found->second.window;
  parkedButtons.erase(found);
  return window;
}

// The parked buttons no new record took. Their records are gone, so the
// class's own procedure sees them out.
void DestroyParkedButtons() {
  for (const auto& [id, parked] : parkedButtons) {
    SetWindowLongPtrA(parked.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buttonClassProc));
    DestroyWindow(parked.window);
  }
  parkedButtons.clear();
}

bool refreshing = false;

// Under the pointer the cell's hover and leave messages keep its look.
// Arming the tracking can make the system send the cell messages of its own
// (a hit test); those must not ask for it again.
void TrackPointerOn(HWND window) {
  refreshing = true;
  TrackRequest.hwndTrack = window;
  TrackMouseEvent(&TrackRequest);
  refreshing = false;
}

// Once the hover look is drawn, the button under the pointer waits only for
// the pointer's leaving. A pending hover request keeps the system looking
// at the pointer every hover time for as long as the pointer rests there
// (wine does so with a timer); a leave request alone is looked at far less
// often, and leaving for another of the game's windows, which arms the
// tracking for itself, ends it at once.
void TrackLeaving(HWND window) {
  TRACKMOUSEEVENT leave = TrackRequest;
  leave.dwFlags = TME_LEAVE;
  leave.hwndTrack = window;
  refreshing = true;
  TrackMouseEvent(&leave);
  refreshing = false;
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
      // The look is up: from now on only the pointer's leaving matters.
      TrackLeaving(static_cast<HWND>(cell->window));
      break;
    }
    case WM_NCHITTEST:
      // Only a look at where the pointer is: the system sends it while it
      // tracks the pointer, as often as the hover time. Asking for a
      // repaint here would arm the tracking again, and so on for ever.
      break;
    case WM_MOUSELEAVE: {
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

// The row each control button (by its sheet column) shows now. A look
// already on screen is not drawn again, and a repaint the system asks for
// draws it whatever this says.
int32_t shownControlRow[5];

// Each control button's hover poll, by sheet column: whether its timer
// runs, the row it last asked for and where the pointer was at its last
// look. The poll posts only a change. It runs while the pointer moves over
// its button or presses it, and sleeps once the button shows its plain look
// with the pointer away from it, or its hover look with the pointer resting
// on it (the system then tells the button of the pointer's leaving). The
// pointer moving onto the button, or a press or release on it, wakes it.
struct HoverPollState {
  bool running;
  int32_t postedRow;
  POINT pointer;
};
HoverPollState hoverPolls[5];

HoverPollState* HoverPollOf(const Cell* cell) {
  const int32_t column = cell->spriteColumn;
  return column >= 1 && column <= 4 ? &hoverPolls[column] : nullptr;
}

void StartHoverPoll(Cell* cell) {
  if (SetTimer(static_cast<HWND>(cell->window), HoverTimerId, TrackRequest.dwHoverTime, HoverPoll) == 0) {
    FatalError(FatalCode::ButtonNotCreated);
  }
  if (HoverPollState* poll = HoverPollOf(cell)) poll->running = true;
}

void DrawControlLook(const Cell* cell, int32_t row, HDC target = nullptr) {
  const int32_t column = cell->spriteColumn;
  const bool tracked = column >= 1 && column <= 4;
  if (target == nullptr && tracked && shownControlRow[column] == row) return;
  DrawSprite(static_cast<HWND>(cell->window), skin.SkinImages[ButtonsSheet], 0, 0,
             static_cast<int32_t>(skin.skinMetrics.buttonWidth), static_cast<int32_t>(skin.skinMetrics.buttonHeight),
             column, row, target, nullptr, 0, 0);
  if (tracked) shownControlRow[column] = row;
}

bool IsPressOrRelease(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
      return true;
    default:
      return false;
  }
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
    case WM_MOUSELEAVE: {
      // Posted by the button's poll or by the system's tracking: the poll
      // takes the row drawn as the one it asked for.
      if (message == WM_MOUSELEAVE) cell->pressed = 0;
      const int32_t row = message == WM_MOUSELEAVE ? 1 : cell->pressed == 1 ? 3 : 2;
      DrawControlLook(cell, row);
      if (HoverPollState* poll = HoverPollOf(cell)) poll->postedRow = row;
      break;
    }
    default:
      break;
  }
}

// By geometry alone: asking the system which window is under the pointer
// sends the cell a hit-test message, which would come back here as a refresh.
bool PointerIsOver(HWND window, POINT pointer) {
  RECT area;
  GetWindowRect(window, &area);
  return PtInRect(&area, pointer) != 0;
}

bool PointerIsOver(HWND window) {
  POINT pointer;
  GetCursorPos(&pointer);
  return PointerIsOver(window, pointer);
}

int32_t FieldCellLook(const Cell* cell, bool over) {
  return cell->uncovered            ? cell->spriteColumn
         : over && cell->pressed    ? EmptyLook
         : cell->flagged            ? FlagLook
         : over                     ? HoverLook
                                    : CoveredLook;
}

// The look a button shows right now, for a repaint the system asks for.
void PaintCurrentLook(const Cell* cell, HDC target) {
  const bool over = PointerIsOver(static_cast<HWND>(cell->window));
  if (cell->kind == ControlButton) {
    DrawControlLook(cell, over ? (cell->pressed == 1 ? 3 : 2) : 1, target);
    return;
  }
  DrawCellLook(cell, skin.SkinImages[CellsSheet], FieldCellLook(cell, over), 1, target);
}

// Draws every field cell asked for since the last time, in its current
// look, through one device context of the main window (which does not clip
// its children): one pointer query for all of them, no paint message each.
void PaintAskedCells() {
  if (askedRepaints.empty()) return;
  std::vector<int32_t> ids;
  ids.swap(askedRepaints);
  POINT pointer;
  GetCursorPos(&pointer);
  POINT origin{0, 0};
  ClientToScreen(fieldOwner, &origin);
  HDC target = GetDC(fieldOwner);
  HDC sheetContext = CreateCompatibleDC(target);
  for (const int32_t id : ids) {
    repaintAsked[static_cast<size_t>(id - FirstCellId)] = 0;
    Cell* cell = FindCellById(game, id);
    if (cell == nullptr) continue;
    RECT area = PlaceOf(cell);
    OffsetRect(&area, origin.x, origin.y);
    const bool over = PtInRect(&area, pointer) != 0;
    // Away from the pointer a cell shows its plain look (Windows would post
    // it a leave message; wine posts nothing).
    if (!over) cell->pressed = 0;
    DrawSprite(fieldOwner, skin.SkinImages[CellsSheet], cell->left, cell->top, cell->width, cell->height,
               FieldCellLook(cell, over), 1, target, sheetContext, 0, 0);
    if (over) TrackPointerOn(static_cast<HWND>(cell->window));
  }
  DeleteDC(sheetContext);
  ReleaseDC(fieldOwner, target);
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
  fieldOwner = main;
  const bool sameSize = game.state.fieldRows == game.state.rows && game.state.fieldColumns == game.state.columns;
  UpdateLayout(main);
  TrackRequest.hwndTrack = nullptr;
  // What was queued and asked for belongs to the old field.
  queuedClicks.clear();
  askedRepaints.clear();
  // A press held on a button that stays: its release must not click the new field.
  HWND held = GetCapture();
  if (held != nullptr && GetParent(held) == main) ReleaseCapture();
  // A field of another size creates and destroys buttons: that is done with
  // the window's drawing off, then all of it is painted at once. Otherwise
  // each destroyed button would bare the field to a grey erase. A window
  // not shown yet (the first field) has nothing to hide, and turning its
  // drawing back on would mark it shown.
  const bool shown = IsWindowVisible(main) != 0;
  const bool drawingOff = shown && !sameSize;
  if (drawingOff) SendMessageA(main, WM_SETREDRAW, FALSE, 0);
  parking = true;
  ReleaseField(game);
  // The corrected configured size is the new field's.
  ClampConfiguredField(game);
  std::fill(std::begin(shownControlRow), std::end(shownControlRow), 0);
  std::fill(std::begin(hoverPolls), std::end(hoverPolls), HoverPollState{});
  StartField(game);
  parking = false;
  DestroyParkedButtons();
  const int32_t fieldCells = game.state.fieldRows * game.state.fieldColumns;
  repaintAsked.assign(static_cast<size_t>(fieldCells), 0);
  if (!shown) return;
  if (drawingOff) SendMessageA(main, WM_SETREDRAW, TRUE, 0);
  PaintWholeWindow(main);
}

void PaintWholeWindow(HWND main) {
  // The field's cells are drawn together rather than each on a paint
  // message of its own, which for a large field takes seconds.
  RedrawWindow(main, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
  RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
  for (int32_t i = 0; i < game.cellTable.count; ++i) {
    Cell* cell = game.cellTable.slots[i];
    if (cell->kind == FieldCell) AskRepaint(cell);
    else InvalidateRect(static_cast<HWND>(cell->window), nullptr, FALSE);
  }
  PaintAskedCells();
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
  if (HWND window = TakeParkedButton(cell)) {
    if (cell->kind == ControlButton) {
      cell->window = window;
      StartHoverPoll(cell);
    }
    return window;
  }
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(main, GWLP_HINSTANCE));
  HWND window = CreateWindowExA(0, "Button", nullptr, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, cell->left, cell->top,
                                cell->width, cell->height, main,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(cell->id)), instance, nullptr);
  if (window == nullptr) FatalError(FatalCode::ButtonNotCreated);
  if (cell->kind == ControlButton) {
    cell->window = window;
    StartHoverPoll(cell);
  }
  const LONG_PTR classProc =
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CellButtonProc));
  if (classProc == 0) FatalError(FatalCode::UnknownButtonWindow);
  buttonClassProc = reinterpret_cast<WNDPROC>(classProc);
  return window;
}

void DestroyButtonWindow(Cell* cell) {
  HWND window = static_cast<HWND>(cell->window);
  const HoverPollState* poll = HoverPollOf(cell);
  const bool polling = poll == nullptr || poll->running;
  if (cell->kind == ControlButton && polling && !KillTimer(window, HoverTimerId)) {
    FatalError(FatalCode::HoverTimerNotStopped);
  }
  if (parking) {
    parkedButtons[cell->id] = {window, PlaceOf(cell)};
    return;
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
  // A click sent to a cell from outside (the game queues its own) reaches
  // the uncovering straight away: the button's press, capture and release
  // would end in the same uncover request, or in none on a cell already
  // uncovered. As the button would, it asks for its repaint first.
  if (message == BM_CLICK && cell->kind == FieldCell) {
    if (cell->uncovered == 1) return 0;
    AskRepaint(cell);
    UncoverCell(game, cell->id);
    return 0;
  }
  // A move with the pointer onto a control button (also while a cell holds
  // the mouse), or a press or release on one, changes the look it shows.
  if (message == WM_MOUSEMOVE || (cell->kind == ControlButton && IsPressOrRelease(message))) WakeHoverPolls();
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
  Cell* cell = FindCellById(game, GetDlgCtrlID(window));
  HoverPollState* poll = cell != nullptr && cell->window == window ? HoverPollOf(cell) : nullptr;
  if (poll == nullptr) return;
  RECT area;
  GetClientRect(window, &area);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  POINT pointer;
  GetCursorPos(&pointer);
  const bool inside = PtInRect(&area, pointer) != 0;
  const bool over = inside && WindowFromPoint(pointer) == window;
  const int32_t row = over ? (cell->pressed == 1 ? 3 : 2) : 1;
  const bool resting = pointer.x == poll->pointer.x && pointer.y == poll->pointer.y;
  poll->pointer = pointer;
  if (row != poll->postedRow) {
    PostMessageA(window, over ? WM_MOUSEHOVER : WM_MOUSELEAVE, 0, 0);
    poll->postedRow = row;
    return;
  }
  // Away from the button, the pointer's coming back sends it a mouse move.
  // Over it and resting, its leaving is the system's to tell. A window
  // in front of the button (a menu) keeps the poll looking.
  if (inside && !(over && resting)) return;
  if (KillTimer(window, HoverTimerId)) poll->running = false;
  if (over) TrackLeaving(window);
}

void WakeHoverPolls() {
  POINT pointer;
  GetCursorPos(&pointer);
  HWND held = GetCapture();
  const int32_t first = game.cellTable.count - game.cellTable.controlCount;
  for (int32_t i = first > 0 ? first : 0; i < game.cellTable.count; ++i) {
    Cell* cell = game.cellTable.slots[i];
    const HoverPollState* poll = HoverPollOf(cell);
    if (cell->kind != ControlButton || poll == nullptr || poll->running) continue;
    // The button under the pointer, and the one held pressed wherever the
    // pointer is: its look follows the pointer on and off it.
    HWND window = static_cast<HWND>(cell->window);
    if (window == held || PointerIsOver(window, pointer)) StartHoverPoll(cell);
  }
}

void PointerOnFrame(HWND main) { TrackLeaving(main); }

void RefreshCell(Cell* cell) {
  // A hit test sent while the tracking is armed asks for nothing more.
  if (refreshing) return;
  AskRepaint(cell);
}

void QueueCellClick(Cell* cell) {
  queuedClicks.push_back(cell->id);
  AskForQueueRun();
}

void RunCellQueue() {
  queueRequestPosted = false;
  ++queueRunning;
  while (!queuedClicks.empty()) {
    const int32_t id = queuedClicks.front();
    queuedClicks.pop_front();
    Cell* cell = FindCellById(game, id);
    // A cell uncovered since its click was queued (a flood reaches a cell
    // from each of its empty neighbours) has nothing to do.
    if (cell == nullptr || cell->kind != FieldCell || cell->uncovered == 1) continue;
    // As the button would, it asks for its repaint first: a win or loss
    // message opened by this click shows it under the box.
    AskRepaint(cell);
    UncoverCell(game, id);
  }
  PaintAskedCells();
  --queueRunning;
}

CellQueuePause::CellQueuePause() : running(queueRunning) {
  PaintAskedCells();
  queueRunning = 0;
  if (!queuedClicks.empty()) AskForQueueRun();
}

CellQueuePause::~CellQueuePause() { queueRunning = running; }
