#include "trackplay/mixer.hpp"

#include <algorithm>
#include <cmath>

#include "trackplay/player.hpp"

namespace {

// A voice standing still still reaches its boundary some day: its step
// counts as about 0.0058 when the frames to go are reckoned.
constexpr uint64_t SmallestStep = 24932236;
// Boundaries farther than this are not looked for in one pass; no pass
// is long enough to reach them.
constexpr uint64_t FarDistance = uint64_t{1} << 56;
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

// Fixed gains, two frames at a time; the pass never crosses a boundary.
template <bool forward>
uint64_t MixSteady(float* out, int32_t count, const int16_t* data, uint64_t position, uint64_t step,
                   float gainLeft, float gainRight) {
  int32_t i = 0;
  for (; i + 1 < count; i += 2) {
    float a = ValueAt(data, position);
    position = forward ? position + step : position - step;
    float b = ValueAt(data, position);
    position = forward ? position + step : position - step;
    out[2 * i] += a * gainLeft;
    out[2 * i + 1] += a * gainRight;
    out[2 * i + 2] += b * gainLeft;
    out[2 * i + 3] += b * gainRight;
  }
  if (i < count) {
    float a = ValueAt(data, position);
    position = forward ? position + step : position - step;
    out[2 * i] += a * gainLeft;
    out[2 * i + 1] += a * gainRight;
  }
  return position;
}

// Gains moving by a fixed step each frame; they are handed back at the end.
template <bool forward>
uint64_t MixRamp(float* out, int32_t count, const int16_t* data, uint64_t position, uint64_t step,
                 float* gainLeft, float* gainRight, float stepLeft, float stepRight) {
  float left = *gainLeft;
  float right = *gainRight;
  for (int32_t i = 0; i < count; ++i) {
    float a = ValueAt(data, position);
    position = forward ? position + step : position - step;
    out[2 * i] += a * left;
    out[2 * i + 1] += a * right;
    left += stepLeft;
    right += stepRight;
  }
  *gainLeft = left;
  *gainRight = right;
  return position;
}

// Starts a ramp toward the voice's targets unless the running one already
// heads there. False when the gains are where they should be.
bool PrepareRamp(Voice* voice) {
  if (voice->rampFrames != 0 && voice->targetLeft == voice->rampTargetLeft &&
      voice->targetRight == voice->rampTargetRight) {
    return true;
  }
  voice->rampTargetLeft = voice->targetLeft;
  voice->rampTargetRight = voice->targetRight;
  int32_t left = voice->targetLeft - voice->currentLeft / 256;
  int32_t right = voice->targetRight - voice->currentRight / 256;
  voice->rampStepLeft = static_cast<float>(left) / 255.0f / RampLength;
  voice->rampStepRight = static_cast<float>(right) / 255.0f / RampLength;
  voice->rampFrames = left != 0 || right != 0 ? RampLength : 0;
  return voice->rampFrames != 0;
}

void MixVoice(Voice* voice, float* out, int32_t frames) {
  const Sample* sample = voice->sample;
  const int16_t* data = sample->data;
  const int64_t loopStart = static_cast<int64_t>(sample->loopStart) << 32;
  const int64_t loopEnd = static_cast<int64_t>(sample->loopStart + sample->loopLength) << 32;
  const int64_t length = static_cast<int64_t>(sample->length) << 32;
  const uint64_t step = (static_cast<uint64_t>(static_cast<uint32_t>(voice->step)) << 32) | voice->stepFraction;
  const uint64_t reckonedStep = std::max(step, SmallestStep);
  int64_t position = static_cast<int64_t>((static_cast<uint64_t>(voice->position) << 32) | voice->positionFraction);

  while (frames > 0) {
    bool forward = voice->direction != Backward;
    int64_t distance = forward ? (position > loopEnd ? length : loopEnd) - position : position - loopStart;
    if (distance < 0) distance = 0;
    int32_t count = frames;
    bool atBoundary = false;
    if (static_cast<uint64_t>(distance) < FarDistance) {
      uint64_t toBoundary = (static_cast<uint64_t>(distance) + reckonedStep - 1) / reckonedStep;
      if (toBoundary <= static_cast<uint64_t>(count)) {
        count = static_cast<int32_t>(toBoundary);
        atBoundary = true;
      }
    }
    bool ramp = PrepareRamp(voice);
    if (ramp && voice->rampFrames < count) {
      count = voice->rampFrames;
      atBoundary = false;
    }

    if (count > 0 && data != nullptr) {
      uint64_t from = static_cast<uint64_t>(position);
      uint64_t to;
      if (ramp) {
        float left = voice->currentLeft / 256.0f / 255.0f;
        float right = voice->currentRight / 256.0f / 255.0f;
        to = forward ? MixRamp<true>(out, count, data, from, step, &left, &right, voice->rampStepLeft,
                                     voice->rampStepRight)
                     : MixRamp<false>(out, count, data, from, step, &left, &right, voice->rampStepLeft,
                                      voice->rampStepRight);
        voice->currentLeft = static_cast<int32_t>(std::lround(left * 255.0f * 256.0f));
        voice->currentRight = static_cast<int32_t>(std::lround(right * 255.0f * 256.0f));
        voice->rampFrames -= count;
        if (voice->rampFrames == 0) {
          voice->rampStepLeft = 0.0f;
          voice->rampStepRight = 0.0f;
          voice->currentLeft = voice->targetLeft * 256;
          voice->currentRight = voice->targetRight * 256;
        }
      } else if (voice->targetLeft == 0 && voice->targetRight == 0) {
        // Faded out but still running until its sample ends or its partner
        // is reused: it adds nothing, so only its position moves on, by the
        // same 32.32 sums the mixing loop would make.
        uint64_t distance = static_cast<uint64_t>(count) * step;
        to = forward ? from + distance : from - distance;
      } else {
        float left = voice->targetLeft / 255.0f;
        float right = voice->targetRight / 255.0f;
        to = forward ? MixSteady<true>(out, count, data, from, step, left, right)
                     : MixSteady<false>(out, count, data, from, step, left, right);
      }
      position = static_cast<int64_t>(to);
    }
    out += 2 * count;
    frames -= count;

    if (!atBoundary) continue;
    if (sample->loopType == ForwardLoop) {
      if (position >= loopEnd) {
        int64_t loopLength = loopEnd - loopStart;
        position -= ((position - loopEnd) / loopLength + 1) * loopLength;
      }
    } else if (sample->loopType == PingPongLoop) {
      // Turning at the start maps it onto itself and at the end just below
      // it, so the position stays inside the loop and every value read is
      // the loop's; a step longer than the loop bounces more than once.
      for (;;) {
        if (voice->direction == Backward && position <= loopStart) {
          position = 2 * loopStart - position;
          voice->direction = Forward;
        } else if (voice->direction != Backward && position >= loopEnd) {
          position = 2 * loopEnd - position - 1;
          voice->direction = Backward;
        } else {
          break;
        }
      }
    } else {
      position = 0;
      voice->sample = nullptr;
      break;
    }
  }
  voice->position = static_cast<uint32_t>(static_cast<uint64_t>(position) >> 32);
  voice->positionFraction = static_cast<uint32_t>(position);
}

}  // namespace

void MixVoices(Player& player, float* out, int32_t frames) {
  for (Voice& voice : player.voices) {
    if (voice.sample != nullptr) MixVoice(&voice, out, frames);
  }
}

void ConvertBlock(int16_t* destination, const float* source, int32_t frames) {
  for (int32_t i = 0; i < frames * OutputChannels; ++i) {
    float value = std::clamp(source[i], -32768.0f, 32767.0f);
    destination[i] = static_cast<int16_t>(std::lrint(value));
  }
}

void FillBlock(Player& player) {
  Module* module = player.module;
  float* block = player.mixBuffer + static_cast<size_t>(player.writeBlock) * BlockFrames * OutputChannels;
  std::fill(block, block + BlockFrames * OutputChannels, 0.0f);
  int32_t done = 0;
  while (done < BlockFrames) {
    if (module->samplesLeftInTick == 0) {
      module->tickRoutine(player);
      module->samplesLeftInTick = module->samplesPerTick;
    }
    int32_t n = std::min(module->samplesLeftInTick, BlockFrames - done);
    MixVoices(player, block + done * OutputChannels, n);
    done += n;
    module->samplesLeftInTick -= n;
  }
  ConvertBlock(player.waveRing + static_cast<size_t>(player.writeBlock) * BlockFrames * OutputChannels, block,
               BlockFrames);
  player.writeBlock = (player.writeBlock + 1) % RingBlocks;
}

int32_t PlayingBlock(PlayedBytes* played, uint32_t reading) {
  // Unsigned subtraction gives the bytes since the last reading across a wrap.
  played->total += static_cast<uint32_t>(reading - played->lastReading);
  played->lastReading = reading;
  return static_cast<int32_t>((played->total / BytesPerFrame) % RingFrames / BlockFrames);
}
