// Program entry.
#include <windows.h>
#include <commctrl.h>

#include "app/main_window_win.hpp"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  InitCommonControls();
  RunGame(GetModuleHandleA(nullptr));
  ExitProcess(0);
}
