#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "trackplay/modulators.hpp"
#include "trackplay_playback.hpp"

namespace {

using playback::PlaybackTest;
using playback::Song;

constexpr uint8_t C4 = 49;

TEST(TonePortamentoTest, StepsTowardTheTargetAndStops) {
  struct Case {
    int32_t from, target;
    uint8_t speed;
    std::vector<int32_t> periods;
  } cases[] = {
      {1800, 1712, 8, {1768, 1736, 1712, 1712}},
      {1700, 1712, 2, {1708, 1712, 1712, 1712}},
  };
  for (const Case& c : cases) {
    Channel channel{};
    channel.period = c.from;
    channel.portaTarget = c.target;
    channel.portaSpeed = c.speed;
    std::vector<int32_t> periods;
    for (size_t i = 0; i < c.periods.size(); ++i) {
      StepTonePortamento(&channel);
      periods.push_back(channel.period);
    }
    EXPECT_EQ(periods, c.periods) << c.from;
    EXPECT_TRUE(channel.updates & UpdateFrequency);
  }
}

TEST(VibratoTest, Waveforms) {
  const int32_t sine[17] = {0, 25, 49, 74, 97, 120, 142, 162, 181, 197, 212, 225, 236, 244, 251, 254, 255};
  for (int8_t pos = 0; pos <= 16; ++pos) {
    Channel channel{};
    channel.vibratoDepth = 32;  // the amplitude itself, low two bits cleared
    channel.vibratoPosition = pos;
    ComputeVibrato(&channel);
    EXPECT_EQ(channel.periodDelta, -(sine[pos] & ~3)) << int(pos);
    channel.vibratoPosition = static_cast<int8_t>(-pos);
    ComputeVibrato(&channel);
    EXPECT_EQ(channel.periodDelta, pos == 0 ? 0 : sine[pos] & ~3) << int(-pos);
  }
  struct Case {
    uint8_t waveform, depth;
    int8_t pos;
    int32_t delta;
  } cases[] = {
      {0, 15, 16, -116}, {0, 15, -16, 116},
      {1, 32, -32, 252}, {1, 32, -1, 4}, {1, 32, 31, -248}, {1, 32, 0, 0},
      {2, 32, 5, -252}, {2, 32, -5, 252}, {3, 32, 0, -252},
      {0x14, 15, 16, -116},  // the high nibble is the tremolo's
  };
  for (const Case& c : cases) {
    Channel channel{};
    channel.waveforms = c.waveform;
    channel.vibratoDepth = c.depth;
    channel.vibratoPosition = c.pos;
    ComputeVibrato(&channel);
    EXPECT_EQ(channel.periodDelta, c.delta) << int(c.waveform) << " " << int(c.pos);
  }
}

TEST(AutoVibratoTest, WaveformsAtTheirPoints) {
  struct Case {
    uint8_t type;
    int32_t q;
    int32_t delta;
  } cases[] = {
      {0, 0, 0},    {0, 64, 63},    {0, 192, -63},  {0, 128, 0},
      {1, 0, 64},   {1, 127, 64},   {1, 128, -64},  {1, 255, -64},
      {2, 0, 0},    {2, 127, -64},  {2, 128, 64},   {2, 255, 0},
      {3, 0, 0},    {3, 127, 63},   {3, 128, 64},   {3, 129, -64},
      {4, 64, 0},   {255, 64, 0},
  };
  for (const Case& c : cases) {
    Instrument instrument{};
    instrument.vibratoType = c.type;
    instrument.vibratoDepth = 64;  // a x 64 >> 6 is a itself
    Channel channel{};
    channel.autoVibratoPosition = c.q;
    ApplyAutoVibrato(&channel, &instrument);
    EXPECT_EQ(channel.periodDelta, c.delta) << int(c.type) << " at " << c.q;
  }
}

TEST(AutoVibratoTest, SweepGrowsFromNothingAndPositionWraps) {
  Instrument instrument{};
  instrument.vibratoType = 1;
  instrument.vibratoDepth = 64;
  instrument.vibratoSweep = 4;
  instrument.vibratoRate = 1;
  Channel channel{};
  std::vector<int32_t> deltas;
  for (int t = 0; t < 6; ++t) {
    channel.periodDelta = 0;
    ApplyAutoVibrato(&channel, &instrument);
    deltas.push_back(channel.periodDelta);
  }
  EXPECT_EQ(deltas, (std::vector<int32_t>{0, 16, 32, 48, 64, 64}));
  EXPECT_EQ(channel.autoVibratoSweep, 4);
  EXPECT_EQ(channel.autoVibratoPosition, 6);
  instrument.vibratoRate = 200;
  channel.autoVibratoPosition = 100;
  ApplyAutoVibrato(&channel, &instrument);
  EXPECT_EQ(channel.autoVibratoPosition, 44);
}

TEST(TremoloTest, ClampsAndWaveforms) {
  struct Case {
    const char* name;
    uint8_t waveforms, depth;
    int8_t pos;
    int32_t volume, delta;
  } cases[] = {
      {"sine up, clamped to 64", 0x00, 15, 16, 60, 4},
      {"sine up", 0x00, 15, 16, 4, 59},
      {"sine down, clamped to 0", 0x00, 15, -16, 10, -10},
      {"waveform 3 is a sine", 0x30, 8, 8, 32, 22},
      {"ramp", 0x10, 64, -1, 32, -7},
      {"square", 0x20, 4, 0, 0, 15},
  };
  for (const Case& c : cases) {
    Channel channel{};
    channel.waveforms = c.waveforms;
    channel.tremoloDepth = c.depth;
    channel.tremoloPosition = c.pos;
    channel.volume = c.volume;
    ApplyTremolo(&channel);
    EXPECT_EQ(channel.volumeDelta, c.delta) << c.name;
    EXPECT_TRUE(channel.updates & UpdateVolume);
  }
  Channel channel{};
  channel.tremoloPosition = 30;
  channel.tremoloSpeed = 15;
  ApplyTremolo(&channel);
  EXPECT_EQ(channel.tremoloPosition, 45 - 64);
}

TEST_F(PlaybackTest, TremorSoundsThreeTicksAndRestsTwoOnTheTicksAfterEachRowsFirst) {
  Start(Song({{.note = C4, .instrument = 1, .effectType = 29, .effectParameter = 0x21},
              {.effectType = 29},
              {.effectType = 29}}));
  std::vector<int> audible;
  for (int t = 0; t < 18; ++t) {
    Tick();
    audible.push_back(player->voices[0].volume > 0);
  }
  // A row's first tick keeps what the tick before left.
  EXPECT_EQ(audible, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0}));
}

// --- envelopes -------------------------------------------------------------

class EnvelopeTest : public ::testing::Test {
 protected:
  void Shape(std::vector<EnvelopePoint> points, uint8_t type, uint8_t sustain = 0, uint8_t loopStart = 0,
             uint8_t loopEnd = 0) {
    for (size_t i = 0; i < points.size(); ++i) instrument.volumePoints[i] = points[i];
    instrument.volumePointCount = static_cast<uint8_t>(points.size());
    instrument.volumeType = type;
    instrument.volumeSustain = sustain;
    instrument.volumeLoopStart = loopStart;
    instrument.volumeLoopEnd = loopEnd;
    ResetChannelFromSample(&channel, &SilentSample);
  }

  std::vector<int32_t> Steps(int count) {
    std::vector<int32_t> values;
    for (int i = 0; i < count && !channel.volEnvDone; ++i) {
      StepEnvelope(&channel, VolumeEnvelope(&instrument), VolumeEnvelopeState(&channel), UpdateVolume);
      values.push_back(channel.volEnvValue);
    }
    return values;
  }

  Instrument instrument{};
  Channel channel{};
};

TEST_F(EnvelopeTest, SustainHoldsUntilKeyOff) {
  Shape({{0, 64}, {4, 32}, {8, 0}}, EnvelopeOn | EnvelopeSustain, 1);
  EXPECT_EQ(Steps(8), (std::vector<int32_t>{64, 56, 48, 40, 32, 32, 32, 32}));
  channel.keyReleased = 1;
  EXPECT_EQ(Steps(10), (std::vector<int32_t>{32, 24, 16, 8, 0}));
  EXPECT_EQ(channel.volEnvDone, 1);
}

TEST_F(EnvelopeTest, LoopNeverFinishes) {
  Shape({{0, 0}, {2, 64}, {4, 32}, {6, 16}, {8, 0}}, EnvelopeOn | EnvelopeLoop, 0, 1, 3);
  std::vector<int32_t> values = Steps(100);
  ASSERT_EQ(values.size(), 100u);
  EXPECT_EQ(channel.volEnvDone, 0);
  for (size_t i = 10; i + 4 < values.size(); ++i) {
    EXPECT_EQ(values[i], values[i + 4]) << i;
    EXPECT_TRUE(values[i] >= 16 && values[i] <= 64) << i;
  }
}

TEST_F(EnvelopeTest, LastPointEndsIt) {
  Shape({{0, 10}, {3, 40}}, EnvelopeOn);
  EXPECT_EQ(Steps(10), (std::vector<int32_t>{10, 20, 30, 40}));
  EXPECT_EQ(channel.volEnvDone, 1);
}

// Points that go back in time or above 64 come from damaged files: the
// envelope must still end and stay within 0..64.
TEST_F(EnvelopeTest, DamagedPointsStayBounded) {
  Shape({{0, 0}, {10, 200}, {5, 64}, {5, 65535}}, EnvelopeOn);
  std::vector<int32_t> values = Steps(1000);
  EXPECT_EQ(channel.volEnvDone, 1);
  for (int32_t value : values) EXPECT_TRUE(value >= 0 && value <= 64) << value;
}

TEST_F(PlaybackTest, SetEnvelopePosition) {
  struct Case {
    uint8_t position;
    int32_t value;
    uint8_t done;
  } cases[] = {{5, 32, 0}, {0, 64, 0}, {10, 0, 0}, {20, 0, 1}};
  for (const Case& c : cases) {
    XmModule song = Song({{.note = C4, .instrument = 1, .effectType = 21, .effectParameter = c.position}});
    song.instruments[0].volume = XmEnvelope{.points = {{0, 64}, {10, 0}}, .type = 1};
    Start(song);
    Tick();
    EXPECT_EQ(player->channels[0].volEnvValue, c.value) << int(c.position);
    EXPECT_EQ(player->channels[0].volEnvDone, c.done) << int(c.position);
  }
  // A first point far from tick 0 (a damaged file): the position lies before
  // it, and the long slope toward the next point must stay within 0..64.
  XmModule song = Song({{.note = C4, .instrument = 1, .effectType = 21, .effectParameter = 0}});
  song.instruments[0].volume = XmEnvelope{.points = {{60000, 0}, {60001, 64}}, .type = 1};
  Start(song);
  for (int t = 0; t < 3000; ++t) {
    Tick();
    ASSERT_TRUE(player->channels[0].volEnvValue >= 0 && player->channels[0].volEnvValue <= 64) << t;
  }
}

// --- periods, frequencies and the voice -------------------------------------

TEST(PeriodTest, AmigaPeriods) {
  struct Case {
    int32_t note, finetune, period;
  } cases[] = {{48, 0, 1712}, {48, 64, 1664}, {48, -64, 1762}, {60, 0, 856}, {0, 0, 27392}};
  for (const Case& c : cases) EXPECT_EQ(AmigaPeriod(c.note, c.finetune), c.period) << c.note << "," << c.finetune;
}

// The tables the channels read hold exactly what the expressions give,
// and past them the expressions answer; a player's kept frequencies are
// the ones worked out, whatever order they are asked for in.
TEST(PeriodTest, TablesHoldWhatTheExpressionsGive) {
  for (int32_t pos = -80; pos < 80; ++pos) ASSERT_EQ(SineAmplitude(pos), ComputeSineAmplitude(pos)) << pos;
  for (int32_t q = -10; q < 270; ++q) ASSERT_EQ(AutoVibratoSine(q), ComputeAutoVibratoSine(q)) << q;
  auto known = std::make_unique<FrequencyCache>();
  for (int32_t period : {4608, -1, 0, 7680, 4608, FrequencyCache::Periods, 123, 123}) {
    EXPECT_EQ(LinearFrequency(*known, period), LinearFrequency(period)) << period;
  }
}

TEST(PeriodTest, FrequenciesAndSteps) {
  EXPECT_EQ(LinearFrequency(4608), 8363);
  EXPECT_EQ(LinearFrequency(3840), 16726);
  EXPECT_EQ(LinearFrequency(7680), 522);
  EXPECT_EQ(AmigaFrequency(1712), 8362);
  EXPECT_EQ(AmigaFrequency(856), 16725);

  struct Case {
    int64_t frequency;
    int32_t step;
    uint32_t fraction;
  } cases[] = {
      {8363, 0, 814485521u},
      {44100, 1, 0},
      {88200 + 22050, 2, 0x80000000u},
      {99, 0, 9739154u},  // below 100 Hz plays at 100 Hz
      {-500, 0, 9739154u},
  };
  for (const Case& c : cases) {
    Voice voice{};
    SetVoiceStep(&voice, c.frequency);
    EXPECT_EQ(voice.step, c.step) << c.frequency;
    EXPECT_EQ(voice.stepFraction, c.fraction) << c.frequency;
  }
  // Periods slid far beyond any note step no further than the ceiling.
  Voice voice{};
  SetVoiceStep(&voice, LinearFrequency(-2000000000));
  EXPECT_EQ(voice.step, MaxStepValues);
  EXPECT_EQ(voice.stepFraction, 0u);
  SetVoiceStep(&voice, LinearFrequency(2000000000));
  EXPECT_EQ(voice.step, 0);
}

class UpdateVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearVoices(*player);
    player->module = &module;
    module.flags = LinearFrequencies;
    player->position.globalVolume = 64;
    sample.length = sample.loopLength = 100;
    sample.volume = 64;
    sample.loopType = NoLoop;
    ResetChannelFromSample(&channel, &sample);
    channel.voice = &player->voices[3];
    channel.period = 4608;
  }
  Module module{};
  Sample sample{};
  Channel channel{};
  PlayerPtr player = NewPlayer();
};

TEST_F(UpdateVoiceTest, VolumeFormula) {
  struct Case {
    int32_t volume, envelope, fadeout, global, voiceVolume;
  } cases[] = {
      {64, 64, 65536, 64, 127}, {32, 64, 65536, 64, 63}, {64, 64, 65536, 32, 63},
      {64, 32, 32768, 64, 31},  {64, 0, 65536, 64, 0},   {0, 64, 65536, 64, 0},
  };
  for (const Case& c : cases) {
    channel.volume = c.volume;
    channel.volEnvValue = c.envelope;
    channel.fadeoutVolume = c.fadeout;
    player->position.globalVolume = c.global;
    channel.updates = UpdateVolume;
    UpdateVoice(*player, &channel, &sample);
    EXPECT_EQ(player->voices[3].volume, c.voiceVolume) << c.volume << " " << c.envelope << " " << c.global;
  }
}

TEST_F(UpdateVoiceTest, PanningEnvelopeAndStereoSides) {
  // Each side's share of the panning, 0..255; at full volume a side's gain
  // is 128 units (of 1/255 / 256) per step of its share.
  struct Case {
    int32_t panning, envelope, voicePanning, left, right;
  } cases[] = {
      {128, 32, 128, 127, 128}, {128, 64, 255, 0, 255}, {128, 0, 0, 255, 0},
      {0, 64, 0, 255, 0},       {255, 0, 255, 0, 255},  {64, 64, 128, 127, 128},
      {300, 32, 255, 0, 255},   {-20, 32, 0, 255, 0},  // the column's slides leave it unclamped
  };
  for (const Case& c : cases) {
    channel.panning = c.panning;
    channel.panEnvValue = c.envelope;
    channel.updates = UpdateVolume | UpdatePanning;
    UpdateVoice(*player, &channel, &sample);
    EXPECT_EQ(player->voices[3].panning, c.voicePanning) << c.panning << " " << c.envelope;
    EXPECT_EQ(player->voices[3].targetLeft, 128 * c.left) << c.panning << " " << c.envelope;
    EXPECT_EQ(player->voices[3].targetRight, 128 * c.right) << c.panning << " " << c.envelope;
  }
  // The volume update alone also sends panning 255 to the right only.
  player->voices[3].panning = 255;
  channel.updates = UpdateVolume;
  UpdateVoice(*player, &channel, &sample);
  EXPECT_EQ(player->voices[3].targetLeft, 0);
  EXPECT_EQ(player->voices[3].targetRight, 128 * 255);
}

TEST_F(UpdateVoiceTest, StartOffsetBeyondTheLoopEndIsDropped) {
  struct Case {
    int32_t offset;
    uint32_t position;
  } cases[] = {{50, 50}, {99, 99}, {100, 0}, {5000, 0}};
  for (const Case& c : cases) {
    ClearVoices(*player);
    channel.voice = &player->voices[3];
    player->voices[3].startOffset = c.offset;
    channel.updates = StartNote;
    UpdateVoice(*player, &channel, &sample);
    EXPECT_EQ(player->voices[3].sample, &sample);
    EXPECT_EQ(player->voices[3].position, c.position) << c.offset;
    EXPECT_EQ(player->voices[3].startOffset, 0);
  }
}

TEST_F(UpdateVoiceTest, FrequencyWithEachTable) {
  struct Case {
    uint16_t flags;
    int32_t period, delta;
    uint32_t fraction;
  } cases[] = {
      {LinearFrequencies, 4608, 0, 814485521u},
      {LinearFrequencies, 4672, 64, 814485521u},  // a positive offset raises the pitch
      {0, 1712, 0, 814388129u},
      {0, 1700, 12, 814388129u},
  };
  for (const Case& c : cases) {
    module.flags = c.flags;
    channel.period = c.period;
    channel.periodDelta = c.delta;
    channel.updates = UpdateFrequency;
    UpdateVoice(*player, &channel, &sample);
    EXPECT_EQ(player->voices[3].stepFraction, c.fraction) << c.period;
  }
  // A period sum of 0 leaves the step alone.
  module.flags = 0;
  channel.period = 10;
  channel.periodDelta = -10;
  channel.updates = UpdateFrequency;
  UpdateVoice(*player, &channel, &sample);
  EXPECT_EQ(player->voices[3].stepFraction, 814388129u);
}

}  // namespace
