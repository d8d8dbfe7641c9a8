#include "credits/credits_scene.hpp"

uint8_t* NoiseLayer = nullptr;
uint8_t* TextLayer = nullptr;
uint8_t* DotsLayer = nullptr;
uint8_t* ModelLayer = nullptr;

std::atomic<int32_t> openCount{0};
uint32_t scrollOffset = 0;
uint32_t showCounter = 0;
int32_t leftDotRow = 0;
int32_t rightDotRow = 109;
int32_t dotDirection = 0;
bool startedMusic = false;
const char* highScoreText = nullptr;

// Greys 0-6 are the noise, 14 the white of text and dots, 61 faded black;
// the rest is computed at the first opening.
PaletteEntry CreditsPalette[PaletteSize] = {
    {0, 0, 0, 0},       {8, 8, 8, 0},       {16, 16, 16, 0}, {17, 17, 17, 0}, {23, 23, 23, 0},
    {24, 24, 24, 0},    {25, 25, 25, 0},    {},              {},              {},
    {},                 {},                 {},              {},              {254, 254, 254, 0},
};

void AttachLayers(uint8_t* noise, uint8_t* text, uint8_t* dots, uint8_t* model) {
  NoiseLayer = noise;
  TextLayer = text;
  DotsLayer = dots;
  ModelLayer = model;
}

void BuildPalette() {
  // Entries 7-13 are 0-6 lifted by 32, every byte of them (the reserved
  // byte too): the text shadow ORs onto the noise as a lighter grey.
  for (int32_t i = 0; i < 7; ++i) {
    const PaletteEntry& low = CreditsPalette[i];
    CreditsPalette[i + 7] = {static_cast<uint8_t>(low.blue + 32), static_cast<uint8_t>(low.green + 32),
                             static_cast<uint8_t>(low.red + 32), static_cast<uint8_t>(low.reserved + 32)};
  }
  const PaletteEntry& first = CreditsPalette[15];
  if (first.blue != 0 || first.green != 0 || first.red != 0 || first.reserved != 0) return;
  const uint8_t step = static_cast<uint8_t>(CreditsPalette[14].blue / 46);
  auto darker = [step](uint8_t value) { return static_cast<uint8_t>(value > step ? value - step : 0); };
  for (int32_t k = 15; k <= 60; ++k) {
    const PaletteEntry& previous = CreditsPalette[k - 1];
    CreditsPalette[k] = {darker(previous.blue), darker(previous.green), darker(previous.red), 0};
  }
}

void PlotPixel(uint32_t x, uint32_t y, uint8_t colour, uint8_t* layer, int32_t mode) {
  if (y == 0 || y >= LayerHeight) return;
  // 64-bit sums: a column of 0xFFFFFFFF (a negative place) must not wrap
  // round to column 0.
  const uint64_t right = uint64_t{x} + 1;
  const uint64_t below = uint64_t{y} + 1;
  auto put = [&](uint64_t px, uint64_t py) {
    if (px < LayerWidth && py < LayerHeight) layer[py * LayerWidth + px] = colour;
  };
  put(x, y);
  if (mode == 1 || mode == 2) put(right, y);
  if (mode == 2) {
    put(x, below);
    put(right, below);
  }
}

void OverlayLayer(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height, uint8_t skip) {
  for (uint32_t row = 0; row < height; ++row) {
    const uint8_t* from = source + size_t{row} * LayerWidth;
    uint8_t* to = destination + size_t{row} * LayerWidth;
    for (uint32_t column = 0; column < width; ++column) {
      const uint8_t value = from[column];
      if (value != 0 && value != skip) to[column] = value;
    }
  }
}

void ComposeLayers() {
  RenderScroller();
  OverlayLayer(DotsLayer, NoiseLayer, LayerWidth, LayerHeight, FadedColour);
  OverlayLayer(ModelLayer, NoiseLayer, LayerWidth, LayerHeight, FadedColour);
}

void ResetSceneForOpening() {
  leftDotRow = 0;
  rightDotRow = 109;
  PrepareModel();
}

void ResetSceneForClosing() {
  scrollOffset = 0;
  showCounter = 0;
  ReleasePointModel();
}

namespace {

int32_t HalfRoundedDown(int64_t value) { return static_cast<int32_t>(value >= 0 ? value / 2 : -((-value + 1) / 2)); }

}  // namespace

ScenePlace CreditsWindowPlace(int32_t gameLeft, int32_t gameTop, int32_t windowWidth, int32_t windowHeight) {
  return {static_cast<int32_t>(gameLeft + HalfRoundedDown(int64_t{windowWidth} - 230)),
          static_cast<int32_t>(gameTop + HalfRoundedDown(int64_t{windowHeight} - 100))};
}
