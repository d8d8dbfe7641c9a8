#include "credits/credits_scene.hpp"

#include "credits/credits_text.hpp"
#include "credits/point_model.hpp"
#include "credits/scene_layers.hpp"

void StartCreditsScene(CreditsScene& scene) {
  BuildPalette(scene);
  scene.leftDotRow = LeftDotStartRow;
  scene.rightDotRow = RightDotStartRow;
  PrepareModel(scene);
}

void ResetCreditsScene(CreditsScene& scene) {
  scene.scrollOffset = 0;
  scene.showCounter = 0;
  scene.highScoreText = nullptr;
  scene.startedMusic = false;
  ReleaseCreditsScene(scene);
}

void AttachLayers(CreditsScene& scene, uint8_t* noise, uint8_t* text, uint8_t* dots, uint8_t* model) {
  scene.NoiseLayer = noise;
  scene.TextLayer = text;
  scene.DotsLayer = dots;
  scene.ModelLayer = model;
}

void BuildPalette(CreditsScene& scene) {
  PaletteEntry* palette = scene.CreditsPalette;
  // Entries 7-13 are 0-6 lifted by 32, every byte of them (the reserved
  // byte too): the text shadow ORs onto the noise as a lighter grey.
  for (int32_t i = 0; i < 7; ++i) {
    const PaletteEntry& low = palette[i];
    palette[i + 7] = {static_cast<uint8_t>(low.blue + 32), static_cast<uint8_t>(low.green + 32),
                      static_cast<uint8_t>(low.red + 32), static_cast<uint8_t>(low.reserved + 32)};
  }
  const PaletteEntry& first = palette[15];
  if (first.blue != 0 || first.green != 0 || first.red != 0 || first.reserved != 0) return;
  const uint8_t step = static_cast<uint8_t>(palette[14].blue / 46);
  auto darker = [step](uint8_t value) { return static_cast<uint8_t>(value > step ? value - step : 0); };
  for (int32_t k = 15; k <= 60; ++k) {
    const PaletteEntry& previous = palette[k - 1];
    palette[k] = {darker(previous.blue), darker(previous.green), darker(previous.red), 0};
  }
}

void ComposeLayers(CreditsScene& scene) {
  RenderScroller(scene);
  OverlayLayer(scene.DotsLayer, scene.NoiseLayer, LayerWidth, LayerHeight, FadedColour);
  OverlayLayer(scene.ModelLayer, scene.NoiseLayer, LayerWidth, LayerHeight, FadedColour);
}

namespace {

// The scene is placed as if it were this high, not as high as it is.
constexpr int64_t CenteredHeight = 100;

int32_t HalfRoundedDown(int64_t value) { return static_cast<int32_t>(value >= 0 ? value / 2 : -((-value + 1) / 2)); }

}  // namespace

ScenePlace CreditsWindowPlace(int32_t gameLeft, int32_t gameTop, int32_t windowWidth, int32_t windowHeight) {
  return {static_cast<int32_t>(gameLeft + HalfRoundedDown(int64_t{windowWidth} - CreditsWindowWidth)),
          static_cast<int32_t>(gameTop + HalfRoundedDown(int64_t{windowHeight} - CenteredHeight))};
}
