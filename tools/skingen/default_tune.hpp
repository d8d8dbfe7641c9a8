// The default skin's music: a short looping tune written as an XM module.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> BuildDefaultTune();
// The ember skin's music.xm.
std::vector<uint8_t> BuildEmberTune();
