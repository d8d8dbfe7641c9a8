#pragma once

#include <windows.h>

// Points the game's platform table at the Win32 functions. The main window
// owns the game's message boxes and is the parent of its buttons.
void InstallWin32GamePlatform(HWND mainWindow);
