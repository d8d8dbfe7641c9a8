// The field's cell buttons and the frame's four control buttons: owner-drawn
// "Button" windows whose window procedure is replaced by CellButtonProc.
#pragma once

#include <windows.h>

#include "game/game_state.hpp"

// Fills the mouse-tracking request the cells share (hover and leave, 10 ms).
void FillTrackRequest();

// Lays the frame out for the configured field and replaces the game's field
// with a new one, its buttons children of the main window.
void NewField(HWND mainWindow);
// Paints the shown window now: the frame, the control buttons and, all
// together, the field's cells.
void PaintWholeWindow(HWND mainWindow);
// The button of a new record (see GamePlatform::createCellWindow), its
// control identifier the record's identifier.
HWND AddButton(HWND mainWindow, Cell* cell);
void DestroyButtonWindow(Cell* cell);
LRESULT CALLBACK CellButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void CALLBACK HoverPoll(HWND window, UINT message, UINT_PTR timer, DWORD time);
// The pointer moved (over a button, or anywhere while a button holds the
// mouse): the polls of the control button under it and of the one held
// pressed start again.
void WakeHoverPolls();
// The pointer moved over the frame: the cell or control button it left hears
// of its leaving at once, and the frame of the pointer's leaving the window.
void PointerOnFrame(HWND mainWindow);
// Asks for the cell's repaint; the queue's run draws it.
void RefreshCell(Cell* cell);
// Queues a click on the cell (see GamePlatform::postClick) for the queue's
// next run, which the main window starts on CellQueueRequest.
void QueueCellClick(Cell* cell);
void RunCellQueue();
// Held while a modal message box is open: the cells asked for are drawn
// first, and the box's own loop runs the queue while it is open.
class CellQueuePause {
 public:
  CellQueuePause();
  ~CellQueuePause();
  CellQueuePause(const CellQueuePause&) = delete;
  CellQueuePause& operator=(const CellQueuePause&) = delete;

 private:
  int32_t running;
};
