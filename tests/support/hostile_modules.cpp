#include "support/hostile_modules.hpp"

#include <utility>

XmSample TinyLoopSample(uint8_t loop, uint32_t loopLength) {
  XmSample sample{.loop = loop, .loopStart = 16, .loopLength = loopLength, .relativeNote = -1};
  for (uint32_t i = 0; i < 16 + loopLength; ++i) sample.values.push_back(static_cast<int16_t>(i % 2 == 0 ? 90 : -90));
  return sample;
}

XmSample LongOneShotSample() {
  XmSample sample{.relativeNote = -1};
  sample.values.resize((uint32_t{1} << 24) + 3000);
  for (size_t i = 0; i < sample.values.size(); ++i) sample.values[i] = static_cast<int16_t>(i % 64 < 32 ? 70 : -70);
  return sample;
}

XmModule StressModule(const XmSample& sample, bool slide) {
  constexpr uint16_t Channels = 32;
  constexpr uint16_t Rows = 16;
  XmModule song;
  song.channels = Channels;
  song.speed = 1;
  song.bpm = 255;
  // The first pattern starts the notes, the second slides on, over and over.
  song.orders = {0, 1};
  song.restartPosition = 1;
  XmInstrument instrument{.samples = {sample}};
  song.instruments = {instrument};
  for (int p = 0; p < 2; ++p) {
    XmPattern pattern{.rows = Rows};
    for (uint16_t r = 0; r < Rows; ++r) {
      for (uint16_t c = 0; c < Channels; ++c) {
        XmCell cell{.volume = static_cast<uint8_t>(r % 2 == 0 ? 0x20 : 0x50)};
        if (slide) cell.effectType = 0xE, cell.effectParameter = 0x1F;
        if (p == 0 && r < 2) {
          cell.note = 1;
          cell.instrument = 1;
        }
        pattern.cells.push_back(cell);
      }
    }
    song.patterns.push_back(std::move(pattern));
  }
  return song;
}
