// How the mixer reads a sample between its values. Linear is what the
// plug-in plays and the default everywhere; the others are the offline
// renderer's choices: the nearest value, a 4-point spline, and a windowed
// sinc that also filters out what a step past one value would fold back.
//
// Those three are filters of a few taps around the position, one row of
// coefficients for each of FilterPhases + 1 fractions. A sample is read as
// one endless signal: values before its start and past a one-shot end are
// 0, past a loop's end it goes on from the loop's start (or comes back,
// ping-pong), and inside a loop the values before the loop's start are the
// loop's end (or its start again). So no tap ever reads outside the data,
// and a loop point sounds like any other stretch of the loop.
#pragma once

#include <cstdint>

#include "trackplay/module.hpp"

enum class Interpolation : int32_t { None, Linear, Cubic, Sinc };

// "none", "linear", "cubic" or "sinc"; false for any other name.
bool ParseInterpolation(const char* name, Interpolation* interpolation);

constexpr int32_t FilterPhaseBits = 10;
constexpr int32_t FilterPhases = 1 << FilterPhaseBits;

struct Filter {
  int32_t taps;        // 4, or a multiple of 8
  const float* rows;   // FilterPhases + 1 rows of taps; 16-byte aligned
};

// The filter for a voice stepping `step` (32.32) values a frame; none for
// Linear. The sinc's cutoff follows the step once it passes one value, up
// to eight; steps beyond keep the widest filter.
const Filter* FilterFor(Interpolation interpolation, uint64_t step);

// The row for a 32.32 position: its fraction rounded to a phase.
inline const float* FilterRow(const Filter& filter, uint64_t position) {
  const uint64_t phase = (uint64_t{static_cast<uint32_t>(position)} + (uint64_t{1} << (31 - FilterPhaseBits))) >>
                         (32 - FilterPhaseBits);
  return filter.rows + static_cast<size_t>(phase) * static_cast<size_t>(filter.taps);
}

// The first value a filter's taps read for a 32.32 position.
inline int64_t FirstTap(const Filter& filter, uint64_t position) {
  return static_cast<int64_t>(position >> 32) - (filter.taps / 2 - 1);
}

// The values [lo, hi) a voice at whole value `index` may read straight
// from the data: each of them is the value of the endless signal there
// (the spare zeros after a one-shot end included).
struct DirectValues {
  int64_t lo;
  int64_t hi;
};
DirectValues DirectValuesAt(const Sample& sample, int64_t index);

// The endless signal's values [first, first + count) for a voice at whole
// value `index`, into window.
void GatherValues(const Sample& sample, int64_t index, int64_t first, int32_t count, int16_t* window);

// The taps times the values in the one order every mixer keeps: for 4 taps
// (a0 + a2) + (a1 + a3) of the products a; otherwise two running sums of 4
// lanes each over the groups of 8 (taps 8g..8g+3 into the first, the rest
// into the second), added lane by lane into s, then (s0 + s2) + (s1 + s3).
inline float FilterSum(const int16_t* values, const float* row, int32_t taps) {
  if (taps == 4) {
    float a[4];
    for (int l = 0; l < 4; ++l) a[l] = row[l] * static_cast<float>(values[l]);
    return (a[0] + a[2]) + (a[1] + a[3]);
  }
  float a[4];
  float b[4];
  for (int l = 0; l < 4; ++l) {
    a[l] = row[l] * static_cast<float>(values[l]);
    b[l] = row[4 + l] * static_cast<float>(values[4 + l]);
  }
  for (int32_t g = 8; g < taps; g += 8) {
    for (int l = 0; l < 4; ++l) {
      a[l] += row[g + l] * static_cast<float>(values[g + l]);
      b[l] += row[g + 4 + l] * static_cast<float>(values[g + 4 + l]);
    }
  }
  float s[4];
  for (int l = 0; l < 4; ++l) s[l] = a[l] + b[l];
  return (s[0] + s[2]) + (s[1] + s[3]);
}

// The filtered value at a 32.32 position, one tap at a time.
float FilteredValueAt(const Sample& sample, const Filter& filter, uint64_t position);
