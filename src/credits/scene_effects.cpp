#include "credits/scene_effects.hpp"

#include "credits/point_model.hpp"
#include "credits/scene_layers.hpp"
#include "base/random.hpp"

void FillNoise(CreditsScene& scene) {
  uint8_t* layer = scene.NoiseLayer;
  for (size_t i = 0; i < LayerBytes; ++i) layer[i] = static_cast<uint8_t>(NextRandom(7));
}

void StepEdgeDots(CreditsScene& scene) {
  int32_t& leftDotRow = scene.leftDotRow;
  int32_t& rightDotRow = scene.rightDotRow;
  int32_t& dotDirection = scene.dotDirection;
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
  PlotPixel(LeftDotColumn, static_cast<uint32_t>(leftDotRow), WhiteColour, scene.DotsLayer, 1);
  PlotPixel(RightDotColumn, static_cast<uint32_t>(rightDotRow), WhiteColour, scene.DotsLayer, 1);
  StepModel(scene);
}

void FadeLayer(CreditsScene& scene, uint32_t timerId) {
  uint8_t* layer = timerId == DotsFadeTimer    ? scene.DotsLayer
                   : timerId == ModelFadeTimer ? scene.ModelLayer
                                               : nullptr;
  if (layer == nullptr) return;
  for (size_t i = 0; i < LayerBytes; ++i) {
    const uint8_t value = layer[i];
    if (value != 0 && value != FadedColour) layer[i] = static_cast<uint8_t>(value + 1);
  }
}
