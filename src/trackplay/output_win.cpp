// The device, its one looping header and the output thread, over the
// caller's Output record; the thread is given the record when it starts.
#include "trackplay/output.hpp"

namespace {

constexpr DWORD PositionCheckMs = 5;

bool StopSignalled(const Output& output) { return WaitForSingleObject(output.stopEvent, 0) == WAIT_OBJECT_0; }

DWORD WINAPI OutputThread(void* parameter) {
  Output& output = *static_cast<Output*>(parameter);
  PlayedBytes played{0, 0};
  // With both set, the lower index is reported: stop wins over run. The
  // stop event is set before anyone waits for this thread, so the wait ends.
  const HANDLE wake[2] = {output.stopEvent, output.runEvent};
  while (WaitForMultipleObjects(2, wake, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
    MMTIME time{};
    time.wType = TIME_BYTES;
    // A failed reading counts as no progress rather than as a jump.
    time.u.cb = played.lastReading;
    waveOutGetPosition(output.device, &time, sizeof time);
    int32_t playing = PlayingBlock(&played, time.u.cb);
    // Refill everything the device has left, stopping just behind the
    // block it plays now. Stop is looked for between blocks, and no module
    // makes a block cost more than a fraction of a millisecond, so stop
    // never waits long for this thread.
    while (output.player.writeBlock != playing && !StopSignalled(output)) FillBlock(output.player);
    // The position is looked at again after this period, or never when
    // stop comes in the meantime.
    if (WaitForSingleObject(output.stopEvent, PositionCheckMs) != WAIT_TIMEOUT) break;
  }
  return 0;
}

void CloseDevice(Output& output) {
  if (output.device == nullptr) return;
  waveOutReset(output.device);
  if (output.header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(output.device, &output.header, sizeof output.header);
  waveOutClose(output.device);
  output.device = nullptr;
  output.header = WAVEHDR{};
}

void CloseEvents(Output& output) {
  if (output.runEvent != nullptr) CloseHandle(output.runEvent);
  if (output.stopEvent != nullptr) CloseHandle(output.stopEvent);
  output.runEvent = nullptr;
  output.stopEvent = nullptr;
}

// The thread's events and the thread itself, which starts refilling at once.
bool StartThread(Output& output) {
  output.runEvent = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  output.stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (output.runEvent == nullptr || output.stopEvent == nullptr) return false;
  output.thread = CreateThread(nullptr, 0, OutputThread, &output, 0, nullptr);
  if (output.thread == nullptr) return false;
  SetThreadPriority(output.thread, THREAD_PRIORITY_TIME_CRITICAL);
  return true;
}

}  // namespace

bool StartOutput(Output& output, const Module* module) {
  StopOutput(output, module);

  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = OutputChannels;
  format.nSamplesPerSec = OutputRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = BytesPerFrame;
  format.nAvgBytesPerSec = OutputRate * BytesPerFrame;
  if (waveOutOpen(&output.device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
    output.device = nullptr;
    return false;
  }
  if (!StartPlayer(output.player, module)) {
    CloseDevice(output);
    return false;
  }
  // The whole ring is the one buffer, played over and over (practically
  // for ever: the loop count is all ones).
  WAVEHDR& header = output.header;
  header.lpData = reinterpret_cast<LPSTR>(output.player.waveRing);
  header.dwBufferLength = RingBytes;
  header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  header.dwLoops = 0xFFFFFFFFu;
  if (waveOutPrepareHeader(output.device, &header, sizeof header) != MMSYSERR_NOERROR) {
    CloseDevice(output);
    ReleasePlayer(output.player);
    return false;
  }
  do {
    FillBlock(output.player);
  } while (output.player.writeBlock != 0);
  waveOutWrite(output.device, &header, sizeof header);

  if (!StartThread(output)) {
    // No refills: the ring would repeat its two seconds for ever.
    StopOutput(output, module);
    return false;
  }
  return true;
}

bool StopOutput(Output& output, const Module* module) {
  if (module == nullptr) return false;
  if (output.thread != nullptr) {
    // Paused or not, the thread waits on the stop event too: one signal
    // ends it, within a block's mixing, and it has ended when its handle
    // is signalled.
    SetEvent(output.stopEvent);
    WaitForSingleObject(output.thread, INFINITE);
    CloseHandle(output.thread);
    output.thread = nullptr;
  }
  CloseEvents(output);
  CloseDevice(output);
  ReleasePlayer(output.player);
  return true;
}

void PauseOutput(Output& output) {
  // The thread finishes the refill it may be in and then waits; the
  // device stops taking from the ring.
  if (output.runEvent != nullptr) ResetEvent(output.runEvent);
  if (output.device != nullptr) waveOutPause(output.device);
}

void ResumeOutput(Output& output) {
  if (output.device != nullptr) waveOutRestart(output.device);
  if (output.runEvent != nullptr) SetEvent(output.runEvent);
}
