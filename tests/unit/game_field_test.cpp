#include <gtest/gtest.h>

#include "game/field.hpp"
#include "game/random.hpp"
#include "support/fake_game_platform.hpp"

namespace {

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallFakeGame(); }
  void TearDown() override { RemoveFakeGame(); }
};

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
  EXPECT_EQ(FindCellById(1011), cellTable.slots[0]);
  EXPECT_EQ(FindCellById(1011 + 2 * 4 + 3)->row, 2);
  EXPECT_EQ(FindCellById(1011 + 2 * 4 + 3)->column, 3);
  // Control identifiers are found by search: close, minimize, menu, new game follow the cells.
  EXPECT_EQ(FindCellById(MenuButtonId), cellTable.slots[12 + 2]);
  EXPECT_EQ(FindCellById(NewGameButtonId)->spriteColumn, 4);
  EXPECT_EQ(FindCellByWindow(cellTable.slots[5]->window), cellTable.slots[5]);
  EXPECT_EQ(FindCellById(1000), nullptr);
  EXPECT_EQ(FindCellByWindow(nullptr), nullptr);
  EXPECT_EQ(FindCellByAddress(cellTable.slots[7]), cellTable.slots[7]);
  EXPECT_EQ(FindCellByAddress(&gameState), nullptr);
}

TEST_F(FieldTest, IdentifiersPastTheTableFindNothing) {
  MakeField(3, 3, 1);
  // 1011 + 9 .. 1011 + 12 are the control buttons' slots, the rest is beyond the table.
  EXPECT_EQ(FindCellById(1011 + 9)->kind, ControlButton);
  EXPECT_EQ(FindCellById(1011 + 13), nullptr);
  EXPECT_EQ(FindCellById(9999), nullptr);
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
    EXPECT_EQ(gameState.fieldRows, c.fieldRows);
    EXPECT_EQ(gameState.fieldColumns, c.fieldColumns);
    EXPECT_EQ(gameState.fieldMines, c.fieldMines);
    EXPECT_EQ(gameState.coveredCells, c.fieldRows * c.fieldColumns);
    EXPECT_EQ(gameState.phase, Ready);
    EXPECT_EQ(gameState.minesPlaced, 0);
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
      LayMines(first);
      EXPECT_EQ(mineMap.mapRows, c.rows + 2);
      EXPECT_EQ(mineMap.mapStride, c.columns + 2);
      EXPECT_NE(MapByteOf(first), MineByte);
      EXPECT_EQ(CheckMapConsistent(), c.mines);
    }
  }
}

TEST_F(FieldTest, FullFieldLeavesOnlyTheFirstCellFree) {
  MakeField(4, 5, 19);
  LayMines(CellAt(2, 3));
  for (int32_t i = 0; i < 20; ++i) {
    const Cell* cell = cellTable.slots[i];
    EXPECT_EQ(MapByteOf(cell) == MineByte, cell != CellAt(2, 3)) << i;
  }
  EXPECT_EQ(MapByteOf(CellAt(2, 3)), 8);
}

TEST_F(FieldTest, OneByOneFieldIsAZeroInsideARing) {
  MakeField(1, 1, 0);
  LayMines(CellAt(0, 0));
  const uint8_t expected[9] = {255, 255, 255, 255, 0, 255, 255, 255, 255};
  EXPECT_EQ(std::vector<uint8_t>(mineMap.bytes, mineMap.bytes + 9), std::vector<uint8_t>(expected, expected + 9));
}

TEST_F(FieldTest, PlacementFinishesFromStatesThatReachZero) {
  for (uint32_t state : {2147483647u, 4294967294u, 0u}) {
    SetRandomState(state);
    MakeField(9, 9, 10);
    LayMines(CellAt(0, 0));
    EXPECT_EQ(CheckMapConsistent(), 10);
  }
}

TEST_F(FieldTest, ClosingReleasesEveryRecordThroughTheCallback) {
  MakeField(3, 3, 1);
  LayMines(CellAt(1, 1));
  static int32_t released;
  released = 0;
  CloseFieldStorage([](Cell*) { ++released; });
  EXPECT_EQ(released, 13);
  EXPECT_EQ(cellTable.slots, nullptr);
  EXPECT_EQ(cellTable.count, 0);
  EXPECT_EQ(mineMap.bytes, nullptr);
  EXPECT_EQ(FindCellById(1011), nullptr);
}

}  // namespace
