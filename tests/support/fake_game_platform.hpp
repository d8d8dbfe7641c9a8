// A stand-in for the Windows side of the game: posted clicks wait in a FIFO
// queue as they would in the message queue, and redraws and message boxes
// are recorded.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "game/field.hpp"
#include "game/game_platform.hpp"
#include "game/game_state.hpp"

struct ShownMessage {
  std::string text;
  std::string caption;
};

// A click posted to a button, as the message queue holds it: for a window,
// which carries its control identifier.
struct PostedClick {
  WindowHandle window;
  int32_t id;
};

struct FakeGame {
  std::deque<PostedClick> clicks;
  std::vector<ShownMessage> messages;
  std::vector<int32_t> refreshed;  // ids, in order
  std::vector<int32_t> destroyed;  // ids of the records whose windows went, in order
  int32_t highScoreCalls = 0;
  std::vector<uint32_t> wonSeconds;  // the time of each recorded win
  uint32_t tickCount = 0;
  // Runs while a message box is "open": the real box keeps dispatching
  // queued messages, which a test reproduces here.
  std::function<void()> whileMessageOpen;
};

// Installs the fakes (over the portable heap; every record gets a window
// handle of its own) and returns the recorder.
FakeGame& InstallFakeGame();
// Restores the portable defaults and releases the field.
void RemoveFakeGame();

// A new game of the given size, made as the program makes one: the counter
// reset, then StartField.
void MakeField(int32_t rows, int32_t columns, int32_t mines);

// Lays out a given map instead of a random one ('*' mine, '.' free), so a
// test controls every cell. Marks the mines as placed.
void MakeFieldWithMines(const std::vector<std::string>& rows);

// Handles queued clicks in order, each as the button would: an uncover
// request for its cell. Returns the number handled.
int32_t PumpClicks();

Cell* CellAt(int32_t row, int32_t column);
int32_t FlagCount();
