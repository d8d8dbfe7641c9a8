// Program entry.
#include <windows.h>
#include <commctrl.h>

#include "app/app_state.hpp"
#include "app/main_window_win.hpp"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  instanceHandle = GetModuleHandleA(nullptr);
  InitCommonControls();
  RunGame(instanceHandle);
  ExitProcess(0);
}
