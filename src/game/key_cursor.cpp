#include "game/key_cursor.hpp"

#include <algorithm>

void MoveKeyCursor(KeyCursor& cursor, CursorMove move, int32_t rows, int32_t columns) {
  if (rows <= 0 || columns <= 0) return;
  const bool arrow = move == CursorMove::Left || move == CursorMove::Right || move == CursorMove::Up ||
                     move == CursorMove::Down;
  if (!cursor.shown) {
    cursor = {true, (rows - 1) / 2, (columns - 1) / 2};
    if (arrow) return;
  }
  switch (move) {
    case CursorMove::Left: --cursor.column; break;
    case CursorMove::Right: ++cursor.column; break;
    case CursorMove::Up: --cursor.row; break;
    case CursorMove::Down: ++cursor.row; break;
    case CursorMove::RowStart: cursor.column = 0; break;
    case CursorMove::RowEnd: cursor.column = columns - 1; break;
    case CursorMove::ColumnTop: cursor.row = 0; break;
    case CursorMove::ColumnBottom: cursor.row = rows - 1; break;
  }
  cursor.row = std::clamp(cursor.row, 0, rows - 1);
  cursor.column = std::clamp(cursor.column, 0, columns - 1);
}
