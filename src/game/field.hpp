// Field storage, lookups and mine placement.
#pragma once

#include <cstdint>

#include "game/game_state.hpp"

// The record with the given identifier in the current field, or none. The
// identifier may come from a window message: anything is answered safely.
Cell* FindCellById(const Game& game, int32_t id);

uint8_t MapByteOf(const Game& game, const Cell* cell);

// Builds the map of the current field and lays fieldMines mines, never on the
// given (first requested) cell, then writes every neighbour count.
void LayMines(Game& game, const Cell* first);

// A map of the current field with a border ring and nothing inside, and the
// count of mines around every free inside byte. LayMines is these two with
// random mines in between; a test lays its own mines there.
void BuildMap(Game& game);
void CountNeighbours(Game& game);

// Corrects a configured field outside the limits (it comes from the
// registry) to the nearest valid one: sides 1..MaxFieldSide, mines
// 0..cells-1.
void ClampConfiguredField(Game& game);

// The counter shows the configured number of mines again (corrected first).
void ResetFlagCounter(Game& game);

// Replaces the field with a new, empty one of the configured size (corrected
// first): phase Ready, clock and mines-placed reset, every cell covered. The
// records come in identifier order from FirstCellId, row by row, then the
// close, minimize, menu and new-game buttons; gamePlatform.createCellWindow
// gives each its window.
void StartField(Game& game);

// Releases every record (gamePlatform.destroyCellWindow sees each one
// first), the table, the map and the field heap. Nothing to do without a field.
void ReleaseField(Game& game);
