// The corner rules songs are written for, one table per family, each case a
// tiny module from the XM writer. The expectations are what general-purpose
// players were measured to do with the same modules (per tick: periods,
// volumes on the 0..64 scale, heard or silent), so none of them depends on
// how the mixer rounds its gains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trackplay/modulators.hpp"
#include "trackplay_playback.hpp"

namespace {

using namespace playback;

// Reads one number of channel 0 after a tick.
using Probe = int32_t (*)(const Player&);
int32_t Period(const Player& p) { return p.channels[0].period; }
int32_t Volume(const Player& p) { return p.channels[0].volume; }
int32_t Panning(const Player& p) { return p.channels[0].panning; }
// 1 while channel 0's note is heard: its voice has a sample and a volume.
int32_t Heard(const Player& p) {
  const Voice* voice = p.channels[0].voice;
  return voice->sample != nullptr && voice->volume > 0 ? 1 : 0;
}
int32_t Released(const Player& p) { return p.channels[0].keyReleased; }
int32_t Envelope(const Player& p) { return p.channels[0].volEnvValue; }

class EffectRulesTest : public PlaybackTest {
 protected:
  // The probe after each of ticks first..last (0 is the song's first tick).
  std::vector<int32_t> Trace(Probe probe, int first, int last) {
    std::vector<int32_t> values;
    for (int t = 0; t <= last; ++t) {
      Tick();
      if (t >= first) values.push_back(probe(*player));
    }
    return values;
  }
};

// An instrument whose volume envelope holds at 64 until key-off, then falls,
// with a fadeout: a released key shows at once.
XmInstrument SustainedInstrument() {
  XmInstrument instrument = playback::LoopedInstrument();
  instrument.volume = XmEnvelope{.points = {{0, 64}, {2, 64}, {8, 16}}, .sustain = 1, .type = 3};
  instrument.fadeout = 2048;
  return instrument;
}

// A song of one channel and what a probe reads on a stretch of its ticks.
struct TraceCase {
  const char* name;
  std::vector<XmCell> cells;
  std::vector<int32_t> expected;
  Probe probe = Heard;
  bool envelope = false;  // played with SustainedInstrument
};

class TraceTest : public EffectRulesTest {
 protected:
  void ExpectTraces(const std::vector<TraceCase>& cases, int first, int last) {
    for (const TraceCase& c : cases) {
      XmModule song = Song(c.cells);
      if (c.envelope) song.instruments[0] = SustainedInstrument();
      Start(song);
      EXPECT_EQ(Trace(c.probe, first, last), c.expected) << c.name;
      // None of these notes ever starts its sample again.
      if (c.probe == Period) {
        EXPECT_EQ(player->channels[0].voice, &player->voices[0]) << c.name;
      }
    }
  }
};

// --- the volume column ---------------------------------------------------------

TEST_F(EffectRulesTest, ColumnSlidesWaitForTheFollowingTicksAndFineSlidesDoNot) {
  struct Case {
    uint8_t start, column;
    Probe probe;
    std::vector<int32_t> row;  // ticks 6..11, the row with the column
  } cases[] = {
      {0x50, 0x64, Volume, {64, 60, 56, 52, 48, 44}},
      {0x30, 0x74, Volume, {32, 36, 40, 44, 48, 52}},
      {0x50, 0x84, Volume, {60, 60, 60, 60, 60, 60}},
      {0x30, 0x94, Volume, {36, 36, 36, 36, 36, 36}},
      {0x50, 0xD4, Panning, {128, 124, 120, 116, 112, 108}},
      {0x50, 0xE4, Panning, {128, 132, 136, 140, 144, 148}},
  };
  for (const Case& c : cases) {
    Start(Song({{.note = C4, .instrument = 1, .volume = c.start}, {.volume = c.column}}));
    EXPECT_EQ(Trace(c.probe, 6, 11), c.row) << std::hex << int(c.column);
  }
}

TEST_F(TraceTest, ColumnTonePortamentoSlidesLikeTheEffect) {
  // Periods on ticks 6..17.
  ExpectTraces(
      {
          {"F8 is speed 128", {{.note = C4, .instrument = 1}, {.note = C5, .volume = 0xF8}},
           {4608, 4096, 3840, 3840, 3840, 3840, 3840, 3840, 3840, 3840, 3840, 3840}, Period},
          {"F1 beside 301: the column's speed, both slide",
           {{.note = C4, .instrument = 1}, {.note = C5, .volume = 0xF1, .effectType = 3, .effectParameter = 0x01}},
           {4608, 4480, 4352, 4224, 4096, 3968, 3968, 3968, 3968, 3968, 3968, 3968}, Period},
          {"F1 leaves its speed to 300",
           {{.note = C4, .instrument = 1}, {.note = C5, .volume = 0xF1}, {.note = C4, .effectType = 3}},
           {4608, 4544, 4480, 4416, 4352, 4288, 4288, 4352, 4416, 4480, 4544, 4608}, Period},
          {"F0 takes 310's speed",
           {{.note = C4, .instrument = 1}, {.note = C5, .effectType = 3, .effectParameter = 0x10}, {.note = C4, .volume = 0xF0}},
           {4608, 4544, 4480, 4416, 4352, 4288, 4288, 4352, 4416, 4480, 4544, 4608}, Period},
      },
      6, 17);
}

// --- arpeggio -------------------------------------------------------------------

TEST_F(EffectRulesTest, ArpeggioOrderFollowsTheTicksLeftInTheRow) {
  // 037 over one row; "0" base, "x" +3, "y" +7 semitones.
  struct Case {
    uint16_t speed;
    std::string ticks;
  } cases[] = {
      {6, "0yx0yx"},
      {5, "0x0yx"},
      {2, "0x"},
      {1, "0"},
      {15, "0yx0yx0yx0yx0yx"},
      {16, "00yx0yx0yx0yx0yx"},
      {17, "000yx0yx0yx0yx0yx"},
      {18, "0y00yx0yx0yx0yx0yx"},
      {20, "0yyy00yx0yx0yx0yx0yx"},
      {24, "0yyyyyyy00yx0yx0yx0yx0yx"},
  };
  for (uint16_t flags : {1, 0}) {
    for (const Case& c : cases) {
      XmModule song = Song({{.note = C4, .instrument = 1, .effectParameter = 0x37}});
      song.speed = c.speed;
      song.flags = flags;
      Start(song);
      int32_t up3 = flags ? -64 * 3 : AmigaPeriod(51, 0) - AmigaPeriod(48, 0);
      int32_t up7 = flags ? -64 * 7 : AmigaPeriod(55, 0) - AmigaPeriod(48, 0);
      std::string played;
      for (int t = 0; t < c.speed; ++t) {
        Tick();
        // With the linear table a positive offset raises the pitch.
        int32_t delta = flags ? -player->channels[0].periodDelta : player->channels[0].periodDelta;
        played += delta == up3 ? 'x' : delta == up7 ? 'y' : delta == 0 ? '0' : '?';
      }
      EXPECT_EQ(played, c.ticks) << "speed " << c.speed << " flags " << flags;
    }
  }
}

// --- sample offset --------------------------------------------------------------

TEST_F(EffectRulesTest, SampleOffsetPastTheEndSilencesAndNeverLingers) {
  struct Case {
    const char* name;
    std::vector<XmCell> cells;
    bool looped;
    uint32_t loopLength;
    int ticks;
    bool heard;
    uint32_t position;  // of the heard note, at its last start
  } cases[] = {
      {"930 on a one-shot of 720", {{.note = C4, .instrument = 1, .effectType = 9, .effectParameter = 0x30}}, false, 720, 1, false, 0},
      {"930 on a loop of 720", {{.note = C4, .instrument = 1, .effectType = 9, .effectParameter = 0x30}}, true, 720, 1, false, 0},
      {"902 past a loop that ends at 360", {{.note = C4, .instrument = 1, .effectType = 9, .effectParameter = 0x02}}, true, 360, 1, false, 0},
      {"902 inside the sample", {{.note = C4, .instrument = 1, .effectType = 9, .effectParameter = 0x02}}, true, 720, 1, true, 512},
      {"a playing note, then C-4 930", {{.note = C4, .instrument = 1}, {.note = C4, .instrument = 1, .effectType = 9, .effectParameter = 0x30}}, true, 720, 7, false, 0},
      {"930 without a note leaves the playing one", {{.note = C4, .instrument = 1}, {.effectType = 9, .effectParameter = 0x30}}, true, 720, 7, true, 0},
      {"902 without a note, then a note: from 0", {{.note = C4, .instrument = 1}, {.effectType = 9, .effectParameter = 0x02}, {.note = C4, .instrument = 1}}, true, 720, 13, true, 0},
      {"930 then a plain note: from 0", {{.note = C4, .instrument = 1, .effectType = 9, .effectParameter = 0x30}, {.note = C4, .instrument = 1}}, true, 720, 7, true, 0},
      {"902 then 900: the memory", {{.note = C4, .instrument = 1, .effectType = 9, .effectParameter = 0x02}, {.note = C4, .instrument = 1, .effectType = 9}}, true, 720, 7, true, 512},
      {"930, then a volume: still silent", {{.note = C4, .instrument = 1, .effectType = 9, .effectParameter = 0x30}, {.volume = 0x50}}, true, 720, 7, false, 0},
  };
  for (const Case& c : cases) {
    XmModule song = Song(c.cells);
    XmSample& sample = song.instruments[0].samples[0];
    sample.values.assign(720, 10);
    sample.loop = c.looped ? 1 : 0;
    sample.loopLength = c.looped ? c.loopLength : 0;
    Start(song);
    Tick(c.ticks);
    EXPECT_EQ(Heard(*player), c.heard ? 1 : 0) << c.name;
    // The mixer has not run, so a heard note is where it started.
    if (c.heard) {
      EXPECT_EQ(player->channels[0].voice->position, c.position) << c.name;
    }
  }
  // The note left playing by a lone 930 keeps its place.
  Start(Song({{.note = C4, .instrument = 1}, {.effectType = 9, .effectParameter = 0x30}}));
  Tick(6);
  player->voices[0].position = 40;
  Tick();
  EXPECT_EQ(player->channels[0].voice, &player->voices[0]);
  EXPECT_EQ(player->voices[0].position, 40u);
}

// --- key-off --------------------------------------------------------------------

TEST_F(TraceTest, KeyOffFamily) {
  const XmCell note{.note = C4, .instrument = 1};
  const XmCell delayedOff{.note = KeyOff, .effectType = 0xE, .effectParameter = 0xD3};
  // Ticks 6..17.
  ExpectTraces(
      {
          {"=== ED3 cuts at tick 3", {note, delayedOff}, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
          {"=== ED3 starts the envelope again, key held", {note, delayedOff}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Released, true},
          {"K03 keys off at tick 3", {note, {.effectType = 20, .effectParameter = 3}}, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
          {"K03 releases at tick 3", {note, {.effectType = 20, .effectParameter = 3}}, {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}, Released, true},
          {"and the envelope answers on that tick", {note, {.effectType = 20, .effectParameter = 3}},
           {64, 64, 64, 64, 56, 48, 40, 32, 24, 16, 16, 16}, Envelope, true},
          {"K08 never comes at speed 6", {note, {.effectType = 20, .effectParameter = 8}}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Released, true},
          {"K00 at once", {note, {.effectType = 20}}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
          {"a volume after === is heard", {note, {.note = KeyOff}, {.volume = 0x50}}, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
          {"so is C40", {note, {.note = KeyOff}, {.effectType = 0xC, .effectParameter = 0x40}}, {0, 0, 0, 0, 0, 0, 64, 64, 64, 64, 64, 64}, Volume},
          {"and the key-off's own column", {note, {.note = KeyOff, .volume = 0x30}}, {32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32}, Volume},
      },
      6, 17);
}

TEST_F(EffectRulesTest, DelayedKeyOffRestartsTheEnvelopeWithoutTheSample) {
  XmModule song = Song({{.note = C4, .instrument = 1}, {.note = KeyOff, .effectType = 0xE, .effectParameter = 0xD3}});
  song.instruments[0] = SustainedInstrument();
  song.instruments[0].volume = XmEnvelope{.points = {{0, 64}, {60, 4}}, .type = 1};  // falls from the start
  Start(song);
  Tick(9);
  player->voices[0].position = 50;
  int32_t fallen = player->channels[0].volEnvValue;
  ASSERT_LT(fallen, 64);
  Tick();
  EXPECT_GT(player->channels[0].volEnvValue, fallen) << "the envelope starts again on tick 3";
  EXPECT_EQ(player->channels[0].voice, &player->voices[0]);
  EXPECT_EQ(player->voices[0].position, 50u) << "the sample plays on";
}

// --- note delay and cut of zero -------------------------------------------------

TEST_F(TraceTest, DelayAndCutOfZeroActAtOnce) {
  // Heard on ticks 0..8.
  ExpectTraces(
      {
          {"C-4 ED0 plays at once", {{.note = C4, .instrument = 1, .effectType = 0xE, .effectParameter = 0xD0}}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
          {"C-4 EC0 is cut at once", {{.note = C4, .instrument = 1, .effectType = 0xE, .effectParameter = 0xC0}}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
          {"EC0 on a later row", {{.note = C4, .instrument = 1}, {.effectType = 0xE, .effectParameter = 0xC0}}, {1, 1, 1, 1, 1, 1, 0, 0, 0}},
      },
      0, 8);
}

// --- global volume --------------------------------------------------------------

TEST_F(EffectRulesTest, GlobalVolumeIsHeardFromItsTickInEveryChannel) {
  struct Case {
    const char* name;
    std::vector<XmCell> cells;  // two channels
    int channel;                // the one with the note
  } cases[] = {
      {"a note left of G10", {{.note = C4, .instrument = 1}, {}, {}, {.effectType = 16, .effectParameter = 0x10}}, 0},
      {"a note right of G10", {{}, {.note = C4, .instrument = 1}, {.effectType = 16, .effectParameter = 0x10}, {}}, 1},
      {"G10 on the note's row", {{.note = C4, .instrument = 1}, {.effectType = 16, .effectParameter = 0x10}}, 0},
  };
  for (const Case& c : cases) {
    XmModule song = Song(c.cells, 2);
    song.orders = {0, 0};
    Start(song);
    const Channel& channel = player->channels[c.channel];
    bool sameRow = c.cells.size() == 2;
    if (!sameRow) Tick(6);
    Tick();  // the G10 row's first tick
    EXPECT_EQ(player->position.globalVolume, 16) << c.name;
    int32_t dropped = channel.voice->volume;
    EXPECT_GT(dropped, 0) << c.name;
    EXPECT_LT(dropped, VoiceVolume(&channel, 64)) << c.name;
    EXPECT_EQ(dropped, VoiceVolume(&channel, 16)) << c.name << ": the voice has it from this tick";
    Tick(6);
    EXPECT_EQ(channel.voice->volume, dropped) << c.name << ": and nothing more a row later";
  }
}

TEST_F(EffectRulesTest, GlobalVolumeSlideIsHeardOnEveryTick) {
  Start(Song({{.note = C4, .instrument = 1}, {.effectType = 17, .effectParameter = 0x04}}, 2));
  std::vector<int32_t> global, heard;
  for (int t = 0; t < 7; ++t) {
    Tick();
    global.push_back(player->position.globalVolume);
    heard.push_back(player->channels[0].voice->volume == VoiceVolume(&player->channels[0], player->position.globalVolume));
  }
  EXPECT_EQ(global, (std::vector<int32_t>{64, 60, 56, 52, 48, 44, 44}));
  EXPECT_EQ(heard, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1}));
}

// --- an instrument number without a note ---------------------------------------

TEST_F(EffectRulesTest, InstrumentNumberWithoutANoteKeepsThePlayingInstrument) {
  XmInstrument first = SustainedInstrument();
  first.samples[0].volume = 48;
  XmInstrument second = playback::LoopedInstrument();
  second.samples[0].volume = 20;
  second.samples[0].panning = 40;
  second.panning = XmEnvelope{.points = {{0, 0}, {2, 64}}, .loopStart = 0, .loopEnd = 1, .type = 5};
  second.fadeout = 0;
  struct Case {
    const char* name;
    std::vector<XmCell> cells;
    int ticks;
    int32_t instrument, volume, panning, released, fadeout, pending;
  } cases[] = {
      {"... 02: the playing sample's volume and panning, its envelopes again",
       {{.note = C4, .instrument = 1, .volume = 0x20, .effectType = 8}, {.instrument = 2}}, 7, 0, 48, 128, 0, 65536, 2},
      {"... 01: the same", {{.note = C4, .instrument = 1, .volume = 0x20, .effectType = 8}, {.instrument = 1}}, 7, 0, 48, 128, 0, 65536, 1},
      {"after key-off the key is held again", {{.note = C4, .instrument = 1}, {.note = KeyOff}, {.instrument = 2}}, 13, 0, 48, 128, 0, 65536, 2},
      {"a tone portamento leaves the number waiting",
       {{.note = C4, .instrument = 1}, {.instrument = 2}, {.note = C4, .effectType = 3, .effectParameter = 0x10}}, 13, 0, 48, 128, 0, 65536, 2},
  };
  for (const Case& c : cases) {
    XmModule song = Song(c.cells);
    song.instruments = {first, second};
    Start(song);
    Tick(c.ticks);
    const Channel& channel = player->channels[0];
    EXPECT_EQ(channel.instrument, c.instrument) << c.name;
    EXPECT_EQ(channel.volume, c.volume) << c.name;
    EXPECT_EQ(channel.panning, c.panning) << c.name;
    EXPECT_EQ(channel.keyReleased, c.released) << c.name;
    EXPECT_EQ(channel.fadeoutVolume, c.fadeout) << c.name;
    EXPECT_EQ(channel.pendingInstrument, c.pending) << c.name;
    EXPECT_EQ(channel.panEnvValue, 32) << c.name << ": the second instrument's panning envelope stays out";
    EXPECT_EQ(channel.voice->sample, module->instruments[0].samples[0]) << c.name;
  }
  // The next note takes the number up, keeps the volume it had and starts
  // the new instrument's envelopes, here after a key-off of the first.
  XmModule song = Song({{.note = C4, .instrument = 1}, {.note = KeyOff, .instrument = 2, .volume = 0x30}, {}, {.note = C4}});
  song.instruments = {first, second};
  Start(song);
  Tick(18);
  ASSERT_LT(player->channels[0].volEnvValue, 64);
  ASSERT_LT(player->channels[0].fadeoutVolume, 65536);
  Tick();
  const Channel& channel = player->channels[0];
  EXPECT_EQ(channel.instrument, 1);
  EXPECT_EQ(channel.pendingInstrument, 0);
  EXPECT_EQ(channel.volume, 32);
  EXPECT_EQ(channel.voice->sample, module->instruments[1].samples[0]);
  EXPECT_EQ(channel.volEnvValue, 64) << "the second instrument has no volume envelope";
  EXPECT_EQ(channel.keyReleased, 0);
  EXPECT_EQ(channel.fadeoutVolume, 65536);
}

}  // namespace

namespace {

using namespace playback;

int32_t Fadeout(const Player& p) { return p.channels[0].fadeoutVolume; }
// 0 while channel 0 plays on its first voice, 32 once a note started again.
int32_t VoiceIndex(const Player& p) { return p.channels[0].voice->index; }
int32_t TremorMuted(const Player& p) { return p.channels[0].tremorMuted; }

// An instrument whose volume envelope falls from the start, 64 to 0 over
// 32 ticks, and never holds.
XmInstrument FallingInstrument() {
  XmInstrument instrument = playback::LoopedInstrument();
  instrument.volume = XmEnvelope{.points = {{0, 64}, {32, 0}}, .type = 1};
  return instrument;
}

enum class Shape { Looped, Sustained, Falling };

// One channel's cells, and what a probe reads on each tick of a stretch.
struct RuleCase {
  const char* name;
  std::vector<XmCell> cells;
  Probe probe;
  int first;  // the stretch's first tick (0 is the song's first)
  std::vector<int32_t> expected;
  Shape shape = Shape::Looped;
  int8_t finetune = 0;  // the sample's
};

class RuleTableTest : public PlaybackTest {
 protected:
  void ExpectCases(const std::vector<RuleCase>& cases) {
    for (const RuleCase& c : cases) {
      XmModule song = Song(c.cells);
      if (c.shape == Shape::Sustained) song.instruments[0] = SustainedInstrument();
      if (c.shape == Shape::Falling) song.instruments[0] = FallingInstrument();
      song.instruments[0].samples[0].finetune = c.finetune;
      Start(song);
      std::vector<int32_t> values;
      int last = c.first + static_cast<int>(c.expected.size()) - 1;
      for (int t = 0; t <= last; ++t) {
        Tick();
        if (t >= c.first) values.push_back(c.probe(*player));
      }
      EXPECT_EQ(values, c.expected) << c.name;
    }
  }
};

XmCell Delayed(XmCell cell, uint8_t tick) {
  cell.effectType = 0xE;
  cell.effectParameter = static_cast<uint8_t>(0xD0 | tick);
  return cell;
}

// --- note delay -----------------------------------------------------------------

TEST_F(RuleTableTest, NoteDelayPlaysTheWholeCellOnItsTick) {
  const XmCell note{.note = C4, .instrument = 1};
  const XmCell quiet{.note = C4, .instrument = 1, .volume = 0x20};
  // The delayed row is ticks 6..11, its note due on tick 9.
  ExpectCases({
      {"without a number the volume stays", {quiet, Delayed({.note = C5}, 3)}, Volume, 6, {16, 16, 16, 16, 16, 16}},
      {"and the pitch waits for tick 3", {quiet, Delayed({.note = C5}, 3)}, Period, 6, {4608, 4608, 4608, 3840, 3840, 3840}},
      {"with a number the sample's volume, on tick 3", {quiet, Delayed({.note = C4, .instrument = 1}, 3)}, Volume, 6,
       {16, 16, 16, 64, 64, 64}},
      {"the column on tick 3", {note, Delayed({.note = C5, .instrument = 1, .volume = 0x30}, 3)}, Volume, 6,
       {64, 64, 64, 32, 32, 32}},
      {"the column's fine slide is left out", {{.note = C4, .instrument = 1, .volume = 0x40}, Delayed({.note = C4, .volume = 0x84}, 3)},
       Volume, 6, {48, 48, 48, 48, 48, 48}},
      {"a column tone portamento plays the note at once on tick 3", {note, Delayed({.note = C5, .volume = 0xF1}, 3)}, Period, 6,
       {4608, 4608, 4608, 3840, 3840, 3840}},
      {"and starts it again", {note, Delayed({.note = C5, .volume = 0xF1}, 3)}, VoiceIndex, 6, {0, 0, 0, 32, 32, 32}},
      {"without a note the last note starts again", {{.note = C4, .instrument = 1, .volume = 0x30}, Delayed({}, 3)}, VoiceIndex, 6,
       {0, 0, 0, 32, 32, 32}},
      {"at its volume", {{.note = C4, .instrument = 1, .volume = 0x30}, Delayed({}, 3)}, Volume, 6, {32, 32, 32, 32, 32, 32}},
      {"the old note's envelope runs on until tick 3, then starts again", {note, Delayed({.note = C4}, 3)}, Envelope, 6,
       {52, 50, 48, 64, 62, 60}, Shape::Falling},
      {"after a key-off the key is held again on tick 3", {note, {.note = KeyOff}, Delayed({.note = C4}, 3)}, Released, 12,
       {1, 1, 1, 0, 0, 0}, Shape::Sustained},
      {"a delayed key-off, then its column", {note, Delayed({.note = KeyOff, .volume = 0x30}, 3)}, Volume, 6,
       {64, 64, 64, 32, 32, 32}},
      {"a delayed key-off with a number is heard on", {note, Delayed({.note = KeyOff, .instrument = 1}, 3)}, Heard, 6,
       {1, 1, 1, 1, 1, 1}},
  });
}

// --- finetune -------------------------------------------------------------------

TEST_F(RuleTableTest, FinetuneTunesTheNoteOfItsRowOnly) {
  auto tuned = [](uint8_t note, uint8_t instrument, uint8_t y) {
    return XmCell{.note = note, .instrument = instrument, .effectType = 0xE, .effectParameter = static_cast<uint8_t>(0x50 | y)};
  };
  // Periods on the first tick of each row: the finetune is (y - 8) x 16.
  struct Case {
    const char* name;
    std::vector<XmCell> cells;
    std::vector<int32_t> periods;
    int8_t finetune = 0;
  } cases[] = {
      {"E5C, then notes without it", {tuned(C4, 1, 0xC), {.note = C4, .instrument = 1}, {.note = C4}}, {4576, 4608, 4608}},
      {"E50, E54, E58, E5F", {tuned(C4, 1, 0), tuned(C4, 1, 4), tuned(C4, 1, 8), tuned(C4, 0, 0xF)}, {4672, 4640, 4608, 4552}},
      {"E5F without a note tunes nothing", {{.note = C4, .instrument = 1}, {.effectType = 0xE, .effectParameter = 0x5F}, {.note = C4}},
       {4608, 4608, 4608}},
      {"E58 beside a sample tuned +64", {{.note = C4, .instrument = 1}, tuned(C4, 1, 8), {.note = C4, .instrument = 1}},
       {4576, 4608, 4576}, 64},
  };
  for (const Case& c : cases) {
    XmModule song = Song(c.cells);
    song.instruments[0].samples[0].finetune = c.finetune;
    Start(song);
    std::vector<int32_t> periods;
    for (size_t row = 0; row < c.periods.size(); ++row) {
      Tick();
      periods.push_back(player->channels[0].period);
      Tick(5);
    }
    EXPECT_EQ(periods, c.periods) << c.name;
  }
}

// --- tremor ---------------------------------------------------------------------

TEST_F(RuleTableTest, TremorCountsTheTicksAfterTheFirstAndItsRestHolds) {
  auto tremor = [](uint8_t parameter, XmCell cell = {}) {
    cell.effectType = 29;
    cell.effectParameter = parameter;
    return cell;
  };
  const XmCell note{.note = C4, .instrument = 1};
  // Heard on ticks 0..23 at speed 6; the first tick of a row keeps what the
  // last one left.
  ExpectCases({
      {"T21 across rows, T00 its memory", {tremor(0x21, note), tremor(0x21), tremor(0x21), tremor(0)}, Heard, 0,
       {1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0}},
      {"T10: on 2, off 1, the count across rows", {tremor(0x10, note), tremor(0x10), tremor(0x10)}, Heard, 0,
       {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"a note without a number counts on; a number starts the count again",
       {tremor(0x31, note), tremor(0x31, {.note = C4}), tremor(0x31, note), {}}, Heard, 0,
       {1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"stopped in its rest the note stays silent until a volume", {tremor(0x12, note), {}, {.volume = 0x40}, {}}, Heard, 0,
       {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"a column volume is heard on its first tick", {tremor(0x11, note), tremor(0x11, {.volume = 0x20}), tremor(0x11)}, Heard, 0,
       {1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"T00 with nothing remembered: a tick heard, a tick silent", {tremor(0, note), tremor(0)}, Heard, 0,
       {1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0}},
      {"a new Txy's lengths start with the next phase", {tremor(0, note), tremor(0x11), {}}, Heard, 0,
       {1, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"stopped while sounding, heard on", {tremor(0x41, note), {}}, Heard, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"the rest is the player's, the volume stays", {tremor(0x12, note), {}}, Volume, 6, {64, 64}},
      {"and it is kept as muted", {tremor(0x12, note), {}}, TremorMuted, 6, {1, 1}},
  });
}

// --- key-off corners ----------------------------------------------------------

TEST_F(RuleTableTest, KeyOffCorners) {
  const XmCell note{.note = C4, .instrument = 1};
  const XmCell k00{.note = C5, .instrument = 1, .effectType = 20};
  // The key-off row is ticks 6..11.
  ExpectCases({
      {"K00 beside a note: the playing note goes on", {note, k00}, Period, 6, {4608, 4608, 4608, 4608, 4608, 4608}},
      {"on its own voice", {note, k00}, VoiceIndex, 6, {0, 0, 0, 0, 0, 0}},
      {"released", {note, k00}, Released, 6, {1, 1, 1, 1, 1, 1}, Shape::Sustained},
      {"without a volume envelope its number's volume is heard", {note, k00}, Volume, 6, {64, 64, 64, 64, 64, 64}},
      {"so is the column's", {note, {.note = C5, .instrument = 1, .volume = 0x30, .effectType = 20}}, Volume, 6, {32, 32, 32, 32, 32, 32}},
      {"without a number it is cut", {note, {.note = C5, .effectType = 20}}, Heard, 6, {0, 0, 0, 0, 0, 0}},
      {"the fadeout starts on the tick after the key-off", {note, {.note = KeyOff}}, Fadeout, 5,
       {65536, 65536, 61440, 57344, 53248}, Shape::Sustained},
      {"and after K02", {note, {.effectType = 20, .effectParameter = 2}}, Fadeout, 7, {65536, 65536, 61440, 57344},
       Shape::Sustained},
      {"=== 01: the envelope runs on from the sustain", {note, {.note = KeyOff, .instrument = 1}}, Envelope, 6,
       {64, 56, 48, 40, 32, 24}, Shape::Sustained},
      {"the key stays released", {note, {.note = KeyOff, .instrument = 1}}, Released, 6, {1, 1, 1, 1, 1, 1}, Shape::Sustained},
      {"=== 01 without an envelope: heard at the sample's volume", {note, {.note = KeyOff, .instrument = 1}}, Volume, 6,
       {64, 64, 64, 64, 64, 64}},
  });
}

}  // namespace
