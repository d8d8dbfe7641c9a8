// The credits scene's background and small effects: the noise, the edge
// dots (whose steps also step the model) and the fading of the dots' and
// the model's trails.
#pragma once

#include <cstdint>

#include "credits/scene_record.hpp"

void FillNoise(CreditsScene& scene);
// Timer 3: the dots move one row, are drawn, then the model steps.
void StepEdgeDots(CreditsScene& scene);
// Timers 4 (dots) and 6 (model); other ids change nothing.
void FadeLayer(CreditsScene& scene, uint32_t timerId);
