// The credits scene as a whole: its opening and closing, its palette and
// the composing of each picture from the layers, which draws the text and
// lays the dots and the model onto the noise. The text, the model and the
// effects are files of their own that this one drives; the window, the
// timers and the bitmaps are the platform side's (credits_win.cpp).
#pragma once

#include <cstdint>

#include "credits/scene_record.hpp"

// The core half of an opening, once the model is adopted: palette built,
// dots back at their rows, model scaled and its first turn set. The layers
// may be attached before or after.
void StartCreditsScene(CreditsScene& scene);
// The core half of a closing: counters back to 0, points freed, score text
// and music flag dropped (the platform lets go of both first).
void ResetCreditsScene(CreditsScene& scene);

void AttachLayers(CreditsScene& scene, uint8_t* noise, uint8_t* text, uint8_t* dots, uint8_t* model);

// Entries 7-13 (the noise greys lifted by 32) and the fading ramp 15-60.
void BuildPalette(CreditsScene& scene);

// The index side of one picture: the text drawn afresh, the dots and the
// model laid onto the noise. The platform then copies NoiseLayer to the
// screen and ORs TextLayer over it.
void ComposeLayers(CreditsScene& scene);

// The scene window's size: as high as the layers, narrower than them.
constexpr int32_t CreditsWindowWidth = 230;
constexpr int32_t CreditsWindowHeight = LayerHeight;

// Where the scene window goes: centred on the game window across, and as a
// window 100 high would be down, also when the game window is the narrower
// one.
struct ScenePlace {
  int32_t left, top;
};
ScenePlace CreditsWindowPlace(int32_t gameLeft, int32_t gameTop, int32_t windowWidth, int32_t windowHeight);
