// The music plug-in host: loads pin_*.dll from the Plugins folder beside
// the program and routes every music request through their records.
#pragma once

#include <windows.h>

#include <cstdint>

#include "plugins/plugin_descriptor.hpp"

struct PluginTable {
  PluginDescriptor* records;  // contiguous, one per library found
  int32_t count;
};
extern PluginTable plugins;

// Fills the table from <program folder>\Plugins\pin_*.dll. A library that
// does not load or has no PLUG_IN still takes a record, which never matches.
void DiscoverPlugins();
// Frees the table. Libraries stay loaded and music is not stopped: the
// process is about to end.
void ReleasePlugins();

int32_t FindPluginForExtension(const char* extension);
void SetActivePlugin(int32_t index);
int32_t FindActivePlugin();

void PlayMusicFile(const char* path);
void ToggleMusicPause();
// -1 with no active plug-in, else its status (0 playing, 1 or 2 paused).
int32_t GetMusicStatus();
void StopMusic();
// The "Load music" command: a paused song stays as it is.
void LoadMusic(const char* path);
// Sets the Pause/Play (10005) and Stop (10006) items from the music status.
void UpdateMusicMenu(HMENU menu);
