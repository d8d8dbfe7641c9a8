// What a finished field is worth and what the player spent on it: the
// board's 3BV (the fewest left clicks that clear it) and the game's time
// and clicks, for the statistics.
#pragma once

#include <cstdint>

#include "game/game_state.hpp"

// The 3BV of the laid field: each opening (a connected group of empty
// cells, with the numbers around it) counts once, and each numbered cell
// that touches no empty cell counts once. 0 before the mines are laid.
int32_t BoardValue(const Game& game);

struct GameMeasure {
  // From the first uncovering to the click that ended the game, paused time
  // left out, in hundredths of a second.
  uint32_t hundredths = 0;
  int32_t boardValue = 0;
  int32_t clicks = 0;
};

// The measure of the game on the field, once it has ended.
GameMeasure MeasureGame(const Game& game);
