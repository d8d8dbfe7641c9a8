#include "game/uncover.hpp"

#include "base/fatal_error.hpp"
#include "game/field.hpp"
#include "game/game_platform.hpp"

namespace {

// Visits the neighbours inside the field in the game's fixed order: above,
// above-left, above-right, below, below-left, below-right, left, right. The
// order decides the order of posted clicks, so it is part of the rules.
template <typename Visit>
void ForEachNeighbour(const Cell* cell, Visit visit) {
  const int32_t w = gameState.fieldColumns;
  const int32_t id = cell->id;
  const bool hasLeft = cell->column != 0;
  const bool hasRight = cell->column != w - 1;
  if (cell->row != 0) {
    visit(FindCellById(id - w));
    if (hasLeft) visit(FindCellById(id - w - 1));
    if (hasRight) visit(FindCellById(id - w + 1));
  }
  if (cell->row != gameState.fieldRows - 1) {
    visit(FindCellById(id + w));
    if (hasLeft) visit(FindCellById(id + w - 1));
    if (hasRight) visit(FindCellById(id + w + 1));
  }
  if (hasLeft) visit(FindCellById(id - 1));
  if (hasRight) visit(FindCellById(id + 1));
}

// Field cells fill the first slots of the table, in identifier order.
int32_t FieldSlotCount() {
  const int32_t cells = gameState.fieldRows * gameState.fieldColumns;
  return cells < cellTable.count ? cells : cellTable.count;
}

void UncoverWithLook(Cell* cell, int32_t look) {
  cell->spriteColumn = look;
  cell->uncovered = 1;
  gamePlatform.refreshCell(cell);
}

// Shows an end-of-game message. The box is modal and the queue keeps running
// under it: F2 or the new-game button can replace the field meanwhile, and
// then the ended game has nothing left to mark.
bool ShowEndMessage(const char* text, const char* caption) {
  const uint32_t generation = fieldGeneration;
  gamePlatform.showMessage(text, caption, MessageIconInformation);
  return generation == fieldGeneration;
}

}  // namespace

void PostClick(Cell* cell) {
  if (cell != nullptr && cell->uncovered == 0) gamePlatform.postClick(cell);
}

void UncoverCell(int32_t id) {
  Cell* cell = FindCellById(id);
  if (cell == nullptr) FatalError(FatalCode::UnknownCellId);
  // The first request lays the mines even when it is refused below, so the
  // cell asked for first is always protected.
  if (gameState.minesPlaced == 0) {
    gameState.minesPlaced = 1;
    LayMines(cell);
  }
  if (cell->uncovered == 1 || cell->flagged == 1 || cell->kind == ControlButton) return;

  // The end-of-game message lets queued input run, which may replace the
  // field and free this record: redraw it only if its field still stands.
  const uint32_t generation = fieldGeneration;
  const uint8_t b = MapByteOf(cell);
  if (b == MineByte) {
    LoseGame();
    if (generation == fieldGeneration) gamePlatform.refreshCell(cell);
    return;
  }
  if (b == BorderByte) FatalError(FatalCode::BorderUncovered);

  int32_t look;
  if (b == 0) {
    look = EmptyLook;
    // The flood fill runs through the message queue, one posted click at a
    // time, never by recursion.
    ForEachNeighbour(cell, PostClick);
  } else {
    look = NumberLook(b);
  }
  cell->spriteColumn = look;
  cell->uncovered = 1;
  gameState.coveredCells -= 1;
  if (gameState.phase != Running) gameState.phase = Running;
  if (gameState.coveredCells == gameState.fieldMines) WinGame();
  if (generation == fieldGeneration) gamePlatform.refreshCell(cell);
}

void ChordCell(const void* record) {
  Cell* cell = FindCellByAddress(record);
  if (cell == nullptr) return;
  if (cell->uncovered != 1 || cell->flagged != 0 || cell->kind != FieldCell) return;
  const uint8_t n = MapByteOf(cell);
  if (n == 0) return;

  Cell* noted[8];
  int32_t notedCount = 0;
  int32_t flags = 0;
  ForEachNeighbour(cell, [&](Cell* neighbour) {
    noted[notedCount++] = neighbour;
    if (neighbour != nullptr && neighbour->flagged == 1) ++flags;
  });
  if (flags != n) return;
  for (int32_t i = 0; i < notedCount; ++i) PostClick(noted[i]);
}

void WinGame() {
  gameState.phase = Over;
  if (!ShowEndMessage("You are the Winner!", "Congratulations!")) return;
  // When a game is won, the covered cells are exactly the mines.
  for (int32_t i = FieldSlotCount() - 1; i >= 0; --i) {
    Cell* cell = cellTable.slots[i];
    if (cell->uncovered == 0) UncoverWithLook(cell, FlagLook);
  }
  gameState.phase = Over;
  gameState.flagsLeft = 0;
  gamePlatform.recordHighScore();
}

void LoseGame() {
  gameState.phase = Over;
  if (!ShowEndMessage("Loser!", "BOOM")) return;
  int32_t flagsLeft = gameState.fieldMines;
  for (int32_t i = FieldSlotCount() - 1; i >= 0; --i) {
    Cell* cell = cellTable.slots[i];
    if (cell->uncovered != 0) continue;
    const uint8_t b = MapByteOf(cell);
    int32_t look;
    if (b == MineByte && cell->flagged == 1) {
      look = FlagLook;
      --flagsLeft;
    } else if (b == MineByte) {
      look = MineLook;  // also the mine just hit, which was never marked uncovered
    } else if (b == BorderByte) {
      FatalError(FatalCode::BorderInLossMarking);
    } else {
      look = CoveredLook;  // a flag on a cell without a mine disappears
    }
    UncoverWithLook(cell, look);
  }
  gameState.flagsLeft = flagsLeft;
  gameState.phase = Over;
}

void ClockTick() {
  if (gameState.phase == Running) {
    gameState.seconds += 1;
  } else if (gameState.phase == Ready) {
    gameState.seconds = 0;
  }
}
