// Writes the one-behaviour probe modules of the sequencer's corner rules
// into a folder, for bench/corner_probe.py, which renders each with this
// engine and with general-purpose players and prints, tick by tick, how
// loud the channel is and at what pitch:
//   write_corner_modules /tmp/corners
// Every module has one channel, speed 6 and BPM 125 (882 frames a tick).
// Its instruments all play the same looped rising saw at C-5 = 16726 Hz:
//   01  volume 64, no envelope
//   02  volume 32, a volume envelope holding at 64 from its second point
//       (sustain) until key-off, then falling to 16 over 6 ticks; fadeout
//   03  volume 48, a volume envelope falling from 64 to 0 over 30 ticks
//   04  volume 64, no envelope, finetune +64
//   05  volume 64, a one-shot of about three ticks
//   06  a one-shot of 4000 values (about ten ticks), those from 256 to 511 half as loud
//   07  no samples at all
// and calibrate.xm plays 01 at C-5 for the level and pitch scale.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/xm_writer.hpp"

namespace {

constexpr uint8_t C5 = 61;
constexpr uint8_t D5 = 63;
constexpr uint8_t G5 = 68;
constexpr uint8_t Off = 97;

XmSample Saw(uint8_t volume, int8_t finetune = 0) {
  XmSample saw;
  saw.bits = 16;
  for (int i = 0; i < 64; ++i) saw.values.push_back(static_cast<int16_t>(-24000 + 750 * i));
  saw.loop = 1;
  saw.loopLength = 64;
  saw.volume = volume;
  saw.finetune = finetune;
  return saw;
}

std::vector<XmInstrument> Instruments() {
  XmInstrument plain{.samples = {Saw(64)}};
  XmInstrument sustained{.samples = {Saw(32)}};
  sustained.volume = XmEnvelope{.points = {{0, 64}, {2, 64}, {8, 16}}, .sustain = 1, .type = 3};
  sustained.fadeout = 2048;
  XmInstrument falling{.samples = {Saw(48)}};
  falling.volume = XmEnvelope{.points = {{0, 64}, {30, 0}}, .type = 1};
  XmInstrument tuned{.samples = {Saw(64, 64)}};
  // A one-shot of 1000 values (about three ticks at C-5).
  XmSample once = Saw(64);
  once.loop = 0;
  once.loopLength = 0;
  for (int i = 64; i < 1000; ++i) once.values.push_back(once.values[i % 64]);
  XmInstrument oneShot{.samples = {once}};
  // A one-shot whose values from 256 on are half as loud.
  XmSample halves = once;
  halves.values.resize(4000);
  for (size_t i = 1000; i < halves.values.size(); ++i) halves.values[i] = halves.values[i % 64];
  for (size_t i = 256; i < 512; ++i) halves.values[i] = static_cast<int16_t>(halves.values[i] / 2);
  XmInstrument twoLevels{.samples = {halves}};
  XmInstrument empty;
  return {plain, sustained, falling, tuned, oneShot, twoLevels, empty};
}

XmCell Note(uint8_t note, uint8_t instrument, uint8_t volume = 0, uint8_t effect = 0, uint8_t parameter = 0) {
  return {note, instrument, volume, effect, parameter};
}
XmCell Fx(uint8_t effect, uint8_t parameter, uint8_t volume = 0) { return {0, 0, volume, effect, parameter}; }

struct Probe {
  const char* name;
  std::vector<XmCell> rows;
};

const Probe Probes[] = {
    {"calibrate", {Note(C5, 1)}},
    // Note delay and what it carries.
    {"nd_volume_kept", {Note(C5, 1, 0x20), Note(C5, 0, 0, 0xE, 0xD3)}},
    {"nd_instrument_volume", {Note(C5, 1, 0x20), Note(C5, 1, 0, 0xE, 0xD3)}},
    {"nd_column", {Note(C5, 1), Note(G5, 1, 0x30, 0xE, 0xD3)}},
    {"nd_column_no_instrument", {Note(C5, 1), Note(G5, 0, 0x30, 0xE, 0xD3)}},
    {"nd_column_slide", {Note(C5, 1, 0x40), Note(C5, 0, 0x84, 0xE, 0xD3)}},
    {"nd_pitch_before", {Note(C5, 1), Note(G5, 1, 0, 0xE, 0xD3)}},
    {"nd_no_note", {Note(C5, 1, 0x30), Fx(0xE, 0xD3)}},
    {"nd_no_note_instrument", {Note(C5, 1, 0x30), Note(0, 1, 0, 0xE, 0xD3)}},
    {"nd_no_note_column", {Note(C5, 1, 0x30), Fx(0xE, 0xD3, 0x20)}},
    {"nd_envelope_restart", {Note(C5, 3), Note(C5, 0, 0, 0xE, 0xD3)}},
    {"nd_envelope_restart_instrument", {Note(C5, 3), Note(C5, 3, 0, 0xE, 0xD3)}},
    {"nd_sustain_after_off", {Note(C5, 2), Note(Off, 0), Note(C5, 0, 0, 0xE, 0xD3)}},
    {"nd_sustain_after_off_instrument", {Note(C5, 2), Note(Off, 0), Note(C5, 2, 0, 0xE, 0xD3)}},
    {"nd_tone_portamento", {Note(C5, 1), Note(G5, 0, 0xF8, 0xE, 0xD3)}},
    {"nd_tone_portamento_instrument", {Note(C5, 1, 0x20), Note(G5, 1, 0xF8, 0xE, 0xD3)}},
    {"nd_keyoff_plain", {Note(C5, 1), Note(Off, 0, 0, 0xE, 0xD3)}},
    {"nd_keyoff_column", {Note(C5, 1), Note(Off, 0, 0x30, 0xE, 0xD3)}},
    {"nd_keyoff_envelope", {Note(C5, 3), Note(Off, 0, 0, 0xE, 0xD3)}},
    {"nd_keyoff_sustain", {Note(C5, 2), Note(Off, 0, 0, 0xE, 0xD3)}},
    {"nd_keyoff_instrument", {Note(C5, 1), Note(Off, 1, 0, 0xE, 0xD3)}},
    {"nd_other_instrument", {Note(C5, 1, 0x20), Note(C5, 3, 0, 0xE, 0xD3)}},
    {"nd_tone_portamento_slow", {Note(C5, 1), Note(G5, 0, 0xF1, 0xE, 0xD3), Fx(3, 0)}},
    {"nd_oneshot_note", {Note(C5, 5), Note(C5, 0, 0, 0xE, 0xD3)}},
    {"nd_oneshot_no_note", {Note(C5, 5), Fx(0xE, 0xD3)}},
    {"nd_oneshot_instrument", {Note(C5, 5), Note(0, 5, 0, 0xE, 0xD3)}},
    {"nd_oneshot_porta", {Note(C5, 5), Note(G5, 0, 0xF1, 0xE, 0xD3)}},
    // E5x.
    {"ft_row_only", {Note(C5, 1, 0, 0xE, 0x5C), Note(C5, 1), Note(C5, 0)}},
    {"ft_values", {Note(C5, 1, 0, 0xE, 0x50), Note(C5, 1, 0, 0xE, 0x54), Note(C5, 1, 0, 0xE, 0x58),
                   Note(C5, 1, 0, 0xE, 0x5F)}},
    {"ft_without_note", {Note(C5, 1), Fx(0xE, 0x5F), Note(C5, 0)}},
    {"ft_sample_finetune", {Note(C5, 4), Note(C5, 4, 0, 0xE, 0x58), Note(C5, 4)}},
    {"ft_with_portamento", {Note(C5, 1), Note(D5, 0, 0xF1, 0xE, 0x5F), Fx(3, 0)}},
    // Tremor.
    {"tr_across_rows", {Note(C5, 1, 0, 0x1D, 0x21), Fx(0x1D, 0x21), Fx(0x1D, 0x21), Fx(0x1D, 0x00)}},
    {"tr_new_note", {Note(C5, 1, 0, 0x1D, 0x31), Note(C5, 0, 0, 0x1D, 0x31), Note(C5, 1, 0, 0x1D, 0x31)}},
    {"tr_instrument_only", {Note(C5, 1, 0, 0x1D, 0x31), Note(0, 1, 0, 0x1D, 0x31), Fx(0x1D, 0x31)}},
    {"tr_stops_off", {Note(C5, 1, 0, 0x1D, 0x12), Note(0, 0), Note(0, 0)}},
    {"tr_stops_on", {Note(C5, 1, 0, 0x1D, 0x14), Note(0, 0), Note(0, 0)}},
    {"tr_after_delay", {Note(C5, 1, 0, 0xE, 0xD2), Fx(0x1D, 0x21), Fx(0x1D, 0x21)}},
    {"tr_column_volume", {Note(C5, 1, 0, 0x1D, 0x11), Fx(0x1D, 0x11, 0x20), Fx(0x1D, 0x11)}},
    {"tr_zero_memory", {Note(C5, 1, 0, 0x1D, 0x00), Fx(0x1D, 0x00), Fx(0x1D, 0x11), Fx(0x1D, 0x00)}},
    {"tr_speed_one", {Note(C5, 1, 0, 0x1D, 0x10), Fx(0x1D, 0x10), Fx(0x1D, 0x10)}},
    // Key-off corners.
    {"ko_k00_with_note", {Note(C5, 1), Note(G5, 1, 0, 20, 0)}},
    {"ko_k00_with_note_envelope", {Note(C5, 2), Note(G5, 2, 0, 20, 0)}},
    {"ko_k00_with_note_column", {Note(C5, 1), Note(G5, 1, 0x30, 20, 0)}},
    {"ko_off_at_sustain", {Note(C5, 2), Fx(0, 0), Note(Off, 0), Fx(0, 0)}},
    {"ko_off_before_sustain", {Note(C5, 2, 0, 0xE, 0x00), Note(Off, 0, 0, 0, 0)}},
    {"ko_off_then_instrument", {Note(C5, 2), Note(Off, 0), Note(0, 2), Fx(0, 0)}},
    {"ko_off_then_other_instrument", {Note(C5, 2), Note(Off, 0), Note(0, 3), Fx(0, 0)}},
    {"ko_off_plain_then_instrument", {Note(C5, 1), Note(Off, 0), Note(0, 1), Fx(0, 0)}},
    {"ko_off_with_instrument", {Note(C5, 2), Note(Off, 2), Fx(0, 0)}},
    {"ko_off_plain_with_instrument", {Note(C5, 1), Note(Off, 1), Fx(0, 0)}},
    {"ko_k00_note_no_instrument", {Note(C5, 1), Note(G5, 0, 0, 20, 0), Fx(0, 0)}},
    {"ko_k00_note_oneshot", {Note(C5, 1), Note(G5, 5, 0, 20, 0), Fx(0, 0)}},
    {"ko_off_sustain_column", {Note(C5, 2), Note(Off, 0, 0x50), Fx(0, 0)}},
    // Sample offset with tone portamento (the saw is 64 values: 2 loops
    // from 256 on look the same, so level and pitch show only a restart).
    {"of_tone_portamento", {Note(C5, 1), Note(G5, 0, 0xF1, 9, 0x01), Fx(3, 0)}},
    {"of_tone_portamento_instrument", {Note(C5, 1, 0x20), Note(G5, 1, 0xF1, 9, 0x01), Fx(3, 0)}},
    {"of_porta_halves", {Note(C5, 6), Note(G5, 0, 0xF1, 9, 0x01), Fx(3, 0)}},
    {"of_porta_halves_instrument", {Note(C5, 6), Note(G5, 6, 0xF1, 9, 0x01), Fx(3, 0)}},
    {"of_porta_halves_past", {Note(C5, 6), Note(G5, 0, 0xF1, 9, 0x04), Fx(3, 0)}},
    // Instrument numbers that name no instrument.
    {"in_missing_with_note", {Note(C5, 1), Note(G5, 9), Note(C5, 0)}},
    {"in_missing_without_note", {Note(C5, 1), Note(0, 9), Note(G5, 0)}},
    {"in_missing_then_note", {Note(C5, 1, 0x20), Note(0, 9), Note(G5, 0), Note(C5, 1)}},
    {"in_empty_with_note", {Note(C5, 1), Note(G5, 7), Note(C5, 0)}},
    {"in_empty_without_note", {Note(C5, 1, 0x20), Note(0, 7), Note(G5, 0), Note(C5, 0)}},
    {"in_missing_without_note_volume", {Note(C5, 1, 0x20), Note(0, 9), Fx(0, 0)}},
    {"in_missing_with_portamento", {Note(C5, 1), Note(G5, 9, 0xF1), Fx(3, 0)}},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  for (const Probe& probe : Probes) {
    XmModule song;
    song.channels = 1;
    song.orders = {0};
    std::vector<XmCell> cells = probe.rows;
    cells.push_back({});
    cells.push_back({});
    song.patterns = {XmPattern{.rows = static_cast<uint16_t>(cells.size()), .cells = cells}};
    song.instruments = Instruments();
    if (!WriteXmFile(song, std::string(argv[1]) + "/" + probe.name + ".xm")) return 1;
  }
  return 0;
}
