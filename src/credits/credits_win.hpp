// The credits window on the Windows side: its thread, the bitmaps over the
// scene's layers, the timers and the scene's music.
#pragma once

#include <windows.h>

// Opens the scene over the game window on a thread of its own unless one is
// already open. The open count rises here, before the thread starts, so two
// quick requests never make two scenes. The game window is disabled while
// the scene is open; the instance registers the scene's window class.
void OpenCreditsScene(HWND gameWindow, HINSTANCE instance);
