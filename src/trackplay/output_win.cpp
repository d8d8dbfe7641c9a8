// The device, its one looping header and the output thread.
#include <windows.h>
#include <mmsystem.h>

#include <atomic>

#include "trackplay/mixer.hpp"
#include "trackplay/output.hpp"
#include "trackplay/sequencer.hpp"
#include "trackplay/voice.hpp"

namespace {

HWAVEOUT device = nullptr;
WAVEHDR header{};
HANDLE outputThread = nullptr;
bool threadSuspended = false;
std::atomic<bool> stopRequested{false};
std::atomic<bool> fillInProgress{false};
std::atomic<bool> threadFinished{true};

constexpr DWORD PositionCheckMs = 5;
constexpr DWORD FinishCheckMs = 10;

DWORD WINAPI OutputThread(void*) {
  PlayedBytes played{0, 0};
  while (!stopRequested.load()) {
    MMTIME time{};
    time.wType = TIME_BYTES;
    // A failed reading counts as no progress rather than as a jump.
    time.u.cb = played.lastReading;
    waveOutGetPosition(device, &time, sizeof time);
    int32_t playing = PlayingBlock(&played, time.u.cb);
    // Refill everything the device has left, stopping just behind the
    // block it plays now.
    while (writeBlock != playing && !stopRequested.load()) {
      fillInProgress.store(true);
      FillBlock();
      fillInProgress.store(false);
    }
    Sleep(PositionCheckMs);
  }
  threadFinished.store(true);
  return 0;
}

void CloseDevice() {
  if (device == nullptr) return;
  waveOutReset(device);
  if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device, &header, sizeof header);
  waveOutClose(device);
  device = nullptr;
  header = WAVEHDR{};
}

}  // namespace

bool StartOutput(Module* module) {
  StopOutput(module);
  ClearVoices();
  ResetPlayback(module);
  outputModule = module;

  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = OutputChannels;
  format.nSamplesPerSec = OutputRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = BytesPerFrame;
  format.nAvgBytesPerSec = OutputRate * BytesPerFrame;
  if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
    device = nullptr;
    return false;
  }
  if (!AllocateRings()) {
    CloseDevice();
    return false;
  }
  // The whole ring is the one buffer, played over and over (practically
  // for ever: the loop count is all ones).
  header.lpData = reinterpret_cast<LPSTR>(waveRing);
  header.dwBufferLength = RingBytes;
  header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  header.dwLoops = 0xFFFFFFFFu;
  if (waveOutPrepareHeader(device, &header, sizeof header) != MMSYSERR_NOERROR) {
    CloseDevice();
    ReleaseRings();
    return false;
  }
  writeBlock = 0;
  do {
    FillBlock();
  } while (writeBlock != 0);
  waveOutWrite(device, &header, sizeof header);

  stopRequested.store(false);
  threadFinished.store(false);
  threadSuspended = false;
  outputThread = CreateThread(nullptr, 0, OutputThread, nullptr, 0, nullptr);
  if (outputThread == nullptr) {
    // No refills: the ring would repeat its two seconds for ever.
    threadFinished.store(true);
    StopOutput(module);
    return false;
  }
  SetThreadPriority(outputThread, THREAD_PRIORITY_TIME_CRITICAL);
  return true;
}

bool StopOutput(Module* module) {
  if (module == nullptr) return false;
  stopRequested.store(true);
  if (outputThread != nullptr) {
    // A suspended thread never reports back; a stop while paused would wait
    // for ever.
    if (threadSuspended) {
      ResumeThread(outputThread);
      threadSuspended = false;
    }
    while (fillInProgress.load()) {
    }
    while (!threadFinished.load()) Sleep(FinishCheckMs);
    WaitForSingleObject(outputThread, INFINITE);
    CloseHandle(outputThread);
    outputThread = nullptr;
  }
  CloseDevice();
  ReleaseRings();
  outputModule = nullptr;
  writeBlock = 0;
  return true;
}

void PauseOutput() {
  if (outputThread != nullptr && !threadSuspended) {
    SuspendThread(outputThread);
    threadSuspended = true;
  }
  if (device != nullptr) waveOutPause(device);
}

void ResumeOutput() {
  if (device != nullptr) waveOutRestart(device);
  if (outputThread != nullptr && threadSuspended) {
    ResumeThread(outputThread);
    threadSuspended = false;
  }
}
