// The real pin_trackplay.dll, loaded as the game loads it and driven only
// through its descriptor. The wine session's ALSA configuration (set up by
// the test's CTest entry) sends the default device into a raw file, so what
// the plug-in played can be compared with the engine's own render.
#include <windows.h>
#include <tlhelp32.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/plugin_descriptor.hpp"
#include "support/hostile_modules.hpp"
#include "support/xm_writer.hpp"
#include "trackplay/file_callbacks.hpp"
#include "trackplay/module.hpp"
#include "trackplay/player.hpp"

namespace {

std::string TempPath(const char* name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + name;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  unsigned char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  return bytes;
}

// Two channels of looped tones, louder on one side than the other, so both
// output channels carry something from the first frame on.
std::vector<uint8_t> Tune() {
  const XmSample tone = LoopedToneSample();
  XmModule song;
  song.channels = 2;
  song.patterns = {XmPattern{.rows = 8,
                             .cells = {{.note = 49, .instrument = 1, .effectType = 8, .effectParameter = 0x30},
                                       {.note = 56, .instrument = 1, .effectType = 8, .effectParameter = 0xD0},
                                       {},
                                       {},
                                       {.note = 53, .instrument = 1},
                                       {.note = 97}}}};
  song.instruments = {XmInstrument{.samples = {tone}}};
  return WriteXm(song);
}

// Frames wine may leave out at the start (a fifth of a second).
constexpr size_t MaxSkippedFrames = OutputRate / 5;

// The captured bytes, 16-bit stereo frames, as the CTest entry names them.
std::string CapturePath() {
  const char* path = std::getenv("QUORBIX_ALSA_CAPTURE");
  return path != nullptr ? std::string("Z:") + path : std::string();
}

// Loaded once, never unloaded, as the game does.
PluginDescriptor plugin{};
HMODULE library = nullptr;

class PluginTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library = LoadLibraryA(PLUGIN_PATH);
    ASSERT_NE(library, nullptr) << PLUGIN_PATH;
    auto plugIn = reinterpret_cast<PlugInFunction>(reinterpret_cast<void*>(GetProcAddress(library, PlugInExport)));
    ASSERT_NE(plugIn, nullptr);
    plugIn(&plugin);
    plugin.library = library;
    plugin.init();
    plugin.initialised = 1;
    WriteBytes(TempPath("quorbix-tune.xm"), Tune());
  }
  void SetUp() override { ASSERT_NE(plugin.play, nullptr); }
  void TearDown() override {
    plugin.stop();
    if (plugin.status() != 0) plugin.pause();
  }

  static std::string TunePath() { return TempPath("quorbix-tune.xm"); }

  // Whether a module is current, seen through the paused states (2 with
  // one, 1 without); leaves the pause as it was.
  static bool ModuleCurrent() {
    EXPECT_EQ(plugin.pause(), 1);
    int32_t status = plugin.status();
    EXPECT_EQ(plugin.pause(), 0);
    return status == 2;
  }
};

TEST_F(PluginTest, DescriptorNamesTheExtensionsAndLeavesTheHostsWords) {
  EXPECT_STREQ(plugin.extensions, "mod,xm");
  PluginDescriptor fresh;
  std::memset(&fresh, 0xAB, sizeof fresh);
  reinterpret_cast<PlugInFunction>(reinterpret_cast<void*>(GetProcAddress(library, PlugInExport)))(&fresh);
  EXPECT_EQ(fresh.library, nullptr);
  EXPECT_EQ(fresh.initialised, 0u);
  EXPECT_EQ(fresh.active, 0u);
  EXPECT_EQ(fresh.stop, plugin.stop);
}

// The device starts at the ring's start, so what is heard from the first
// frame on is what the engine renders; past two seconds it is the output
// thread's refills.
TEST_F(PluginTest, PlaysWhatTheEngineRenders) {
  std::string capture = CapturePath();
  ASSERT_FALSE(capture.empty()) << "QUORBIX_ALSA_CAPTURE is not set";
  DeleteFileA(capture.c_str());
  plugin.play(TunePath().c_str());
  ASSERT_TRUE(ModuleCurrent());
  Sleep(2600);
  plugin.stop();
  std::vector<uint8_t> heard = ReadBytes(capture);
  ASSERT_GE(heard.size(), size_t{OutputRate} * BytesPerFrame) << "less than a second was captured";

  // The same module through this program's own copy of the engine.
  Module* module = LoadModule(Win32FileCallbacks(), TunePath().c_str());
  ASSERT_NE(module, nullptr);
  PlayerPtr player = NewPlayer();
  ASSERT_TRUE(StartPlayer(*player, module));
  const size_t compared = std::min(heard.size() / BytesPerFrame, size_t{OutputRate} * 5 / 2);
  std::vector<int16_t> rendered;
  while (rendered.size() < (compared + MaxSkippedFrames + 64) * OutputChannels) {
    int32_t block = player->writeBlock;
    FillBlock(*player);
    const int16_t* frames = player->waveRing + block * BlockFrames * OutputChannels;
    rendered.insert(rendered.end(), frames, frames + BlockFrames * OutputChannels);
  }
  player.reset();
  FreeModule(module);

  // Wine's ALSA driver, over a sink that takes every byte at once, drops a
  // few periods while it starts; everything else must be the render,
  // frame for frame and in order.
  const uint32_t* played = reinterpret_cast<const uint32_t*>(heard.data());
  const uint32_t* expected = reinterpret_cast<const uint32_t*>(rendered.data());
  const size_t expectedFrames = rendered.size() / OutputChannels;
  size_t skip = 0;
  int jumps = 0;
  int loud = 0;
  for (size_t i = 0; i < compared; ++i) {
    if (played[i] != expected[i + skip]) {
      // Find where the next few frames continue the render, further on.
      size_t found = 0;
      for (size_t s = skip + 1; s <= MaxSkippedFrames && found == 0; ++s) {
        bool same = true;
        for (size_t k = 0; k < 64 && i + k < compared && same; ++k) same = played[i + k] == expected[i + s + k];
        if (same) found = s;
      }
      ASSERT_NE(found, 0u) << "frame " << i << " is not the render's";
      skip = found;
      ++jumps;
    }
    if (played[i] != 0) ++loud;
  }
  EXPECT_LE(jumps, 4);
  EXPECT_LE(compared + skip, expectedFrames);
  EXPECT_GT(loud, OutputRate / 2);
  std::printf("compared %zu frames, %zu left out by wine in %d places\n", compared, skip, jumps);
}

TEST_F(PluginTest, PauseAndStatusFollowTheStates) {
  EXPECT_EQ(plugin.status(), 0);
  // Nothing loaded: only the flag changes.
  EXPECT_EQ(plugin.pause(), 1);
  EXPECT_EQ(plugin.status(), 1);
  EXPECT_EQ(plugin.pause(), 0);
  EXPECT_EQ(plugin.status(), 0);

  plugin.play(TunePath().c_str());
  EXPECT_EQ(plugin.status(), 0);
  EXPECT_EQ(plugin.pause(), 1);
  EXPECT_EQ(plugin.status(), 2);
  EXPECT_EQ(plugin.pause(), 0);
  EXPECT_EQ(plugin.status(), 0);
}

TEST_F(PluginTest, RefusedNamesLeaveNothingPlaying) {
  // A name that runs on past the buffer, beginning with the tune's own.
  std::string tooLong = TunePath() + std::string(512, '\\');
  struct Case {
    const char* what;
    std::string name;
  } cases[] = {
      {"missing file", TempPath("quorbix-no-such-tune.xm")},
      {"not a module", PLUGIN_PATH},
      // Too long for the path buffer: refused, not overflowed.
      {"512 characters", tooLong.substr(0, 512)},
      {"1000 characters", tooLong + std::string(1000 - tooLong.size(), 'x')},
  };
  for (const Case& c : cases) {
    plugin.play(c.name.c_str());
    EXPECT_EQ(plugin.status(), 0) << c.what;
    EXPECT_FALSE(ModuleCurrent()) << c.what;
    plugin.stop();  // with no module: nothing happens
  }
  plugin.play(TunePath().c_str());
  EXPECT_TRUE(ModuleCurrent());
}

TEST_F(PluginTest, ASecondPlayIsIgnored) {
  plugin.play(TunePath().c_str());
  ASSERT_TRUE(ModuleCurrent());
  // Had it been taken, the missing file would have left nothing current.
  plugin.play(TempPath("quorbix-no-such-tune.xm").c_str());
  EXPECT_TRUE(ModuleCurrent());
}

// The threads of this process that started inside the plug-in, opened with
// the given access besides query and wait.
std::vector<HANDLE> PluginThreads(DWORD access = 0) {
  using QueryThread = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  auto query = reinterpret_cast<QueryThread>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
  MODULEINFO info{};
  GetModuleInformation(GetCurrentProcess(), library, &info, sizeof info);
  auto begin = static_cast<const char*>(info.lpBaseOfDll);
  std::vector<HANDLE> found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION | SYNCHRONIZE | access, FALSE, entry.th32ThreadID);
    if (thread == nullptr) continue;
    void* start = nullptr;
    constexpr int StartAddressClass = 9;  // ThreadQuerySetWin32StartAddress
    if (query(thread, StartAddressClass, &start, sizeof start, nullptr) == 0 && start >= begin &&
        static_cast<const char*>(start) < begin + info.SizeOfImage) {
      found.push_back(thread);
    } else {
      CloseHandle(thread);
    }
  }
  CloseHandle(snapshot);
  return found;
}

TEST_F(PluginTest, StopReturnsOnlyAfterTheOutputThreadEnded) {
  for (bool paused : {false, true}) {
    plugin.play(TunePath().c_str());
    std::vector<HANDLE> threads = PluginThreads();
    ASSERT_EQ(threads.size(), 1u) << "paused " << paused;
    EXPECT_EQ(WaitForSingleObject(threads[0], 0), static_cast<DWORD>(WAIT_TIMEOUT));
    if (paused) {
      ASSERT_EQ(plugin.pause(), 1);
      Sleep(50);
    }
    // Paused, the thread waits for its run event: the stop wakes it as well.
    plugin.stop();
    EXPECT_EQ(WaitForSingleObject(threads[0], 0), static_cast<DWORD>(WAIT_OBJECT_0)) << "paused " << paused;
    CloseHandle(threads[0]);
    EXPECT_EQ(plugin.status(), paused ? 1 : 0);
    if (paused) {
      EXPECT_EQ(plugin.pause(), 0);
    }
    EXPECT_TRUE(PluginThreads().empty());
  }
}

// Paused, the output thread waits rather than being suspended: a thread
// stopped while it holds a lock inside the sound system would freeze the
// next device call. Pause and resume in quick turns never leave it stuck.
TEST_F(PluginTest, PausedOutputThreadWaitsAndIsNeverSuspended) {
  plugin.play(TunePath().c_str());
  std::vector<HANDLE> threads = PluginThreads(THREAD_SUSPEND_RESUME);
  ASSERT_EQ(threads.size(), 1u);
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(plugin.pause(), 1);
    if (i % 8 == 0) Sleep(20);  // now and then long enough to be waiting
    // Suspending it briefly here tells the count it had: none of its own.
    DWORD before = SuspendThread(threads[0]);
    ResumeThread(threads[0]);
    ASSERT_EQ(before, 0u) << "round " << i;
    ASSERT_EQ(plugin.pause(), 0);
  }
  EXPECT_EQ(WaitForSingleObject(threads[0], 0), static_cast<DWORD>(WAIT_TIMEOUT));
  plugin.stop();
  EXPECT_EQ(WaitForSingleObject(threads[0], 0), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(threads[0]);
}

// Modules made to stress the engine, played by the real plug-in: a ping-pong
// loop of two values sliding up without end, and a one-shot of over 2^24
// values at the highest pitch. The output thread must keep up with room to
// spare (its CPU time well below the time played), and pause, status and
// stop must answer at once.
TEST_F(PluginTest, HostileModulesKeepTheOutputThreadAheadAndStopAtOnce) {
  struct Case {
    const char* what;
    XmSample sample;
  } cases[] = {{"ping-pong of 2", TinyLoopSample(2, 2)}, {"long one-shot", LongOneShotSample()}};
  for (const Case& c : cases) {
    std::string path = TempPath("quorbix-stress.xm");
    WriteBytes(path, WriteXm(StressModule(c.sample)));
    plugin.play(path.c_str());
    std::vector<HANDLE> threads = PluginThreads();
    ASSERT_EQ(threads.size(), 1u) << c.what;
    ULONGLONG start = GetTickCount64();
    Sleep(3000);  // the pitch reaches the top within the first two seconds

    ULONGLONG before = GetTickCount64();
    EXPECT_EQ(plugin.pause(), 1) << c.what;
    EXPECT_EQ(plugin.status(), 2) << c.what;
    EXPECT_EQ(plugin.pause(), 0) << c.what;
    EXPECT_LT(GetTickCount64() - before, 500u) << c.what;

    FILETIME created, exited, kernel, user;
    ASSERT_TRUE(GetThreadTimes(threads[0], &created, &exited, &kernel, &user));
    auto ms = [](const FILETIME& t) { return ((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime) / 10000; };
    uint64_t busy = ms(kernel) + ms(user);
    uint64_t played = GetTickCount64() - start;
    EXPECT_LT(busy, played / 2) << c.what << ": " << busy << " ms of CPU in " << played << " ms";

    before = GetTickCount64();
    plugin.stop();
    EXPECT_LT(GetTickCount64() - before, 2000u) << c.what;
    EXPECT_EQ(WaitForSingleObject(threads[0], 0), static_cast<DWORD>(WAIT_OBJECT_0)) << c.what;
    CloseHandle(threads[0]);
    std::printf("%s: output thread %llu ms of CPU in %llu ms\n", c.what, static_cast<unsigned long long>(busy),
                static_cast<unsigned long long>(played));
    DeleteFileA(path.c_str());
  }
}

TEST_F(PluginTest, ManyPlayStopCyclesLeakNothing) {
  auto privateBytes = [] {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof counters);
    return counters.PrivateUsage;
  };
  auto handles = [] {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
  };
  // A few rounds first, so the system's own lazily made parts exist.
  for (int i = 0; i < 5; ++i) {
    plugin.play(TunePath().c_str());
    plugin.stop();
  }
  SIZE_T memoryBefore = privateBytes();
  DWORD handlesBefore = handles();
  for (int i = 0; i < 200; ++i) {
    plugin.play(TunePath().c_str());
    plugin.stop();
  }
  // Each round takes more than a megabyte of rings and buffers.
  EXPECT_LT(privateBytes(), memoryBefore + 8 * 1024 * 1024);
  EXPECT_LE(handles(), handlesBefore + 16);
  EXPECT_TRUE(PluginThreads().empty());
}

}  // namespace
