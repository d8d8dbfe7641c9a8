// The plug-in host with the test libraries in the Plugins folder beside
// this program, and the popup menu's music items it sets.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "plugins/plugin_host_win.hpp"

struct TestPluginCalls {
  int32_t init, play, pause, stop;
  int32_t initBeforeFirstPlay;
  char lastPlayed[512];
};

namespace {

std::string ProgramFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  *std::strrchr(path, '\\') = '\0';
  return path;
}

TestPluginCalls* CallsOf(const PluginTable& plugins, int32_t index) {
  auto get = reinterpret_cast<TestPluginCalls* (*)()>(reinterpret_cast<void*>(
      GetProcAddress(static_cast<HMODULE>(plugins.records[index].library), "TestCalls")));
  return get != nullptr ? get() : nullptr;
}

bool Lists(const PluginTable& plugins, int32_t index, const char* list) {
  const char* own = plugins.records[index].extensions;
  return own != nullptr && std::strcmp(own, list) == 0;
}

int32_t IndexListing(const PluginTable& plugins, const char* list) {
  for (int32_t i = 0; i < plugins.count; ++i) {
    if (Lists(plugins, i, list)) return i;
  }
  return -1;
}

class PluginHost : public testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = ProgramFolder();
    // Not a library, yet named like one.
    if (FILE* text = std::fopen((folder + "\\Plugins\\pin_text.dll").c_str(), "wb")) {
      std::fputs("just some text\n", text);
      std::fclose(text);
    }
    // Started from elsewhere, with a plug-in folder of its own there.
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const std::string elsewhere = std::string(temp) + "quorbix_host_cwd";
    CreateDirectoryA(elsewhere.c_str(), nullptr);
    CreateDirectoryA((elsewhere + "\\Plugins").c_str(), nullptr);
    CopyFileA((folder + "\\decoy_plugin.dll").c_str(), (elsewhere + "\\Plugins\\pin_decoy.dll").c_str(), FALSE);
    ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.c_str()));

    DiscoverPlugins(plugins);
    first = IndexListing(plugins, "mod,xm");
    second = IndexListing(plugins, "it,xm,s3m");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    for (int32_t i = 0; i < plugins.count; ++i) {
      if (plugins.records[i].library == nullptr) continue;
      auto reset = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(
          GetProcAddress(static_cast<HMODULE>(plugins.records[i].library), "ResetTestCalls")));
      if (reset != nullptr) reset();
    }
  }
  void TearDown() override {
    StopMusic(plugins);
    ReleasePlugins(plugins);
  }

  PluginTable plugins;
  int32_t first = -1;
  int32_t second = -1;
};

TEST_F(PluginHost, DiscoveryTakesARecordForEveryPinLibraryBesideTheProgram) {
  // first, second, the one without PLUG_IN and the text file: not the
  // decoy under the current directory nor the one beside the program.
  ASSERT_EQ(plugins.count, 4);
  int32_t withoutLibrary = 0, withoutList = 0;
  for (int32_t i = 0; i < plugins.count; ++i) {
    const PluginDescriptor& record = plugins.records[i];
    if (record.library == nullptr) ++withoutLibrary;
    if (record.extensions == nullptr) ++withoutList;
    EXPECT_EQ(record.initialised, 0u);
    EXPECT_EQ(record.active, 0u);
  }
  EXPECT_EQ(withoutLibrary, 1);  // the text file
  EXPECT_EQ(withoutList, 2);     // the text file and the library without PLUG_IN

  PlayMusicFile(plugins, "C:\\music\\song.ogg");  // only the decoy lists ogg
  EXPECT_EQ(FindActivePlugin(plugins), -1);
  EXPECT_EQ(GetMusicStatus(plugins), -1);
}

TEST_F(PluginHost, TheFirstRecordListingTheExtensionPlaysIt) {
  const int32_t earlier = first < second ? first : second;
  const int32_t later = first < second ? second : first;
  const char* files[] = {"C:\\music\\song.xm", "C:\\music\\SONG.XM", "C:\\a.b\\song.Xm"};
  for (const char* file : files) {
    PlayMusicFile(plugins, file);
    EXPECT_EQ(FindActivePlugin(plugins), earlier) << file;
    EXPECT_STREQ(CallsOf(plugins, earlier)->lastPlayed, file);
  }
  EXPECT_EQ(CallsOf(plugins, earlier)->play, 3);
  EXPECT_EQ(CallsOf(plugins, later)->play, 0);

  // Init once, before the first play, and only for the plug-in that plays.
  EXPECT_EQ(CallsOf(plugins, earlier)->init, 1);
  EXPECT_EQ(CallsOf(plugins, earlier)->initBeforeFirstPlay, 1);
  EXPECT_EQ(plugins.records[earlier].initialised, 1u);
  EXPECT_EQ(CallsOf(plugins, later)->init, 0);
  EXPECT_EQ(plugins.records[later].initialised, 0u);
}

TEST_F(PluginHost, FilesNoPluginListsPlayNothing) {
  const char* files[] = {"C:\\music\\song", "C:\\music\\song.", "C:\\music.dir\\song", "C:\\music\\song.wav",
                         "C:\\music\\song.xmxm", "C:\\music\\song.xm,mod"};
  for (const char* file : files) {
    PlayMusicFile(plugins, file);
    EXPECT_EQ(FindActivePlugin(plugins), -1) << file;
  }
  EXPECT_EQ(CallsOf(plugins, first)->play + CallsOf(plugins, second)->play, 0);
  EXPECT_EQ(CallsOf(plugins, first)->init + CallsOf(plugins, second)->init, 0);
}

TEST_F(PluginHost, TheActiveRecordFollowsPlayAndStop) {
  PlayMusicFile(plugins, "C:\\music\\song.mod");
  EXPECT_EQ(FindActivePlugin(plugins), first);
  PlayMusicFile(plugins, "C:\\music\\song.s3m");
  EXPECT_EQ(FindActivePlugin(plugins), second);
  EXPECT_EQ(plugins.records[first].active, 0u);
  // A file nobody lists leaves the active plug-in as it was.
  PlayMusicFile(plugins, "C:\\music\\song.wav");
  EXPECT_EQ(FindActivePlugin(plugins), second);

  ToggleMusicPause(plugins);
  EXPECT_EQ(CallsOf(plugins, second)->pause, 1);
  EXPECT_EQ(GetMusicStatus(plugins), 2);

  StopMusic(plugins);
  EXPECT_EQ(FindActivePlugin(plugins), -1);
  EXPECT_EQ(CallsOf(plugins, second)->stop, 1);
  EXPECT_EQ(CallsOf(plugins, first)->stop, 0);
  // With nothing active, pause and stop reach no plug-in.
  ToggleMusicPause(plugins);
  StopMusic(plugins);
  EXPECT_EQ(CallsOf(plugins, second)->pause + CallsOf(plugins, first)->pause, 1);
  EXPECT_EQ(CallsOf(plugins, second)->stop + CallsOf(plugins, first)->stop, 1);
}

TEST_F(PluginHost, LoadMusicStopsAPlayingSongButLeavesAPausedOne) {
  LoadMusic(plugins, "C:\\music\\one.mod");
  EXPECT_EQ(CallsOf(plugins, first)->stop, 0);  // nothing was active
  LoadMusic(plugins, "C:\\music\\two.mod");
  EXPECT_EQ(CallsOf(plugins, first)->stop, 1);
  EXPECT_STREQ(CallsOf(plugins, first)->lastPlayed, "C:\\music\\two.mod");

  ToggleMusicPause(plugins);
  LoadMusic(plugins, "C:\\music\\three.mod");
  EXPECT_EQ(CallsOf(plugins, first)->stop, 1);
  EXPECT_EQ(GetMusicStatus(plugins), 2);
  EXPECT_STREQ(CallsOf(plugins, first)->lastPlayed, "C:\\music\\two.mod");
}

struct MenuItem {
  bool enabled;
  std::string text;
};

MenuItem ReadItem(HMENU menu, UINT id) {
  const UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
  char text[64] = "";
  GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND);
  return {(state & (MF_DISABLED | MF_GRAYED)) == 0, text};
}

TEST_F(PluginHost, MenuItemsFollowTheMusicStatus) {
  // Built as the game builds its popup menu.
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 10004, "Load music");
  AppendMenuA(menu, MF_STRING, 10005, "Pause");
  AppendMenuA(menu, MF_STRING, 10006, "Stop");

  struct Expected {
    bool pauseEnabled;
    const char* pauseText;
    bool stopEnabled;
  };
  auto check = [&](const Expected& expected, const char* situation) {
    UpdateMusicMenu(plugins, menu);
    const MenuItem load = ReadItem(menu, 10004), pause = ReadItem(menu, 10005), stop = ReadItem(menu, 10006);
    EXPECT_TRUE(load.enabled) << situation;
    EXPECT_EQ(pause.enabled, expected.pauseEnabled) << situation;
    EXPECT_EQ(pause.text, expected.pauseText) << situation;
    EXPECT_EQ(stop.enabled, expected.stopEnabled) << situation;
    EXPECT_EQ(GetMenuItemCount(menu), 3) << situation;
  };

  check({false, "Pause", false}, "nothing played yet");
  PlayMusicFile(plugins, "C:\\music\\song.xm");
  check({true, "Pause", true}, "playing");
  ToggleMusicPause(plugins);
  check({true, "Play", false}, "paused");
  ToggleMusicPause(plugins);
  check({true, "Pause", true}, "resumed");
  StopMusic(plugins);
  check({false, "Pause", false}, "stopped");
  DestroyMenu(menu);
}

}  // namespace
