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

Module* currentModule = nullptr;
uint32_t pausedFlag = 0;
char pathBuffer[PathBufferSize];

void Init() { InstallWin32FileCallbacks(); }

void Play(const char* name) {
  // The game stops before it plays something else.
  if (currentModule != nullptr || name == nullptr) return;
  // A name that does not fit the buffer is refused rather than cut to
  // another file's name.
  size_t length = strnlen(name, PathBufferSize);
  if (length >= PathBufferSize) return;
  std::memcpy(pathBuffer, name, length + 1);
  Module* module = LoadModule(pathBuffer);
  if (module == nullptr) return;
  currentModule = module;
  // Without a device the module stays loaded, silent, until stop.
  StartOutput(module);
}

int32_t Pause() {
  pausedFlag = ~pausedFlag;
  if (pausedFlag == Paused) {
    PauseOutput();
    return 1;
  }
  ResumeOutput();
  return 0;
}

int32_t Status() {
  if (pausedFlag != Paused) return 0;
  return currentModule != nullptr ? 2 : 1;
}

void Stop() {
  if (currentModule == nullptr) return;
  StopOutput(currentModule);
  FreeModule(currentModule);
  currentModule = nullptr;
}

const PluginDescriptor Template = {"mod,xm", Init, Play, Pause, Status, Stop, nullptr, 0, 0};

}  // namespace

extern "C" __declspec(dllexport) void PLUG_IN(PluginDescriptor* descriptor) {
  std::memcpy(descriptor, &Template, sizeof Template);
}

// Nothing to set up or tear down per process or thread.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
