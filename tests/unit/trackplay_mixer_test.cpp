#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "trackplay/player.hpp"
#include "trackplay/song_length.hpp"
#include "trackplay/voice_blocks.hpp"
#include "trackplay_playback.hpp"

namespace {

using playback::PlaybackTest;
using playback::Song;

constexpr uint8_t C4 = 49;

// A sample over owned values, with the spare values the reader leaves.
struct OwnedSample {
  std::vector<int16_t> values;
  Sample sample{};

  OwnedSample(std::vector<int16_t> v, uint8_t loopType, uint32_t loopStart, uint32_t loopLength)
      : values(std::move(v)) {
    sample.length = static_cast<uint32_t>(values.size());
    values.resize(values.size() + SpareSampleValues, 0);
    sample.data = values.data();
    sample.loopType = loopType;
    sample.loopStart = loopStart;
    sample.loopLength = loopLength;
    sample.bits = 16;
  }
};

// Voice 0 of the player alone, at full gain on both sides with no ramp to run.
Voice* LoneVoice(Player& player, const Sample* sample, uint32_t position, int32_t step, uint32_t stepFraction = 0) {
  ClearVoices(player);
  Voice* voice = &player.voices[0];
  voice->sample = sample;
  voice->position = position;
  voice->step = step;
  voice->stepFraction = stepFraction;
  voice->direction = Forward;
  voice->volume = 127;
  voice->targetLeft = voice->targetRight = voice->rampTargetLeft = voice->rampTargetRight = 127 * 256;
  voice->currentLeft = voice->currentRight = 127 * 256;
  return voice;
}

// Voice 1 as a copy of the given voice, faded to nothing: it is only moved
// on, never mixed, and must keep the same place as the one heard.
Voice* FadedTwin(Player& player, const Voice& heard) {
  Voice* faded = &player.voices[1];
  *faded = heard;
  faded->index = 1;
  faded->targetLeft = faded->targetRight = faded->rampTargetLeft = faded->rampTargetRight = 0;
  faded->currentLeft = faded->currentRight = 0;
  return faded;
}

TEST(MixVoicesTest, ForwardLoopWrapsByItsLength) {
  PlayerPtr player = NewPlayer();
  OwnedSample tone(std::vector<int16_t>(1200, 500), ForwardLoop, 1000, 100);
  Voice* voice = LoneVoice(*player, &tone.sample, 1095, 3);
  std::vector<float> out(2 * 2);
  MixVoices(*player, out.data(), 2);  // 1095, 1098, then 1101 is past the end at 1100
  EXPECT_EQ(voice->position, 1001u);
  EXPECT_EQ(voice->sample, &tone.sample);
  MixVoices(*player, out.data(), 2);
  EXPECT_EQ(voice->position, 1007u);
}

TEST(MixVoicesTest, PingPongStaysInsideItsLoopBothWays) {
  PlayerPtr player = NewPlayer();
  std::vector<int16_t> values(1200);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int16_t>(i < 1000 || i > 1100 ? 30000 : 100);
  // The reader repeats a ping-pong loop's last value just past its end.
  OwnedSample tone(values, PingPongLoop, 1000, 100);
  Voice* voice = LoneVoice(*player, &tone.sample, 1000, 3, 0x9000'0000u);
  int turns = 0;
  int32_t direction = voice->direction;
  std::vector<float> out(2 * 7);
  for (int call = 0; call < 400; ++call) {
    std::fill(out.begin(), out.end(), 0.0f);
    MixVoices(*player, out.data(), 7);
    ASSERT_GE(voice->position, 1000u) << call;
    ASSERT_LT(voice->position, 1100u) << call;
    // Only the loop's values are ever heard: 100 at gain 127/255.
    for (float f : out) ASSERT_NEAR(f, 100.0f * 127 / 255, 0.01f) << call;
    if (voice->direction != direction) ++turns;
    direction = voice->direction;
  }
  EXPECT_GT(turns, 10);
}

TEST(MixVoicesTest, OneShotEndsAndFallsSilent) {
  PlayerPtr player = NewPlayer();
  OwnedSample tone(std::vector<int16_t>(100, 1000), NoLoop, 0, 100);
  Voice* voice = LoneVoice(*player, &tone.sample, 0, 1);
  std::vector<float> out(2 * 300, 0.0f);
  MixVoices(*player, out.data(), 150);
  MixVoices(*player, out.data() + 2 * 150, 150);
  EXPECT_EQ(voice->sample, nullptr);
  EXPECT_GT(out[2 * 98], 400.0f);
  for (int frame = 100; frame < 300; ++frame) ASSERT_EQ(out[2 * frame], 0.0f) << frame;
  // A silent stand-in ends without reading anything.
  voice = LoneVoice(*player, &SilentSample, 0, 1);
  MixVoices(*player, out.data(), 10);
  EXPECT_EQ(voice->sample, nullptr);
}

TEST(MixVoicesTest, RampReachesItsTargetInExactly128Frames) {
  PlayerPtr player = NewPlayer();
  OwnedSample tone(std::vector<int16_t>(64, 1000), ForwardLoop, 0, 64);
  for (int32_t chunk : {1, 50, 128, 500}) {
    Voice* voice = LoneVoice(*player, &tone.sample, 0, 1);
    voice->currentLeft = voice->currentRight = 0;  // a note starting from silence
    voice->targetRight = 0;                        // and all to the left
    std::vector<float> out(2 * 600, 0.0f);
    for (int32_t done = 0; done < 600; done += chunk) {
      MixVoices(*player, out.data() + 2 * done, std::min(chunk, 600 - done));
      if (done + chunk == 127) {
        EXPECT_EQ(voice->rampFrames, 1);
      }
    }
    EXPECT_EQ(voice->rampFrames, 0) << chunk;
    EXPECT_EQ(voice->currentLeft, 127 * 256) << chunk;
    EXPECT_EQ(voice->currentRight, 0) << chunk;
    const float full = 1000.0f * 127 / 255;
    EXPECT_EQ(out[0], 0.0f);
    for (int frame = 1; frame < 128; ++frame) {
      ASSERT_GT(out[2 * frame], out[2 * frame - 2]) << chunk << " " << frame;
      ASSERT_LT(out[2 * frame], full) << chunk << " " << frame;
    }
    for (int frame = 128; frame < 600; ++frame) ASSERT_FLOAT_EQ(out[2 * frame], full) << chunk << " " << frame;
    for (int frame = 0; frame < 600; ++frame) ASSERT_EQ(out[2 * frame + 1], 0.0f);
  }
}

// A voice faded to nothing is moved on a whole call at a time, a heard one
// pass by pass: with the same sample, step and start they must stay at the
// same place through wraps, ping-pong turns both ways and the end of a
// one-shot sample, whatever the call's length.
TEST(MixVoicesTest, FadedVoiceMovesOnLikeAHeardOne) {
  struct Case {
    const char* name;
    uint8_t loopType;
    uint32_t loopStart, loopLength, position;
    int32_t step;
    uint32_t stepFraction;
    int32_t direction;
  };
  const Case cases[] = {
      {"ping-pong from before the loop", PingPongLoop, 100, 150, 10, 2, 0x7654'3210u, Forward},
      {"ping-pong going back", PingPongLoop, 100, 150, 200, 0, 0x9000'0000u, Backward},
      {"ping-pong past the loop's end", PingPongLoop, 100, 150, 280, 1, 0x1234'5678u, Forward},
      {"ping-pong, steps of many loops", PingPongLoop, 100, 150, 120, 40, 0x0000'0001u, Forward},
      {"forward loop", ForwardLoop, 100, 150, 0, 1, 0x8000'0000u, Forward},
      {"forward loop from past its end", ForwardLoop, 40, 60, 150, 0, 0x4000'0000u, Forward},
      {"forward loop ending on a boundary", ForwardLoop, 100, 150, 100, 1, 0, Forward},
      {"one-shot", NoLoop, 0, 300, 0, 1, 0x2000'0000u, Forward},
      {"standing still", ForwardLoop, 100, 150, 120, 0, 0, Forward},
  };
  for (const Case& c : cases) {
    for (int32_t frames : {1, 7, 97, 884}) {
      PlayerPtr player = NewPlayer();
      OwnedSample tone(std::vector<int16_t>(300, 700), c.loopType, c.loopStart, c.loopLength);
      Voice* heard = LoneVoice(*player, &tone.sample, c.position, c.step, c.stepFraction);
      heard->direction = c.direction;
      Voice* faded = FadedTwin(*player, *heard);
      std::vector<float> out(2 * static_cast<size_t>(frames));
      for (int call = 0; call < 40; ++call) {
        std::fill(out.begin(), out.end(), 0.0f);
        MixVoices(*player, out.data(), frames);
        ASSERT_EQ(faded->sample, heard->sample) << c.name << ", " << frames << " frames, call " << call;
        ASSERT_EQ(faded->position, heard->position) << c.name << ", " << frames << " frames, call " << call;
        ASSERT_EQ(faded->positionFraction, heard->positionFraction) << c.name << ", " << frames << " frames";
        ASSERT_EQ(faded->direction, heard->direction) << c.name << ", " << frames << " frames, call " << call;
        // Heard (the last value leans toward the zero after the data).
        if (heard->sample != nullptr) {
          ASSERT_GT(out[0], 0.0f) << c.name << ", call " << call;
        }
      }
    }
  }
}

// Samples longer than 2^24 values with their loops at the very end, played
// at the largest step a voice can hold and at the smallest there is. Voice 0
// is heard; voice 1, faded out, must keep the same place. Every value is
// 1000, the first spare one too, so a frame that reads anywhere else shows;
// the sanitizers catch a read outside the data.
TEST(MixVoicesTest, ExtremeStepsStayInsideLongSamples) {
  constexpr uint32_t Length = (1u << 24) + 3000;
  constexpr uint32_t FarEnd = 0xFFFF'FF00u;  // 256 of the smallest steps before the end
  struct Case {
    const char* name;
    uint8_t loopType;
    uint32_t loopStart;
    int32_t step;
    uint32_t stepFraction;
    uint32_t position;
    uint32_t positionFraction;
    int32_t heardFrames;  // a one-shot's; loops are heard throughout
  } cases[] = {
      // The ceiling of 4096 values a frame reads values 0, 4096, ..., 2^24.
      {"ping-pong of 2, huge", PingPongLoop, Length - 2, INT32_MAX, ~0u, 0, 0, 0},
      {"forward loop, huge", ForwardLoop, Length - 2999, INT32_MAX, ~0u, 0, 0, 0},
      {"one-shot, huge", NoLoop, 0, INT32_MAX, ~0u, 0, 0, 4097},
      {"ping-pong of 2, tiny", PingPongLoop, Length - 2, 0, 1, Length - 1, FarEnd, 0},
      {"forward loop, tiny", ForwardLoop, Length - 2999, 0, 1, Length - 1, FarEnd, 0},
      {"one-shot, tiny", NoLoop, 0, 0, 1, Length - 1, FarEnd, 256},
  };
  PlayerPtr player = NewPlayer();
  for (const Case& c : cases) {
    OwnedSample tone(std::vector<int16_t>(Length, 1000), c.loopType, c.loopStart, Length - c.loopStart);
    tone.values[Length] = 1000;
    Voice* heard = LoneVoice(*player, &tone.sample, c.position, c.step, c.stepFraction);
    heard->positionFraction = c.positionFraction;
    Voice* faded = FadedTwin(*player, *heard);
    std::vector<float> out(2 * BlockFrames);
    int32_t heardFrames = 0;
    bool inLoop = false;  // once there, a looped voice stays in its loop
    for (int block = 0; block < 12; ++block) {
      std::fill(out.begin(), out.end(), 0.0f);
      MixVoices(*player, out.data(), BlockFrames);
      for (int32_t frame = 0; frame < BlockFrames; ++frame) {
        if (out[2 * frame] == 0.0f) continue;
        ASSERT_FLOAT_EQ(out[2 * frame], 1000.0f * 127 / 255) << c.name << " " << block << " " << frame;
        ++heardFrames;
      }
      ASSERT_EQ(faded->sample, heard->sample) << c.name << " " << block;
      if (heard->sample == nullptr) continue;
      ASSERT_LT(heard->position, Length) << c.name << " " << block;
      if (inLoop) {
        ASSERT_GE(heard->position, c.loopStart) << c.name << " " << block;
      }
      inLoop = c.loopType != NoLoop && heard->position >= c.loopStart;
      ASSERT_EQ(faded->position, heard->position) << c.name << " " << block;
      ASSERT_EQ(faded->positionFraction, heard->positionFraction) << c.name << " " << block;
      ASSERT_EQ(faded->direction, heard->direction) << c.name << " " << block;
    }
    EXPECT_EQ(heardFrames, c.heardFrames != 0 ? c.heardFrames : 12 * BlockFrames) << c.name;
    EXPECT_EQ(inLoop, c.loopType != NoLoop) << c.name;
    ClearVoices(*player);
  }
}

// At the lowest pitch, 100 Hz, a one-shot of 100 values lasts a second and
// is heard to its last value: 100 x 2^32 / 9739154 = 44100.004 steps, so
// frames 0 to 44100 all read it.
TEST(MixVoicesTest, LowPitchOneShotPlaysToItsLastValue) {
  PlayerPtr player = NewPlayer();
  OwnedSample tone(std::vector<int16_t>(100, 1000), NoLoop, 0, 100);
  Voice* voice = LoneVoice(*player, &tone.sample, 0, 0, 9739154u);
  std::vector<float> out(2 * BlockFrames);
  int32_t heard = 0;
  for (int block = 0; block < 52; ++block) {
    std::fill(out.begin(), out.end(), 0.0f);
    MixVoices(*player, out.data(), BlockFrames);
    for (int32_t frame = 0; frame < BlockFrames; ++frame) heard += out[2 * frame] != 0.0f ? 1 : 0;
  }
  EXPECT_EQ(heard, 44101);
  EXPECT_EQ(voice->sample, nullptr);
}

TEST(ConvertBlockTest, RoundsHalfToEvenAndClamps) {
  const float source[] = {40000.0f, -40000.0f, 2.5f, 3.5f, -2.5f, 0.49f, 32767.4f, -32768.6f};
  const int16_t expected[] = {32767, -32768, 2, 4, -2, 0, 32767, -32768};
  int16_t destination[8] = {};
  ConvertBlock(destination, source, 4);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(destination[i], expected[i]) << source[i];
}

TEST(PlayingBlockTest, KeepsCountingAcrossTheWrapOfTheDevicesCounter) {
  // Readings one block apart, from 40 blocks before the counter wraps to
  // 40 after: the block played moves on by exactly one each time.
  constexpr uint32_t BlockBytes = BlockFrames * BytesPerFrame;
  uint64_t start = (uint64_t{1} << 32) - 40 * uint64_t{BlockBytes} + 4 * 123;
  PlayedBytes played{start, static_cast<uint32_t>(start)};
  int32_t block = PlayingBlock(&played, static_cast<uint32_t>(start));
  for (int i = 1; i <= 80; ++i) {
    int32_t next = PlayingBlock(&played, static_cast<uint32_t>(start + static_cast<uint64_t>(i) * BlockBytes));
    ASSERT_EQ(next, (block + 1) % RingBlocks) << i;
    block = next;
  }
}

// Ticks played so far from the song's start, while it stays in its first pattern.
int32_t TicksPlayed(const SongPosition& at) { return at.row * at.speed + at.tick; }

class FillBlockTest : public PlaybackTest {
 protected:
  // The song at its start on a player with rings, as the output starts it.
  Module* Begin(const XmModule& song) {
    Module* m = Start(song);
    if (m == nullptr) return nullptr;
    EXPECT_TRUE(StartPlayer(*player, m));
    return player->waveRing != nullptr ? m : nullptr;
  }
  // The next `blocks` blocks, as they land in the wave ring.
  std::vector<int16_t> Render(int blocks) {
    std::vector<int16_t> sound;
    for (int b = 0; b < blocks; ++b) {
      int32_t block = player->writeBlock;
      FillBlock(*player);
      const int16_t* frames = player->waveRing + block * BlockFrames * OutputChannels;
      sound.insert(sound.end(), frames, frames + BlockFrames * OutputChannels);
    }
    return sound;
  }
};

TEST_F(FillBlockTest, TicksRunOnAcrossBlocks) {
  Module* m = Begin(Song({{.note = C4, .instrument = 1}}, 1, 64));
  ASSERT_NE(m, nullptr);
  const SongPosition& at = player->position;
  FillBlock(*player);  // 125 BPM: a tick of 882 frames and 2 of the next
  EXPECT_EQ(at.samplesPerTick, 882);
  EXPECT_EQ(TicksPlayed(at), 2);
  EXPECT_EQ(at.samplesLeftInTick, 880);
  EXPECT_EQ(player->writeBlock, 1);
  for (int b = 1; b < RingBlocks; ++b) FillBlock(*player);
  EXPECT_EQ(player->writeBlock, 0);
  EXPECT_EQ(TicksPlayed(at), 101);  // 88400 frames = 100 ticks and 200 frames
  EXPECT_EQ(at.samplesLeftInTick, 101 * 882 - RingFrames);
}

TEST_F(FillBlockTest, HardPanningFeedsOneSideOnly) {
  struct Case {
    uint8_t panning;
    int silentSide;
  } cases[] = {{0xFF, 0}, {0x00, 1}};
  for (const Case& c : cases) {
    Module* m = Begin(Song({{.note = C4, .instrument = 1, .effectType = 8, .effectParameter = c.panning}}));
    ASSERT_NE(m, nullptr);
    for (int b = 0; b < 5; ++b) FillBlock(*player);
    int loud = 0;
    for (int frame = 0; frame < 5 * BlockFrames; ++frame) {
      ASSERT_EQ(player->waveRing[2 * frame + c.silentSide], 0) << frame;
      if (player->waveRing[2 * frame + 1 - c.silentSide] != 0) ++loud;
    }
    EXPECT_GT(loud, 4 * BlockFrames) << int{c.panning};
  }
}

TEST_F(FillBlockTest, TheSameModuleRendersToTheSameBytes) {
  XmModule song = Song({{.note = C4, .instrument = 1},
                                  {.note = C4 + 7, .instrument = 1, .volume = 0x30},
                                  {},
                                  {.note = 97}},
                                 2, 8);
  std::vector<int16_t> first;
  for (int run = 0; run < 2; ++run) {
    ASSERT_NE(Begin(song), nullptr);
    std::vector<int16_t> sound = Render(3 * RingBlocks);
    if (run == 0) {
      first = sound;
      EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](int16_t v) { return v != 0; }));
    } else {
      EXPECT_TRUE(sound == first);
    }
  }
}

// A player started again keeps nothing of the song before: not its voices
// (some still fading on partners), channels, tick or place in the ring.
TEST_F(FillBlockTest, StartingAgainForgetsTheLastSong) {
  XmModule tune = Song({{.note = C4, .instrument = 1}, {}, {.note = C4 + 5, .instrument = 1}}, 1, 4);
  ASSERT_NE(Begin(tune), nullptr);
  std::vector<int16_t> fresh = Render(RingBlocks / 2);

  XmModule other = Song({{.note = C4 + 3, .instrument = 1, .effectType = 8, .effectParameter = 0x10},
                         {.note = C4 + 9, .instrument = 1, .volume = 0x20},
                         {.note = C4 + 1, .instrument = 1, .effectType = 4, .effectParameter = 0x48},
                         {.note = 97}},
                        2, 2);
  ASSERT_NE(Begin(other), nullptr);
  Render(37);  // mid-ring, mid-tick
  ASSERT_NE(Begin(tune), nullptr);
  EXPECT_EQ(player->writeBlock, 0);
  EXPECT_TRUE(Render(RingBlocks / 2) == fresh);
}

// One loaded module played by two players at once, block about block and
// one of them some blocks behind, sounds in each as it does played alone:
// the module holds nothing of a play, the finetune E5x gives, the global
// volume and its slide memory, tempo and position included.
TEST_F(FillBlockTest, TwoPlayersOfOneModuleSoundAsOneAlone) {
  XmModule song = Song({{.note = C4, .instrument = 1, .effectType = 0xE, .effectParameter = 0x5C},
                        {.note = C4 + 4, .instrument = 1, .effectType = 17, .effectParameter = 0x03},
                        {.note = C4 + 7, .instrument = 1, .effectType = 0xF, .effectParameter = 0x90},
                        {.effectType = 16, .effectParameter = 0x30},
                        {.note = C4, .instrument = 1, .effectType = 0xE, .effectParameter = 0xE1},
                        {.note = 97, .effectType = 0xF, .effectParameter = 3}},
                       2, 12);
  const Module* m = Start(song);
  ASSERT_NE(m, nullptr);
  constexpr int Blocks = 3 * RingBlocks;
  constexpr int Lag = 7;
  std::vector<float> mix(BlockFrames * OutputChannels);
  auto render = [&](Player& p, std::vector<int16_t>& sound, int block) {
    MixBlock(p, mix.data(), sound.data() + static_cast<size_t>(block) * BlockFrames * OutputChannels);
  };
  const size_t values = static_cast<size_t>(Blocks) * BlockFrames * OutputChannels;

  std::vector<int16_t> alone(values);
  PlayerPtr single = NewPlayer();
  ResetPlayer(*single, m);
  for (int b = 0; b < Blocks; ++b) render(*single, alone, b);
  ASSERT_TRUE(std::any_of(alone.begin(), alone.end(), [](int16_t v) { return v != 0; }));

  std::vector<int16_t> first(values), second(values);
  PlayerPtr one = NewPlayer(), other = NewPlayer();
  ResetPlayer(*one, m);
  ResetPlayer(*other, m);
  for (int b = 0; b < Blocks + Lag; ++b) {
    if (b < Blocks) render(*one, first, b);
    if (b >= Lag) render(*other, second, b - Lag);
  }
  EXPECT_TRUE(first == alone);
  EXPECT_TRUE(second == alone);
}

// The song mixed voice by voice (as the renderer's channel files are) adds
// up to the whole mix to the last bit: notes cut onto partners mid-block,
// ramps, panning and tempo changes on three channels.
TEST_F(FillBlockTest, VoicesMixedApartAddUpToTheBlock) {
  XmModule song = Song({{.note = C4, .instrument = 1, .effectType = 8, .effectParameter = 0x20},
                        {.note = C4 + 4, .instrument = 1, .volume = 0x28},
                        {.note = C4 + 7, .instrument = 1, .effectType = 4, .effectParameter = 0x46},
                        {.note = C4 + 2, .instrument = 1, .effectType = 0xF, .effectParameter = 0x97},
                        {.volume = 0xA4},
                        {.note = 97},
                        {.note = C4 + 12, .instrument = 1, .effectType = 0xE, .effectParameter = 0xC3},
                        {},
                        {.note = C4, .instrument = 1}},
                       3, 3);
  ASSERT_NE(Start(song), nullptr);
  PlayerPtr apart = NewPlayer();
  ResetPlayer(*apart, module.get());
  std::vector<float> whole(VoiceBlockValues), summed(VoiceBlockValues);
  std::vector<float> voices(static_cast<size_t>(VoiceCount) * VoiceBlockValues);
  std::vector<int16_t> sound(VoiceBlockValues);
  int sounding = 0;
  for (int b = 0; b < 60; ++b) {
    MixBlock(*player, whole.data(), sound.data());
    const uint64_t sounded = MixBlockByVoice(*apart, voices.data());
    AddVoices(voices.data(), sounded, summed.data());
    ASSERT_EQ(std::memcmp(whole.data(), summed.data(), whole.size() * sizeof(float)), 0) << "block " << b;
    sounding = std::max(sounding, std::popcount(sounded));
  }
  EXPECT_GE(sounding, 4);  // partners took over
}

// A player asked for another rate counts ticks and steps through samples
// in its frames: the same song, as long and as high, at 48000 Hz.
TEST_F(FillBlockTest, AnotherRateKeepsTempoAndPitch) {
  XmModule song = Song({{.note = C4, .instrument = 1}}, 1, 4);
  ASSERT_NE(Start(song), nullptr);
  TickModule(*player);
  const Voice plain = player->voices[0];
  ASSERT_NE(plain.sample, nullptr);
  const SongLength atPlain = MeasureSong(module.get(), 1, ~0ull);
  player->outputRate = 48000;
  ResetPlayer(*player, module.get());
  TickModule(*player);
  EXPECT_EQ(player->position.samplesPerTick, 48000 * 5 / (2 * 125));
  const Voice& fast = player->voices[0];
  ASSERT_NE(fast.sample, nullptr);
  const double stepPlain = plain.step + plain.stepFraction / 4294967296.0;
  const double step = fast.step + fast.stepFraction / 4294967296.0;
  EXPECT_NEAR(step * 48000, stepPlain * OutputRate, 1e-3 * stepPlain * OutputRate);
  const SongLength at48 = MeasureSong(module.get(), 1, ~0ull, 48000);
  EXPECT_EQ(at48.frames, atPlain.frames / 882 * 960);
}

// --- levels heard ------------------------------------------------------------

constexpr int16_t HeldValue = 30000;
constexpr double Silent = -INFINITY;

// One channel playing a looped sound that holds one value, so every frame
// of the render is that value times the gain of its side.
XmModule HeldSong(std::vector<XmCell> cells, uint8_t panning = 128) {
  XmModule song = Song(std::move(cells), 1, 32);
  XmSample held{.values = std::vector<int16_t>(64, HeldValue), .bits = 16, .loop = 1, .loopStart = 0,
                .loopLength = 64, .panning = panning};
  song.instruments = {XmInstrument{.samples = {held}}};
  return song;
}

struct Level {
  double left, right;
};

double Db(double level, double reference) { return level == 0 ? Silent : 20 * std::log10(level / reference); }

class LevelTest : public FillBlockTest {
 protected:
  // Each tick's level on both sides, over its frames after the ramp that a
  // gain change at the tick starts.
  std::vector<Level> TickLevels(const XmModule& song, int ticks) {
    Module* m = Begin(song);
    if (m == nullptr) return {};
    const int32_t frames = player->position.samplesPerTick;
    std::vector<int16_t> sound = Render((ticks * frames + BlockFrames - 1) / BlockFrames);
    std::vector<Level> levels;
    for (int t = 0; t < ticks; ++t) {
      Level sum{0, 0};
      for (int32_t f = t * frames + RampLength; f < (t + 1) * frames; ++f) {
        sum.left += sound[2 * f];
        sum.right += sound[2 * f + 1];
      }
      levels.push_back({sum.left / (frames - RampLength), sum.right / (frames - RampLength)});
    }
    return levels;
  }
};

void ExpectDb(double level, double reference, double expected, const std::string& what) {
  if (expected == Silent) {
    EXPECT_EQ(level, 0.0) << what;
  } else {
    EXPECT_NEAR(Db(level, reference), expected, 0.1) << what;
  }
}

// A note at row 0, a key-off at row 2 (tick 12). One point is a constant
// envelope at its height: the key-off does not cut the note, the fadeout
// still runs. Levels in dB against the same note without envelopes.
TEST_F(LevelTest, OnePointEnvelopesHoldThroughKeyOff) {
  const double hardLeft = 20 * std::log10(255.0 / 127);  // all of the sound on the side that had 127/255
  const double hardRight = 20 * std::log10(255.0 / 128);
  struct Case {
    const char* name;
    XmEnvelope volume, panning;
    uint16_t fadeout;
    Level before, after, late;  // ticks 2, 20 and 50
  } cases[] = {
      {"no envelope: key-off cuts", {}, {}, 0, {0, 0}, {Silent, Silent}, {Silent, Silent}},
      {"one point, switched off: cuts", {.points = {{0, 64}}}, {}, 0, {0, 0}, {Silent, Silent}, {Silent, Silent}},
      {"switched on without points: cuts", {.type = 1}, {}, 0, {0, 0}, {Silent, Silent}, {Silent, Silent}},
      {"one point at 64 holds", {.points = {{0, 64}}, .type = 1}, {}, 0, {0, 0}, {0, 0}, {0, 0}},
      {"one point at 32 holds 6 dB lower", {.points = {{0, 32}}, .type = 1}, {}, 0,
       {-6.02, -6.02}, {-6.02, -6.02}, {-6.02, -6.02}},
      {"a lone point's tick does not matter", {.points = {{5, 32}}, .type = 1}, {}, 0,
       {-6.02, -6.02}, {-6.02, -6.02}, {-6.02, -6.02}},
      // Twice 0x800 of 65536 a tick from the tick after the key-off: at
      // tick 20, 8 steps down, 32768 left; none by tick 29.
      {"one point with a fadeout fades", {.points = {{0, 64}}, .type = 1}, {}, 0x800,
       {0, 0}, {-6.02, -6.02}, {Silent, Silent}},
      {"one panning point at 0: hard left", {}, {.points = {{0, 0}}, .type = 1}, 0,
       {hardLeft, Silent}, {Silent, Silent}, {Silent, Silent}},
      {"one panning point at 64: hard right", {.points = {{0, 64}}, .type = 1}, {.points = {{0, 64}}, .type = 1}, 0,
       {Silent, hardRight}, {Silent, hardRight}, {Silent, hardRight}},
  };
  std::vector<XmCell> cells(3);
  cells[0] = {.note = C4, .instrument = 1};
  cells[2] = {.note = 97};
  std::vector<Level> plain = TickLevels(HeldSong(cells), 3);
  ASSERT_EQ(plain.size(), 3u);
  ASSERT_GT(plain[2].left, 0);
  for (const Case& c : cases) {
    XmModule song = HeldSong(cells);
    song.instruments[0].volume = c.volume;
    song.instruments[0].panning = c.panning;
    song.instruments[0].fadeout = c.fadeout;
    std::vector<Level> levels = TickLevels(song, 51);
    ASSERT_EQ(levels.size(), 51u) << c.name;
    const std::pair<int, Level> moments[] = {{2, c.before}, {20, c.after}, {50, c.late}};
    for (const auto& [tick, expected] : moments) {
      std::string what = std::string(c.name) + ", tick " + std::to_string(tick);
      ExpectDb(levels[tick].left, plain[2].left, expected.left, what + " left");
      ExpectDb(levels[tick].right, plain[2].right, expected.right, what + " right");
    }
  }
}

// Every volume step, set with Cxx, sounds 20 log10(v / 64) dB against
// volume 64 at the same panning, within 0.1 dB; volume 1 is heard.
TEST_F(LevelTest, EveryVolumeStepIsProportional) {
  for (uint8_t panning : {0, 64, 128, 192, 255}) {
    std::vector<Level> levels;
    for (uint8_t v = 0; v <= 64; ++v) {
      std::vector<Level> ticks = TickLevels(HeldSong({{.note = C4, .instrument = 1, .effectType = 0xC, .effectParameter = v}}, panning), 3);
      ASSERT_EQ(ticks.size(), 3u);
      levels.push_back(ticks[2]);
    }
    const Level full = levels[64];
    for (uint8_t v = 0; v <= 64; ++v) {
      std::string what = "panning " + std::to_string(panning) + ", C" + std::to_string(v);
      const double expected = v == 0 ? Silent : 20 * std::log10(v / 64.0);
      // A side that volume 64 leaves silent stays silent.
      ExpectDb(levels[v].left, full.left, full.left == 0 ? Silent : expected, what + " left");
      ExpectDb(levels[v].right, full.right, full.right == 0 ? Silent : expected, what + " right");
    }
  }
}

// The level follows an envelope down to its last step and a fadeout down to
// its last tick, in proportion, whatever the other factors.
TEST_F(LevelTest, EnvelopeAndFadeoutTailsFollowTheirValues) {
  struct Case {
    const char* name;
    uint8_t volume;  // through Cxx
    XmEnvelope envelope;
    uint16_t fadeout;
    int firstTick, lastTick;
    std::function<double(int)> share;  // of the level at volume 64 without envelope, at a tick
  } cases[] = {
      {"envelope from 64 down to 0 over 64 ticks", 64, {.points = {{0, 64}, {64, 0}}, .type = 1}, 0, 1, 64,
       [](int t) { return (64 - t) / 64.0; }},
      {"the same at volume 16", 16, {.points = {{0, 64}, {64, 0}}, .type = 1}, 0, 1, 48,
       [](int t) { return (64 - t) / 256.0; }},
      // Key-off at tick 12, and twice 0x400 of 65536 less each tick after it.
      {"fadeout to its last tick", 64, {.points = {{0, 64}}, .type = 1}, 0x400, 12, 45,
       [](int t) { return std::max(32 - (t - 12), 0) / 32.0; }},
      {"fadeout under a low envelope and volume", 32, {.points = {{0, 8}}, .type = 1}, 0x400, 12, 35,
       [](int t) { return (32 - (t - 12)) / 32.0 / 16; }},
  };
  std::vector<Level> full = TickLevels(HeldSong({{.note = C4, .instrument = 1}}), 3);
  ASSERT_EQ(full.size(), 3u);
  for (const Case& c : cases) {
    std::vector<XmCell> cells(3);
    cells[0] = {.note = C4, .instrument = 1, .effectType = 0xC, .effectParameter = c.volume};
    cells[2] = {.note = 97};
    XmModule song = HeldSong(cells);
    song.instruments[0].volume = c.envelope;
    song.instruments[0].fadeout = c.fadeout;
    std::vector<Level> levels = TickLevels(song, c.lastTick + 1);
    ASSERT_EQ(levels.size(), static_cast<size_t>(c.lastTick + 1)) << c.name;
    for (int t = c.firstTick; t <= c.lastTick; ++t) {
      double share = c.share(t);
      std::string what = std::string(c.name) + ", tick " + std::to_string(t);
      ExpectDb(levels[t].left, full[2].left, share == 0 ? Silent : 20 * std::log10(share), what + " left");
      ExpectDb(levels[t].right, full[2].right, share == 0 ? Silent : 20 * std::log10(share), what + " right");
    }
  }
}

}  // namespace
