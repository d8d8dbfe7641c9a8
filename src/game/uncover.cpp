#include "game/uncover.hpp"

#include "base/fatal_error.hpp"
#include "game/field.hpp"
#include "game/game_platform.hpp"

namespace {

// Visits the neighbours inside the field in the game's fixed order: above,
// above-left, above-right, below, below-left, below-right, left, right. The
// order decides the order of posted clicks, so it is part of the rules.
template <typename Visit>
void ForEachNeighbour(const Game& game, const Cell* cell, Visit visit) {
  const int32_t w = game.state.fieldColumns;
  const int32_t id = cell->id;
  const bool hasLeft = cell->column != 0;
  const bool hasRight = cell->column != w - 1;
  if (cell->row != 0) {
    visit(FindCellById(game, id - w));
    if (hasLeft) visit(FindCellById(game, id - w - 1));
    if (hasRight) visit(FindCellById(game, id - w + 1));
  }
  if (cell->row != game.state.fieldRows - 1) {
    visit(FindCellById(game, id + w));
    if (hasLeft) visit(FindCellById(game, id + w - 1));
    if (hasRight) visit(FindCellById(game, id + w + 1));
  }
  if (hasLeft) visit(FindCellById(game, id - 1));
  if (hasRight) visit(FindCellById(game, id + 1));
}

// Field cells fill the first slots of the table, in identifier order.
int32_t FieldSlotCount(const Game& game) {
  const int32_t cells = game.state.fieldRows * game.state.fieldColumns;
  return cells < game.cellTable.count ? cells : game.cellTable.count;
}

void UncoverWithLook(Cell* cell, int32_t look) {
  cell->spriteColumn = look;
  cell->uncovered = 1;
  gamePlatform.refreshCell(cell);
}

// Shows an end-of-game message. The box is modal and the queue keeps running
// under it: F2 or the new-game button can replace the field meanwhile, and
// then the ended game has nothing left to mark.
bool ShowEndMessage(const Game& game, const char* text, const char* caption) {
  const uint32_t generation = game.fieldGeneration;
  gamePlatform.showMessage(text, caption, MessageIconInformation);
  return generation == game.fieldGeneration;
}

// Whole seconds begun since the first uncovering, as the clock shows them
// (a tick every second adds one). Never backwards: a late tick catches up.
void CatchUpClock(GameState& state) {
  const uint32_t elapsed = gamePlatform.tickCount() - state.startTick;
  const auto begun = static_cast<int32_t>(elapsed / 1000 + (elapsed % 1000 != 0 ? 1 : 0));
  if (begun > state.seconds) state.seconds = begun;
}

}  // namespace

void PostClick(Cell* cell) {
  if (cell != nullptr && cell->uncovered == 0) gamePlatform.postClick(cell);
}

void UncoverCell(Game& game, int32_t id) {
  GameState& state = game.state;
  Cell* cell = FindCellById(game, id);
  if (cell == nullptr) FatalError(FatalCode::UnknownCellId);
  // The first request lays the mines even when it is refused below, so the
  // cell asked for first is always protected.
  if (state.minesPlaced == 0) {
    state.minesPlaced = 1;
    LayMines(game, cell);
  }
  if (cell->uncovered == 1 || cell->flagged == 1 || cell->kind == ControlButton) return;

  // The end-of-game message lets queued input run, which may replace the
  // field and free this record: redraw it only if its field still stands.
  const uint32_t generation = game.fieldGeneration;
  const uint8_t b = MapByteOf(game, cell);
  if (b == MineByte) {
    LoseGame(game);
    if (generation == game.fieldGeneration) gamePlatform.refreshCell(cell);
    return;
  }
  if (b == BorderByte) FatalError(FatalCode::BorderUncovered);

  int32_t look;
  if (b == 0) {
    look = EmptyLook;
    // The flood fill runs through the message queue, one posted click at a
    // time, never by recursion.
    ForEachNeighbour(game, cell, PostClick);
  } else {
    look = NumberLook(b);
  }
  cell->spriteColumn = look;
  cell->uncovered = 1;
  state.coveredCells -= 1;
  if (state.phase == Ready) state.startTick = gamePlatform.tickCount();
  if (state.phase != Running) state.phase = Running;
  if (state.coveredCells == state.fieldMines) WinGame(game);
  if (generation == game.fieldGeneration) gamePlatform.refreshCell(cell);
}

void ChordCell(Game& game, int32_t id) {
  const Cell* cell = FindCellById(game, id);
  if (cell == nullptr || cell->kind != FieldCell) return;
  if (cell->uncovered != 1 || cell->flagged != 0) return;
  const uint8_t n = MapByteOf(game, cell);
  if (n == 0) return;

  Cell* noted[8];
  int32_t notedCount = 0;
  int32_t flags = 0;
  ForEachNeighbour(game, cell, [&](Cell* neighbour) {
    noted[notedCount++] = neighbour;
    if (neighbour != nullptr && neighbour->flagged == 1) ++flags;
  });
  if (flags != n) return;
  for (int32_t i = 0; i < notedCount; ++i) PostClick(noted[i]);
}

void WinGame(Game& game) {
  // The clock stops here, caught up first: the clicks of a flood hold the
  // timer back. A new field started under the message restarts it, so the
  // time won is taken now.
  CatchUpClock(game.state);
  game.state.phase = Over;
  const uint32_t seconds = static_cast<uint32_t>(game.state.seconds.load());
  if (ShowEndMessage(game, "You are the Winner!", "Congratulations!")) {
    // When a game is won, the covered cells are exactly the mines.
    for (int32_t i = FieldSlotCount(game) - 1; i >= 0; --i) {
      Cell* cell = game.cellTable.slots[i];
      if (cell->uncovered == 0) UncoverWithLook(cell, FlagLook);
    }
    game.state.phase = Over;
    game.state.flagsLeft = 0;
  }
  // A win stays a win even when the field was replaced meanwhile.
  gamePlatform.recordHighScore(seconds);
}

void LoseGame(Game& game) {
  game.state.phase = Over;
  if (!ShowEndMessage(game, "Loser!", "BOOM")) return;
  int32_t flagsLeft = game.state.fieldMines;
  for (int32_t i = FieldSlotCount(game) - 1; i >= 0; --i) {
    Cell* cell = game.cellTable.slots[i];
    if (cell->uncovered != 0) continue;
    const uint8_t b = MapByteOf(game, cell);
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
  game.state.flagsLeft = flagsLeft;
  game.state.phase = Over;
}

void ClockTick(Game& game) {
  if (game.state.phase == Running) {
    CatchUpClock(game.state);
  } else if (game.state.phase == Ready) {
    game.state.seconds = 0;
  }
}

void ToggleFlag(Game& game, Cell& cell) {
  GameState& state = game.state;
  cell.pressed = 1;
  if (cell.flagged == 0) {
    if (state.flagsLeft > 0 && state.phase != Over) {
      cell.flagged = 1;
      state.flagsLeft -= 1;
    }
  } else if (state.phase != Over) {
    cell.flagged = 0;
    state.flagsLeft += 1;
  }
}

bool RequestChord(Game& game, Cell& cell) {
  if (game.state.phase == Over) return false;
  cell.pressed = 1;
  return true;
}

void ReleaseChord(Game& game, Cell& cell) {
  if (game.state.phase != Over) cell.pressed = 0;
}
