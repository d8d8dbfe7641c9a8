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

// The same draw on a state the caller keeps: a worker that must not move
// the shared state while it deals still draws the program's sequence.
uint32_t NextRandomFrom(uint32_t& state, uint32_t limit);

uint32_t RandomState();
void SetRandomState(uint32_t state);
