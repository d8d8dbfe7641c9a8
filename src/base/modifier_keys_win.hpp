// The game's keys (F1-F3 on the game, F2 in the credits scene) act bare:
// with a modifier held the key is the focused window's.
#pragma once

#include <windows.h>

// Alt in the key message's flags, or Shift, Ctrl, Alt or a Windows key down
// in the receiving thread's key state.
inline bool ModifierHeld(LPARAM flags) {
  if ((HIWORD(flags) & KF_ALTDOWN) != 0) return true;
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN}) {
    if (GetKeyState(key) < 0) return true;
  }
  return false;
}
