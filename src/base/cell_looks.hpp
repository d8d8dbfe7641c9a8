// The columns of the skin's cell sheet: which look a cell shows. The game
// picks them; the skin's checks know how wide the sheet must be from them.
#pragma once

#include <cstdint>

constexpr int32_t CoveredLook = 1;
constexpr int32_t HoverLook = 2;
constexpr int32_t FlagLook = 3;
constexpr int32_t EmptyLook = 4;  // also a covered cell while pressed
constexpr int32_t MineLook = 13;  // the last column
constexpr int32_t NumberLook(int32_t count) { return count + 4; }
