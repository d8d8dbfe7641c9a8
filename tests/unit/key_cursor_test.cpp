#include <gtest/gtest.h>

#include <vector>

#include "game/key_cursor.hpp"

namespace {

struct Step {
  CursorMove move;
  int32_t row, column;
};

// Runs the moves from a hidden cursor over a field and checks each place.
void Walk(int32_t rows, int32_t columns, const std::vector<Step>& steps) {
  KeyCursor cursor;
  for (size_t i = 0; i < steps.size(); ++i) {
    MoveKeyCursor(cursor, steps[i].move, rows, columns);
    EXPECT_TRUE(cursor.shown);
    EXPECT_EQ(cursor.row, steps[i].row) << rows << "x" << columns << " step " << i;
    EXPECT_EQ(cursor.column, steps[i].column) << rows << "x" << columns << " step " << i;
  }
}

TEST(KeyCursor, FirstArrowShowsItAtTheCentreThenArrowsMoveAndStopAtTheEdges) {
  Walk(9, 9, {{CursorMove::Right, 4, 4}, {CursorMove::Right, 4, 5}, {CursorMove::Down, 5, 5},
              {CursorMove::Up, 4, 5},    {CursorMove::Left, 4, 4},  {CursorMove::Left, 4, 3}});
  // even sides: the centre is the upper left of the middle four
  Walk(16, 30, {{CursorMove::Up, 7, 14}, {CursorMove::Up, 6, 14}});
  Walk(1, 1, {{CursorMove::Down, 0, 0}, {CursorMove::Down, 0, 0}, {CursorMove::Left, 0, 0},
              {CursorMove::RowEnd, 0, 0}});
  Walk(3, 2, {{CursorMove::Left, 1, 0}, {CursorMove::Left, 1, 0}, {CursorMove::Right, 1, 1},
              {CursorMove::Right, 1, 1}, {CursorMove::Down, 2, 1}, {CursorMove::Down, 2, 1}});
}

TEST(KeyCursor, HomeEndAndPagesJumpToTheRowsAndColumnsEnds) {
  Walk(16, 30, {{CursorMove::RowEnd, 7, 29},
                {CursorMove::ColumnBottom, 15, 29},
                {CursorMove::RowStart, 15, 0},
                {CursorMove::ColumnTop, 0, 0},
                {CursorMove::Right, 0, 1}});
  // a jump that shows the cursor goes on from the centre
  Walk(9, 9, {{CursorMove::ColumnTop, 0, 4}});
}

TEST(KeyCursor, SmallerFieldBringsItBackInAndNoFieldLeavesItAlone) {
  KeyCursor cursor{true, 40, 40};
  MoveKeyCursor(cursor, CursorMove::Left, 9, 9);
  EXPECT_EQ(cursor.row, 8);
  EXPECT_EQ(cursor.column, 8);
  KeyCursor hidden;
  MoveKeyCursor(hidden, CursorMove::Left, 0, 9);
  EXPECT_FALSE(hidden.shown);
}

}  // namespace
