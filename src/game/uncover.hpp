// The rules of play: uncovering, the flood fill, flags, chords, the clock
// and the end of a game.
#pragma once

#include <cstdint>

#include "game/game_state.hpp"

void UncoverCell(Game& game, int32_t id);
// The identifier arrives as a message parameter: one that is not a field
// cell of the current field is ignored.
void ChordCell(Game& game, int32_t id);
void PostClick(Cell* cell);
void WinGame(Game& game);
void LoseGame(Game& game);
void ClockTick(Game& game);

// A right press on a covered cell: it shows pressed, and it takes a flag
// while the counter has one left, or gives its flag back. An ended game
// keeps its flags.
void ToggleFlag(Game& game, Cell& cell);

// Both buttons on an uncovered cell: the cell shows pressed and the chord
// is asked for, unless the game is over. Says whether it was asked for.
bool RequestChord(Game& game, Cell& cell);
// Letting go of the chord; after the end of the game the look stays.
void ReleaseChord(Game& game, Cell& cell);
