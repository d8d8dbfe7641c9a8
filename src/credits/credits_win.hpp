// The credits window on the Windows side: its thread, the bitmaps over the
// scene's layers, the timers and the scene's music.
#pragma once

#include <windows.h>

#include <cstdint>

#include "credits/credits_scene.hpp"

// The credits window's record: the one scene (every opening starts it,
// every closing resets it) and the bitmaps over its layers. The shell owns
// it; the scene's thread, window and timers reach it through the window.
struct CreditsWindow {
  CreditsScene scene;
  // Handed down by the opening: the window the scene sits over (and
  // disables while it is open) and the program's instance.
  HWND gameWindow = nullptr;
  HINSTANCE instance = nullptr;
  HDC layerContexts[LayerCount]{};
  HBITMAP layerBitmaps[LayerCount]{};
  HDC frameContext = nullptr;
  HBITMAP frameBitmap = nullptr;
  // Where a layer lives when its section could not be made: the scene then
  // animates unseen rather than writing through a null pointer.
  uint8_t spareLayers[LayerCount][LayerBytes]{};
};

// Opens the scene over the game window on a thread of its own unless one is
// already open. The open count rises here, before the thread starts, so two
// quick requests never make two scenes. The game window is disabled while
// the scene is open; the instance registers the scene's window class.
void OpenCreditsScene(CreditsWindow& credits, HWND gameWindow, HINSTANCE instance);
