#include "render_song.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "trackplay/mixer.hpp"
#include "trackplay/player.hpp"
#include "trackplay/voice_blocks.hpp"

namespace {

// Sound goes out in chunks of this many blocks (about 226 KB of plain
// sound), one write each.
constexpr int32_t ChunkBlocks = 64;
constexpr size_t ChunkFrames = size_t{ChunkBlocks} * BlockFrames;

// A file being written, with the values not yet handed to it.
struct Outlet {
  std::unique_ptr<SoundWriter> writer;
  std::string name;
  int32_t channels = 2;
  std::vector<int16_t> shorts;
  std::vector<int32_t> ints;
  std::vector<float> floats;
  bool fine = true;

  size_t Frames() const { return (shorts.size() + ints.size() + floats.size()) / static_cast<size_t>(channels); }
  void Flush() {
    const size_t frames = Frames();
    // Without a file (--null) the values are only let go: kept, they would
    // pile up to the whole song.
    if (frames != 0 && writer != nullptr) {
      if (!shorts.empty()) fine = writer->WriteShorts(shorts.data(), frames) && fine;
      if (!ints.empty()) fine = writer->WriteInts(ints.data(), frames) && fine;
      if (!floats.empty()) fine = writer->WriteFloats(floats.data(), frames) && fine;
    }
    shorts.clear();
    ints.clear();
    floats.clear();
  }
  void FlushWhenFull() {
    if (Frames() + BlockFrames > ChunkFrames) Flush();
  }
  bool Finish() {
    Flush();
    if (writer == nullptr) return fine;
    fine = writer->Finish() && fine;
    writer.reset();
    return fine;
  }
};

// Stereo width, gain and the fade on the mixer's stereo floats (16-bit
// units), then mono when asked: `frames` frames from frame `at` of the
// song, into `out` (the output's channels).
struct Shaping {
  float stereo;
  double gain;
  uint64_t fadeFrames;
  uint64_t totalFrames;
  bool mono;

  void Apply(const float* in, size_t frames, uint64_t at, float* out) const {
    const uint64_t fadeFrom = totalFrames - std::min(fadeFrames, totalFrames);
    for (size_t i = 0; i < frames; ++i) {
      float left = in[2 * i];
      float right = in[2 * i + 1];
      if (stereo != 1.0f) {
        const float middle = (left + right) * 0.5f;
        const float side = (left - right) * 0.5f * stereo;
        left = middle + side;
        right = middle - side;
      }
      double factor = gain;
      if (at + i >= fadeFrom && fadeFrames > 0) {
        factor *= static_cast<double>(totalFrames - (at + i)) / static_cast<double>(fadeFrames);
      }
      if (factor != 1.0) {
        left = static_cast<float>(left * factor);
        right = static_cast<float>(right * factor);
      }
      if (mono) {
        out[i] = (left + right) * 0.5f;
      } else {
        out[2 * i] = left;
        out[2 * i + 1] = right;
      }
    }
  }
};

// Integer outputs count in 16- or 24-bit steps; the mixer's floats in 16.
struct Depth {
  double scale;
  double lowest;
  double highest;
};

Depth DepthOf(int32_t bits) {
  return bits == 24 ? Depth{256.0, -8388608.0, 8388607.0} : Depth{1.0, -32768.0, 32767.0};
}

// Rounded to the nearest step, ties to even, as the mixer's conversion does.
int32_t Quantize(double value, const Depth& depth) {
  return static_cast<int32_t>(std::nearbyint(std::clamp(value * depth.scale, depth.lowest, depth.highest)));
}

void PutValues(Outlet* outlet, const float* values, size_t count, int32_t bits) {
  if (bits == 32) {
    for (size_t i = 0; i < count; ++i) outlet->floats.push_back(values[i] * (1.0f / 32768.0f));
    return;
  }
  const Depth depth = DepthOf(bits);
  for (size_t i = 0; i < count; ++i) outlet->ints.push_back(Quantize(values[i], depth));
}

// Channels' files: each opened when its channel first sounds, with the
// silence before, so a channel never heard leaves no file.
class Stems {
 public:
  Stems(const Module& module, const RenderSettings& settings, const std::string& base)
      : settings_(settings), base_(base), channels_(std::clamp<int32_t>(module.channelCount, 0, PartnerDistance)) {
    outlets_.resize(static_cast<size_t>(channels_));
    sound_.resize(static_cast<size_t>(channels_) * VoiceBlockValues);
  }

  // The block's shaped sound of every channel that has sounded; false
  // when a file could not be written.
  bool Add(const float* voices, uint64_t sounded, size_t frames, uint64_t at, const Shaping& shaping) {
    const int32_t outChannels = settings_.shape.channels;
    const size_t values = frames * static_cast<size_t>(outChannels);
    std::vector<float>& stereo = stereo_;
    for (int32_t c = 0; c < channels_; ++c) {
      const uint64_t pair = (uint64_t{1} << c) | (uint64_t{1} << (c + PartnerDistance));
      if ((sounded & pair) == 0) {
        if (heard(c)) std::fill_n(&sound_[static_cast<size_t>(c) * VoiceBlockValues], values, 0.0f);
        continue;
      }
      std::fill(stereo.begin(), stereo.end(), 0.0f);
      for (int32_t v : {c, c + PartnerDistance}) {
        if ((sounded & (uint64_t{1} << v)) == 0) continue;
        const float* part = voices + static_cast<size_t>(v) * VoiceBlockValues;
        for (size_t i = 0; i < 2 * frames; ++i) stereo[i] += part[i];
      }
      float* shaped = &sound_[static_cast<size_t>(c) * VoiceBlockValues];
      shaping.Apply(stereo.data(), frames, at, shaped);
      if (!heard(c) && std::any_of(shaped, shaped + values, [](float v) { return v != 0.0f; })) {
        if (!Open(c, at)) return false;
      }
    }
    Quantize(values);
    for (Outlet& outlet : outlets_) {
      if (outlet.writer == nullptr) continue;
      outlet.FlushWhenFull();
      if (!outlet.fine) return Failed(outlet);
    }
    return true;
  }

  // Closes every file; false when one could not be written.
  bool Finish() {
    bool fine = true;
    for (Outlet& outlet : outlets_) {
      if (outlet.writer != nullptr && !outlet.Finish() && fine) fine = Failed(outlet);
    }
    return fine;
  }
  int32_t Written() const {
    return static_cast<int32_t>(std::count_if(outlets_.begin(), outlets_.end(), [](const Outlet& o) { return o.name != ""; }));
  }
  const std::string& failure() const { return failure_; }

 private:
  bool heard(int32_t c) const { return outlets_[static_cast<size_t>(c)].writer != nullptr; }

  bool Failed(const Outlet& outlet) {
    failure_ = "cannot write " + outlet.name + ": " + std::strerror(errno);
    return false;
  }

  bool Open(int32_t c, uint64_t at) {
    Outlet& outlet = outlets_[static_cast<size_t>(c)];
    outlet.name = StemName(base_, c);
    outlet.channels = settings_.shape.channels;
    std::FILE* file = std::fopen(outlet.name.c_str(), "wb");
    if (file != nullptr) outlet.writer = OpenSoundWriter(file, true, settings_.shape, settings_.frames, "");
    if (outlet.writer == nullptr) return Failed(outlet);
    // The silence before the channel's first sound.
    const size_t values = static_cast<size_t>(at) * static_cast<size_t>(outlet.channels);
    for (size_t i = 0; i < values; i += ChunkFrames) {
      const size_t n = std::min(values - i, ChunkFrames);
      if (settings_.shape.bits == 32) {
        outlet.floats.assign(n, 0.0f);
      } else {
        outlet.ints.assign(n, 0);
      }
      // Whole frames: ChunkFrames is even, and so is a stereo count.
      outlet.Flush();
      if (!outlet.fine) return Failed(outlet);
    }
    return true;
  }

  // Each heard channel's values into its file. Integer values are the
  // steps between the rounded running sums of the channels, so the
  // channels' files add up to the rounded sum of all, each within a step
  // of its own sound.
  void Quantize(size_t values) {
    const int32_t bits = settings_.shape.bits;
    if (bits == 32) {
      for (int32_t c = 0; c < channels_; ++c) {
        if (heard(c)) PutValues(&outlets_[static_cast<size_t>(c)], &sound_[static_cast<size_t>(c) * VoiceBlockValues], values, 32);
      }
      return;
    }
    const Depth depth = DepthOf(bits);
    for (size_t i = 0; i < values; ++i) {
      double sum = 0.0;
      double rounded = 0.0;
      for (int32_t c = 0; c < channels_; ++c) {
        if (!heard(c)) continue;
        sum += sound_[static_cast<size_t>(c) * VoiceBlockValues + i] * depth.scale;
        const double next = std::nearbyint(sum);
        outlets_[static_cast<size_t>(c)].ints.push_back(
            static_cast<int32_t>(std::clamp(next - rounded, depth.lowest, depth.highest)));
        rounded = next;
      }
    }
  }

  const RenderSettings& settings_;
  std::string base_;
  int32_t channels_;
  std::vector<Outlet> outlets_;
  std::vector<float> sound_;  // each channel's shaped block
  std::vector<float> stereo_ = std::vector<float>(VoiceBlockValues);  // one channel's mix
  std::string failure_;
};

}  // namespace

bool PlainSound(const RenderSettings& settings) {
  return settings.shape.rate == OutputRate && settings.shape.channels == 2 && settings.shape.bits == 16 &&
         settings.stereo == 1.0 && settings.gain == 1.0 && settings.fadeSeconds == 0.0;
}

std::string StemName(const std::string& output, int32_t channel) {
  const size_t slash = output.find_last_of("/\\");
  const size_t dot = output.find_last_of('.');
  const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string stem = extension ? output.substr(0, dot) : output;
  const std::string ending = extension ? output.substr(dot) : ".wav";
  char number[16];
  std::snprintf(number, sizeof number, ".ch%02d", channel + 1);
  return stem + number + ending;
}

RenderOutcome RenderSong(const Module& module, const std::string& title, const RenderSettings& settings, std::FILE* out,
                         bool ownsOut, const std::string& outName, const std::string& stemBase,
                         std::atomic<uint64_t>* done) {
  RenderOutcome outcome;
  Outlet mix;
  mix.name = outName;
  mix.channels = settings.shape.channels;
  if (out != nullptr) {
    mix.writer = OpenSoundWriter(out, ownsOut, settings.shape, settings.frames, title);
    if (mix.writer == nullptr) {
      outcome.failure = "cannot write " + outName + ": " + std::strerror(errno);
      return outcome;
    }
  }
  PlayerPtr player = NewPlayer();
  player->outputRate = settings.shape.rate;
  player->interpolation = settings.interpolation;
  ResetPlayer(*player, &module);

  const bool plain = PlainSound(settings);
  const Shaping shaping{static_cast<float>(settings.stereo), settings.gain,
                        static_cast<uint64_t>(std::llround(settings.fadeSeconds * settings.shape.rate)),
                        settings.frames, settings.shape.channels == 1};
  std::unique_ptr<Stems> stems;
  std::vector<float> voices;
  if (settings.stems) {
    stems = std::make_unique<Stems>(module, settings, stemBase);
    voices.resize(static_cast<size_t>(VoiceCount) * VoiceBlockValues);
  }
  std::vector<float> block(VoiceBlockValues);
  std::vector<float> shaped(VoiceBlockValues);
  std::vector<int16_t> sound(VoiceBlockValues);
  uint64_t at = 0;
  bool fine = true;
  while (at < settings.frames && fine) {
    const size_t frames = static_cast<size_t>(std::min<uint64_t>(settings.frames - at, BlockFrames));
    if (stems != nullptr) {
      const uint64_t sounded = MixBlockByVoice(*player, voices.data());
      AddVoices(voices.data(), sounded, block.data());
      fine = stems->Add(voices.data(), sounded, frames, at, shaping);
      if (plain) ConvertBlock(sound.data(), block.data(), BlockFrames);
    } else {
      MixBlock(*player, block.data(), sound.data());
    }
    if (plain) {
      mix.shorts.insert(mix.shorts.end(), sound.begin(), sound.begin() + 2 * frames);
    } else {
      shaping.Apply(block.data(), frames, at, shaped.data());
      PutValues(&mix, shaped.data(), frames * static_cast<size_t>(settings.shape.channels), settings.shape.bits);
    }
    mix.FlushWhenFull();
    fine = fine && mix.fine;
    at += frames;
    if (done != nullptr) done->store(at, std::memory_order_relaxed);
  }
  const bool mixWritten = mix.Finish();
  const bool stemsWritten = stems == nullptr || stems->Finish();
  if (!mixWritten) {
    outcome.failure = "cannot write " + outName + ": " + std::strerror(errno);
  } else if (!stemsWritten || !fine) {
    outcome.failure = stems != nullptr && !stems->failure().empty() ? stems->failure() : "cannot write " + outName;
  } else {
    outcome.written = true;
  }
  if (stems != nullptr) outcome.stemsWritten = stems->Written();
  return outcome;
}
