// Program-wide values of the Windows shell.
#pragma once

#include <windows.h>

extern HINSTANCE instanceHandle;
// Stored at the start of the main window's creation; owner of every message box.
extern HWND mainWindow;
