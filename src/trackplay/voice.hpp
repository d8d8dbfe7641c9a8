// The mixer's voices: what the sequencer writes at each tick and the mixer
// reads between ticks. Both sides address the fields by name, so the order
// and widths stay as they are.
#pragma once

#include <cstdint>

#include "trackplay/module.hpp"

// Channel c drives voice c or its partner c + 32, so an old note can fade
// out on one while the new one fades in on the other.
constexpr int32_t VoiceCount = 64;
constexpr int32_t PartnerDistance = 32;

// The ceiling on a voice's step, in sample values per output frame. The
// highest notes step about 11 values and an Amiga period slid down to 1
// about 325; only a linear slide run far past any note gets here. Kept this low, a position
// plus a step stays inside the mixer's 32.32 range for any sample it plays.
constexpr int32_t MaxStepValues = 4096;

// Voice::direction.
constexpr int32_t Forward = 1;
constexpr int32_t Backward = 2;

struct Voice {
  int32_t index;        // the voice's number, 0..63
  int32_t volume;       // 0..127
  int32_t panning;      // 0..255, 0 left, 255 right
  int32_t startOffset;  // where the next started note begins
  const Sample* sample;  // none: silent and skipped
  // Gains the ramp heads for, in the units of currentLeft: the left one
  // from 255 - panning, the right one from panning, each times the volume
  // before rounding (fineVolume) / 255.
  int32_t targetLeft;
  int32_t targetRight;
  uint32_t position;
  uint32_t positionFraction;  // 2^32 per sample value
  uint32_t stepFraction;
  int32_t step;
  int32_t direction;  // Forward or Backward (ping-pong)
  int32_t rampTargetLeft;
  int32_t rampTargetRight;
  int32_t currentLeft;  // gain now applied, x 256, in units of 1/255
  int32_t currentRight;
  float rampStepLeft;
  float rampStepRight;
  int32_t rampFrames;
  // The volume before it is rounded to `volume`, x 65536. Quiet notes and
  // the tails of envelopes and fadeouts keep their level through it.
  int32_t fineVolume;
};

struct Player;

// All the player's voices silent, each knowing its number; done before a
// song starts.
void ClearVoices(Player& player);
