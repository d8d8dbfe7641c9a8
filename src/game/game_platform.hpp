// What the minefield rules need from the platform. The Windows side fills
// this table at start-up; tests fill it with fakes. Calls are made only from
// the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/game_state.hpp"

struct GamePlatform {
  // What the platform's window functions are handed back: on Windows the
  // main window, the parent of every record's window.
  void* windowOwner;
  // The window of a new record, whose identifier, kind, row, column and
  // sheet column are set: the platform places it and fills its size. A
  // failure does not return.
  WindowHandle (*createCellWindow)(void* windowOwner, Cell* cell);
  // Called for each record just before the field releases it.
  void (*destroyCellWindow)(Cell* cell);
  // Milliseconds since the system started.
  uint32_t (*tickCount)();

  // The field heap: one private heap per field, released with it. Blocks come
  // zero-filled; a failed allocation does not return (it raises).
  void* (*createHeap)();
  void* (*allocateZeroed)(void* heap, size_t bytes);
  void (*freeBlock)(void* heap, void* block);
  void (*destroyHeap)(void* heap);
};

// The table in use. It starts with portable defaults: a heap over the C
// allocator, and no windows for the records of a field.
extern GamePlatform gamePlatform;

// The portable defaults, for tests that replace only a few entries.
GamePlatform DefaultGamePlatform();
