// The credits scene's record: everything the scene keeps from one timer
// step to the next, with its starting values, and the constants its steps
// share. The platform side (credits_win.cpp) owns the one record of the
// process. Everything in it is the credits thread's, except openCount,
// which the game window's thread raises to open the scene.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "credits/scene_layers.hpp"

constexpr int32_t GlyphCount = 46;
constexpr int32_t GlyphBytes = 7;
constexpr size_t CreditsFontSize = size_t{GlyphCount} * GlyphBytes;  // 322

struct ModelPoint {
  float x, y, z;
};
static_assert(sizeof(ModelPoint) == 12);

// Row-major 4 x 4 (element [r][c] is m[4r + c]) and its element count.
struct Matrix4 {
  float m[16];
  int32_t count;
};

// The edge dots: their columns, the rows they turn at, and where each starts.
constexpr uint32_t LeftDotColumn = 1;
constexpr uint32_t RightDotColumn = 225;
constexpr int32_t TopDotRow = 1;
constexpr int32_t BottomDotRow = 107;
constexpr int32_t LeftDotStartRow = 0;
constexpr int32_t RightDotStartRow = LayerHeight - 1;

// The show counter (raised by each scroll step once the text stands)
// starts the show again when it reaches this.
constexpr uint32_t ShowLength = 2000;

// The scene's timers (there is no timer 5) and their periods. Timer 0 only
// asks for a picture; the others run the scene's steps.
enum SceneTimer : uint32_t {
  PictureTimer = 0,
  ScrollTimer = 1,
  NoiseTimer = 2,
  DotsTimer = 3,
  DotsFadeTimer = 4,
  ModelFadeTimer = 6,
};
constexpr uint32_t PicturePeriodMs = 10;
constexpr uint32_t ScrollPeriodMs = 46;
constexpr uint32_t NoisePeriodMs = 50;
constexpr uint32_t DotsPeriodMs = 15;
constexpr uint32_t DotsFadePeriodMs = 28;
constexpr uint32_t ModelFadePeriodMs = 10;

// Everything the scene keeps, with its starting values. The font, the
// palette and the dots' direction carry over from one opening to the next
// (and matrix elements no operation writes keep these values); the rest is
// put back at closing.
struct CreditsScene {
  // The pixel bytes of each layer (stride 256, rows top to bottom). The
  // platform points them at its bitmap sections; tests at plain arrays.
  uint8_t* NoiseLayer = nullptr;
  uint8_t* TextLayer = nullptr;
  uint8_t* DotsLayer = nullptr;
  uint8_t* ModelLayer = nullptr;

  // Greys 0-6 are the noise, 14 the white of text and dots, 61 faded black;
  // the rest is computed at the first opening.
  PaletteEntry CreditsPalette[PaletteSize] = {
      {0, 0, 0, 0},    {8, 8, 8, 0},    {16, 16, 16, 0}, {17, 17, 17, 0}, {23, 23, 23, 0},
      {24, 24, 24, 0}, {25, 25, 25, 0}, {},              {},              {},
      {},              {},              {},              {},              {254, 254, 254, 0},
  };

  std::atomic<int32_t> openCount{0};
  uint32_t scrollOffset = 0;
  uint32_t showCounter = 0;
  int32_t leftDotRow = LeftDotStartRow;
  int32_t rightDotRow = RightDotStartRow;
  int32_t dotDirection = 0;
  bool startedMusic = false;
  // Nine lines of 36 bytes, or none (the lines are then left out).
  const char* highScoreText = nullptr;

  uint8_t CreditsFont[CreditsFontSize] = {};
  bool fontLoaded = false;

  // Both blocks are the record's to free (ReleaseCreditsScene).
  ModelPoint* modelPoints = nullptr;
  uint32_t pointCount = 0;
  ModelPoint* flyInPoints = nullptr;
  Matrix4 rotationAboutZ = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 16};
  Matrix4 rotationAboutX = {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 16};
  Matrix4 rotationAboutY = {{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 16};
  Matrix4 scaleMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 16};
  Matrix4 rotation = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 16};
};
