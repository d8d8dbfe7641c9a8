// The field's cell buttons and the frame's four control buttons: owner-drawn
// "Button" windows whose window procedure is replaced by CellButtonProc.
#pragma once

#include <windows.h>

#include <vector>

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
// The pointer moved over the game's window: the control buttons' polls that
// sleep while it is away start again.
void WakeHoverPolls();
// Asks for the cell's repaint; the next drawing of the asked cells (on
// CellPaintRequest) draws it.
void RefreshCell(Cell* cell);
// Draws the given field cells now, with any asked for before.
void PaintCells(const std::vector<int32_t>& ids);
// Draws the cells asked for; the main window calls it on CellPaintRequest.
void PaintAskedCellsNow();

// Held while an end-of-game message is open: says whether a new field
// replaced the game's meanwhile (the message's loop keeps running input).
class FieldWatch {
 public:
  FieldWatch();
  ~FieldWatch();
  FieldWatch(const FieldWatch&) = delete;
  FieldWatch& operator=(const FieldWatch&) = delete;
  bool FieldStands() const { return !replaced; }

 private:
  friend void NewField(HWND mainWindow);
  bool replaced = false;
  FieldWatch* outer;
};
