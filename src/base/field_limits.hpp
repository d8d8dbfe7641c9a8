// The largest field: the game lays it out, the Options dialog clamps to it.
#pragma once

#include <cstdint>

constexpr int32_t MaxFieldSide = 49;
