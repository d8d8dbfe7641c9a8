#include "support/xm_writer.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct Bytes {
  std::vector<uint8_t> out;

  void Byte(uint8_t value) { out.push_back(value); }
  void Word(uint16_t value) {
    Byte(static_cast<uint8_t>(value));
    Byte(static_cast<uint8_t>(value >> 8));
  }
  void DoubleWord(uint32_t value) {
    Word(static_cast<uint16_t>(value));
    Word(static_cast<uint16_t>(value >> 16));
  }
  // Text cut or padded with zeros to the width.
  void Text(const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) Byte(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
  }
  void Append(const std::vector<uint8_t>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
  // Makes the header written from start on as long as its size field says:
  // cut when the size is smaller, padded with zeros (reserved bytes in real
  // files) when larger. An absurdly large size is a test's way of damaging
  // the file and gets no padding.
  void FitHeader(size_t start, uint32_t size) {
    if (start + size < out.size()) {
      out.resize(start + size);
    } else if (size <= 0x10000) {
      out.resize(start + size, 0);
    }
  }
};

constexpr uint32_t DefaultHeaderSize = 276;
constexpr uint32_t PatternHeaderSize = 9;
constexpr uint32_t InstrumentHeaderWithSamples = 263;
constexpr uint32_t InstrumentHeaderWithoutSamples = 29;
constexpr uint32_t SampleHeaderSize = 40;

void PackCell(Bytes& bytes, const XmCell& cell, XmPacking packing) {
  const uint8_t fields[5] = {cell.note, cell.instrument, cell.volume, cell.effectType, cell.effectParameter};
  bool allSet = std::all_of(fields, fields + 5, [](uint8_t f) { return f != 0; });
  if (packing == XmPacking::Plain || (allSet && cell.note < 0x80)) {
    for (uint8_t f : fields) bytes.Byte(f);
    return;
  }
  uint8_t flag = 0x80;
  for (int bit = 0; bit < 5; ++bit) {
    if (fields[bit] != 0) flag = static_cast<uint8_t>(flag | 1 << bit);
  }
  bytes.Byte(flag);
  for (uint8_t f : fields) {
    if (f != 0) bytes.Byte(f);
  }
}

void WriteEnvelopePoints(Bytes& bytes, const XmEnvelope& envelope) {
  for (size_t i = 0; i < 12; ++i) {
    auto point = i < envelope.points.size() ? envelope.points[i] : std::pair<uint16_t, uint16_t>{0, 0};
    bytes.Word(point.first);
    bytes.Word(point.second);
  }
}

uint8_t PointCount(const XmEnvelope& envelope) {
  return envelope.pointCountField.value_or(static_cast<uint8_t>(std::min<size_t>(envelope.points.size(), 12)));
}

// The file's data for one sample: each value minus the one before.
std::vector<uint8_t> SampleData(const XmSample& sample) {
  if (sample.dataBytes) return *sample.dataBytes;
  Bytes bytes;
  int16_t previous = 0;
  for (int16_t value : sample.values) {
    auto delta = static_cast<uint16_t>(static_cast<uint16_t>(value) - static_cast<uint16_t>(previous));
    if (sample.bits == 16) {
      bytes.Word(delta);
    } else {
      bytes.Byte(static_cast<uint8_t>(delta));
    }
    previous = value;
  }
  return bytes.out;
}

void WriteInstrument(Bytes& bytes, const XmInstrument& instrument) {
  bool hasSamples = !instrument.samples.empty();
  uint32_t headerSize = instrument.headerSizeField.value_or(hasSamples ? InstrumentHeaderWithSamples
                                                                       : InstrumentHeaderWithoutSamples);
  size_t start = bytes.out.size();
  bytes.DoubleWord(headerSize);
  bytes.Text(instrument.name, 22);
  bytes.Byte(0);  // type
  bytes.Word(static_cast<uint16_t>(instrument.samples.size()));
  if (hasSamples) {
    bytes.DoubleWord(SampleHeaderSize);
    for (size_t i = 0; i < 96; ++i) bytes.Byte(i < instrument.noteSample.size() ? instrument.noteSample[i] : 0);
    WriteEnvelopePoints(bytes, instrument.volume);
    WriteEnvelopePoints(bytes, instrument.panning);
    bytes.Byte(PointCount(instrument.volume));
    bytes.Byte(PointCount(instrument.panning));
    bytes.Byte(instrument.volume.sustain);
    bytes.Byte(instrument.volume.loopStart);
    bytes.Byte(instrument.volume.loopEnd);
    bytes.Byte(instrument.panning.sustain);
    bytes.Byte(instrument.panning.loopStart);
    bytes.Byte(instrument.panning.loopEnd);
    bytes.Byte(instrument.volume.type);
    bytes.Byte(instrument.panning.type);
    bytes.Byte(instrument.vibratoType);
    bytes.Byte(instrument.vibratoSweep);
    bytes.Byte(instrument.vibratoDepth);
    bytes.Byte(instrument.vibratoRate);
    bytes.Word(instrument.fadeout);
  }
  bytes.FitHeader(start, headerSize);
  if (!hasSamples) return;

  std::vector<std::vector<uint8_t>> data;
  for (const XmSample& sample : instrument.samples) {
    data.push_back(SampleData(sample));
    uint32_t width = sample.bits == 16 ? 2 : 1;
    uint32_t length = sample.lengthField.value_or(static_cast<uint32_t>(sample.values.size()) * width);
    bytes.DoubleWord(length);
    bytes.DoubleWord(sample.loopStart * width);
    bytes.DoubleWord(sample.loopLength * width);
    bytes.Byte(sample.volume);
    bytes.Byte(static_cast<uint8_t>(sample.finetune));
    bytes.Byte(static_cast<uint8_t>((sample.loop & 3) | (sample.bits == 16 ? 16 : 0)));
    bytes.Byte(sample.panning);
    bytes.Byte(static_cast<uint8_t>(sample.relativeNote));
    bytes.Byte(0);  // reserved
    bytes.Text(sample.name, 22);
  }
  for (const auto& d : data) bytes.Append(d);
}

}  // namespace

std::vector<uint8_t> PackXmCells(const XmPattern& pattern, uint16_t channels) {
  Bytes bytes;
  size_t cellCount = static_cast<size_t>(pattern.rows) * channels;
  for (size_t i = 0; i < cellCount; ++i) {
    PackCell(bytes, i < pattern.cells.size() ? pattern.cells[i] : XmCell{}, pattern.packing);
  }
  return bytes.out;
}

std::vector<uint8_t> WriteXm(const XmModule& module) {
  Bytes bytes;
  std::string signature = module.signature.value_or("Extended Module: ");
  bytes.Text(signature, signature.size());
  bytes.Text(module.name, 20);
  bytes.Byte(0x1A);
  bytes.Text(module.tracker, 20);
  bytes.Word(module.version);

  size_t orderCount = std::min<size_t>(module.orders.size(), 256);
  size_t headerStart = bytes.out.size();
  bytes.DoubleWord(module.headerSizeField.value_or(DefaultHeaderSize));
  bytes.Word(module.songLengthField.value_or(static_cast<uint16_t>(orderCount)));
  bytes.Word(module.restartPosition);
  bytes.Word(module.channels);
  bytes.Word(module.patternCountField.value_or(static_cast<uint16_t>(module.patterns.size())));
  bytes.Word(module.instrumentCountField.value_or(static_cast<uint16_t>(module.instruments.size())));
  bytes.Word(module.flags);
  bytes.Word(module.speed);
  bytes.Word(module.bpm);
  for (size_t i = 0; i < 256; ++i) bytes.Byte(i < orderCount ? module.orders[i] : 0);
  // Players read the counts whatever the size says, so they stay.
  bytes.FitHeader(headerStart, std::max<uint32_t>(module.headerSizeField.value_or(DefaultHeaderSize), 20));

  for (const XmPattern& pattern : module.patterns) {
    std::vector<uint8_t> packed = pattern.packedBytes.value_or(PackXmCells(pattern, module.channels));
    // An all-empty pattern is stored without data, as trackers do.
    bool allEmpty = !pattern.packedBytes &&
                    std::all_of(packed.begin(), packed.end(), [](uint8_t b) { return b == 0x80; });
    if (allEmpty) packed.clear();
    size_t start = bytes.out.size();
    uint32_t headerSize = pattern.headerSizeField.value_or(PatternHeaderSize);
    bytes.DoubleWord(headerSize);
    bytes.Byte(0);
    bytes.Word(pattern.rows);
    bytes.Word(pattern.packedSizeField.value_or(static_cast<uint16_t>(packed.size())));
    bytes.FitHeader(start, headerSize);
    bytes.Append(packed);
  }
  for (const XmInstrument& instrument : module.instruments) WriteInstrument(bytes, instrument);
  return bytes.out;
}

XmSample LoopedToneSample() {
  XmSample tone;
  for (int i = 0; i < 100; ++i) tone.values.push_back(static_cast<int16_t>((i * 37) % 200 - 100));
  tone.loop = 1;
  tone.loopStart = 10;
  tone.loopLength = 90;
  return tone;
}

bool WriteXmFile(const XmModule& module, const std::string& path) {
  std::vector<uint8_t> bytes = WriteXm(module);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (!written) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return written;
}
