// xmrender: plays an XM file through the plug-in's own engine (sequencer,
// mixer and block fill) and writes the sound as a WAV file, 16-bit stereo
// at 44100 Hz, so what it writes is what the plug-in plays.
//
//   xmrender [-s SECONDS] FILE OUT.wav    (60 seconds unless told)
//   xmrender [-s SECONDS] --null FILE     renders as fast as it can and
//                                         keeps nothing, for timings
//
// Renders longer than 10 seconds show a progress line on stderr.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "trackplay/file_callbacks.hpp"
#include "trackplay/module.hpp"
#include "trackplay/player.hpp"

namespace {

void PutLittle(unsigned char* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The canonical 44-byte header of a PCM WAV file.
void WriteWavHeader(std::FILE* out, uint32_t frames) {
  unsigned char header[44];
  uint32_t dataBytes = frames * BytesPerFrame;
  std::memcpy(header, "RIFF", 4);
  PutLittle(header + 4, 36 + dataBytes, 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutLittle(header + 16, 16, 4);
  PutLittle(header + 20, 1, 2);  // PCM
  PutLittle(header + 22, OutputChannels, 2);
  PutLittle(header + 24, OutputRate, 4);
  PutLittle(header + 28, OutputRate * BytesPerFrame, 4);
  PutLittle(header + 32, BytesPerFrame, 2);
  PutLittle(header + 34, 16, 2);
  std::memcpy(header + 36, "data", 4);
  PutLittle(header + 40, dataBytes, 4);
  std::fwrite(header, 1, sizeof header, out);
}

int Usage() {
  std::fprintf(stderr, "usage: xmrender [-s SECONDS] FILE OUT.wav | xmrender [-s SECONDS] --null FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60.0;
  bool toNowhere = false;
  const char* files[2] = {nullptr, nullptr};
  int fileCount = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-s") == 0 && i + 1 < argc) {
      char* end = nullptr;
      seconds = std::strtod(argv[++i], &end);
      // A WAV file counts its bytes in 32 bits: at most some 6.7 hours.
      if (end == argv[i] || *end != '\0' || !(seconds >= 0.0 && seconds <= 24000.0)) return Usage();
    } else if (std::strcmp(argv[i], "--null") == 0) {
      toNowhere = true;
    } else if (fileCount < 2) {
      files[fileCount++] = argv[i];
    } else {
      return Usage();
    }
  }
  if (fileCount != (toNowhere ? 1 : 2)) return Usage();

  InstallStdioFileCallbacks();
  Module* module = LoadModule(files[0]);
  if (module == nullptr) {
    std::fprintf(stderr, "xmrender: %s %s\n", files[0], ModuleRefusalText(LastModuleRefusal()));
    return 1;
  }
  std::FILE* out = nullptr;
  if (!toNowhere) {
    out = std::fopen(files[1], "wb");
    if (out == nullptr) {
      std::fprintf(stderr, "xmrender: cannot write %s\n", files[1]);
      FreeModule(module);
      return 1;
    }
  }
  // The same start as the plug-in's output.
  PlayerPtr player = NewPlayer();
  if (!StartPlayer(*player, module)) {
    std::fprintf(stderr, "xmrender: out of memory\n");
    FreeModule(module);
    if (out != nullptr) std::fclose(out);
    return 1;
  }

  const uint32_t frames = static_cast<uint32_t>(seconds * OutputRate + 0.5);
  if (out != nullptr) WriteWavHeader(out, frames);
  const bool showProgress = seconds > 10.0;
  auto started = std::chrono::steady_clock::now();
  uint32_t done = 0;
  uint32_t shownSecond = 0;
  while (done < frames) {
    int32_t block = player->writeBlock;
    FillBlock(*player);
    uint32_t n = frames - done < static_cast<uint32_t>(BlockFrames) ? frames - done : BlockFrames;
    if (out != nullptr) {
      std::fwrite(player->waveRing + static_cast<size_t>(block) * BlockFrames * OutputChannels, BytesPerFrame, n, out);
    }
    done += n;
    if (showProgress && done / OutputRate >= shownSecond + 5) {
      shownSecond = done / OutputRate;
      std::fprintf(stderr, "\rxmrender: %u of %.0f s", shownSecond, seconds);
    }
  }
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (showProgress) std::fprintf(stderr, "\n");
  if (showProgress || toNowhere) {
    std::fprintf(stderr, "xmrender: %.1f s of sound in %.3f s, %.1f x realtime\n", seconds, took,
                 took > 0 ? seconds / took : 0.0);
  }

  bool written = true;
  if (out != nullptr) written = std::fflush(out) == 0 && !std::ferror(out) && std::fclose(out) == 0;
  FreeModule(module);
  if (!written) {
    std::fprintf(stderr, "xmrender: cannot write %s\n", files[1]);
    return 1;
  }
  return 0;
}
