// The software mixer: adds the 64 voices into a ring of float frames, turns
// the floats into 16-bit frames and drives the sequencer one tick at a time
// as frames are mixed. Shared by the plug-in's output and the offline
// renderer, so both make the same sound to the last bit.
#pragma once

#include <cstdint>

#include "trackplay/module.hpp"

// 16-bit stereo at OutputRate, left sample first.
constexpr int32_t OutputChannels = 2;
constexpr int32_t BytesPerFrame = 4;
// 20 ms rounded up to a multiple of 4 frames.
constexpr int32_t BlockFrames = (44100 * 20 / 1000 + 3) / 4 * 4;
// Two seconds: 50 blocks a second, twice over.
constexpr int32_t RingBlocks = 1000 / 20 * 2;
constexpr int32_t RingFrames = RingBlocks * BlockFrames;
constexpr uint32_t RingBytes = static_cast<uint32_t>(RingFrames) * BytesPerFrame;
// Every gain change is spread over this many frames, so nothing clicks.
constexpr int32_t RampLength = 128;
static_assert(BlockFrames == 884 && RingBlocks == 100 && RingFrames == 88400);

struct Player;

// Adds every voice of the player that has a sample into `frames` frames at
// out, moving the voices on; voices that run off a one-shot sample lose it.
void MixVoices(Player& player, float* out, int32_t frames);
// The same for one voice (0..VoiceCount - 1) alone. Voices mixed one by
// one into buffers of their own and added in MixVoices' order give its
// floats to the last bit.
void MixVoiceInto(Player& player, int32_t voice, float* out, int32_t frames);

// The mixer works eight frames at a time with AVX2 where the build and the
// processor have it (not in Windows builds), four at a time with SSE2
// otherwise; both give the same floats to the last bit. Tests and
// benchmarks may hold it to SSE2 (false) or let it choose again (true).
// Gives whether the AVX2 mixer is used from now on.
bool UseWideMixer(bool wanted);

// Rounds each float to the nearest integer (ties to even) and clamps it to
// 16 bits.
void ConvertBlock(int16_t* destination, const float* source, int32_t frames);

// Mixes one block of BlockFrames frames into mix, calling TickModule
// whenever a tick's frames are done (ticks run on across blocks),
// and converts it into 16-bit frames at sound. The player needs its module,
// not its rings: the offline renderer mixes into buffers of its own.
void MixBlock(Player& player, float* mix, int16_t* sound);

// MixBlock into the player's write block of both rings, then on to the
// next block. The player must have been started.
void FillBlock(Player& player);

// The device counts played bytes in 32 bits, which wrap after about 6.8
// hours of sound; 2^32 is no multiple of the ring, so the count is kept
// wide here by adding up the differences between readings.
struct PlayedBytes {
  uint64_t total;
  uint32_t lastReading;
};
// Takes a new reading of the device's counter; gives the block it plays.
int32_t PlayingBlock(PlayedBytes* played, uint32_t reading);
