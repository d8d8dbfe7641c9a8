// xmrender: plays an XM file through the plug-in's own engine (sequencer,
// mixer and block fill) and writes the sound as a WAV file, 16-bit stereo
// at 44100 Hz, so what it writes is what the plug-in plays. `--help` lists
// the options.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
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
    "       xmrender [OPTIONS] FILE FILE...\n"
    "       xmrender --info FILE...\n"
    "\n"
    "Plays an XM module through the game's music engine and writes the sound\n"
    "as a 16-bit stereo 44100 Hz WAV file. The song plays once, to where it\n"
    "would start again (the order list runs out, or a jump goes back to a row\n"
    "already played).\n"
    "\n"
    "  -o FILE        write the WAV to FILE (the same as a second name);\n"
    "                 - writes it to standard output. Without either, the\n"
    "                 WAV is the module's name with .wav, in this folder.\n"
    "                 A second name is the output only when it ends in .wav\n"
    "                 (or is -); a module named second is one more input,\n"
    "                 and each input then becomes its own NAME.wav here\n"
    "  --force        replace an existing output that is not a WAV file, or\n"
    "                 (with several inputs) any existing output. A file the\n"
    "                 run reads is never replaced, --force or not\n"
    "  --loops N      play the song N more times after the first\n"
    "  --interp MODE  how samples are read between their values: none,\n"
    "                 linear (the default, as the game plays), cubic or sinc\n"
    "  -s SECONDS     at most this long (with --loops, the shorter wins)\n"
    "  --null         render and keep nothing (for timings)\n"
    "  --info         print title, channels, patterns, instruments, samples,\n"
    "                 orders and the length of each FILE; renders nothing\n"
    "  -q, --quiet    no progress line\n"
    "  -h, --help     this text\n"
    "  --version      the program's version\n"
    "\n"
    "Progress goes to standard error when it is a terminal. A module that ends\n"
    "early renders what it holds, with one line saying where it ends and what\n"
    "is missing. Exit status: 0 done (with several inputs: each rendered or\n"
    "skipped), 1 a file refused, not writable, or an output refused (it is\n"
    "an input, or an existing file that is not a WAV), 2 bad usage.\n"
    "\n"
    "examples:\n"
    "  xmrender song.xm                     writes song.wav\n"
    "  xmrender --loops 1 song.xm -o twice.wav\n"
    "  xmrender -s 30 song.xm - | aplay     the first 30 seconds, to a pipe\n"
    "  xmrender --interp sinc song.xm       the smoothest reading of samples\n"
    "  xmrender *.xm                        each song to its own .wav here\n"
    "  xmrender --info *.xm\n";

struct Options {
  std::vector<std::string> names;  // FILE [OUT], the inputs, or the files of --info
  std::string output;              // empty: from the second name or the module's
  bool several = false;            // every name is an input, each to its own WAV
  bool force = false;
  bool info = false;
  bool toNowhere = false;
  bool quiet = false;
  int32_t loops = 0;
  double seconds = -1.0;  // no cap
  Interpolation interpolation = Interpolation::Linear;
};

int UsageError(const std::string& why) {
  std::fprintf(stderr, "xmrender: %s\n", why.c_str());
  std::fprintf(stderr, "usage: xmrender [OPTIONS] FILE [OUT.wav] (xmrender --help lists them)\n");
  return ExitUsage;
}

bool EndsWith(const std::string& name, const char* ending) {
  size_t n = std::strlen(ending);
  if (name.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(name[name.size() - n + i])) != ending[i]) return false;
  }
  return true;
}

// Whether the file starts with the given bytes.
bool StartsWith(const std::string& name, const char* start) {
  size_t n = std::strlen(start);
  std::string head(n, '\0');
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return false;
  size_t got = std::fread(head.data(), 1, n, file);
  std::fclose(file);
  return got == n && head == start;
}

bool IsModule(const std::string& name) { return EndsWith(name, ".xm") || StartsWith(name, "Extended Module: "); }

// A WAV file: RIFF, a size, then WAVE.
bool IsWav(const std::string& name) {
  unsigned char head[12] = {};
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return false;
  size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return got == sizeof head && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

// song.xm in any folder gives song.wav here.
std::string WavNameFor(std::string name) {
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name + ".wav";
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
    } else if (arg == "--interp") {
      const char* text = value();
      if (text == nullptr || !ParseInterpolation(text, &options->interpolation)) {
        return UsageError("--interp takes none, linear, cubic or sinc");
      }
    } else if (arg == "-o") {
      const char* text = value();
      if (text == nullptr || *text == '\0') return UsageError("-o takes a file name, or - for standard output");
      if (outputNamed) return UsageError("more than one output named");
      options->output = text;
      outputNamed = true;
    } else if (arg == "--force") {
      options->force = true;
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
  // A second name is the output only when it clearly is one; a module
  // there (as `xmrender *.xm` gives) is one more song to render.
  const size_t count = options->names.size();
  const bool secondIsOutput =
      count >= 2 && (options->names[1] == "-" || EndsWith(options->names[1], ".wav")) && !IsModule(options->names[1]);
  if (count > 2 && secondIsOutput) return UsageError("too many names: one module and at most one output");
  if (count >= 2 && !secondIsOutput) {
    if (outputNamed) return UsageError("-o names one output; with several modules each gets its own");
    if (options->toNowhere) return UsageError("--null renders one module");
    options->several = true;
    return ExitDone;
  }
  if (count == 2) {
    if (outputNamed) return UsageError("more than one output named");
    options->output = options->names[1];
    outputNamed = true;
  }
  if (outputNamed && options->toNowhere) return UsageError("--null writes nothing, so it takes no output");
  if (!outputNamed && !options->toNowhere) options->output = WavNameFor(options->names[0]);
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

// One line for a file that ends before all it announces: where it ends and
// which patterns (numbered from 0) and instruments (from 1, as trackers
// show them) it does not hold whole.
void SayWhatIsMissing(const std::string& name, const Module& module) {
  const uint32_t patterns = ReadHeaderFacts(name).patterns;
  std::string missing;
  auto add = [&missing](const char* what, int64_t first, int64_t last, int64_t of) {
    if (first > last) return;
    char text[96];
    if (first == last) {
      std::snprintf(text, sizeof text, "%s %lld of %lld", what, static_cast<long long>(first), static_cast<long long>(of));
    } else {
      std::snprintf(text, sizeof text, "%ss %lld to %lld of %lld", what, static_cast<long long>(first),
                    static_cast<long long>(last), static_cast<long long>(of));
    }
    missing += missing.empty() ? "" : " and ";
    missing += text;
  };
  add("pattern", module.firstCutPattern, static_cast<int64_t>(patterns) - 1, patterns);
  add("instrument", module.firstCutInstrument + 1, module.instrumentCount, module.instrumentCount);
  if (missing.empty()) missing = "the end of the last sample";
  std::fprintf(stderr, "xmrender: %s ends early, at byte %u: %s cut short or missing; what it holds is rendered\n",
               name.c_str(), module.cutAt, missing.c_str());
}

// The module, or none after one line saying why it was refused.
ModulePtr LoadOrSay(const std::string& name) {
  Refusal why;
  ModulePtr module(LoadModule(StdioFileCallbacks(), name.c_str(), &why));
  if (module == nullptr) {
    std::fprintf(stderr, "xmrender: %s %s\n", name.c_str(), why.text.c_str());
  } else if (module->cutAt != 0) {
    SayWhatIsMissing(name, *module);
  }
  return module;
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

// Whether two names reach the same file, however they are spelt.
bool SameFile(const std::string& a, const std::string& b) {
#ifdef _WIN32
  char fullA[4096], fullB[4096];
  if (_fullpath(fullA, a.c_str(), sizeof fullA) == nullptr || _fullpath(fullB, b.c_str(), sizeof fullB) == nullptr) {
    return false;
  }
  return _stricmp(fullA, fullB) == 0;
#else
  struct stat atA, atB;
  if (stat(a.c_str(), &atA) != 0 || stat(b.c_str(), &atB) != 0) return false;
  return atA.st_dev == atB.st_dev && atA.st_ino == atB.st_ino;
#endif
}

enum class OutputCheck { Write, Skip, Refuse };

// Whether the output may be written. A file the run reads is never
// replaced, an existing file that is no WAV only with --force; with several
// inputs an existing output is kept (skipped) unless --force.
OutputCheck CheckOutput(const std::string& output, const Options& options) {
  // Without several inputs the second name is the output itself.
  const size_t inputs = options.several ? options.names.size() : 1;
  for (size_t i = 0; i < inputs; ++i) {
    if (SameFile(output, options.names[i])) {
      std::fprintf(stderr, "xmrender: %s is read by this run; it is not replaced\n", output.c_str());
      return OutputCheck::Refuse;
    }
  }
  struct stat at;
  if (stat(output.c_str(), &at) != 0 || options.force) return OutputCheck::Write;
  if (options.several) {
    std::fprintf(stderr, "xmrender: %s exists; skipped (--force replaces it)\n", output.c_str());
    return OutputCheck::Skip;
  }
  if (!IsWav(output)) {
    std::fprintf(stderr, "xmrender: %s exists and is not a WAV file; it is not replaced (--force replaces it)\n",
                 output.c_str());
    return OutputCheck::Refuse;
  }
  return OutputCheck::Write;
}

int Render(const Options& options, const std::string& input, const std::string& output) {
  const bool toFile = !options.toNowhere && output != "-";
  if (toFile) {
    OutputCheck check = CheckOutput(output, options);
    if (check != OutputCheck::Write) return check == OutputCheck::Skip ? ExitDone : ExitRefused;
  }
  ModulePtr module = LoadOrSay(input);
  if (module == nullptr) return ExitRefused;

  uint64_t cap = WavFrameLimit;
  if (options.seconds >= 0) cap = static_cast<uint64_t>(options.seconds * OutputRate + 0.5);
  const uint64_t frames = MeasureSong(module.get(), options.loops + 1, cap).frames;

  const bool toStdout = output == "-";
  const std::string outName = toStdout ? "standard output" : output;
  std::FILE* out = nullptr;
  if (toStdout) {
    if (isatty(STDOUT_FILENO)) return UsageError("will not write sound to a terminal; name a file or a pipe");
    out = stdout;
  } else if (!options.toNowhere) {
    out = std::fopen(output.c_str(), "wb");
    if (out == nullptr) {
      std::fprintf(stderr, "xmrender: cannot write %s: %s\n", outName.c_str(), std::strerror(errno));
      return ExitRefused;
    }
  }
  // The plug-in's start without its rings: the blocks go into a chunk of
  // the tool's own instead.
  PlayerPtr player = NewPlayer();
  ResetPlayer(*player, module.get());
  player->interpolation = options.interpolation;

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
  if (options.info) return PrintInfo(options.names);
  if (!options.several) return Render(options, options.names[0], options.output);
  // A song named twice renders once, and two songs of one name in
  // different folders do not share an output.
  status = ExitDone;
  for (size_t i = 0; i < options.names.size(); ++i) {
    const std::string& input = options.names[i];
    const std::string output = WavNameFor(input);
    bool clash = false;
    for (size_t j = 0; j < i && !clash; ++j) {
      if (SameFile(input, options.names[j])) {
        std::fprintf(stderr, "xmrender: %s is %s named again; rendered once\n", input.c_str(), options.names[j].c_str());
        clash = true;
      } else if (WavNameFor(options.names[j]) == output) {
        std::fprintf(stderr, "xmrender: %s would write %s, which this run gives %s\n", input.c_str(), output.c_str(),
                     options.names[j].c_str());
        clash = true;
      }
    }
    if (clash || Render(options, input, output) != ExitDone) status = ExitRefused;
  }
  return status;
}
