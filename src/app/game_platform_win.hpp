#pragma once

#include <windows.h>

// Points the game's platform table at the Win32 functions. The main window
// is the parent of the field's buttons.
void InstallWin32GamePlatform(HWND mainWindow);
