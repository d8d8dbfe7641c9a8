// A stand-in music plug-in for the host's tests: fills the record with the
// extension list it was built with and counts every call, so a test can
// tell which library the host drove. Built once per list.
#include <windows.h>

#include <cstring>

#include "plugins/plugin_descriptor.hpp"

struct TestPluginCalls {
  int32_t init, play, pause, stop;
  int32_t initBeforeFirstPlay;  // 1 when init had run by the first play
  char lastPlayed[512];
};

namespace {

TestPluginCalls calls;
bool paused;
bool loaded;

void Init() { ++calls.init; }

void Play(const char* name) {
  if (calls.play == 0) calls.initBeforeFirstPlay = calls.init > 0 ? 1 : 0;
  ++calls.play;
  // Like the real plug-in: a paused song is not replaced.
  if (paused) return;
  std::strncpy(calls.lastPlayed, name, sizeof calls.lastPlayed - 1);
  loaded = true;
}

int32_t Pause() {
  ++calls.pause;
  paused = !paused;
  return paused ? 1 : 0;
}

int32_t Status() { return paused ? (loaded ? 2 : 1) : 0; }

void Stop() {
  ++calls.stop;
  paused = false;
  loaded = false;
}

}  // namespace

extern "C" __declspec(dllexport) TestPluginCalls* TestCalls() { return &calls; }

extern "C" __declspec(dllexport) void ResetTestCalls() {
  calls = TestPluginCalls{};
  paused = false;
  loaded = false;
}

#ifndef TEST_PLUGIN_NO_ENTRY
extern "C" __declspec(dllexport) void PLUG_IN(PluginDescriptor* descriptor) {
  descriptor->extensions = TEST_PLUGIN_EXTENSIONS;
  descriptor->init = Init;
  descriptor->play = Play;
  descriptor->pause = Pause;
  descriptor->status = Status;
  descriptor->stop = Stop;
}
#endif
