// The library's face to the game: PLUG_IN hands out the descriptor, and the
// five control functions drive one module at a time.
#include <windows.h>

#include <cstring>

#include "plugins/plugin_descriptor.hpp"
#include "trackplay/file_callbacks.hpp"
#include "trackplay/module.hpp"
#include "trackplay/output.hpp"

namespace {

constexpr size_t PathBufferSize = 512;
constexpr uint32_t Paused = 0xFFFFFFFFu;

// The plug-in's state for the life of the process. The game calls the
// descriptor's functions with no pointer of ours to find it by, so it is
// the one record kept in static storage.
struct PlugIn {
  Module* module;  // the one playing (or paused), until stop
  uint32_t pausedFlag;
  char path[PathBufferSize];
  Output output;
  // The file functions, set by init: a module played before init does not load.
  FileCallbacks files;
};

PlugIn plugIn{};

void Init() { plugIn.files = Win32FileCallbacks(); }

void Play(const char* name) {
  // The game stops before it plays something else.
  if (plugIn.module != nullptr || name == nullptr) return;
  // A name that does not fit the buffer is refused rather than cut to
  // another file's name.
  size_t length = strnlen(name, PathBufferSize);
  if (length >= PathBufferSize) return;
  std::memcpy(plugIn.path, name, length + 1);
  Module* module = LoadModule(plugIn.files, plugIn.path);
  if (module == nullptr) return;
  plugIn.module = module;
  // Without a device the module stays loaded, silent, until stop.
  StartOutput(plugIn.output, module);
}

int32_t Pause() {
  plugIn.pausedFlag = ~plugIn.pausedFlag;
  if (plugIn.pausedFlag == Paused) {
    PauseOutput(plugIn.output);
    return 1;
  }
  ResumeOutput(plugIn.output);
  return 0;
}

int32_t Status() {
  if (plugIn.pausedFlag != Paused) return 0;
  return plugIn.module != nullptr ? 2 : 1;
}

void Stop() {
  if (plugIn.module == nullptr) return;
  StopOutput(plugIn.output, plugIn.module);
  FreeModule(plugIn.module);
  plugIn.module = nullptr;
}

const PluginDescriptor Template = {"mod,xm", Init, Play, Pause, Status, Stop, nullptr, 0, 0};

}  // namespace

extern "C" __declspec(dllexport) void PLUG_IN(PluginDescriptor* descriptor) {
  std::memcpy(descriptor, &Template, sizeof Template);
}

// Nothing to set up or tear down per process or thread.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
