// CPU cost of the credits scene's core, per composed picture and per second
// of the scene (100 pictures, 22 steps of the text, 20 noise fills, 67 dot
// and model steps, 36 + 100 fades). Built without sanitizers by
// bench/credits_speed.py, which prints the share of one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "credits/credits_scene.hpp"
#include "game/random.hpp"

namespace {

uint8_t layers[LayerCount][LayerBytes];
char table[9 * 36];

std::vector<uint8_t> ReadSkinFile(const char* name) {
  std::ifstream file(std::string(QUORBIX_DEFAULT_SKIN) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// An opened scene with the default skin's font and model.
void OpenScene(uint32_t offset, uint32_t counter) {
  std::memset(layers, 0, sizeof layers);
  AttachLayers(layers[0], layers[1], layers[2], layers[3]);
  const std::vector<uint8_t> font = ReadSkinFile("font.bin");
  if (font.size() == CreditsFontSize) std::memcpy(CreditsFont, font.data(), font.size());
  const std::vector<uint8_t> points = ReadSkinFile("model.bin");
  void* block = AllocateModelBlock(points.size());
  if (!points.empty()) std::memcpy(block, points.data(), points.size());
  AdoptPointModel(block, points.size());
  for (int k = 0; k < 9; ++k) std::snprintf(table + 36 * k, 36, "%-30s%5d", "Anonim", 999);
  highScoreText = table;
  BuildPalette();
  ResetSceneForOpening();
  scrollOffset = offset;
  showCounter = counter;
}

void BM_ComposePicture(benchmark::State& state) {
  OpenScene(300, 0);
  for (auto _ : state) {
    ComposeLayers();
    benchmark::DoNotOptimize(NoiseLayer[LayerBytes / 2]);
  }
  ResetSceneForClosing();
}
BENCHMARK(BM_ComposePicture);

// One second of the scene, every timer at its period, with the model shown.
void BM_SceneSecond(benchmark::State& state) {
  OpenScene(533, 100);
  for (auto _ : state) {
    for (uint32_t now = 1; now <= 1000; ++now) {
      if (now % 10 == 0) ComposeLayers();
      if (now % 46 == 0) StepScroll();
      if (now % 50 == 0) FillNoise();
      if (now % 15 == 0) StepEdgeDots();
      if (now % 28 == 0) FadeLayer(4);
      if (now % 10 == 0) FadeLayer(6);
    }
    benchmark::DoNotOptimize(NoiseLayer[LayerBytes / 2]);
  }
  ResetSceneForClosing();
}
BENCHMARK(BM_SceneSecond)->Unit(benchmark::kMillisecond);

void BM_FillNoise(benchmark::State& state) {
  OpenScene(0, 0);
  for (auto _ : state) FillNoise();
  ResetSceneForClosing();
}
BENCHMARK(BM_FillNoise);

void BM_StepEdgeDotsWithModel(benchmark::State& state) {
  OpenScene(533, 100);
  for (auto _ : state) StepEdgeDots();
  ResetSceneForClosing();
}
BENCHMARK(BM_StepEdgeDotsWithModel);

}  // namespace

BENCHMARK_MAIN();
