#include "game/uncover.hpp"

#include <vector>

#include "base/fatal_error.hpp"
#include "game/field.hpp"
#include "game/game_platform.hpp"

namespace {

// Visits the neighbours inside the field in the game's fixed order: above,
// above-left, above-right, below, below-left, below-right, left, right. The
// order decides the order of a click's queue, so it is part of the rules.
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

void UncoverWithLook(Cell* cell, int32_t look, std::vector<int32_t>& changed) {
  cell->spriteColumn = look;
  cell->uncovered = 1;
  changed.push_back(cell->id);
}

// Whole seconds begun since the first uncovering, as the clock shows them
// (a tick every second adds one). Never backwards: a late tick catches up.
void CatchUpClock(GameState& state) {
  const uint32_t elapsed = gamePlatform.tickCount() - state.startTick;
  const auto begun = static_cast<int32_t>(elapsed / 1000 + (elapsed % 1000 != 0 ? 1 : 0));
  if (begun > state.seconds) state.seconds = begun;
}

// The cells a click opens, first in first out. An empty cell queues its
// covered neighbours in the neighbour order, never recursing; a cell
// reached again (a flood meets it from each of its empty neighbours) is
// skipped when its turn comes. The order decides which mine a chord meets
// first and the order of the repaints.
class ClickQueue {
 public:
  void Add(Cell* cell) {
    if (cell != nullptr && cell->uncovered == 0) cells.push_back(cell);
  }
  ClickResult Run(Game& game);

 private:
  void UncoverOne(Game& game, Cell* cell, ClickResult& result);

  std::vector<Cell*> cells;
};

ClickResult ClickQueue::Run(Game& game) {
  ClickResult result;
  // A game that has ended takes no more clicks, even before its marking.
  if (game.state.phase == Over || game.play.paused) return result;
  for (size_t next = 0; next < cells.size(); ++next) UncoverOne(game, cells[next], result);
  return result;
}

void ClickQueue::UncoverOne(Game& game, Cell* cell, ClickResult& result) {
  GameState& state = game.state;
  if (cell->uncovered == 1 || cell->flagged == 1 || cell->kind == ControlButton) return;
  const uint8_t b = MapByteOf(game, cell);
  if (b == MineByte) {
    // The mine stays covered until the loss marking shows it. The rest of
    // the queue still opens its cells; a second mine loses nothing more.
    if (state.phase != Over) game.play.endTick = gamePlatform.tickCount();
    state.phase = Over;
    if (result.outcome == ClickOutcome::GoingOn) result.outcome = ClickOutcome::Lost;
    result.changed.push_back(cell->id);
    return;
  }
  if (b == BorderByte) FatalError(FatalCode::BorderUncovered);

  int32_t look;
  if (b == 0) {
    look = EmptyLook;
    ForEachNeighbour(game, cell, [this](Cell* neighbour) { Add(neighbour); });
  } else {
    look = NumberLook(b);
  }
  UncoverWithLook(cell, look, result.changed);
  cell->questionMark = 0;
  state.coveredCells -= 1;
  if (result.outcome != ClickOutcome::GoingOn) return;
  if (state.phase == Ready) state.startTick = gamePlatform.tickCount();
  state.phase = Running;
  if (state.coveredCells == state.fieldMines) {
    // The clock stops here, caught up first: a long flood holds the timer
    // back, and a new field started under the win message restarts it.
    CatchUpClock(state);
    game.play.endTick = gamePlatform.tickCount();
    state.phase = Over;
    result.outcome = ClickOutcome::Won;
    result.wonSeconds = static_cast<uint32_t>(state.seconds.load());
  }
}

}  // namespace

ClickResult UncoverCell(Game& game, int32_t id) {
  Cell* cell = FindCellById(game, id);
  if (cell == nullptr) FatalError(FatalCode::UnknownCellId);
  // A paused field is hidden: nothing reaches it, not even the first mines.
  if (game.play.paused) return {};
  if (game.state.phase != Over) ++game.play.clicks;
  // The first request lays the mines even when it is refused below, so the
  // cell asked for first is always protected.
  if (game.state.minesPlaced == 0) {
    game.state.minesPlaced = 1;
    LayMines(game, cell);
  }
  ClickQueue queue;
  queue.Add(cell);
  return queue.Run(game);
}

ClickResult ChordCell(Game& game, int32_t id) {
  Cell* cell = FindCellById(game, id);
  if (cell == nullptr || cell->kind != FieldCell || game.play.paused) return {};
  if (cell->uncovered != 1 || cell->flagged != 0) return {};
  const uint8_t n = MapByteOf(game, cell);
  if (n == 0) return {};
  if (game.state.phase != Over) ++game.play.clicks;

  int32_t flags = 0;
  ForEachNeighbour(game, cell, [&](const Cell* neighbour) {
    if (neighbour != nullptr && neighbour->flagged == 1) ++flags;
  });
  if (flags != n) return {};
  // Flagged neighbours are queued too and refused in their turn.
  ClickQueue queue;
  ForEachNeighbour(game, cell, [&](Cell* neighbour) { queue.Add(neighbour); });
  return queue.Run(game);
}

std::vector<int32_t> WinGame(Game& game) {
  std::vector<int32_t> changed;
  // When a game is won, the covered cells are exactly the mines.
  for (int32_t i = FieldSlotCount(game) - 1; i >= 0; --i) {
    Cell* cell = game.cellTable.slots[i];
    if (cell->uncovered == 0) UncoverWithLook(cell, FlagLook, changed);
  }
  game.state.phase = Over;
  game.state.flagsLeft = 0;
  return changed;
}

std::vector<int32_t> LoseGame(Game& game) {
  std::vector<int32_t> changed;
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
    UncoverWithLook(cell, look, changed);
  }
  game.state.flagsLeft = flagsLeft;
  game.state.phase = Over;
  return changed;
}

void FinishClick(Game& game, const ClickResult& result, ClickShell& shell) {
  if (!result.changed.empty()) shell.Paint(result.changed);
  if (result.outcome == ClickOutcome::Won) {
    if (shell.ShowEndMessage("You are the Winner!", "Congratulations!")) shell.Paint(WinGame(game));
    // A win stays a win even when the field was replaced meanwhile.
    shell.RecordHighScore(result.wonSeconds);
  } else if (result.outcome == ClickOutcome::Lost) {
    if (shell.ShowEndMessage("Loser!", "BOOM")) shell.Paint(LoseGame(game));
  }
}

void ClockTick(Game& game) {
  if (game.play.paused) return;
  if (game.state.phase == Running) {
    CatchUpClock(game.state);
  } else if (game.state.phase == Ready) {
    game.state.seconds = 0;
  }
}

void ToggleFlag(Game& game, Cell& cell) {
  GameState& state = game.state;
  if (game.play.paused) return;
  cell.pressed = 1;
  if (state.phase != Over) ++game.play.clicks;
  if (cell.questionMark != 0) {
    // A question mark is the last step of the cycle, with marks on or off.
    if (state.phase != Over) cell.questionMark = 0;
    return;
  }
  if (cell.flagged == 0) {
    if (state.flagsLeft > 0 && state.phase != Over) {
      cell.flagged = 1;
      state.flagsLeft -= 1;
    }
  } else if (state.phase != Over) {
    cell.flagged = 0;
    state.flagsLeft += 1;
    if (game.play.questionMarks) cell.questionMark = 1;
    return;
  }
  // With no flag left, marks on still let a covered cell take a question mark.
  if (cell.flagged == 0 && game.play.questionMarks && state.phase != Over) cell.questionMark = 1;
}

bool PauseGame(Game& game) {
  if (game.state.phase != Running || game.play.paused) return false;
  CatchUpClock(game.state);
  game.play.paused = true;
  game.play.pauseTick = gamePlatform.tickCount();
  return true;
}

bool ResumeGame(Game& game) {
  if (!game.play.paused) return false;
  // The clock and the recorded time both count from startTick: moving it on
  // by the pause leaves the paused time out of both.
  game.play.paused = false;
  game.state.startTick += gamePlatform.tickCount() - game.play.pauseTick;
  return true;
}

bool RequestChord(Game& game, Cell& cell) {
  if (game.state.phase == Over) return false;
  cell.pressed = 1;
  return true;
}

void ReleaseChord(Game& game, Cell& cell) {
  if (game.state.phase != Over) cell.pressed = 0;
}
