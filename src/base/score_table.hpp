// The high-score table as text: nine lines (three places of each of the
// three presets) of a fixed size, each ended by a zero. The settings build
// it; the credits scene shows it.
#pragma once

#include <cstddef>

constexpr size_t HighScoreLineSize = 36;
constexpr size_t HighScoreTableSize = 9 * HighScoreLineSize;
