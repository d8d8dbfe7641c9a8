// ns per mixed voice-frame: MixVoices over 8 or 32 looping voices, with
// gains that stay put and with a ramp running all the time, with the
// mixer the processor chooses and with SSE2 alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "trackplay/player.hpp"

namespace {

std::vector<int16_t> values;
Sample tone{};

void PrepareTone() {
  if (!values.empty()) return;
  for (int i = 0; i < 4096; ++i) values.push_back(static_cast<int16_t>((i * 2654435761u) >> 18));
  values.resize(values.size() + SpareSampleValues, 0);
  tone.data = values.data();
  tone.length = 4096;
  tone.loopStart = 0;
  tone.loopLength = 4096;
  tone.loopType = ForwardLoop;
  tone.bits = 16;
}

void MixVoicesBench(benchmark::State& state) {
  PrepareTone();
  const int32_t voiceCount = static_cast<int32_t>(state.range(0));
  const bool ramps = state.range(1) != 0;
  if (UseWideMixer(state.range(2) != 0) != (state.range(2) != 0)) {
    state.SkipWithError("this processor has no AVX2");
    return;
  }
  std::vector<float> out(2 * BlockFrames);
  PlayerPtr player = NewPlayer();
  ClearVoices(*player);
  for (int32_t v = 0; v < voiceCount; ++v) {
    Voice& voice = player->voices[v];
    voice.sample = &tone;
    voice.direction = Forward;
    voice.step = 1;
    voice.stepFraction = 0x3456789u * static_cast<uint32_t>(v + 1);
    voice.volume = 100;
    voice.panning = 128;
    voice.targetLeft = voice.targetRight = 50 * 256;
  }
  int64_t flip = 0;
  for (auto _ : state) {
    if (ramps) {
      // A new target every block keeps a ramp running through all of it.
      for (int32_t v = 0; v < voiceCount; ++v) player->voices[v].targetLeft = ((flip & 1) ? 20 + v : 100 - v) * 256;
      ++flip;
    }
    MixVoices(*player, out.data(), BlockFrames);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["ns_per_voice_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * voiceCount * BlockFrames,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

// avx2:0 holds the mixer to SSE2 (the floor of every build).
// Five runs of each, reported as their median and their least: on a
// machine shared with other work the least is the one it disturbed least.
BENCHMARK(MixVoicesBench)
    ->ArgNames({"voices", "ramps", "avx2"})
    ->ArgsProduct({{8, 32}, {0, 1}, {1, 0}})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("least", [](const std::vector<double>& runs) {
      return *std::min_element(runs.begin(), runs.end());
    });
BENCHMARK_MAIN();
