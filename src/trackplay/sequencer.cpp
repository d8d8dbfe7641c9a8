// Order list, rows and ticks. Whatever a module holds, every cell read here
// lies inside its pattern and every table index inside its table.
#include "trackplay/sequencer.hpp"

#include <algorithm>

#include "trackplay/effects.hpp"
#include "trackplay/modulators.hpp"
#include "trackplay/player.hpp"

namespace {

constexpr uint8_t TonePortamentoEffect = 3;
constexpr uint8_t TonePortamentoVolumeSlideEffect = 5;
constexpr uint8_t TremoloEffect = 7;
constexpr uint8_t KeyOffEffect = 20;
constexpr int32_t NoteCount = 96;
constexpr int32_t LowestBpm = 1;
constexpr int32_t HighestBpm = 255;
constexpr int32_t LowestDefaultSpeed = 1;
constexpr int32_t HighestDefaultSpeed = 255;

int32_t ActiveChannels(const Module* module) {
  return std::clamp<int32_t>(module->channelCount, 0, ChannelSlots);
}

// The pattern at an order position; none past the song or the slots.
const Pattern* PatternAt(const Module* module, int32_t orderPosition) {
  if (orderPosition < 0 || orderPosition >= module->songLength || module->patterns == nullptr) return nullptr;
  int32_t index = module->orderTable[orderPosition];
  if (index >= module->patternSlots) return nullptr;
  const Pattern* pattern = &module->patterns[index];
  return pattern->cells != nullptr && pattern->rows > 0 ? pattern : nullptr;
}

// The cells of the current row, or none.
const PatternCell* CurrentRow(const Module* module) {
  const Pattern* pattern = PatternAt(module, module->orderPosition);
  if (pattern == nullptr || module->row < 0 || module->row >= pattern->rows) return nullptr;
  return pattern->cells + static_cast<int64_t>(module->row) * module->channelCount;
}

int32_t RowsAt(const Module* module, int32_t orderPosition) {
  const Pattern* pattern = PatternAt(module, orderPosition);
  return pattern != nullptr ? pattern->rows : 0;
}

// The file's notes 97..254 mean nothing; only 1..96 and key-off do.
uint8_t CellNote(const PatternCell& cell) {
  return cell.note <= NoteCount || cell.note == KeyOffNote ? cell.note : 0;
}

bool IsNote(uint8_t n) { return n != 0 && n != KeyOffNote; }

struct Resolved {
  const Instrument* instrument;
  Sample* sample;
};

// A missing instrument or sample slot plays as the silent stand-ins.
Resolved Resolve(const Module* module, const Channel* channel) {
  if (channel->instrument >= module->instrumentCount || module->instruments == nullptr) {
    return {&EmptyInstrument, &SilentSample};
  }
  const Instrument* instrument = &module->instruments[channel->instrument];
  uint8_t slot = instrument->noteSample[std::min<int32_t>(channel->note, NoteCount - 1)];
  Sample* sample = slot < MaxSamplesPerInstrument ? instrument->samples[slot] : nullptr;
  return {instrument, sample != nullptr ? sample : &SilentSample};
}

int32_t NotePeriod(const Module* module, uint8_t realNote, int8_t finetune) {
  if (module->flags & LinearFrequencies) return 7680 - 64 * realNote - finetune / 2;
  return AmigaPeriod(realNote, finetune);
}

void StepEnvelopes(Channel* channel, const Instrument* instrument) {
  if ((instrument->volumeType & EnvelopeOn) && !channel->volEnvDone) {
    StepEnvelope(channel, VolumeEnvelope(instrument), VolumeEnvelopeState(channel), UpdateVolume);
  }
  if ((instrument->panningType & EnvelopeOn) && !channel->panEnvDone) {
    StepEnvelope(channel, PanningEnvelope(instrument), PanningEnvelopeState(channel), UpdatePanning);
  }
}

void FadeOut(Channel* channel, const Instrument* instrument) {
  if (!channel->keyReleased) return;
  channel->fadeoutVolume = std::max(channel->fadeoutVolume - instrument->fadeout, 0);
  channel->updates |= UpdateVolume;
}

void PlayRowCell(Player& player, Channel* channel, const PatternCell& cell, bool* jumpSeen) {
  Module* module = player.module;
  uint8_t n = CellNote(cell);
  uint8_t i = cell.instrument;
  uint8_t e = cell.effectType;
  bool porta = e == TonePortamentoEffect || e == TonePortamentoVolumeSlideEffect;

  if (i != 0 && !porta) channel->instrument = static_cast<uint8_t>(i - 1);
  if (IsNote(n) && !porta) channel->note = static_cast<uint8_t>(n - 1);
  Resolved resolved = Resolve(module, channel);

  CellContext context{module, channel, &cell, resolved.instrument, resolved.sample, jumpSeen,
                      channel->period, channel->volume, channel->panning};

  // The last tremolo tick's offset stays in the volume once tremolo ends.
  if (channel->lastEffect == TremoloEffect && e != TremoloEffect) channel->volume += channel->volumeDelta;
  channel->volumeDelta = 0;
  channel->updates = 0;
  channel->lastEffect = e;

  if (IsNote(n)) {
    channel->realNote = static_cast<uint8_t>(resolved.sample->relativeNote + n - 1);
    channel->notePeriod = NotePeriod(module, channel->realNote, resolved.sample->finetune);
    if (!porta) channel->period = channel->notePeriod;
    channel->updates = StartNote;
  }
  channel->periodDelta = 0;
  channel->updates |= UpdateFrequency | UpdateVolume;
  if (i != 0) ResetChannelFromSample(channel, resolved.sample);
  if (cell.volume != 0) ApplyVolumeColumn(channel, cell.volume);
  if (n == KeyOffNote || e == KeyOffEffect) channel->keyReleased = 1;

  if (resolved.instrument->volumeType & EnvelopeOn) {
    if (!channel->volEnvDone) {
      StepEnvelope(channel, VolumeEnvelope(resolved.instrument), VolumeEnvelopeState(channel), UpdateVolume);
    }
  } else if (channel->keyReleased) {
    channel->volEnvValue = 0;  // without an envelope, key-off cuts the note
  }
  if ((resolved.instrument->panningType & EnvelopeOn) && !channel->panEnvDone) {
    StepEnvelope(channel, PanningEnvelope(resolved.instrument), PanningEnvelopeState(channel), UpdatePanning);
  }
  FadeOut(channel, resolved.instrument);

  FirstTickEffect(context);
  ApplyAutoVibrato(channel, resolved.instrument);
  UpdateVoice(player, channel, resolved.sample);
}

void PlayTickCell(Player& player, Channel* channel, const PatternCell& cell) {
  Module* module = player.module;
  Resolved resolved = Resolve(module, channel);
  CellContext context{module, channel, &cell, resolved.instrument, resolved.sample, nullptr,
                      channel->period, channel->volume, channel->panning};
  channel->volumeDelta = 0;
  channel->periodDelta = 0;
  channel->updates = 0;
  StepEnvelopes(channel, resolved.instrument);
  FadeOut(channel, resolved.instrument);
  FollowingTickVolumeColumn(channel, cell.volume);
  FollowingTickEffect(context);
  ApplyAutoVibrato(channel, resolved.instrument);
  UpdateVoice(player, channel, resolved.sample);
}

}  // namespace

void SetBpm(Module* module, int32_t bpm) {
  // BPM 0 would make a tick last for ever; the file may say anything.
  bpm = std::clamp(bpm, LowestBpm, HighestBpm);
  module->bpm = bpm;
  // A tick lasts 2.5 / BPM seconds.
  module->samplesPerTick = OutputRate * 5 / (2 * bpm);
}

void ResetPlayback(Player& player) {
  Module* module = player.module;
  module->globalVolume = module->initialGlobalVolume;
  module->nextOrder = -1;
  module->nextRow = -1;
  // The header's words are unsigned; out-of-range speeds become the nearest usable one.
  module->speed = std::clamp<int32_t>(static_cast<uint16_t>(module->defaultSpeed), LowestDefaultSpeed, HighestDefaultSpeed);
  module->row = 0;
  module->orderPosition = 0;
  module->samplesLeftInTick = 0;
  module->tick = 0;
  module->delayTicks = 0;
  SetBpm(module, static_cast<uint16_t>(module->defaultBpm));
  for (int32_t c = 0; c < ActiveChannels(module); ++c) {
    player.channels[c] = Channel{};
    player.channels[c].voice = &player.voices[c];
  }
}

void TickModule(Player& player) {
  Module* module = player.module;
  if (module->tick != 0) {
    ProcessTick(player);
  } else {
    if (module->nextOrder >= 0) module->orderPosition = module->nextOrder;
    if (module->nextRow >= 0) module->row = module->nextRow;
    // A break or loop may name a row the pattern does not have.
    if (module->row >= RowsAt(module, module->orderPosition)) module->row = 0;
    ProcessRow(player);
    if (module->nextRow == -1) {
      module->nextRow = module->row + 1;
      if (module->nextRow >= RowsAt(module, module->orderPosition)) {
        module->nextOrder = module->orderPosition + 1;
        if (module->nextOrder >= module->songLength) module->nextOrder = module->restartPosition;
        module->nextRow = 0;
      }
    }
  }
  module->tick += 1;
  if (module->tick >= module->speed + module->delayTicks) {
    module->delayTicks = 0;
    module->tick = 0;
  }
}

void ProcessRow(Player& player) {
  Module* module = player.module;
  module->nextRow = -1;
  module->nextOrder = -1;
  bool jumpSeen = false;
  const PatternCell* row = CurrentRow(module);
  if (row == nullptr) return;
  for (int32_t c = 0; c < ActiveChannels(module); ++c) PlayRowCell(player, &player.channels[c], row[c], &jumpSeen);
}

void ProcessTick(Player& player) {
  const Module* module = player.module;
  const PatternCell* row = CurrentRow(module);
  if (row == nullptr) return;
  for (int32_t c = 0; c < ActiveChannels(module); ++c) PlayTickCell(player, &player.channels[c], row[c]);
}

void ApplyVolumeColumn(Channel* channel, uint8_t v) {
  uint8_t y = v & 15;
  if (v >= 0x10 && v <= 0x50) {
    channel->volume = v - 0x10;
    channel->updates |= UpdateVolume;
    return;
  }
  switch (v >> 4) {
    case 0x6:
    case 0x8: SlideColumnVolume(channel, -y); break;
    case 0x7:
    case 0x9: SlideColumnVolume(channel, y); break;
    case 0xA: channel->vibratoSpeed = y; break;
    case 0xB: channel->vibratoDepth = y; break;
    case 0xC:
      channel->panning = 16 * y;
      channel->updates |= UpdatePanning;
      break;
    case 0xD: SlideColumnPanning(channel, -y); break;
    case 0xE: SlideColumnPanning(channel, y); break;
    case 0xF:
      if (y != 0) channel->portaSpeed = static_cast<uint8_t>(16 * y);
      channel->updates &= static_cast<uint8_t>(~StartNote);
      channel->portaTarget = channel->notePeriod;
      break;
    default: break;  // 0x01-0x0F and 0x51-0x5F mean nothing
  }
}

void ResetChannelFromSample(Channel* channel, const Sample* sample) {
  // Files may hold sample volumes above 64; the volume never goes beyond.
  channel->volume = std::min<int32_t>(sample->volume, 64);
  channel->panning = static_cast<int32_t>(std::min<uint32_t>(sample->panning, 255));
  channel->volEnvValue = 64;
  channel->volEnvPoint = 0;
  channel->volEnvTick = 0;
  channel->volEnvSlope = 0;
  channel->volEnvDone = 0;
  channel->panEnvValue = 32;
  channel->panEnvPoint = 0;
  channel->panEnvTick = 0;
  channel->panEnvSlope = 0;
  channel->panEnvDone = 0;
  channel->keyReleased = 0;
  channel->fadeoutVolume = 65536;
  channel->autoVibratoPosition = 0;
  channel->autoVibratoSweep = 0;
  if ((channel->waveforms & 0x0F) < 4) channel->vibratoPosition = 0;
  if ((channel->waveforms >> 4) < 4) channel->tremoloPosition = 0;
  channel->tremorCounter = 0;
  channel->updates |= UpdateVolume | UpdatePanning;
}
