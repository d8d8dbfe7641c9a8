// Builds extended-module files from a compact description, for tests and
// tools. Every field has the value a plain, valid module would have, so a
// description names only what matters to it:
//
//   XmModule song;
//   song.channels = 2;
//   song.orders = {0};
//   song.patterns = {XmPattern{.rows = 4, .cells = {{.note = 49, .instrument = 1}}}};
//   song.instruments = {XmInstrument{.samples = {XmSample{.values = {0, 64, 0, -64}}}}};
//   std::vector<uint8_t> bytes = WriteXm(song);
//
// Fields named "...Field" override what the writer would otherwise put in
// the file, for building damaged files on purpose. A header size field also
// sizes its header: the header is cut to a smaller size and padded with
// zeros up to a larger one (up to 64 KiB); the song header keeps its counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct XmCell {
  uint8_t note = 0;  // 1..96, 97 key-off, as in the file
  uint8_t instrument = 0;
  uint8_t volume = 0;
  uint8_t effectType = 0;
  uint8_t effectParameter = 0;
};

enum class XmPacking {
  Compressed,  // a flag byte and the fields that are set (all five plain when all are set)
  Plain,       // every cell as its five bytes, first byte with bit 7 clear
};

struct XmPattern {
  uint16_t rows = 64;
  // Row after row, channel after channel; cells not given are empty.
  std::vector<XmCell> cells;
  XmPacking packing = XmPacking::Compressed;
  // Written instead of the packed cells when given.
  std::optional<std::vector<uint8_t>> packedBytes;
  std::optional<uint16_t> packedSizeField;
  std::optional<uint32_t> headerSizeField;  // default 9
};

struct XmEnvelope {
  std::vector<std::pair<uint16_t, uint16_t>> points;  // (ticks, value); at most 12 are written
  uint8_t sustain = 0;
  uint8_t loopStart = 0;
  uint8_t loopEnd = 0;
  uint8_t type = 0;  // bit 0 on, bit 1 sustain, bit 2 loop
  std::optional<uint8_t> pointCountField;
};

struct XmSample {
  // Plain (not delta-coded) values; 8-bit samples take -128..127.
  std::vector<int16_t> values;
  uint8_t bits = 8;     // 8 or 16
  uint8_t loop = 0;     // type bits 0-1: 0 none, 1 forward, 2 ping-pong (3 is ping-pong too)
  uint32_t loopStart = 0;   // in values
  uint32_t loopLength = 0;  // in values
  uint8_t volume = 64;
  int8_t finetune = 0;
  uint8_t panning = 128;
  int8_t relativeNote = 0;
  std::string name;
  std::optional<uint32_t> lengthField;  // in bytes, as in the file
  // Written as the sample's data instead of the delta-coded values.
  std::optional<std::vector<uint8_t>> dataBytes;
};

struct XmInstrument {
  std::string name;
  std::vector<uint8_t> noteSample = std::vector<uint8_t>(96, 0);  // sample slot per note
  XmEnvelope volume;
  XmEnvelope panning;
  uint8_t vibratoType = 0;
  uint8_t vibratoSweep = 0;
  uint8_t vibratoDepth = 0;
  uint8_t vibratoRate = 0;
  uint16_t fadeout = 0;  // as in the file
  std::vector<XmSample> samples;
  // Default: 263 with samples, 29 without (what trackers write).
  std::optional<uint32_t> headerSizeField;
};

struct XmModule {
  std::string name = "quorbix test";
  std::string tracker = "Quorbix XM writer";
  uint16_t version = 0x0104;
  uint16_t restartPosition = 0;
  uint16_t channels = 4;
  uint16_t flags = 1;  // linear frequencies
  uint16_t speed = 6;
  uint16_t bpm = 125;
  std::vector<uint8_t> orders = {0};  // at most 256 are written
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;
  std::optional<std::string> signature;  // default "Extended Module: "
  std::optional<uint32_t> headerSizeField;  // default 276
  std::optional<uint16_t> songLengthField;
  std::optional<uint16_t> patternCountField;
  std::optional<uint16_t> instrumentCountField;
};

std::vector<uint8_t> WriteXm(const XmModule& module);
// WriteXm into a file; false, after saying so on stderr, when it cannot be written.
bool WriteXmFile(const XmModule& module, const std::string& path);

// A 100-value 8-bit tone looped over its last 90 values: a sample that
// sounds for as long as a note holds it.
XmSample LoopedToneSample();

// The packed form of one pattern's cells, as WriteXm writes it.
std::vector<uint8_t> PackXmCells(const XmPattern& pattern, uint16_t channels);
