// The files xmrender writes: WAV (16- or 24-bit integers, or 32-bit
// floats) and FLAC (16 or 24 bits), mono or stereo, at any rate. The
// length is known before the first frame goes out, so every size in a
// header is right even on a pipe.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

enum class SoundFormat { Wav, Flac };

struct SoundShape {
  SoundFormat format = SoundFormat::Wav;
  int32_t rate = 44100;
  int32_t channels = 2;
  int32_t bits = 16;  // 16, 24, or 32 (floats; WAV only)
};

// The bytes a WAV of this shape and length takes, header included.
uint64_t WavFileBytes(const SoundShape& shape, uint64_t frames);
// The most bytes a WAV file can count (its sizes are 32-bit).
constexpr uint64_t WavByteLimit = 0xFFFFFFFFull;

// Whether this build can write FLAC at all.
bool FlacAvailable();

class SoundWriter {
 public:
  virtual ~SoundWriter() = default;
  // Whole frames, channels interleaved. 16-bit files take WriteShorts or
  // WriteInts, 24-bit files WriteInts (values already in range), float
  // files WriteFloats (1.0 is full scale).
  virtual bool WriteShorts(const int16_t* values, size_t frames) = 0;
  virtual bool WriteInts(const int32_t* values, size_t frames) = 0;
  virtual bool WriteFloats(const float* values, size_t frames) = 0;
  // Flushes and closes; false when anything failed on the way.
  virtual bool Finish() = 0;
};

// A writer on `out` (a file it then owns and closes, or standard output,
// which it only flushes), its header written for `frames` frames; none when
// the header could not be written. `title` goes into a FLAC's tags.
std::unique_ptr<SoundWriter> OpenSoundWriter(std::FILE* out, bool ownsFile, const SoundShape& shape, uint64_t frames,
                                             const std::string& title);
