// The "Best times" window (resource 104) and the statistics kept in the
// game's registry key.
#pragma once

#include <windows.h>

#include "settings/statistics.hpp"

// Counts a game that ended in its row and makes it the last game.
void RecordFinishedGame(StatsRowKind row, const PlayedGame& game);

// The window, modal, owned by the game window: the best-time tables, the
// statistics and the last game. Esc, Enter and Close close it; "Reset
// statistics" empties the statistics once the player agrees.
void OpenBestTimes(HWND owner);
INT_PTR CALLBACK BestTimesDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
