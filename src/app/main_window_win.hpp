// The main window, its start-up and the shell's two background threads.
#pragma once

#include <windows.h>

#include <cstdint>

int RunGame(HINSTANCE instance);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
DWORD WINAPI RepaintLoop(LPVOID);
void StartLogoAnimation();
DWORD WINAPI LogoAnimationLoop(LPVOID);

// The logo frame to show: 0 until the animation runs, then 1..logoFrames.
int32_t LogoFrameNow();
