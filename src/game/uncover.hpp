// The rules of play: uncovering, the flood fill, chords, the clock and the
// end of a game.
#pragma once

#include <cstdint>

#include "game/game_state.hpp"

void UncoverCell(int32_t id);
// The record arrives as a message parameter: it is looked up in the current
// field before use, and ignored if it is not one of its records.
void ChordCell(const void* record);
void PostClick(Cell* cell);
void WinGame();
void LoseGame();
void ClockTick();
