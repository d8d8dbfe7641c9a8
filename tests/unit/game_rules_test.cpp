#include <gtest/gtest.h>

#include "game/field.hpp"
#include "game/random.hpp"
#include "game/uncover.hpp"
#include "support/fake_game_platform.hpp"
#include "support/fatal_error_fake.hpp"

namespace {

class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override { fake = &InstallFakeGame(); }
  void TearDown() override { RemoveFakeGame(); }

  void Uncover(int32_t row, int32_t column) {
    UncoverCell(game, CellAt(row, column)->id);
    PumpClicks();
  }
  void Flag(int32_t row, int32_t column) { ToggleFlag(game, *CellAt(row, column)); }
  // One character per cell: '#' covered, 'F' covered with a flag, else its look.
  std::vector<std::string> LooksNow() {
    std::vector<std::string> rows;
    for (int32_t r = 0; r < game.state.fieldRows; ++r) {
      std::string row;
      for (int32_t c = 0; c < game.state.fieldColumns; ++c) {
        const Cell* cell = CellAt(r, c);
        if (!cell->uncovered) row += cell->flagged ? 'F' : '#';
        else if (cell->spriteColumn == FlagLook) row += 'F';
        else if (cell->spriteColumn == MineLook) row += '*';
        else if (cell->spriteColumn == CoveredLook) row += 'x';
        else row += static_cast<char>('0' + cell->spriteColumn - EmptyLook);
      }
      rows.push_back(row);
    }
    return rows;
  }

  FakeGame* fake;
};

using Looks = std::vector<std::string>;

TEST_F(RulesTest, FirstRequestLaysMinesAroundTheRequestedCell) {
  for (uint32_t seed : {1u, 99u, 123456789u}) {
    SetRandomState(seed);
    MakeField(9, 9, 80);
    UncoverCell(game, CellAt(4, 4)->id);
    EXPECT_EQ(game.state.minesPlaced, 1);
    EXPECT_EQ(CellAt(4, 4)->spriteColumn, NumberLook(8));
    EXPECT_EQ(game.state.phase, Over);  // 81 cells, 80 mines: the first cell wins
    ASSERT_EQ(fake->messages.size(), 1u);
    EXPECT_EQ(fake->messages[0].text, "You are the Winner!");
    fake->messages.clear();
  }
}

TEST_F(RulesTest, FlaggedFirstRequestStillLaysMinesWithThatCellProtected) {
  MakeField(3, 3, 8);
  Flag(1, 1);
  UncoverCell(game, CellAt(1, 1)->id);
  EXPECT_EQ(game.state.minesPlaced, 1);
  EXPECT_EQ(CellAt(1, 1)->uncovered, 0);
  EXPECT_EQ(MapByteOf(game, CellAt(1, 1)), 8);
  EXPECT_EQ(game.state.phase, Ready);
  // Every other cell is a mine now: the next one asked for loses from Ready.
  UncoverCell(game, CellAt(0, 0)->id);
  EXPECT_EQ(fake->messages.at(0).caption, "BOOM");
}

TEST_F(RulesTest, EmptyFieldFloodsThroughTheQueueAndWins) {
  MakeField(49, 49, 0);
  UncoverCell(game, CellAt(0, 0)->id);
  // Nothing is uncovered by recursion: the neighbours wait in the queue.
  EXPECT_EQ(game.state.coveredCells, 49 * 49 - 1);
  EXPECT_EQ(fake->clicks.size(), 3u);
  PumpClicks();
  EXPECT_EQ(game.state.coveredCells, 0);
  EXPECT_EQ(game.state.phase, Over);
  ASSERT_EQ(fake->messages.size(), 1u);
  EXPECT_EQ(fake->messages[0].caption, "Congratulations!");
  EXPECT_EQ(fake->highScoreCalls, 1);
  EXPECT_EQ(game.state.flagsLeft, 0);
}

TEST_F(RulesTest, NeighbourClicksArePostedInTheFixedOrder) {
  MakeFieldWithMines({".....", ".....", ".....", ".....", "....*"});
  UncoverCell(game, CellAt(2, 2)->id);
  std::vector<int32_t> order;
  for (const PostedClick& click : fake->clicks) order.push_back(click.id - FirstCellId);
  // above, above-left, above-right, below, below-left, below-right, left, right
  EXPECT_EQ(order, (std::vector<int32_t>{7, 6, 8, 17, 16, 18, 11, 13}));
}

TEST_F(RulesTest, FloodStopsAtFlagsAndUncoversTheNumberedRing) {
  MakeFieldWithMines({
      ".....",
      ".....",
      ".....",
      "...**",
      "...*.",
  });
  Flag(0, 4);
  Uncover(0, 0);
  EXPECT_EQ(LooksNow(), (Looks{
                         "0000F",
                         "00000",
                         "00122",
                         "002##",
                         "002##",
                     }));
  EXPECT_EQ(CellAt(0, 4)->flagged, 1);
  EXPECT_EQ(game.state.phase, Running);
  EXPECT_EQ(game.state.coveredCells, 5);
}

// The chord field: 2 mines on top; the cell (1,1) shows 2.
//   * 2 * 1
//   1 2 1 1
//   0 0 0 0
struct ChordCase {
  const char* name;
  int32_t counter;  // the flag counter before the flags go down
  std::vector<std::pair<int, int>> flags;
  Looks after;
  int32_t messages;
  int32_t flagsLeft;
};

TEST_F(RulesTest, ChordOpensTheNeighboursOfASatisfiedNumberOnly) {
  const ChordCase cases[] = {
      {"right flags", 2, {{0, 0}, {0, 2}}, {"F2F#", "1211", "0000"}, 0, 0},
      {"one flag", 2, {{0, 0}}, {"F###", "#2##", "####"}, 0, 1},
      // A third flag needs a counter above the field's mines, as when the
      // configured mines were raised and the frame laid out again.
      {"three flags", 3, {{0, 0}, {0, 2}, {1, 0}}, {"F#F#", "F2##", "####"}, 0, 0},
      // The unflagged mine is uncovered: the game is lost, the wrong flag
      // shows the covered look and the counter shows the unflagged mines.
      {"wrong flags", 2, {{0, 0}, {1, 0}}, {"F2*x", "x2xx", "xxxx"}, 1, 1},
  };
  for (const ChordCase& c : cases) {
    SCOPED_TRACE(c.name);
    fake->messages.clear();
    MakeFieldWithMines({"*.*.", "....", "...."});
    Uncover(1, 1);
    game.state.flagsLeft = c.counter;
    for (auto [r, col] : c.flags) Flag(r, col);
    ChordCell(game, CellAt(1, 1)->id);
    PumpClicks();
    EXPECT_EQ(LooksNow(), c.after);
    EXPECT_EQ(static_cast<int32_t>(fake->messages.size()), c.messages);
    EXPECT_EQ(game.state.flagsLeft, c.flagsLeft);
  }
}

TEST_F(RulesTest, FlagsNeedACounterAboveZeroAndAGameNotOver) {
  const struct {
    const char* name;
    GamePhase phase;
    int32_t counter;
    int32_t flaggedBefore;
    int32_t flaggedAfter, counterAfter;
  } cases[] = {
      {"flag", Ready, 2, 0, 1, 1},
      {"flag while running", Running, 1, 0, 1, 0},
      {"counter at 0", Running, 0, 0, 0, 0},
      {"unflag at 0", Running, 0, 1, 0, 1},
      {"flag when over", Over, 2, 0, 0, 2},
      {"unflag when over", Over, 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeField(3, 3, 2);
    Cell& cell = *CellAt(1, 2);
    cell.flagged = c.flaggedBefore;
    game.state.phase = c.phase;
    game.state.flagsLeft = c.counter;
    ToggleFlag(game, cell);
    EXPECT_EQ(cell.pressed, 1);  // refused or not, the press shows
    EXPECT_EQ(cell.flagged, c.flaggedAfter);
    EXPECT_EQ(game.state.flagsLeft, c.counterAfter);
  }
}

TEST_F(RulesTest, CounterResetShowsTheCorrectedConfiguredMines) {
  MakeField(3, 3, 2);
  Flag(0, 0);
  game.state.mines = 40;  // more than a 3 x 3 field holds
  ResetFlagCounter(game);
  EXPECT_EQ(game.state.mines, 8);
  EXPECT_EQ(game.state.flagsLeft, 8);
}

TEST_F(RulesTest, ChordIsNeitherAskedForNorLetGoAfterTheEnd) {
  const struct {
    GamePhase phase;
    bool asked;
    int32_t pressedAfterRequest, pressedAfterRelease;
  } cases[] = {{Ready, true, 1, 0}, {Running, true, 1, 0}, {Over, false, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase);
    MakeField(3, 3, 2);
    game.state.phase = c.phase;
    Cell& cell = *CellAt(1, 1);
    EXPECT_EQ(RequestChord(game, cell), c.asked);
    EXPECT_EQ(cell.pressed, c.pressedAfterRequest);
    cell.pressed = 1;
    ReleaseChord(game, cell);
    EXPECT_EQ(cell.pressed, c.pressedAfterRelease);
  }
}

TEST_F(RulesTest, ChordIgnoresZerosCoveredCellsAndForeignIdentifiers) {
  MakeFieldWithMines({"*.*.", "....", "...."});
  Uncover(2, 0);  // floods the zeros and the ring of ones
  const Looks before = LooksNow();
  ChordCell(game, CellAt(2, 0)->id);  // shows 0
  ChordCell(game, CellAt(0, 3)->id);  // still covered
  // Identifiers that are no field cell of this field: a control button,
  // past the table, below every button, none at all.
  for (int32_t id : {NewGameButtonId, 1011 + 12 + 4, 1000, 0, -1}) ChordCell(game, id);
  EXPECT_TRUE(fake->clicks.empty());
  EXPECT_EQ(LooksNow(), before);
}

TEST_F(RulesTest, LossMarksMinesFlagsAndWrongFlags) {
  MakeFieldWithMines({"*..*", "....", "*..."});
  Flag(0, 0);  // right
  Flag(1, 1);  // wrong
  UncoverCell(game, CellAt(0, 3)->id);
  EXPECT_EQ(LooksNow(), (Looks{"Fxx*", "xxxx", "*xxx"}));
  EXPECT_EQ(game.state.flagsLeft, 2);
  EXPECT_EQ(game.state.phase, Over);
  EXPECT_EQ(CellAt(1, 1)->flagged, 1);  // the end of a game does not clear flags
  // Nothing can be uncovered any more.
  UncoverCell(game, CellAt(1, 2)->id);
  EXPECT_EQ(fake->messages.size(), 1u);
}

TEST_F(RulesTest, WinFlagsEveryMineAndRecordsTheTime) {
  MakeFieldWithMines({".*", ".."});
  Uncover(0, 0);
  Uncover(1, 0);
  game.state.seconds = 17;
  Uncover(1, 1);
  EXPECT_EQ(LooksNow(), (Looks{"1F", "11"}));
  EXPECT_EQ(game.state.flagsLeft, 0);
  EXPECT_EQ(fake->wonSeconds, std::vector<uint32_t>{17});
  EXPECT_EQ(game.state.seconds, 17);
}

TEST_F(RulesTest, WinIsRecordedWithItsTimeWhenANewFieldStartsUnderTheMessage) {
  MakeFieldWithMines({".*", ".."});
  Uncover(0, 0);
  Uncover(1, 0);
  game.state.seconds = 17;
  // F2 under "You are the Winner!": a new field, whose clock then runs.
  fake->whileMessageOpen = [this] {
    MakeField(9, 9, 10);
    UncoverCell(game, CellAt(4, 4)->id);
    fake->tickCount += 1000;
    ClockTick(game);
  };
  UncoverCell(game, CellAt(1, 1)->id);
  EXPECT_EQ(fake->wonSeconds, std::vector<uint32_t>{17});
  // The new field is not marked as won.
  EXPECT_EQ(game.state.phase, Running);
  EXPECT_EQ(game.state.flagsLeft, 10);
  EXPECT_EQ(game.state.seconds, 1);
}

TEST_F(RulesTest, ClicksQueuedUnderTheEndMessageRunBeforeTheMarking) {
  MakeFieldWithMines({"*.*.", "....", "...."});
  Uncover(1, 1);
  Flag(0, 0);
  Flag(1, 0);
  fake->whileMessageOpen = [] { PumpClicks(); };
  ChordCell(game, CellAt(1, 1)->id);
  PumpClicks();
  // The rest of the chord's clicks flood the bottom row while "BOOM" is open;
  // the marking then covers only what is still covered.
  EXPECT_EQ(LooksNow(), (Looks{"F2*x", "x211", "0000"}));
  EXPECT_EQ(game.state.phase, Over);
}

TEST_F(RulesTest, NewFieldMadeUnderTheEndMessageIsLeftAlone) {
  MakeFieldWithMines({"*.", ".."});
  fake->whileMessageOpen = [] { MakeField(9, 9, 10); };
  UncoverCell(game, CellAt(0, 0)->id);
  EXPECT_EQ(game.state.phase, Ready);
  EXPECT_EQ(game.state.flagsLeft, 10);
  EXPECT_EQ(game.state.coveredCells, 81);
  for (int32_t i = 0; i < 81; ++i) EXPECT_EQ(game.cellTable.slots[i]->uncovered, 0);
}

TEST_F(RulesTest, ClockCountsTheSecondsBegunSinceTheFirstUncovering) {
  fake->tickCount = 50'000;
  MakeField(9, 9, 10);
  game.state.seconds = 5;
  ClockTick(game);
  EXPECT_EQ(game.state.seconds, 0);  // Ready holds the clock at 0
  UncoverCell(game, CellAt(4, 4)->id);
  ASSERT_EQ(game.state.phase, Running);
  // The tick count decides, however the timer's messages arrive: at the
  // usual pace, early, or after a long wait (no second is lost).
  const struct {
    uint32_t elapsed;
    int32_t shown;
  } ticks[] = {{0, 0}, {300, 1}, {1300, 2}, {2000, 2}, {2001, 3}, {6400, 7}, {6500, 7}};
  for (const auto& t : ticks) {
    fake->tickCount = 50'000 + t.elapsed;
    ClockTick(game);
    EXPECT_EQ(game.state.seconds, t.shown) << t.elapsed;
  }
  game.state.phase = Over;
  fake->tickCount += 5000;
  ClockTick(game);
  EXPECT_EQ(game.state.seconds, 7);
}

TEST_F(RulesTest, FloodThatStarvesTheTimerStillCountsItsSecondsAndRecordsThem) {
  fake->tickCount = 0xFFFF'F000;  // the tick count wraps during the game
  MakeField(49, 49, 0);
  UncoverCell(game, CellAt(0, 0)->id);
  ClockTick(game);
  EXPECT_EQ(game.state.seconds, 0);
  // No timer message gets through while the flood's clicks queue; the
  // flood takes 3.5 s and wins.
  fake->tickCount += 3500;
  PumpClicks();
  ASSERT_EQ(game.state.phase, Over);
  EXPECT_EQ(game.state.seconds, 4);  // 3.5 s shown as the clock counts them
  EXPECT_EQ(fake->wonSeconds, std::vector<uint32_t>{4});
  ClockTick(game);
  EXPECT_EQ(game.state.seconds, 4);
}

TEST_F(RulesTest, ImpossibleStatesEndTheProgramWithTheirCodes) {
  MakeFieldWithMines({"*..", "..."});
  const auto codeOf = [](auto action) {
    try {
      action();
    } catch (const FatalExit& exit) {
      return exit.code;
    }
    return 0;
  };
  EXPECT_EQ(codeOf([] { UncoverCell(game, 1011 + 6 + 4); }), 12);  // past the table
  game.mineMap.bytes[(1 + 1) * game.mineMap.mapStride + 2 + 1] = BorderByte;
  EXPECT_EQ(codeOf([] { UncoverCell(game, CellAt(1, 2)->id); }), 11);
  EXPECT_EQ(codeOf([] { UncoverCell(game, CellAt(0, 0)->id); }), 10);  // the loss marking meets it
}

}  // namespace
