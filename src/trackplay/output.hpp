// The wave-out side of the player: one device looping over the two-second
// ring of one Player, and an output thread that refills every block the
// device has left behind. Windows only.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include "trackplay/module.hpp"
#include "trackplay/player.hpp"

// Everything that lives while a module plays. The player is large: the
// record belongs in static storage or on the heap, not on a stack.
struct Output {
  HWAVEOUT device;
  WAVEHDR header;
  HANDLE thread;
  // Manual-reset, set while the thread may refill; the thread is never
  // suspended, because a thread stopped inside the sound system while it
  // holds a lock there would freeze the next device call.
  HANDLE runEvent;
  HANDLE stopEvent;  // manual-reset, set once to end the thread
  Player player;
};

// Ends anything still playing, starts the module from its beginning, mixes
// the whole ring on the caller's thread, then starts the device and the
// output thread. False when the device cannot be opened or memory runs out:
// nothing plays then.
bool StartOutput(Output& output, const Module* module);
// False for no module. Otherwise ends the output thread (paused or not),
// stops and closes the device and releases the player.
bool StopOutput(Output& output, const Module* module);
// Holds the output thread's refills, then pauses the device; with no
// output nothing happens.
void PauseOutput(Output& output);
// Restarts the device, then lets the thread refill again.
void ResumeOutput(Output& output);
