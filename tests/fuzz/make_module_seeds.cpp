// Writes the seed modules of the module reader's fuzz corpus into a folder:
// small, valid files that between them use every part of the format, so
// the fuzzer starts from inputs that get deep into the reader.
//   make_module_seeds tests/fuzz/corpus/module_reader
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/xm_writer.hpp"

namespace {

XmSample Wave(uint8_t bits, uint8_t loop, uint32_t length) {
  XmSample sample{.bits = bits, .loop = loop, .loopStart = length / 4, .loopLength = length / 2};
  for (uint32_t i = 0; i < length; ++i) sample.values.push_back(static_cast<int16_t>((i % 16) * (bits == 16 ? 2000 : 8) - (bits == 16 ? 16000 : 64)));
  return sample;
}

XmInstrument Lead() {
  XmInstrument instrument{.samples = {Wave(8, 1, 32), Wave(16, 2, 24)}};
  for (int n = 48; n < 96; ++n) instrument.noteSample[n] = 1;
  instrument.volume = {.points = {{0, 64}, {8, 48}, {16, 32}, {32, 0}}, .sustain = 1, .loopStart = 1, .loopEnd = 2, .type = 7};
  instrument.panning = {.points = {{0, 32}, {10, 0}, {20, 64}}, .sustain = 2, .type = 3};
  instrument.vibratoType = 1;
  instrument.vibratoDepth = 4;
  instrument.vibratoRate = 8;
  instrument.fadeout = 256;
  return instrument;
}

XmPattern Tune(uint16_t rows, uint16_t channels, XmPacking packing) {
  XmPattern pattern{.rows = rows, .packing = packing};
  for (uint16_t r = 0; r < rows; ++r) {
    for (uint16_t c = 0; c < channels; ++c) {
      XmCell cell{};
      if ((r + c) % 3 == 0) cell = {.note = static_cast<uint8_t>(37 + (r * 5 + c) % 48), .instrument = 1, .volume = 0x30};
      if (r % 7 == 6) cell = {.note = 97};
      if (r % 5 == 4) cell.effectType = 0xA, cell.effectParameter = 0x12;
      pattern.cells.push_back(cell);
    }
  }
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  std::vector<std::pair<std::string, XmModule>> seeds;

  XmModule minimal;
  minimal.channels = 1;
  minimal.patterns = {XmPattern{.rows = 1}};
  seeds.push_back({"minimal.xm", minimal});

  XmModule song;
  song.channels = 4;
  song.orders = {0, 1, 0, 2};
  song.restartPosition = 1;
  song.patterns = {Tune(16, 4, XmPacking::Compressed), Tune(8, 4, XmPacking::Plain)};
  song.instruments = {Lead(), XmInstrument{}, XmInstrument{.samples = {Wave(8, 0, 20)}}};
  seeds.push_back({"song.xm", song});

  XmModule wide = song;
  wide.channels = 32;
  wide.patterns = {Tune(4, 32, XmPacking::Compressed), XmPattern{.rows = 0}};
  wide.orders = {1, 0, 5};
  seeds.push_back({"wide.xm", wide});

  XmModule samples;
  samples.channels = 2;
  samples.patterns = {Tune(2, 2, XmPacking::Compressed)};
  XmInstrument many;
  for (int i = 0; i < 16; ++i) many.samples.push_back(Wave(i % 2 ? 16 : 8, static_cast<uint8_t>(i % 4), 4 + i));
  samples.instruments = {many, Lead()};
  seeds.push_back({"samples.xm", samples});

  XmModule amiga = song;
  amiga.flags = 0;
  amiga.speed = 3;
  amiga.bpm = 200;
  amiga.instruments = {XmInstrument{.headerSizeField = 263}, Lead()};
  seeds.push_back({"amiga.xm", amiga});

  for (const auto& [name, module] : seeds) {
    std::vector<uint8_t> bytes = WriteXm(module);
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", name.c_str());
      return 1;
    }
  }
  return 0;
}
