// The one record between the game and a music plug-in. The game owns it;
// the plug-in's PLUG_IN fills it from its template. Nine pointer-sized
// words: 36 bytes in the 32-bit build the game ships as, 72 in 64 bits.
#pragma once

#include <cstdint>

struct PluginDescriptor {
  const char* extensions;       // "mod,xm": no dots, comma-separated
  void (*init)();               // once, before the first play
  void (*play)(const char* name);
  int32_t (*pause)();           // 1 now paused, 0 now running
  int32_t (*status)();          // 0 not paused; paused: 2 with a module, 1 without
  void (*stop)();
  void* library;                // set by the game: the loaded library
  uintptr_t initialised;        // set by the game: 1 once init was called
  uintptr_t active;             // set by the game: 1 for the plug-in it drives
};
static_assert(sizeof(PluginDescriptor) == 9 * sizeof(void*));
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(PluginDescriptor) == 36);
#endif

// What a plug-in library exports, under exactly this name.
using PlugInFunction = void (*)(PluginDescriptor* descriptor);
constexpr const char* PlugInExport = "PLUG_IN";
