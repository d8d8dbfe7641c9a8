// Program entry. Until the game window is built this start-up only proves the
// Windows toolchain: it reports itself and ends.
#include <windows.h>
#include <commctrl.h>

#include "app/app_state.hpp"
#include "game/game_platform_win.hpp"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  instanceHandle = GetModuleHandleA(nullptr);
  InitCommonControls();
  InstallWin32GamePlatform();
  MessageBoxA(nullptr, "Quorbix is built. The game window comes with the next step.", "Quorbix 1.5.7",
              MB_ICONINFORMATION);
  ExitProcess(0);
}
