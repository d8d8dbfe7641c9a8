// xmrender: plays an XM file through the plug-in's own engine (sequencer,
// mixer and block fill) and writes the sound as a WAV file, 16-bit stereo
// at 44100 Hz, so what it writes is what the plug-in plays. `--help` lists
// the options.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/version.h"
#include "trackplay/file_callbacks.hpp"
#include "trackplay/module.hpp"
#include "trackplay/player.hpp"
#include "trackplay/song_length.hpp"

namespace {

constexpr int ExitDone = 0;
constexpr int ExitRefused = 1;
constexpr int ExitUsage = 2;

// A WAV file counts its bytes in 32 bits: some 6.7 hours at most.
constexpr uint64_t WavFrameLimit = (0xFFFFFFFFull - 36) / BytesPerFrame;
// Sound is made straight into a chunk of this many blocks (about 226 KB),
// which goes to the output in one write.
constexpr int32_t ChunkBlocks = 64;
constexpr size_t ChunkFrames = size_t{ChunkBlocks} * BlockFrames;
constexpr double LongestSeconds = 24000.0;

const char* const HelpText =
    "usage: xmrender [OPTIONS] FILE [OUT.wav]\n"
    "       xmrender --info FILE...\n"
    "\n"
    "Plays an XM module through the game's music engine and writes the sound\n"
    "as a 16-bit stereo 44100 Hz WAV file. The song plays once, to where it\n"
    "would start again (the order list runs out, or a jump goes back to a row\n"
    "already played).\n"
    "\n"
    "  -o FILE        write the WAV to FILE (the same as a second name);\n"
    "                 - writes it to standard output. Without either, the\n"
    "                 WAV is the module's name with .wav, in this folder\n"
    "  --loops N      play the song N more times after the first\n"
    "  -s SECONDS     at most this long (with --loops, the shorter wins)\n"
    "  --null         render and keep nothing (for timings)\n"
    "  --info         print title, channels, patterns, instruments, samples,\n"
    "                 orders and the length of each FILE; renders nothing\n"
    "  -q, --quiet    no progress line\n"
    "  -h, --help     this text\n"
    "  --version      the program's version\n"
    "\n"
    "Progress goes to standard error when it is a terminal. Exit status: 0 done,\n"
    "1 a file refused or not writable, 2 bad usage.\n"
    "\n"
    "examples:\n"
    "  xmrender song.xm                     writes song.wav\n"
    "  xmrender --loops 1 song.xm -o twice.wav\n"
    "  xmrender -s 30 song.xm - | aplay     the first 30 seconds, to a pipe\n"
    "  xmrender --info *.xm\n";

struct Options {
  std::vector<std::string> names;  // FILE [OUT], or the files of --info
  std::string output;              // empty: from the second name or the module's
  bool info = false;
  bool toNowhere = false;
  bool quiet = false;
  int32_t loops = 0;
  double seconds = -1.0;  // no cap
};

int UsageError(const std::string& why) {
  std::fprintf(stderr, "xmrender: %s\n", why.c_str());
  std::fprintf(stderr, "usage: xmrender [OPTIONS] FILE [OUT.wav] (xmrender --help lists them)\n");
  return ExitUsage;
}

bool ParseNumber(const char* text, double lowest, double highest, double* value) {
  char* end = nullptr;
  errno = 0;
  double number = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno != 0 || !(number >= lowest && number <= highest)) return false;
  *value = number;
  return true;
}

// 0 when the command line is good; else the exit status to leave with (a
// help or version request leaves with 0 after printing).
int ParseOptions(int argc, char** argv, Options* options, bool* finished) {
  *finished = false;
  bool outputNamed = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "-h" || arg == "--help") {
      std::fputs(HelpText, stdout);
      *finished = true;
      return ExitDone;
    } else if (arg == "--version") {
      std::printf("xmrender %s\n", QUORBIX_VERSION);
      *finished = true;
      return ExitDone;
    } else if (arg == "-s") {
      const char* text = value();
      if (text == nullptr || !ParseNumber(text, 0.0, LongestSeconds, &options->seconds)) {
        return UsageError("-s takes a length in seconds from 0 to 24000");
      }
    } else if (arg == "--loops") {
      const char* text = value();
      double loops = 0;
      if (text == nullptr || !ParseNumber(text, 0.0, 1000.0, &loops) || loops != static_cast<int32_t>(loops)) {
        return UsageError("--loops takes a whole number from 0 to 1000");
      }
      options->loops = static_cast<int32_t>(loops);
    } else if (arg == "-o") {
      const char* text = value();
      if (text == nullptr || *text == '\0') return UsageError("-o takes a file name, or - for standard output");
      if (outputNamed) return UsageError("more than one output named");
      options->output = text;
      outputNamed = true;
    } else if (arg == "--null") {
      options->toNowhere = true;
    } else if (arg == "--info") {
      options->info = true;
    } else if (arg == "-q" || arg == "--quiet") {
      options->quiet = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + arg);
    } else {
      options->names.push_back(arg);
    }
  }
  if (options->info) {
    if (options->names.empty()) return UsageError("--info needs at least one file");
    return ExitDone;
  }
  if (options->names.empty()) return UsageError("no module named");
  if (options->names.size() > 2) return UsageError("too many names: one module and at most one output");
  if (options->names.size() == 2) {
    if (outputNamed) return UsageError("more than one output named");
    options->output = options->names[1];
    outputNamed = true;
  }
  if (outputNamed && options->toNowhere) return UsageError("--null writes nothing, so it takes no output");
  if (!outputNamed && !options->toNowhere) {
    // song.xm in any folder gives song.wav here.
    std::string name = options->names[0];
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    options->output = name + ".wav";
  }
  return ExitDone;
}

void PutLittle(unsigned char* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The canonical 44-byte header of a PCM WAV file. The length is known
// before the first frame is written, so the sizes are right even on a pipe.
bool WriteWavHeader(std::FILE* out, uint64_t frames) {
  unsigned char header[44];
  const uint32_t dataBytes = static_cast<uint32_t>(frames * BytesPerFrame);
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
  return std::fwrite(header, 1, sizeof header, out) == sizeof header;
}

// The module, or none after one line saying why it was refused.
ModulePtr LoadOrSay(const std::string& name) {
  Refusal why;
  ModulePtr module(LoadModule(StdioFileCallbacks(), name.c_str(), &why));
  if (module == nullptr) std::fprintf(stderr, "xmrender: %s %s\n", name.c_str(), why.text.c_str());
  return module;
}

// The title and the pattern count as the file's header holds them; the
// module record keeps neither.
struct HeaderFacts {
  std::string title;
  uint32_t patterns = 0;
};

HeaderFacts ReadHeaderFacts(const std::string& name) {
  HeaderFacts facts;
  unsigned char header[80] = {};
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return facts;
  size_t got = std::fread(header, 1, sizeof header, file);
  std::fclose(file);
  if (got < 72) return facts;
  for (int i = 17; i < 37; ++i) {
    unsigned char c = header[i];
    facts.title += c >= 32 && c < 127 ? static_cast<char>(c) : c == 0 ? '\0' : '?';
  }
  facts.title.erase(facts.title.find_last_not_of(std::string(" \0", 2)) + 1);
  facts.title = facts.title.c_str();  // a zero ends the title
  facts.patterns = header[70] | (header[71] << 8);
  return facts;
}

std::string Minutes(double seconds) {
  char text[48];
  int whole = static_cast<int>(seconds);
  std::snprintf(text, sizeof text, "%d:%04.1f (%.1f s)", whole / 60, seconds - 60 * (whole / 60), seconds);
  return text;
}

int PrintInfo(const std::vector<std::string>& names) {
  int status = ExitDone;
  bool first = true;
  for (const std::string& name : names) {
    ModulePtr module = LoadOrSay(name);
    if (module == nullptr) {
      status = ExitRefused;
      continue;
    }
    HeaderFacts facts = ReadHeaderFacts(name);
    int32_t samples = 0;
    for (int32_t i = 0; i < module->instrumentCount; ++i) samples += module->instruments[i].sampleCount;
    SongLength length = MeasureSong(module.get(), 1, WavFrameLimit);
    double seconds = static_cast<double>(length.frames) / OutputRate;
    if (!first) std::printf("\n");
    first = false;
    std::printf("file:        %s\n", name.c_str());
    std::printf("title:       %s\n", facts.title.c_str());
    std::printf("channels:    %d\n", module->channelCount);
    std::printf("patterns:    %u\n", facts.patterns);
    std::printf("instruments: %d\n", module->instrumentCount);
    std::printf("samples:     %d\n", samples);
    std::printf("orders:      %d\n", module->songLength);
    std::printf("length:      %s%s\n", Minutes(seconds).c_str(), length.ended ? "" : " or more: the song does not end");
  }
  return status;
}

int Render(const Options& options) {
  const std::string& input = options.names[0];
  ModulePtr module = LoadOrSay(input);
  if (module == nullptr) return ExitRefused;

  uint64_t cap = WavFrameLimit;
  if (options.seconds >= 0) cap = static_cast<uint64_t>(options.seconds * OutputRate + 0.5);
  const uint64_t frames = MeasureSong(module.get(), options.loops + 1, cap).frames;

  const bool toStdout = options.output == "-";
  const std::string outName = toStdout ? "standard output" : options.output;
  std::FILE* out = nullptr;
  if (toStdout) {
    if (isatty(STDOUT_FILENO)) return UsageError("will not write sound to a terminal; name a file or a pipe");
    out = stdout;
  } else if (!options.toNowhere) {
    out = std::fopen(options.output.c_str(), "wb");
    if (out == nullptr) {
      std::fprintf(stderr, "xmrender: cannot write %s: %s\n", outName.c_str(), std::strerror(errno));
      return ExitRefused;
    }
  }
  // The plug-in's start without its rings: the blocks go into a chunk of
  // the tool's own instead.
  PlayerPtr player = NewPlayer();
  ResetPlayer(*player, module.get());

  // The chunks go out as they are, not copied through the C library's
  // buffer (which it keeps small unless given one).
  if (out != nullptr) std::setvbuf(out, nullptr, _IONBF, 0);
  bool written = out == nullptr || WriteWavHeader(out, frames);
  const bool showProgress = !options.quiet && isatty(STDERR_FILENO);
  auto started = std::chrono::steady_clock::now();
  std::vector<int16_t> chunk(ChunkFrames * OutputChannels);
  std::vector<float> mix(static_cast<size_t>(BlockFrames) * OutputChannels);
  size_t inChunk = 0;  // frames
  uint64_t done = 0;
  int shownPercent = -1;
  while (done < frames && written) {
    MixBlock(*player, mix.data(), chunk.data() + inChunk * OutputChannels);
    size_t n = frames - done < static_cast<uint64_t>(BlockFrames) ? static_cast<size_t>(frames - done) : BlockFrames;
    inChunk += n;
    done += n;
    if (inChunk + BlockFrames > ChunkFrames || done == frames) {
      if (out != nullptr) written = std::fwrite(chunk.data(), BytesPerFrame, inChunk, out) == inChunk;
      inChunk = 0;
    }
    int percent = static_cast<int>(done * 100 / frames);
    if (showProgress && percent != shownPercent) {
      shownPercent = percent;
      std::fprintf(stderr, "\rxmrender: %s %3d%%", input.c_str(), percent);
    }
  }
  if (out != nullptr) {
    written = written && std::fflush(out) == 0 && !std::ferror(out);
    if (!toStdout) written = std::fclose(out) == 0 && written;
  }
  if (showProgress) {
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    double seconds = static_cast<double>(frames) / OutputRate;
    std::fprintf(stderr, "\rxmrender: %s, %.1f s of sound in %.2f s (%.0f x realtime)\n", input.c_str(), seconds,
                 took, took > 0 ? seconds / took : 0.0);
  }
  if (!written) {
    std::fprintf(stderr, "xmrender: cannot write %s: %s\n", outName.c_str(), std::strerror(errno));
    return ExitRefused;
  }
  return ExitDone;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool finished = false;
  int status = ParseOptions(argc, argv, &options, &finished);
  if (status != ExitDone || finished) return status;
  return options.info ? PrintInfo(options.names) : Render(options);
}
