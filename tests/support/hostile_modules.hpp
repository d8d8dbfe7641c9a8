// Modules made to stress the engine, for its tests, the win64 plug-in test
// and the cost measurement: what the mixer must bound, built with the XM
// writer.
#pragma once

#include <cstdint>

#include "support/xm_writer.hpp"

// A loop of `loopLength` values (1 or 2 make the hardest case) at the end of
// a short 8-bit sample; `loop` as XmSample::loop.
XmSample TinyLoopSample(uint8_t loop, uint32_t loopLength);

// A one-shot of 2^24 + 3000 8-bit values: longer than a pass at the ceiling
// step could ever reach in one block.
XmSample LongOneShotSample();

// 32 channels at speed 1 and 255 BPM (a tick every 432 frames), each
// playing the sample with note 1 and relative note -1, whose 8-bit sum
// wraps to the highest pitch there is. Every channel starts its note twice,
// so the first one fades on the partner voice and runs on: all 64 voices
// play. Then on every row, without end, each channel slides up by the
// finest slide and changes its volume, so every tick starts a gain ramp.
// Without the slide, and with a sample of a plain pitch, it is the busiest
// ordinary module: the yardstick of the cost of the hostile ones.
XmModule StressModule(const XmSample& sample, bool slide = true);
