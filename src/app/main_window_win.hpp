// The main window, its start-up and the shell's two background threads.
#pragma once

#include <windows.h>

#include <cstdint>

#include "app/shell_win.hpp"

// Runs the game on the given shell (its instance set) until the main window
// is destroyed.
int RunGame(Shell& shell);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The threads take the shell as their parameter.
DWORD WINAPI RepaintLoop(LPVOID shell);
void StartLogoAnimation(Shell& shell);
DWORD WINAPI LogoAnimationLoop(LPVOID shell);
