// A block mixed voice by voice, for tools that keep each channel's sound
// apart (stems) and still need the whole mix.
#pragma once

#include <cstdint>

#include "trackplay/mixer.hpp"
#include "trackplay/voice.hpp"

// Floats of one block for every voice: voice v's frames start at
// v * VoiceBlockValues.
constexpr int32_t VoiceBlockValues = BlockFrames * OutputChannels;

// One block as MixBlock mixes it (the same ticks at the same frames), each
// voice into its own part of `voices`; gives the voices that sounded, bit v
// for voice v. The parts of the others are left as they were. Adding the
// parts of the voices that sounded, in the order of their numbers, to a
// zeroed block gives MixBlock's floats to the last bit.
uint64_t MixBlockByVoice(Player& player, float* voices);

// That sum, into `mix` (VoiceBlockValues floats).
void AddVoices(const float* voices, uint64_t sounded, float* mix);
