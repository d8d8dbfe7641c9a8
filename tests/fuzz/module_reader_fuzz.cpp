// Any bytes at all, served as a module file: LoadModule must refuse them or
// give a module the player can use without checks of its own, and release
// everything either way. A module that loads is played for a while.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "support/memory_files.hpp"
#include "trackplay/module.hpp"
#include "trackplay/player.hpp"

namespace {

// What the sequencer and mixer rely on without looking again.
void CheckModule(const Module* module) {
  if (module->channelCount < 1 || module->channelCount > 32) std::abort();
  if (module->songLength < 0 || module->songLength > 256) std::abort();
  if (module->restartPosition != 0 && module->restartPosition >= module->songLength) std::abort();
  for (int32_t i = 0; i < module->songLength; ++i) {
    if (module->orderTable[i] >= module->patternSlots) std::abort();
  }
  uint32_t sum = 0;
  for (int32_t p = 0; p < module->patternSlots; ++p) {
    const Pattern& pattern = module->patterns[p];
    if (pattern.rows < 1 || pattern.cells == nullptr) std::abort();
    const PatternCell* last = pattern.cells + pattern.rows * module->channelCount - 1;
    sum += last->note + pattern.cells->instrument;
    for (int32_t c = 0; c < pattern.rows * module->channelCount; ++c) {
      if (pattern.cells[c].instrument > 128) std::abort();
    }
  }
  for (int32_t i = 0; i < module->instrumentCount; ++i) {
    const Instrument& instrument = module->instruments[i];
    if (instrument.volumePointCount > 12 || instrument.panningPointCount > 12) std::abort();
    for (const Sample* sample : instrument.samples) {
      if (sample == nullptr) std::abort();
      if (static_cast<uint64_t>(sample->loopStart) + sample->loopLength > sample->length) std::abort();
      if (sample->length == 0) continue;
      // Every value the interpolating mixer may touch, spare ones included.
      for (uint32_t v = 0; v < sample->length + SpareSampleValues; ++v) sum += static_cast<uint16_t>(sample->data[v]);
    }
  }
  volatile uint32_t keep = sum;
  (void)keep;
}

// A few hundred ticks of playback: whatever the module holds, the sequencer
// must stay inside its patterns and tables and keep the voices in range, and
// the mixer must read nothing outside the samples. A slice of each tick is
// mixed, which keeps runs quick and still walks every voice over its loops.
void PlayModule(Module* module) {
  static float mixed[2 * 64];
  PlayerPtr player = NewPlayer();
  ResetPlayer(*player, module);
  for (int tick = 0; tick < 300; ++tick) {
    TickModule(*player);
    MixVoices(*player, mixed, 64);
    for (const Voice& voice : player->voices) {
      if (voice.volume < 0 || voice.volume > 127 || voice.panning < 0 || voice.panning > 255) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PutMemoryFile("fuzz.xm", std::vector<uint8_t>(data, data + size));
  Module* module = LoadModule(MemoryFileCallbacks(), "fuzz.xm");
  if (module != nullptr) {
    CheckModule(module);
    PlayModule(module);
  }
  FreeModule(module);
  if (OpenMemoryFileCount() != 0) std::abort();
  return 0;
}
