// The wave-out side of the player: one device looping over the two-second
// ring of the plug-in's one Player, and an output thread that refills every
// block the device has left behind.
#pragma once

#include "trackplay/module.hpp"

// Ends anything still playing, starts the module from its beginning, mixes
// the whole ring on the caller's thread, then starts the device and the
// output thread. False when the device cannot be opened or memory runs out:
// nothing plays then.
bool StartOutput(const Module* module);
// False for no module. Otherwise ends the output thread (paused or not),
// stops and closes the device and releases the player.
bool StopOutput(const Module* module);
// Holds the output thread's refills, then pauses the device; with no
// output nothing happens.
void PauseOutput();
// Restarts the device, then lets the thread refill again.
void ResumeOutput();
