#include "app/game_platform_win.hpp"

#include <windows.h>

#include "app/cell_buttons_win.hpp"
#include "game/game_platform.hpp"
#include "game/game_state.hpp"

namespace {

WindowHandle CreateButton(void* owner, Cell* cell) { return AddButton(static_cast<HWND>(owner), cell); }

uint32_t SystemTickCount() { return GetTickCount(); }

// One private heap per field. It is made to raise on a failed allocation
// rather than return nothing, and the user-interface thread holds its lock
// for the field's whole life.
void* CreateFieldHeap() {
  HANDLE heap = HeapCreate(HEAP_GENERATE_EXCEPTIONS, 255, 0);
  if (heap != nullptr) HeapLock(heap);
  return heap;
}

void* AllocateFromField(void* heap, size_t bytes) { return HeapAlloc(heap, HEAP_ZERO_MEMORY, bytes); }

void FreeToField(void* heap, void* block) { HeapFree(heap, 0, block); }

void DestroyFieldHeap(void* heap) {
  HeapUnlock(heap);
  HeapDestroy(heap);
}

}  // namespace

void InstallWin32GamePlatform(HWND mainWindow) {
  gamePlatform.windowOwner = mainWindow;
  gamePlatform.createCellWindow = CreateButton;
  gamePlatform.destroyCellWindow = DestroyButtonWindow;
  gamePlatform.tickCount = SystemTickCount;
  gamePlatform.createHeap = CreateFieldHeap;
  gamePlatform.allocateZeroed = AllocateFromField;
  gamePlatform.freeBlock = FreeToField;
  gamePlatform.destroyHeap = DestroyFieldHeap;
}
