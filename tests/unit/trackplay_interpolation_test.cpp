// The interpolations besides linear: which values a filter's taps read
// around sample ends and loops, that loop points do not click through a
// filter, and that the sinc keeps a high note of a low-rate sample from
// folding back below the output's band edge.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "support/memory_files.hpp"
#include "support/xm_writer.hpp"
#include "trackplay/interpolation.hpp"
#include "trackplay/player.hpp"

namespace {

struct GatherCase {
  std::string name;
  uint8_t loopType;
  int64_t index;
  int64_t first;
  std::vector<int16_t> expected;
};

TEST(Interpolation, TapsReadTheEndlessSignalAroundEndsAndLoops) {
  std::vector<int16_t> data;
  for (int16_t v = 100; v < 110; ++v) data.push_back(v);
  data.resize(data.size() + SpareSampleValues, 0);
  const std::vector<GatherCase> cases = {
      {"one-shot start", NoLoop, 0, -2, {0, 0, 100, 101}},
      {"one-shot end", NoLoop, 9, 8, {108, 109, 0, 0}},
      {"forward, in the loop, past its end", ForwardLoop, 5, 3, {103, 104, 105, 102, 103, 104}},
      {"forward, in the loop, before its start", ForwardLoop, 3, 0, {104, 105, 102}},
      {"forward, before the loop", ForwardLoop, 1, 0, {100, 101, 102, 103, 104, 105, 102, 103}},
      {"forward, past the loop", ForwardLoop, 7, 6, {106, 107, 108, 109, 0}},
      {"ping-pong, past its end", PingPongLoop, 5, 4, {104, 105, 105, 104, 103, 102, 102}},
      {"ping-pong, before its start", PingPongLoop, 2, -1, {104, 103, 102, 102}},
  };
  for (const GatherCase& c : cases) {
    Sample sample{.data = data.data(), .length = 10, .loopStart = 2, .loopLength = 4, .loopType = c.loopType};
    if (c.loopType == NoLoop) sample.loopStart = 0, sample.loopLength = 10;
    std::vector<int16_t> window(c.expected.size());
    GatherValues(sample, c.index, c.first, static_cast<int32_t>(window.size()), window.data());
    EXPECT_EQ(window, c.expected) << c.name;
    // The values a voice there may read straight are the signal's too.
    const DirectValues direct = DirectValuesAt(sample, c.index);
    for (size_t k = 0; k < window.size(); ++k) {
      const int64_t i = c.first + static_cast<int64_t>(k);
      if (i >= direct.lo && i < direct.hi) {
        EXPECT_EQ(window[k], data[static_cast<size_t>(i)]) << c.name << " at " << i;
      }
    }
  }
}

// One channel playing `sample` with `note` from the first row, rendered
// with the given interpolation: the left channel's floats.
std::vector<float> Render(const XmSample& sample, uint8_t note, Interpolation interpolation, int32_t blocks) {
  XmModule song;
  song.channels = 1;
  song.orders = {0};
  song.patterns = {XmPattern{.rows = 64, .cells = {{.note = note, .instrument = 1}}}};
  song.instruments = {XmInstrument{.samples = {sample}}};
  PutMemoryFile("song.xm", WriteXm(song));
  ModulePtr module(LoadModule(MemoryFileCallbacks(), "song.xm"));
  EXPECT_NE(module, nullptr);
  std::vector<float> left;
  if (module == nullptr) return left;
  PlayerPtr player = NewPlayer();
  ResetPlayer(*player, module.get());
  player->interpolation = interpolation;
  std::vector<float> mix(BlockFrames * OutputChannels);
  std::vector<int16_t> sound(BlockFrames * OutputChannels);
  for (int32_t b = 0; b < blocks; ++b) {
    MixBlock(*player, mix.data(), sound.data());
    for (int32_t i = 0; i < BlockFrames; ++i) left.push_back(mix[static_cast<size_t>(2 * i)]);
  }
  RemoveMemoryFiles();
  return left;
}

// Four periods of 32 values looped after the first quarter period, the
// loop ending at the sample's end: every tap past the end and (once in the
// loop) before its start must come from the loop for the sine to run on.
XmSample LoopedSine(uint8_t loop) {
  XmSample sample{.bits = 16, .loop = loop, .loopStart = 8, .loopLength = 128};
  for (int i = 0; i < 136; ++i) sample.values.push_back(static_cast<int16_t>(std::lround(16000 * std::sin(2 * std::numbers::pi * i / 32))));
  return sample;
}

// The largest change from one frame to the next, over the largest a sine
// of this level and frequency makes (one for a clean sine; not a number for
// silence).
double LargestJump(const std::vector<float>& sound, double cyclesPerFrame) {
  const size_t from = 2000;  // past the note's start
  double sum = 0.0;
  double jump = 0.0;
  for (size_t i = from; i < sound.size(); ++i) {
    sum += static_cast<double>(sound[i]) * sound[i];
    jump = std::max(jump, static_cast<double>(std::fabs(sound[i] - sound[i - 1])));
  }
  const double level = std::sqrt(2.0 * sum / static_cast<double>(sound.size() - from));
  return jump / (level * 2.0 * std::sin(std::numbers::pi * cyclesPerFrame));
}

TEST(Interpolation, LoopPointsDoNotClickThroughAFilter) {
  // C-4 plays 8363 values a second.
  const double cyclesPerFrame = 8363.0 / 44100.0 / 32.0;
  for (uint8_t loop : {uint8_t{1}, uint8_t{2}}) {
    const XmSample sample = LoopedSine(loop);
    for (Interpolation interpolation : {Interpolation::Cubic, Interpolation::Sinc}) {
      EXPECT_LT(LargestJump(Render(sample, 49, interpolation, 8), cyclesPerFrame), 1.1)
          << "loop type " << int{loop} << ", interpolation " << static_cast<int>(interpolation);
    }
  }
}

// Mean square of a stretch of frames.
double Power(const std::vector<float>& sound, size_t from, size_t to) {
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(sound[i]) * sound[i];
  return sum / static_cast<double>(to - from);
}

// A 16-bit sample of `values` values holding a sine swept from f0 to f1
// cycles per value, faded in and out over its first and last 2000.
XmSample Sweep(int values, double f0, double f1) {
  XmSample sample{.bits = 16};
  for (int i = 0; i < values; ++i) {
    const double phase = 2 * std::numbers::pi * (f0 * i + (f1 - f0) * i * i / (2.0 * values));
    const double edge = std::min({1.0, i / 2000.0, (values - 1 - i) / 2000.0});
    sample.values.push_back(static_cast<int16_t>(std::lround(16000 * edge * std::sin(phase))));
  }
  return sample;
}

TEST(Interpolation, SincKeepsAHighNoteOfALowRateSampleFromFolding) {
  // G#7 steps 2^(44/12) x 8363 / 44100 = 2.41 values a frame.
  const uint8_t note = 49 + 44;
  const double step = std::pow(2.0, 44.0 / 12.0) * 8363.0 / 44100.0;
  // Swept from 0.6 to 0.95 cycles a frame once stepped: above the output's
  // band edge of 0.5 all the way, so whatever is heard folded back.
  const XmSample sweep = Sweep(40000, 0.6 / step, 0.95 / step);
  const size_t from = 2000;
  const size_t to = static_cast<size_t>(40000 / step) - 1000;
  const double linear = Power(Render(sweep, note, Interpolation::Linear, 20), from, to);
  const double sinc = Power(Render(sweep, note, Interpolation::Sinc, 20), from, to);
  EXPECT_LT(10 * std::log10(sinc / linear), -40.0) << "linear " << linear << ", sinc " << sinc;

  // A tone well inside the band keeps its level.
  const XmSample tone = Sweep(40000, 0.1 / step, 0.1 / step);
  const double linearTone = Power(Render(tone, note, Interpolation::Linear, 20), from, to);
  const double sincTone = Power(Render(tone, note, Interpolation::Sinc, 20), from, to);
  EXPECT_NEAR(10 * std::log10(sincTone / linearTone), 0.0, 0.5);
}

}  // namespace
