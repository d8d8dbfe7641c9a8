// The zoom factors the game window takes, and the player's stored choice
// among them: shared by the skin's layout and the settings.
#pragma once

#include <cstdint>

constexpr int32_t MinZoom = 1;
constexpr int32_t MaxZoom = 4;
// The stored choice that means "follow the monitor".
constexpr int32_t AutomaticZoom = 0;

// A stored choice as the game reads it: 1..4, or AutomaticZoom for anything else.
constexpr int32_t ReadZoomChoice(uint32_t stored) {
  return stored >= MinZoom && stored <= MaxZoom ? static_cast<int32_t>(stored) : AutomaticZoom;
}
