#include "default_tune.hpp"

#include <cmath>
#include <cstring>
#include <string>

#include "support/xm_writer.hpp"

namespace {

// --- The tune, as a person would read it -------------------------------------
// Four channels: lead, bass, hi-hat, kick. Two patterns of 32 rows in A minor,
// speed 6 at 125 BPM (about 7.7 s), looping from the start.

constexpr uint16_t Rows = 32;
enum Channel { Lead, Bass, Hat, Kick, ChannelCount };
enum Instrument : uint8_t { LeadSound = 1, BassSound = 2, HatSound = 3, KickSound = 4 };

struct Step {
  uint8_t row;
  const char* note;  // "A-4", "C#5", or "off"
  uint8_t effect = 0;
  uint8_t parameter = 0;
};

// Lead lines: a vibrato on the held notes, an arpeggio on the last chord,
// and the second half fades out with a volume slide.
const std::vector<Step> LeadA = {{0, "A-4"},  {4, "C-5"},  {6, "E-5"},  {8, "D-5", 0x4, 0x34}, {12, "C-5"},
                                 {14, "B-4"}, {16, "A-4"}, {20, "E-4"}, {22, "G-4"},
                                 {24, "A-4", 0x0, 0x37},   {28, "off"}};
const std::vector<Step> LeadB = {{0, "F-4"},  {4, "A-4"},  {6, "C-5"},  {8, "B-4", 0x4, 0x34}, {12, "A-4"},
                                 {14, "G-4"}, {16, "E-4"}, {20, "G-4"}, {22, "B-4"},
                                 {24, "A-4", 0xA, 0x02},   {31, "off"}};
// Bass: roots, and a glide back to A at the end of the second pattern.
const std::vector<Step> BassA = {{0, "A-2"}, {8, "A-2"}, {16, "F-2"}, {24, "G-2"}};
const std::vector<Step> BassB = {{0, "F-2"}, {8, "F-2"}, {16, "E-2"}, {24, "E-2"}, {28, "A-2", 0x3, 0x20}};

// --- Sounds, synthesised --------------------------------------------------------

// One cycle of 32 values plays near middle C at the base note (8363 Hz / 32).
constexpr int Cycle = 32;

XmSample SquareCycle() {
  XmSample s{.loop = 1, .loopStart = 0, .loopLength = Cycle, .volume = 48, .name = "square"};
  for (int i = 0; i < Cycle; ++i) s.values.push_back(i < Cycle / 2 ? 48 : -48);
  return s;
}

XmSample TriangleCycle() {
  XmSample s{.bits = 16, .loop = 1, .loopStart = 0, .loopLength = Cycle, .volume = 56, .name = "triangle"};
  for (int i = 0; i < Cycle; ++i) {
    const int phase = i < Cycle / 2 ? i : Cycle - i;
    s.values.push_back(static_cast<int16_t>(-14000 + phase * 28000 / (Cycle / 2)));
  }
  return s;
}

// A falling saw, brighter than the square.
XmSample SawCycle() {
  XmSample s{.loop = 1, .loopStart = 0, .loopLength = Cycle, .volume = 44, .name = "saw"};
  for (int i = 0; i < Cycle; ++i) s.values.push_back(static_cast<int16_t>(44 - i * 88 / (Cycle - 1)));
  return s;
}

XmSample NoiseBurst() {
  XmSample s{.volume = 40, .name = "noise"};
  uint32_t state = 0x1234567u;  // a fixed generator: the file is reproducible
  const int length = 1600;
  for (int i = 0; i < length; ++i) {
    state = state * 1664525u + 1013904223u;
    const double envelope = std::exp(-5.0 * i / length);
    s.values.push_back(static_cast<int16_t>(static_cast<int8_t>(state >> 24) * envelope));
  }
  return s;
}

XmSample FallingSine() {
  XmSample s{.bits = 16, .volume = 64, .name = "thump"};
  const int length = 2400;
  double phase = 0;
  for (int i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / length;
    const double hertz = 150.0 - 100.0 * t;  // at 8363 values a second
    phase += 2 * 3.14159265358979 * hertz / 8363.0;
    s.values.push_back(static_cast<int16_t>(std::lround(30000 * std::sin(phase) * std::exp(-4.0 * t))));
  }
  return s;
}

// --- Writing it down ------------------------------------------------------------

uint8_t NoteNumber(const char* name) {
  if (std::strcmp(name, "off") == 0) return 97;
  static const char* const names = "C-C#D-D#E-F-F#G-G#A-A#B-";
  const std::string pitch(name, 2);
  const int semitone = static_cast<int>(std::string(names).find(pitch)) / 2;
  const int octave = name[2] - '0';
  return static_cast<uint8_t>(1 + octave * 12 + semitone);
}

void Put(std::vector<XmCell>& cells, uint8_t row, int channel, XmCell cell) {
  cells[static_cast<size_t>(row) * ChannelCount + static_cast<size_t>(channel)] = cell;
}

void PutLine(std::vector<XmCell>& cells, int channel, uint8_t instrument, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    const uint8_t note = NoteNumber(step.note);
    Put(cells, step.row, channel,
        {.note = note, .instrument = note == 97 ? uint8_t{0} : instrument, .effectType = step.effect,
         .effectParameter = step.parameter});
  }
}

XmPattern BuildPattern(const std::vector<Step>& lead, const std::vector<Step>& bass, uint8_t kickEvery) {
  std::vector<XmCell> cells(static_cast<size_t>(Rows) * ChannelCount);
  PutLine(cells, Lead, LeadSound, lead);
  PutLine(cells, Bass, BassSound, bass);
  for (uint8_t row = 0; row < Rows; row += 2) {
    // Volume column 0x10 + v sets the volume v: accents on the beat.
    Put(cells, row, Hat, {.note = NoteNumber("C-5"), .instrument = HatSound,
                          .volume = static_cast<uint8_t>(row % 8 == 0 ? 0x10 + 48 : 0x10 + 24)});
  }
  for (uint8_t row = 0; row < Rows; row += kickEvery) Put(cells, row, Kick, {.note = NoteNumber("C-4"), .instrument = KickSound});
  return XmPattern{.rows = Rows, .cells = cells};
}

// The ember skin's tune: D minor, faster, a saw lead and the kick on every
// beat, with a portamento into the last note and a tremor on the held ones.
const std::vector<Step> EmberLeadA = {{0, "D-5"},  {2, "F-5"},  {4, "A-5", 0x4, 0x46}, {8, "G-5"},  {10, "F-5"},
                                      {12, "E-5"}, {16, "D-5"}, {18, "A-4"}, {20, "C-5"},  {24, "D-5", 0x0, 0x47},
                                      {30, "off"}};
const std::vector<Step> EmberLeadB = {{0, "A#4"}, {2, "D-5"},  {4, "F-5", 0x4, 0x46}, {8, "E-5"}, {10, "D-5"},
                                      {12, "C-5"}, {16, "A-4"}, {20, "C#5"}, {24, "D-5", 0x3, 0x18},
                                      {28, "D-5", 0xA, 0x03}, {31, "off"}};
const std::vector<Step> EmberBassA = {{0, "D-2"}, {4, "D-3"}, {8, "D-2"}, {12, "C-3"}, {16, "A#1"}, {24, "C-2"}};
const std::vector<Step> EmberBassB = {{0, "A#1"}, {4, "A#2"}, {8, "A#1"}, {16, "A-1"}, {24, "A-1"},
                                      {28, "D-2", 0x3, 0x30}};

struct Score {
  const char* name;
  uint8_t speed, bpm, kickEvery;
  const std::vector<Step>*leadA, *bassA, *leadB, *bassB;
  XmSample (*leadSound)();
};

std::vector<uint8_t> BuildTune(const Score& score) {
  XmModule song;
  song.name = score.name;
  song.tracker = "Quorbix skingen";
  song.channels = ChannelCount;
  song.speed = score.speed;
  song.bpm = score.bpm;
  song.orders = {0, 1};
  song.restartPosition = 0;
  song.patterns = {BuildPattern(*score.leadA, *score.bassA, score.kickEvery),
                   BuildPattern(*score.leadB, *score.bassB, score.kickEvery)};

  XmInstrument lead{.name = "lead", .vibratoSweep = 16, .vibratoDepth = 2, .vibratoRate = 10, .fadeout = 0x100,
                    .samples = {score.leadSound()}};
  // A quick attack and decay to a held level until key-off.
  lead.volume = {.points = {{0, 64}, {6, 44}, {30, 36}}, .sustain = 2, .type = 0b011};
  XmInstrument bass{.name = "bass", .samples = {TriangleCycle()}};
  XmInstrument hat{.name = "hat", .samples = {NoiseBurst()}};
  XmInstrument kick{.name = "kick", .samples = {FallingSine()}};
  song.instruments = {lead, bass, hat, kick};
  return WriteXm(song);
}

}  // namespace

std::vector<uint8_t> BuildDefaultTune() {
  return BuildTune({"quorbix default", 6, 125, 8, &LeadA, &BassA, &LeadB, &BassB, SquareCycle});
}

std::vector<uint8_t> BuildEmberTune() {
  return BuildTune({"quorbix ember", 5, 140, 4, &EmberLeadA, &EmberBassA, &EmberLeadB, &EmberBassB, SawCycle});
}
