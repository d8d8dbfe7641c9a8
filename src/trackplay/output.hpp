// The wave-out side of the player: one device looping over the two-second
// ring, and an output thread that refills every block the device has left
// behind.
#pragma once

#include "trackplay/module.hpp"

// Ends anything still playing, starts the module from its beginning, mixes
// the whole ring on the caller's thread, then starts the device and the
// output thread. False when the device cannot be opened or memory runs out:
// nothing plays then.
bool StartOutput(Module* module);
// False for no module. Otherwise ends the output thread (resuming it first
// when paused), stops and closes the device and releases the rings.
bool StopOutput(Module* module);
// Suspends the output thread, then pauses the device; with no output only
// nothing happens.
void PauseOutput();
// Restarts the device, then resumes the thread.
void ResumeOutput();
