// The field's cell buttons and the frame's four control buttons: owner-drawn
// "Button" windows whose window procedure is replaced by CellButtonProc.
#pragma once

#include <windows.h>

#include "game/game_state.hpp"

// Fills the mouse-tracking request the cells share (hover and leave, 10 ms).
void FillTrackRequest();

void NewField(HWND mainWindow);
Cell* AddButton(HWND mainWindow, int32_t x, int32_t y, int32_t id, CellKind kind);
void DestroyField();
LRESULT CALLBACK CellButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void CALLBACK HoverPoll(HWND window, UINT message, UINT_PTR timer, DWORD time);
void RefreshCell(Cell* cell);
void RequestChord(Cell* cell);
void ReleaseChord(Cell* cell);
