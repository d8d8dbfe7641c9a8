// The credits scene: its record, its four 8-bit layers with their shared
// palette, and every drawing step. All of it is plain byte work on 256 x 110
// index pictures; the window, the timers and the bitmaps are the platform
// side's (credits_win.cpp), which owns the one record of the process.
// Everything here runs on the credits thread only, except openCount, which
// the game window's thread raises to open the scene.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/refusal.hpp"

// ---------------------------------------------------------------- layers

constexpr uint32_t LayerWidth = 256;
constexpr uint32_t LayerHeight = 110;
constexpr size_t LayerBytes = size_t{LayerWidth} * LayerHeight;

// Palette indices with a meaning of their own.
constexpr uint8_t TextShadowColour = 7;
constexpr uint8_t WhiteColour = 14;
constexpr uint8_t PointColour = 40;
constexpr uint8_t FadedColour = 61;  // black, and see-through like 0

enum LayerIndex : int32_t { NoiseLayerIndex, TextLayerIndex, DotsLayerIndex, ModelLayerIndex, LayerCount };

// One colour-table entry, in the byte order of a bitmap's colour table.
struct PaletteEntry {
  uint8_t blue, green, red, reserved;
};
constexpr int32_t PaletteSize = 62;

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

// ---------------------------------------------------------------- the record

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
  int32_t leftDotRow = 0;
  int32_t rightDotRow = 109;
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

// The core half of an opening, once the model is adopted: palette built,
// dots back at their rows, model scaled and its first turn set. The layers
// may be attached before or after.
void StartCreditsScene(CreditsScene& scene);
// The core half of a closing: counters back to 0, points freed, score text
// and music flag dropped (the platform lets go of both first).
void ResetCreditsScene(CreditsScene& scene);
// Frees the fly-in points and the model; the record may be started again.
void ReleaseCreditsScene(CreditsScene& scene);

// ---------------------------------------------------------------- layers and palette

void AttachLayers(CreditsScene& scene, uint8_t* noise, uint8_t* text, uint8_t* dots, uint8_t* model);

// Entries 7-13 (the noise greys lifted by 32) and the fading ramp 15-60.
void BuildPalette(CreditsScene& scene);

// Writes a pixel (mode 0), a pair to the right (mode 1) or a 2 x 2 block
// (mode 2). Row 0 and everything outside the layer is never written.
void PlotPixel(uint32_t x, uint32_t y, uint8_t colour, uint8_t* layer, int32_t mode);

// Copies every source byte that is neither 0 nor the skip index.
void OverlayLayer(const uint8_t* source, uint8_t* destination, uint32_t width, uint32_t height, uint8_t skip);

// The index side of one picture: the text drawn afresh, the dots and the
// model laid onto the noise. The platform then copies NoiseLayer to the
// screen and ORs TextLayer over it.
void ComposeLayers(CreditsScene& scene);

// The scene's timers (there is no timer 5) and their periods. Timer 0 only
// asks for a picture; the others run the steps below.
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

// ---------------------------------------------------------------- font and text

enum TextAlignment : int32_t { AlignLeft = 0, AlignCentre = 1, AlignRight = 3 };

// font.bin is exactly CreditsFontSize bytes; the refusal's where is "size".
Refusal CheckCreditsFontSize(uint64_t size);

// The glyph a byte of text is drawn with (unknown bytes and space: ".").
int32_t GlyphIndex(uint8_t character);
// Starting column of a string of the given length (the 35-cell text grid).
int32_t AlignedColumn(size_t length, int32_t x, int32_t alignment);

// Strings and glyphs are drawn in the scene's font, onto any layer.
void DrawString(const CreditsScene& scene, const char* text, int32_t x, int32_t y, int32_t spacing,
                int32_t alignment, uint8_t* layer);
void DrawGlyph(const CreditsScene& scene, int32_t glyph, int32_t x, int32_t y, uint8_t* layer);
void PlotTextPixel(int32_t x, int32_t y, uint8_t* layer);
void DrawScoreLines(const CreditsScene& scene, int32_t* row, int32_t* line);
void RenderScroller(CreditsScene& scene);
// Timer 1: the text rises one row, or, once it stands, the show goes on.
void StepScroll(CreditsScene& scene);

// The last line of the text, 34 characters, right-aligned.
extern const char NoticeLine[35];

// ---------------------------------------------------------------- point model

enum RotationAxis : int32_t { AxisZ = 0, AxisX = 1, AxisY = 2 };

// model.bin holds whole points of three 32-bit floats, nothing else. The
// refusal's where is "size", at the offset of the point cut short.
bool IsPointModelSize(uint64_t size);
Refusal CheckPointModelSize(uint64_t size);
// Takes over a block of size + 1 zero-filled bytes holding the file (made
// with AllocateModelBlock); the previous model is released first.
void* AllocateModelBlock(uint64_t size);
void AdoptPointModel(CreditsScene& scene, void* block, uint64_t size);

// Sets the turning elements of the scene's matrix about that axis.
void BuildRotation(CreditsScene& scene, float angle, int32_t axis);
void MultiplyMatrix(const Matrix4& a, const Matrix4& b, Matrix4* out);
void TransformPoints(ModelPoint* points, uint32_t count, const Matrix4& matrix);
// Through the scene's scale matrix, whose diagonal it sets.
void ScalePoints(CreditsScene& scene, ModelPoint* points, uint32_t count, float sx, float sy, float sz);
void ApproachPoints(const ModelPoint* targets, ModelPoint* values, uint32_t count, float stepX, float stepY,
                    float stepZ);
void PlotPoints(const ModelPoint* points, uint32_t count, float centreX, float centreY, uint8_t colour,
                uint8_t* layer);
void PrepareModel(CreditsScene& scene);
void StepModel(CreditsScene& scene);
void StepRotation(CreditsScene& scene);

// ---------------------------------------------------------------- noise, dots, fading

void FillNoise(CreditsScene& scene);
// Timer 3: the dots move one row, are drawn, then the model steps.
void StepEdgeDots(CreditsScene& scene);
// Timers 4 (dots) and 6 (model); other ids change nothing.
void FadeLayer(CreditsScene& scene, uint32_t timerId);

// ---------------------------------------------------------------- the window's place

// Where the 230-pixel scene window goes: centred on the game window (on a
// height of 100), also when the game window is the narrower one.
struct ScenePlace {
  int32_t left, top;
};
ScenePlace CreditsWindowPlace(int32_t gameLeft, int32_t gameTop, int32_t windowWidth, int32_t windowHeight);
