// The pieces of a mixing pass that every mixer of the engine shares: the
// step and length bounds, the interpolated value of one frame, the ramp's
// start and rounding, and how far a pass may run before its boundary.
#pragma once

#include <cstdint>

#include "trackplay/mixer.hpp"
#include "trackplay/voice.hpp"

namespace mixing {

// The ceiling step in 32.32. Positions are 32.32 in 64 signed bits, and a
// pass may end up to one step past its boundary (or below 0 going back);
// samples up to this length keep every such position in range. Longer ones
// (over 4 GB of data) are not played.
constexpr uint64_t MaxStep = uint64_t{MaxStepValues} << 32;
constexpr uint32_t LongestSample = (uint32_t{1} << 31) - MaxStepValues - 1;
constexpr float FractionScale = 1.0f / 2147483648.0f;

// The interpolated value at a 32.32 position. The sample keeps spare values
// after its data, so the neighbour may always be read.
inline float ValueAt(const int16_t* data, uint64_t position) {
  uint32_t index = static_cast<uint32_t>(position >> 32);
  float s0 = data[index];
  float s1 = data[index + 1];
  float t = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(position) >> 1)) * FractionScale;
  return s0 + t * (s1 - s0);
}

// std::lround for the gains' range (well inside 2^23, where the part after
// the point is exact), without the library call: a walk through a short
// loop rounds at every turn.
inline int32_t RoundGain(float gain) {
  int32_t whole = static_cast<int32_t>(gain);
  float rest = gain - static_cast<float>(whole);
  return rest >= 0.5f ? whole + 1 : rest <= -0.5f ? whole - 1 : whole;
}

// Starts a ramp toward the voice's targets unless the running one already
// heads there. False when the gains are where they should be.
inline bool PrepareRamp(Voice* voice) {
  if (voice->rampFrames != 0 && voice->targetLeft == voice->rampTargetLeft &&
      voice->targetRight == voice->rampTargetRight) {
    return true;
  }
  voice->rampTargetLeft = voice->targetLeft;
  voice->rampTargetRight = voice->targetRight;
  int32_t left = voice->targetLeft - voice->currentLeft;
  int32_t right = voice->targetRight - voice->currentRight;
  // No change gives a step of +0 without the divisions.
  voice->rampStepLeft = left != 0 ? static_cast<float>(left) / 256.0f / 255.0f / RampLength : 0.0f;
  voice->rampStepRight = right != 0 ? static_cast<float>(right) / 256.0f / 255.0f / RampLength : 0.0f;
  voice->rampFrames = left != 0 || right != 0 ? RampLength : 0;
  return voice->rampFrames != 0;
}

// Frames until a voice `distance` from its boundary reaches or passes it:
// as many as the pass may run, reading only on its own side. A voice
// standing still never gets there, unless it is there already.
inline uint64_t FramesToBoundary(uint64_t distance, uint64_t step) {
  if (step == 0) return distance == 0 ? 0 : UINT64_MAX;
  if (distance <= step) return distance == 0 ? 0 : 1;
  return distance / step + (distance % step != 0 ? 1 : 0);
}

// A ping-pong voice past a loop end, turned back inside. One way there and
// back is a round of 2 x length - 1 (32.32): turning at the end lands just
// below it, at the start on itself. The phase along that round is the
// position from the start going forward and the way back after that, so a
// voice any number of rounds past is where the remainder puts it, whatever
// its step.
inline void TurnPingPong(Voice* voice, int64_t* position, int64_t loopStart, int64_t loopEnd) {
  const uint64_t length = static_cast<uint64_t>(loopEnd - loopStart);
  const uint64_t round = 2 * length - 1;
  uint64_t phase = voice->direction == Backward ? length + static_cast<uint64_t>(loopEnd - 1 - *position)
                                                 : static_cast<uint64_t>(*position - loopStart);
  if (phase >= round) phase %= round;
  if (phase < length) {
    *position = loopStart + static_cast<int64_t>(phase);
    voice->direction = Forward;
  } else {
    *position = loopStart + static_cast<int64_t>(round - phase);
    voice->direction = Backward;
  }
}

// A loop shorter than this many steps would end a pass every few frames;
// inside it the voice is walked by its phase instead.
constexpr uint64_t ShortLoopSteps = 16;

}  // namespace mixing
