// Program entry. The shell is made here and lives for the whole run: the
// process ends from within this frame.
#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "app/main_window_win.hpp"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  InitCommonControls();
  // Too large for the stack (the credits scene's layers): on the heap.
  const auto shell = std::make_unique<Shell>();
  shell->instance = GetModuleHandleA(nullptr);
  RunGame(*shell);
  ExitProcess(0);
}
