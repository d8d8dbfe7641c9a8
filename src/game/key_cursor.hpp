// The keyboard's cursor cell: where the keys move it over the field. Pure
// arithmetic; the window side draws it and acts on the cell under it.
#pragma once

#include <cstdint>

struct KeyCursor {
  bool shown = false;
  int32_t row = 0, column = 0;
};

enum class CursorMove : int32_t { Left, Right, Up, Down, RowStart, RowEnd, ColumnTop, ColumnBottom };

// Moves the cursor over a field of rows x columns. A hidden cursor first
// appears at the field's centre; an arrow key that shows it moves it no
// further, the jumps to a row's or a column's end go on from there. The
// cursor stays inside the field (a smaller new field brings it back in).
void MoveKeyCursor(KeyCursor& cursor, CursorMove move, int32_t rows, int32_t columns);
