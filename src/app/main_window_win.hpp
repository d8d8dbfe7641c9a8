// The main window, its start-up and the shell's two background threads.
#pragma once

#include <windows.h>

#include <cstdint>

int RunGame(HINSTANCE instance);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
DWORD WINAPI RepaintLoop(LPVOID);
void StartLogoAnimation();
DWORD WINAPI LogoAnimationLoop(LPVOID);
