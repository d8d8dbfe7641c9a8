#include <gtest/gtest.h>

#include "game/field.hpp"
#include "base/random.hpp"
#include "support/fake_game_platform.hpp"

namespace {

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override { fake = &InstallFakeGame(); }
  void TearDown() override { RemoveFakeGame(); }

  FakeGame* fake;
};

const MineMap& mineMap = game.mineMap;
const CellTable& cellTable = game.cellTable;

uint8_t MapAt(int32_t mapRow, int32_t mapColumn) { return mineMap.bytes[mapRow * mineMap.mapStride + mapColumn]; }

// Every border byte is 255; every inside byte is a mine or the count of the
// mines around it. Returns the number of mines.
int32_t CheckMapConsistent() {
  int32_t mines = 0;
  for (int32_t r = 0; r < mineMap.mapRows; ++r) {
    for (int32_t c = 0; c < mineMap.mapStride; ++c) {
      const bool border = r == 0 || c == 0 || r == mineMap.mapRows - 1 || c == mineMap.mapStride - 1;
      const uint8_t byte = MapAt(r, c);
      if (border) {
        EXPECT_EQ(byte, BorderByte) << r << ',' << c;
        continue;
      }
      if (byte == MineByte) {
        ++mines;
        continue;
      }
      int32_t around = 0;
      for (int32_t dr = -1; dr <= 1; ++dr)
        for (int32_t dc = -1; dc <= 1; ++dc) around += (dr || dc) && MapAt(r + dr, c + dc) == MineByte;
      EXPECT_EQ(byte, around) << r << ',' << c;
    }
  }
  return mines;
}

TEST_F(FieldTest, MakesRecordsInIdentifierOrderThenControlButtons) {
  MakeField(3, 4, 2);
  EXPECT_EQ(cellTable.count, 3 * 4 + 4);
  EXPECT_EQ(cellTable.controlCount, 4);
  EXPECT_EQ(game.state.coveredCells, 12);
  // Field cells: identifier, row and column from the slot, each with its own window.
  for (int32_t slot = 0; slot < 12; ++slot) {
    const Cell* cell = cellTable.slots[slot];
    EXPECT_EQ(cell->id, FirstCellId + slot) << slot;
    EXPECT_EQ(cell->row, slot / 4) << slot;
    EXPECT_EQ(cell->column, slot % 4) << slot;
    EXPECT_EQ(cell->kind, FieldCell) << slot;
    EXPECT_EQ(cell->uncovered, 0) << slot;
    EXPECT_EQ(FindCellById(game, cell->id), cell) << slot;
  }
  // Then close, minimize, menu and new game, each with its sheet column.
  const int32_t controls[4][2] = {{CloseButtonId, 3}, {MinimizeButtonId, 2}, {MenuButtonId, 1}, {NewGameButtonId, 4}};
  for (int32_t i = 0; i < 4; ++i) {
    const Cell* cell = cellTable.slots[12 + i];
    EXPECT_EQ(cell->id, controls[i][0]) << i;
    EXPECT_EQ(cell->spriteColumn, controls[i][1]) << i;
    EXPECT_EQ(cell->kind, ControlButton) << i;
    EXPECT_EQ(FindCellById(game, cell->id), cell) << i;
  }
  for (int32_t i = 1; i < cellTable.count; ++i) EXPECT_NE(cellTable.slots[i]->window, cellTable.slots[i - 1]->window);
  EXPECT_EQ(FindCellById(game, 1000), nullptr);
}

TEST_F(FieldTest, IdentifiersPastTheTableFindNothing) {
  MakeField(3, 3, 1);
  // 1011 + 9 .. 1011 + 12 are the control buttons' slots, the rest is beyond the table.
  EXPECT_EQ(FindCellById(game, 1011 + 9)->kind, ControlButton);
  EXPECT_EQ(FindCellById(game, 1011 + 13), nullptr);
  EXPECT_EQ(FindCellById(game, 9999), nullptr);
}

TEST_F(FieldTest, FieldTakesTheConfiguredSizeWithinTheLimits) {
  struct Case {
    int32_t rows, columns, mines;
    int32_t fieldRows, fieldColumns, fieldMines;
  } cases[] = {
      {9, 9, 10, 9, 9, 10},  {16, 32, 99, 16, 32, 99}, {60, 9, 10, 49, 9, 10}, {9, 0, 0, 9, 1, 0},
      {9, 9, 100, 9, 9, 80}, {9, 9, -3, 9, 9, 0},      {1, 1, 5, 1, 1, 0},     {-7, 70, 1, 1, 49, 1},
  };
  for (const Case& c : cases) {
    MakeField(c.rows, c.columns, c.mines);
    EXPECT_EQ(game.state.fieldRows, c.fieldRows);
    EXPECT_EQ(game.state.fieldColumns, c.fieldColumns);
    EXPECT_EQ(game.state.fieldMines, c.fieldMines);
    EXPECT_EQ(game.state.coveredCells, c.fieldRows * c.fieldColumns);
    EXPECT_EQ(game.state.phase, Ready);
    EXPECT_EQ(game.state.minesPlaced, 0);
    EXPECT_EQ(mineMap.bytes, nullptr);
  }
}

TEST_F(FieldTest, MinesAvoidTheFirstCellAndCountsMatchForManySeeds) {
  struct Case {
    int32_t rows, columns, mines;
  } cases[] = {{9, 9, 10}, {16, 16, 40}, {16, 32, 99}, {49, 49, 2400}, {2, 7, 13}, {5, 1, 4}};
  for (const Case& c : cases) {
    for (uint32_t seed : {1u, 12345u, 3000000000u, RandomStartState}) {
      SetRandomState(seed);
      MakeField(c.rows, c.columns, c.mines);
      Cell* first = CellAt(c.rows / 2, c.columns - 1);
      LayMines(game, first);
      EXPECT_EQ(mineMap.mapRows, c.rows + 2);
      EXPECT_EQ(mineMap.mapStride, c.columns + 2);
      EXPECT_NE(MapByteOf(game, first), MineByte);
      EXPECT_EQ(CheckMapConsistent(), c.mines);
    }
  }
}

TEST_F(FieldTest, FullFieldLeavesOnlyTheFirstCellFree) {
  MakeField(4, 5, 19);
  LayMines(game, CellAt(2, 3));
  for (int32_t i = 0; i < 20; ++i) {
    const Cell* cell = cellTable.slots[i];
    EXPECT_EQ(MapByteOf(game, cell) == MineByte, cell != CellAt(2, 3)) << i;
  }
  EXPECT_EQ(MapByteOf(game, CellAt(2, 3)), 8);
}

TEST_F(FieldTest, OneByOneFieldIsAZeroInsideARing) {
  MakeField(1, 1, 0);
  LayMines(game, CellAt(0, 0));
  const uint8_t expected[9] = {255, 255, 255, 255, 0, 255, 255, 255, 255};
  EXPECT_EQ(std::vector<uint8_t>(mineMap.bytes, mineMap.bytes + 9), std::vector<uint8_t>(expected, expected + 9));
}

TEST_F(FieldTest, PlacementFinishesFromStatesThatReachZero) {
  for (uint32_t state : {2147483647u, 4294967294u, 0u}) {
    SetRandomState(state);
    MakeField(9, 9, 10);
    LayMines(game, CellAt(0, 0));
    EXPECT_EQ(CheckMapConsistent(), 10);
  }
}

TEST_F(FieldTest, ReleasingGivesUpEveryWindowThenTheStorage) {
  MakeField(3, 3, 1);
  LayMines(game, CellAt(1, 1));
  ReleaseField(game);
  std::vector<int32_t> expected;
  for (int32_t id = 1011; id < 1011 + 9; ++id) expected.push_back(id);
  for (int32_t id : {CloseButtonId, MinimizeButtonId, MenuButtonId, NewGameButtonId}) expected.push_back(id);
  EXPECT_EQ(fake->destroyed, expected);
  EXPECT_EQ(cellTable.slots, nullptr);
  EXPECT_EQ(cellTable.count, 0);
  EXPECT_EQ(mineMap.bytes, nullptr);
  EXPECT_EQ(FindCellById(game, 1011), nullptr);
  // A new field replaces the old one: the old windows go first.
  MakeField(2, 2, 1);
  fake->destroyed.clear();
  MakeField(1, 1, 0);
  EXPECT_EQ(fake->destroyed.size(), 2u * 2u + 4u);
  EXPECT_EQ(cellTable.count, 1 + 4);
}

}  // namespace
