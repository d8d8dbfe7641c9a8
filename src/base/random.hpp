// The program's one pseudo-random generator, shared by the mine placement
// and the credits scene.
#pragma once

#include <cstdint>

// ".VOR" read as a little-endian word.
constexpr uint32_t RandomStartState = 0x524F562Eu;

// A number in 0..limit-1 (a limit of 0 gives 0). Safe to call from any thread.
uint32_t NextRandom(uint32_t limit);

// Mixes the system tick count into the state; called once at start-up.
void SeedRandom(uint32_t tickCount);

uint32_t RandomState();
void SetRandomState(uint32_t state);
