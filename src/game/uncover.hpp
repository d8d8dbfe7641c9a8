// The rules of play: uncovering, the flood fill, flags, chords, the clock
// and the end of a game. A click is finished here, whole, before anything
// is shown: the caller gets back what changed and how the game stands, and
// shows the end of the game itself (see FinishClick).
#pragma once

#include <cstdint>
#include <vector>

#include "game/game_state.hpp"

enum class ClickOutcome : int32_t {
  GoingOn = 0,
  Won = 1,
  Lost = 2,
};

// What one click (an uncover request or a chord) did to the field.
struct ClickResult {
  // The identifiers of the field cells to repaint, in the order they were
  // handled; the mine that lost the game is among them.
  std::vector<int32_t> changed;
  ClickOutcome outcome = ClickOutcome::GoingOn;
  // A win's time, taken when the winning cell was uncovered.
  uint32_t wonSeconds = 0;
};

// Uncovers the cell and, through the flood's queue, whatever an empty cell
// opens. An identifier without a record ends the program (code 12).
ClickResult UncoverCell(Game& game, int32_t id);
// The identifier arrives as a message parameter: one that is not a field
// cell of the current field is ignored.
ClickResult ChordCell(Game& game, int32_t id);

// The end-of-game marking, done once the end message has closed: every
// covered cell of a won field shows its flag; on a loss the mines show, the
// right flags stay and the wrong ones go. Returns the cells to repaint.
std::vector<int32_t> WinGame(Game& game);
std::vector<int32_t> LoseGame(Game& game);

void ClockTick(Game& game);

// A right press on a covered cell: it shows pressed, and it takes a flag
// while the counter has one left, or gives its flag back. An ended game
// keeps its flags. With question marks on, a flag given back leaves a
// question mark, and the next press takes that away (covered, flag, ?,
// covered); a cell with no flag left for it goes straight to the mark.
void ToggleFlag(Game& game, Cell& cell);

// The pause of a running game: the clock stops, the field takes no click,
// and the time until ResumeGame counts neither in the clock nor in the
// recorded time. A field that is Ready or Over does not pause. Each says
// whether it changed anything.
bool PauseGame(Game& game);
bool ResumeGame(Game& game);

// Both buttons on an uncovered cell: the cell shows pressed and the chord
// is asked for, unless the game is over. Says whether it was asked for.
bool RequestChord(Game& game, Cell& cell);
// Letting go of the chord; after the end of the game the look stays.
void ReleaseChord(Game& game, Cell& cell);

// What the window side does with a finished click.
class ClickShell {
 public:
  virtual ~ClickShell() = default;
  // Draws the given field cells in their current looks.
  virtual void Paint(const std::vector<int32_t>& cells) = 0;
  // Shows a modal end-of-game message and returns once it is closed. Says
  // whether the field it was shown over is still the game's: a new field
  // can be started while the message is open.
  virtual bool ShowEndMessage(const char* text, const char* caption) = 0;
  // A game was just won in the given time (the field may have been
  // replaced meanwhile, while the win message was open).
  virtual void RecordHighScore(uint32_t seconds) = 0;
};

// Shows a finished click in the game's order: the changed cells first;
// then, at the end of a game, the message, and once it is closed the
// marking (unless a new field replaced the one that ended) and, for a win,
// the high score.
void FinishClick(Game& game, const ClickResult& result, ClickShell& shell);
