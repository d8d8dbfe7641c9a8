#include "support/fake_game_platform.hpp"

#include <algorithm>

#include "game/uncover.hpp"

namespace {

FakeGame fake;
uintptr_t nextWindow = 1;

void FakePostClick(Cell* cell) { fake.clicks.push_back({cell->window, cell->id}); }
void FakeRefresh(Cell* cell) { fake.refreshed.push_back(cell->id); }
void FakeMessage(const char* text, const char* caption, MessageIcon) {
  fake.messages.push_back({text, caption});
  if (fake.whileMessageOpen) fake.whileMessageOpen();
}
void FakeHighScore(uint32_t seconds) {
  ++fake.highScoreCalls;
  fake.wonSeconds.push_back(seconds);
}
WindowHandle FakeCreateWindow(Cell*) { return reinterpret_cast<WindowHandle>(nextWindow++); }
void FakeDestroyWindow(Cell* cell) { fake.destroyed.push_back(cell->id); }
uint32_t FakeTicks() { return fake.tickCount; }

}  // namespace

FakeGame& InstallFakeGame() {
  fake = FakeGame{};
  gamePlatform = DefaultGamePlatform();
  gamePlatform.postClick = FakePostClick;
  gamePlatform.refreshCell = FakeRefresh;
  gamePlatform.showMessage = FakeMessage;
  gamePlatform.recordHighScore = FakeHighScore;
  gamePlatform.createCellWindow = FakeCreateWindow;
  gamePlatform.destroyCellWindow = FakeDestroyWindow;
  gamePlatform.tickCount = FakeTicks;
  return fake;
}

void RemoveFakeGame() {
  ReleaseField(game);
  gamePlatform = DefaultGamePlatform();
  game.state.phase = Over;
}

void MakeField(int32_t rows, int32_t columns, int32_t mines) {
  game.state.rows = rows;
  game.state.columns = columns;
  game.state.mines = mines;
  ResetFlagCounter(game);
  StartField(game);
}

void MakeFieldWithMines(const std::vector<std::string>& rows) {
  const int32_t height = static_cast<int32_t>(rows.size());
  const int32_t width = static_cast<int32_t>(rows[0].size());
  int32_t mines = 0;
  for (const std::string& row : rows) mines += static_cast<int32_t>(std::count(row.begin(), row.end(), '*'));
  MakeField(height, width, mines);
  // The real map and counts, with the test's mines in place of random ones.
  BuildMap(game);
  for (int32_t r = 0; r < height; ++r) {
    for (int32_t c = 0; c < width; ++c) {
      if (rows[r][c] == '*') game.mineMap.bytes[(r + 1) * game.mineMap.mapStride + c + 1] = MineByte;
    }
  }
  CountNeighbours(game);
  game.state.minesPlaced = 1;
}

int32_t PumpClicks() {
  int32_t handled = 0;
  while (!fake.clicks.empty()) {
    const PostedClick click = fake.clicks.front();
    fake.clicks.pop_front();
    ++handled;
    // A click on a window of a field that was replaced is lost with the window.
    const Cell* cell = FindCellById(game, click.id);
    if (cell != nullptr && cell->window == click.window) UncoverCell(game, click.id);
  }
  return handled;
}

Cell* CellAt(int32_t row, int32_t column) {
  return FindCellById(game, FirstCellId + row * game.state.fieldColumns + column);
}

int32_t FlagCount() {
  int32_t flags = 0;
  for (int32_t i = 0; i < game.state.fieldRows * game.state.fieldColumns; ++i) flags += game.cellTable.slots[i]->flagged;
  return flags;
}
