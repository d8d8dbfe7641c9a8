// CPU cost of the credits scene's core, per composed picture and per second
// of the scene (100 pictures, 22 steps of the text, 20 noise fills, 67 dot
// and model steps, 36 + 100 fades). Built without sanitizers by
// bench/credits_speed.py, which prints the share of one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "credits/credits_scene.hpp"
#include "credits/credits_text.hpp"
#include "credits/point_model.hpp"
#include "credits/scene_effects.hpp"
#include "base/random.hpp"
#include "support/scene_support.hpp"

namespace {

uint8_t layers[LayerCount][LayerBytes];
char table[9 * 36];

// An opened scene with the default skin's font and model.
void OpenScene(CreditsScene& scene, uint32_t offset, uint32_t counter) {
  std::memset(layers, 0, sizeof layers);
  AttachLayers(scene, layers[0], layers[1], layers[2], layers[3]);
  UseDefaultFontAndModel(scene);
  for (int k = 0; k < 9; ++k) std::snprintf(table + 36 * k, 36, "%-30s%5d", "Anonim", 999);
  StartCreditsScene(scene);
  scene.highScoreText = table;
  scene.scrollOffset = offset;
  scene.showCounter = counter;
}

void BM_ComposePicture(benchmark::State& state) {
  CreditsScene scene;
  OpenScene(scene, 300, 0);
  for (auto _ : state) {
    ComposeLayers(scene);
    benchmark::DoNotOptimize(scene.NoiseLayer[LayerBytes / 2]);
  }
  ReleaseCreditsScene(scene);
}
BENCHMARK(BM_ComposePicture);

// One second of the scene, every timer at its period, with the model shown.
void BM_SceneSecond(benchmark::State& state) {
  CreditsScene scene;
  OpenScene(scene, 533, 100);
  for (auto _ : state) {
    RunSceneClock(scene, 0, 1000);
    benchmark::DoNotOptimize(scene.NoiseLayer[LayerBytes / 2]);
  }
  ReleaseCreditsScene(scene);
}
BENCHMARK(BM_SceneSecond)->Unit(benchmark::kMillisecond);

void BM_FillNoise(benchmark::State& state) {
  CreditsScene scene;
  OpenScene(scene, 0, 0);
  for (auto _ : state) FillNoise(scene);
  ReleaseCreditsScene(scene);
}
BENCHMARK(BM_FillNoise);

void BM_StepEdgeDotsWithModel(benchmark::State& state) {
  CreditsScene scene;
  OpenScene(scene, 533, 100);
  for (auto _ : state) StepEdgeDots(scene);
  ReleaseCreditsScene(scene);
}
BENCHMARK(BM_StepEdgeDotsWithModel);

}  // namespace

BENCHMARK_MAIN();
