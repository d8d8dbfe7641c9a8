// Program entry.
#include <windows.h>
#include <commctrl.h>

#include "app/app_state.hpp"
#include "app/main_window_win.hpp"
#include "game/game_platform_win.hpp"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  instanceHandle = GetModuleHandleA(nullptr);
  InitCommonControls();
  InstallWin32GamePlatform();
  RunGame(instanceHandle);
  ExitProcess(0);
}
