// Field storage, lookups and mine placement.
#pragma once

#include <cstdint>

#include "game/game_state.hpp"

Cell* FindCellById(int32_t id);
Cell* FindCellByWindow(WindowHandle window);
// The record at the given address if it belongs to the current field, else
// none. Record addresses that arrive in messages are checked with this before
// they are used: the field may have been rebuilt since the message was sent.
Cell* FindCellByAddress(const void* address);

uint8_t MapByteOf(const Cell* cell);

// Builds the map of the current field and lays fieldMines mines, never on the
// given (first requested) cell, then writes every neighbour count.
void LayMines(const Cell* first);

// Corrects a configured field outside the limits (it comes from the
// registry) to the nearest valid one: sides 1..49, mines 0..cells-1.
void ClampConfiguredField();

// Brings GameState to a new, empty field of the configured size (corrected
// first): phase Ready, clock and mines-placed reset.
void ResetFieldState();

// Opens the new field's heap and its table of fieldRows x fieldColumns + 4 slots.
void OpenFieldStorage();
// A zero-filled record in the next free slot; the slot counts once
// CommitCellRecord says its window exists.
Cell* NewCellRecord();
void CommitCellRecord();
// Releases every filled record (after beforeRelease, which may be none, has
// seen it: the platform destroys the record's window there), the table, the
// map and the field heap.
void CloseFieldStorage(void (*beforeRelease)(Cell* cell));

// Counts the field starts; a game that ends while a new field was made
// (during its end-of-game message) knows its own field is gone.
extern uint32_t fieldGeneration;
