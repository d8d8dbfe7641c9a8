// The effect column, for the sequencer only: one small function per effect
// behind a flat dispatch on the effect number, for a row's first tick and
// for its following ticks.
#pragma once

#include <cstdint>

#include "trackplay/module.hpp"
#include "trackplay/sequencer.hpp"

// What an effect may look at and change while one channel's cell is played.
struct CellContext {
  const Module* module;
  SongPosition* position;
  Channel* channel;
  const PatternCell* cell;
  const Instrument* instrument;  // resolved: EmptyInstrument when missing
  const Sample* sample;          // resolved: SilentSample when missing
  int8_t finetune;               // the sample's, or the one E5x gave it
  FinetuneOverride* finetuneOverride;  // where E5x keeps one; none for SilentSample
  bool* jumpSeen;                // a position jump came earlier in this row
  // Before the row touched them, for the note delay.
  int32_t rememberedPeriod;
  int32_t rememberedVolume;
  int32_t rememberedPanning;
};

void FirstTickEffect(CellContext& context);
void FollowingTickEffect(CellContext& context);

// The volume column's work on the ticks after the first.
void FollowingTickVolumeColumn(Channel* channel, uint8_t v);
// The volume column's slides, on the row's first tick and on the others:
// the volume stays within 0..64, the panning is left unclamped.
void SlideColumnVolume(Channel* channel, int32_t delta);
void SlideColumnPanning(Channel* channel, int32_t delta);

// Effects 5, 6 and A on following ticks.
void VolumeSlide(Channel* channel);
// After ComputeVibrato on following ticks.
void AdvanceVibrato(Channel* channel);
