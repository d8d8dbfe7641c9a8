#pragma once

// Points the game's platform table at the Win32 functions.
void InstallWin32GamePlatform();
