// The credits window on the Windows side: its thread, the bitmaps over the
// scene's layers, the timers and the scene's music.
#pragma once

#include <windows.h>

// Opens the scene on a thread of its own unless one is already open. The
// open count rises here, before the thread starts, so two quick requests
// never make two scenes.
void OpenCreditsScene();

DWORD WINAPI RunCreditsThread(LPVOID);
LRESULT CALLBACK CreditsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Read from the skin folder; every failure ends the program (codes 19-24).
void LoadCreditsFont();
void LoadPointModel();

void CreateLayers(HWND window);
void ReleaseLayers();
void ComposeFrame();

void StartSceneMusic();
void StopSceneMusic();
