// The rules of play: uncovering, the flood fill, chords, the clock and the
// end of a game.
#pragma once

#include <cstdint>

#include "game/game_state.hpp"

// A window message from the cell buttons to the main window.
constexpr uint32_t ChordRequest = 14701;
constexpr uintptr_t ChordRequestTag = 14702;  // its first parameter

void UncoverCell(int32_t id);
// The record arrives as a message parameter: it is looked up in the current
// field before use, and ignored if it is not one of its records.
void ChordCell(const void* record);
void PostClick(Cell* cell);
void WinGame();
void LoseGame();
void ClockTick();
