#include "credits/credits_scene.hpp"
#include "game/random.hpp"

namespace {

constexpr int32_t TopDotRow = 1;
constexpr int32_t BottomDotRow = 107;
constexpr uint32_t LeftDotColumn = 1;
constexpr uint32_t RightDotColumn = 225;

}  // namespace

void FillNoise() {
  for (size_t i = 0; i < LayerBytes; ++i) NoiseLayer[i] = static_cast<uint8_t>(NextRandom(7));
}

void StepEdgeDots() {
  // At either end a step only turns the direction, so each end row is held
  // for two steps.
  if (dotDirection == 1) {
    if (leftDotRow < BottomDotRow) {
      leftDotRow += 1;
      rightDotRow -= 1;
    } else {
      dotDirection = 0;
    }
  } else {
    if (leftDotRow > TopDotRow) {
      leftDotRow -= 1;
      rightDotRow += 1;
    } else {
      dotDirection = 1;
    }
  }
  PlotPixel(LeftDotColumn, static_cast<uint32_t>(leftDotRow), WhiteColour, DotsLayer, 1);
  PlotPixel(RightDotColumn, static_cast<uint32_t>(rightDotRow), WhiteColour, DotsLayer, 1);
  StepModel();
}

void FadeLayer(uint32_t timerId) {
  uint8_t* layer = timerId == DotsFadeTimer ? DotsLayer : timerId == ModelFadeTimer ? ModelLayer : nullptr;
  if (layer == nullptr) return;
  for (size_t i = 0; i < LayerBytes; ++i) {
    const uint8_t value = layer[i];
    if (value != 0 && value != FadedColour) layer[i] = static_cast<uint8_t>(value + 1);
  }
}
