#include "game/field.hpp"

#include <algorithm>

#include "base/fatal_error.hpp"
#include "game/game_platform.hpp"
#include "game/random.hpp"

GameState gameState;
CellTable cellTable;
MineMap mineMap;
uint32_t fieldGeneration = 0;

namespace {

void* fieldHeap = nullptr;

int32_t FieldCellCount() { return gameState.fieldRows * gameState.fieldColumns; }

int32_t MapPositionOf(const Cell* cell) {
  return (cell->row + 1) * mineMap.mapStride + cell->column + 1;
}

void BuildMap() {
  if (mineMap.bytes != nullptr) gamePlatform.freeBlock(fieldHeap, mineMap.bytes);
  mineMap.mapRows = gameState.fieldRows + 2;
  mineMap.mapStride = gameState.fieldColumns + 2;
  const int32_t rows = mineMap.mapRows;
  const int32_t stride = mineMap.mapStride;
  mineMap.bytes = static_cast<uint8_t*>(
      gamePlatform.allocateZeroed(fieldHeap, static_cast<size_t>(rows) * static_cast<size_t>(stride)));
  uint8_t* map = mineMap.bytes;
  for (int32_t c = 0; c < stride; ++c) {
    map[c] = BorderByte;
    map[(rows - 1) * stride + c] = BorderByte;
  }
  for (int32_t r = 0; r < rows; ++r) {
    map[r * stride] = BorderByte;
    map[r * stride + stride - 1] = BorderByte;
  }
}

void PlaceMines(int32_t protectedPosition) {
  const uint32_t rows = static_cast<uint32_t>(mineMap.mapRows);
  const uint32_t stride = static_cast<uint32_t>(mineMap.mapStride);
  int32_t placed = 0;
  while (placed < gameState.fieldMines) {
    uint32_t r;
    do r = NextRandom(rows);
    while (r == 0);
    uint32_t c;
    do c = NextRandom(stride);
    while (c == 0);
    // Draws of the last row or column hit the border and are rejected here.
    const uint32_t p = r * stride + c;
    if (static_cast<int32_t>(p) == protectedPosition || mineMap.bytes[p] != 0) continue;
    mineMap.bytes[p] = MineByte;
    ++placed;
  }
}

void CountNeighbours() {
  const int32_t stride = mineMap.mapStride;
  uint8_t* map = mineMap.bytes;
  for (int32_t r = 1; r < mineMap.mapRows - 1; ++r) {
    for (int32_t c = 1; c < stride - 1; ++c) {
      uint8_t* byte = &map[r * stride + c];
      if (*byte != 0) continue;
      const uint8_t* above = byte - stride;
      const uint8_t* below = byte + stride;
      const uint8_t around[8] = {above[-1], above[0], above[1], byte[-1], byte[1], below[-1], below[0], below[1]};
      *byte = static_cast<uint8_t>(std::count(around, around + 8, MineByte));
    }
  }
}

}  // namespace

Cell* FindCellById(int32_t id) {
  if (id >= FirstCellId) {
    // Identifiers come from window messages: one past the table is none.
    const int32_t slot = id - FirstCellId;
    return slot < cellTable.count ? cellTable.slots[slot] : nullptr;
  }
  for (int32_t i = cellTable.count - 1; i >= 0; --i) {
    if (cellTable.slots[i]->id == id) return cellTable.slots[i];
  }
  return nullptr;
}

Cell* FindCellByWindow(WindowHandle window) {
  for (int32_t i = cellTable.count - 1; i >= 0; --i) {
    if (cellTable.slots[i]->window == window) return cellTable.slots[i];
  }
  return nullptr;
}

Cell* FindCellByAddress(const void* address) {
  for (int32_t i = cellTable.count - 1; i >= 0; --i) {
    if (cellTable.slots[i] == address) return cellTable.slots[i];
  }
  return nullptr;
}

uint8_t MapByteOf(const Cell* cell) { return mineMap.bytes[MapPositionOf(cell)]; }

void LayMines(const Cell* first) {
  BuildMap();
  PlaceMines(MapPositionOf(first));
  CountNeighbours();
}

void ClampConfiguredField() {
  // The configured values come from the registry, where anything may stand.
  gameState.rows = std::clamp(gameState.rows, 1, MaxFieldSide);
  gameState.columns = std::clamp(gameState.columns, 1, MaxFieldSide);
  gameState.mines = std::clamp(gameState.mines, 0, gameState.rows * gameState.columns - 1);
}

void ResetFieldState() {
  gameState.phase = Ready;
  gameState.seconds = 0;
  cellTable.controlCount = 0;
  gameState.minesPlaced = 0;
  ClampConfiguredField();
  gameState.fieldRows = gameState.rows;
  gameState.fieldColumns = gameState.columns;
  gameState.fieldMines = gameState.mines;
  ++fieldGeneration;
}

void OpenFieldStorage() {
  fieldHeap = gamePlatform.createHeap();
  if (fieldHeap == nullptr) FatalError(FatalCode::FieldStorageUnavailable);
  const int32_t capacity = FieldCellCount() + 4;
  cellTable.slots = static_cast<Cell**>(
      gamePlatform.allocateZeroed(fieldHeap, sizeof(Cell*) * static_cast<size_t>(capacity)));
  if (cellTable.slots == nullptr) FatalError(FatalCode::FieldStorageUnavailable);
  cellTable.capacity = capacity;
  cellTable.count = 0;
  cellTable.controlCount = 4;
}

Cell* NewCellRecord() {
  Cell* cell = static_cast<Cell*>(gamePlatform.allocateZeroed(fieldHeap, sizeof(Cell)));
  cellTable.slots[cellTable.count] = cell;
  return cell;
}

void CommitCellRecord() { ++cellTable.count; }

void CloseFieldStorage(void (*beforeRelease)(Cell* cell)) {
  if (fieldHeap == nullptr) return;
  for (int32_t i = 0; i < cellTable.count; ++i) {
    if (beforeRelease != nullptr) beforeRelease(cellTable.slots[i]);
    gamePlatform.freeBlock(fieldHeap, cellTable.slots[i]);
  }
  gamePlatform.freeBlock(fieldHeap, cellTable.slots);
  if (mineMap.bytes != nullptr) gamePlatform.freeBlock(fieldHeap, mineMap.bytes);
  gamePlatform.destroyHeap(fieldHeap);
  fieldHeap = nullptr;
  cellTable.slots = nullptr;
  cellTable.capacity = 0;
  cellTable.count = 0;
  mineMap.bytes = nullptr;
}
