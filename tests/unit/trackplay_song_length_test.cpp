// Where a song ends for the render tool: the order list running out, a jump
// back to a row already played, pattern loops inside the song, passes and
// the cap.
#include <gtest/gtest.h>

#include <cstring>

#include "trackplay/song_length.hpp"
#include "trackplay_playback.hpp"

namespace {

using playback::PlaybackTest;

// 125 BPM: a tick is 882 frames; speed 6: a row is 5292.
constexpr uint64_t RowFrames = 6 * 882;

XmCell Effect(uint8_t type, uint8_t parameter) { return XmCell{.effectType = type, .effectParameter = parameter}; }

// Songs of 4-row patterns on one channel; `edits` put effects on
// (pattern, row).
struct SongCase {
  const char* name;
  std::vector<uint8_t> orders;
  uint16_t restart;
  std::vector<std::tuple<int, int, XmCell>> edits;
  int32_t passes;
  uint64_t rows;  // rows of sound up to the end
};

XmModule Build(const SongCase& c) {
  XmModule song = playback::Song({}, 1, 4);
  song.orders = c.orders;
  song.restartPosition = c.restart;
  song.patterns.assign(3, XmPattern{.rows = 4, .cells = std::vector<XmCell>(4)});
  for (const auto& [pattern, row, cell] : c.edits) song.patterns[pattern].cells[row] = cell;
  return song;
}

class SongLengthTest : public PlaybackTest {};

TEST_F(SongLengthTest, EndsWhereTheSongWouldStartAgain) {
  const SongCase cases[] = {
      {"the order list runs out", {0, 1, 2}, 0, {}, 1, 12},
      {"two passes", {0, 1, 2}, 0, {}, 2, 24},
      {"a restart position: the second pass is shorter", {0, 1, 2}, 1, {}, 2, 20},
      {"a jump back to a row already played", {0, 1, 2}, 0, {{1, 1, Effect(0xB, 0)}}, 1, 6},
      {"a jump forward skips rows and plays on", {0, 1, 2}, 0, {{0, 0, Effect(0xB, 2)}}, 1, 5},
      {"a break into the middle of the next pattern", {0, 1}, 0, {{0, 1, Effect(0xD, 2)}}, 1, 4},
      {"a pattern loop's passes belong to the song", {0, 1}, 0,
       {{0, 1, Effect(0xE, 0x60)}, {0, 2, Effect(0xE, 0x62)}}, 1, 4 + 2 * 2 + 4},
      {"the order list runs out into rows never played", {0, 1, 2}, 1, {{0, 0, Effect(0xB, 2)}}, 1, 5},
  };
  for (const SongCase& c : cases) {
    SCOPED_TRACE(c.name);
    Module* module = Start(Build(c));
    ASSERT_NE(module, nullptr);
    SongLength length = MeasureSong(module, c.passes, ~0ull);
    EXPECT_TRUE(length.ended);
    EXPECT_EQ(length.frames, c.rows * RowFrames);
  }
}

TEST_F(SongLengthTest, TheCapComesFirstAndThePositionStays) {
  // B00 on the last row of the only pattern: the song ends after 4 rows.
  Module* module = Start(Build({"", {0}, 0, {{0, 3, Effect(0xB, 0)}}, 1, 0}));
  ASSERT_NE(module, nullptr);
  Tick(9);
  Module before = *module;
  SongLength capped = MeasureSong(module, 1000, 10 * RowFrames + 7);
  EXPECT_FALSE(capped.ended);
  EXPECT_EQ(capped.frames, 10 * RowFrames + 7);
  EXPECT_EQ(std::memcmp(&before, module, sizeof before), 0) << "measuring moved the song";
  EXPECT_EQ(MeasureSong(module, 1, ~0ull).frames, 4 * RowFrames);
}

}  // namespace
