#include "support/fake_game_platform.hpp"

#include <algorithm>

#include "game/uncover.hpp"

namespace {

FakeGame fake;
uintptr_t nextWindow = 1;

void FakePostClick(Cell* cell) { fake.clicks.push_back(cell->window); }
void FakeRefresh(Cell* cell) { fake.refreshed.push_back(cell->id); }
void FakeMessage(const char* text, const char* caption, MessageIcon) {
  fake.messages.push_back({text, caption});
  if (fake.whileMessageOpen) fake.whileMessageOpen();
}
void FakeHighScore() { ++fake.highScoreCalls; }
uint32_t FakeTicks() { return fake.tickCount; }

Cell* AddRecord(int32_t id, int32_t kind) {
  Cell* cell = NewCellRecord();
  cell->id = id;
  cell->kind = kind;
  cell->window = reinterpret_cast<WindowHandle>(nextWindow++);
  CommitCellRecord();
  return cell;
}

}  // namespace

FakeGame& InstallFakeGame() {
  fake = FakeGame{};
  gamePlatform = DefaultGamePlatform();
  gamePlatform.postClick = FakePostClick;
  gamePlatform.refreshCell = FakeRefresh;
  gamePlatform.showMessage = FakeMessage;
  gamePlatform.recordHighScore = FakeHighScore;
  gamePlatform.tickCount = FakeTicks;
  return fake;
}

void RemoveFakeGame() {
  CloseFieldStorage(nullptr);
  gamePlatform = DefaultGamePlatform();
  gameState.phase = Over;
}

void MakeField(int32_t rows, int32_t columns, int32_t mines) {
  CloseFieldStorage(nullptr);
  gameState.rows = rows;
  gameState.columns = columns;
  gameState.mines = mines;
  gameState.flagsLeft = mines;
  ResetFieldState();
  OpenFieldStorage();
  for (int32_t r = 0; r < gameState.fieldRows; ++r) {
    for (int32_t c = 0; c < gameState.fieldColumns; ++c) {
      Cell* cell = AddRecord(FirstCellId + r * gameState.fieldColumns + c, FieldCell);
      cell->row = r;
      cell->column = c;
    }
  }
  gameState.coveredCells = gameState.fieldRows * gameState.fieldColumns;
  const int32_t controls[4][2] = {{CloseButtonId, 3}, {MinimizeButtonId, 2}, {MenuButtonId, 1}, {NewGameButtonId, 4}};
  for (const auto& control : controls) AddRecord(control[0], ControlButton)->spriteColumn = control[1];
}

void MakeFieldWithMines(const std::vector<std::string>& rows) {
  const int32_t height = static_cast<int32_t>(rows.size());
  const int32_t width = static_cast<int32_t>(rows[0].size());
  int32_t mines = 0;
  for (const std::string& row : rows) mines += static_cast<int32_t>(std::count(row.begin(), row.end(), '*'));
  MakeField(height, width, mines);
  // Lay an empty map through the real code, then put the mines in by hand.
  gameState.fieldMines = 0;
  LayMines(CellAt(0, 0));
  gameState.fieldMines = mines;
  gameState.minesPlaced = 1;
  const int32_t stride = mineMap.mapStride;
  for (int32_t r = 0; r < height; ++r) {
    for (int32_t c = 0; c < width; ++c) {
      uint8_t& byte = mineMap.bytes[(r + 1) * stride + c + 1];
      byte = rows[r][c] == '*' ? MineByte : 0;
    }
  }
  for (int32_t r = 1; r <= height; ++r) {
    for (int32_t c = 1; c <= width; ++c) {
      uint8_t& byte = mineMap.bytes[r * stride + c];
      if (byte == MineByte) continue;
      int32_t around = 0;
      for (int32_t dr = -1; dr <= 1; ++dr)
        for (int32_t dc = -1; dc <= 1; ++dc) around += mineMap.bytes[(r + dr) * stride + c + dc] == MineByte;
      byte = static_cast<uint8_t>(around);
    }
  }
}

int32_t PumpClicks() {
  int32_t handled = 0;
  while (!fake.clicks.empty()) {
    WindowHandle window = fake.clicks.front();
    fake.clicks.pop_front();
    ++handled;
    // A click on a window of a field that was replaced is lost with the window.
    if (Cell* cell = FindCellByWindow(window)) UncoverCell(cell->id);
  }
  return handled;
}

Cell* CellAt(int32_t row, int32_t column) { return FindCellById(FirstCellId + row * gameState.fieldColumns + column); }

int32_t FlagCount() {
  int32_t flags = 0;
  for (int32_t i = 0; i < gameState.fieldRows * gameState.fieldColumns; ++i) flags += cellTable.slots[i]->flagged;
  return flags;
}
