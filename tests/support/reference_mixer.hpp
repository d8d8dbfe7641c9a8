// The mixer as it was before it was vectorised, one frame at a time: the
// yardstick the fast one must match to the last bit, with the player's
// interpolation (the filters read one tap at a time).
#pragma once

#include "trackplay/player.hpp"

// FillBlock with the frame-by-frame mixer and conversion; the same ticks,
// the same ring.
void ReferenceFillBlock(Player& player);

// The frame-by-frame MixVoices over an array of voices (a copy of a
// player's, say), for checks that run both mixers from the same state.
void ReferenceMixVoiceArray(Voice* voices, int32_t count, float* out, int32_t frames,
                            Interpolation interpolation = Interpolation::Linear);
