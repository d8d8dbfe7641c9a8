// One loaded song rendered into its file (and its channels' files), with
// the sound shaped on the way: stereo width, gain, a fade at the end, mono,
// and the output's rate, depth and format.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "sound_file.hpp"
#include "trackplay/interpolation.hpp"
#include "trackplay/module.hpp"

struct RenderSettings {
  SoundShape shape;            // rate, channels (1 for mono), bits, format
  double stereo = 1.0;         // 1 the song's panning, 0 mono, up to 2 wider
  double gain = 1.0;           // a factor on every value
  double fadeSeconds = 0.0;    // fades out over the last this many seconds
  bool stems = false;          // a file per channel heard, besides the mix
  Interpolation interpolation = Interpolation::Linear;  // how samples are read
  uint64_t frames = 0;         // the length, at shape.rate
};

// Whether the sound can go straight from the mixer's 16-bit frames: the
// plug-in's own sound, to the last bit.
bool PlainSound(const RenderSettings& settings);

// The name of channel `channel`'s (0-based) file beside `output`:
// song.wav gives song.ch01.wav.
std::string StemName(const std::string& output, int32_t channel);

struct RenderOutcome {
  bool written = false;
  std::string failure;  // why not, for a person (names the file)
  int32_t stemsWritten = 0;
};

// Renders `settings.frames` frames of the module from its start into
// `out` (owned and closed unless it is standard output), named `outName`
// in messages; stems go beside `stemBase`. `done` counts the frames
// rendered so far, for a progress line.
RenderOutcome RenderSong(const Module& module, const std::string& title, const RenderSettings& settings, std::FILE* out,
                         bool ownsOut, const std::string& outName, const std::string& stemBase,
                         std::atomic<uint64_t>* done);
