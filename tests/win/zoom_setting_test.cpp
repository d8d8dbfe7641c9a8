// The stored zoom choice: only a whole DWORD of 1-4 is a choice; anything
// else stored under the name, or nothing, is automatic.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "base/zoom_choice.hpp"
#include "settings/settings_win.hpp"
#include "settings/zoom_setting_win.hpp"

namespace {

void StoreRaw(DWORD type, const std::vector<BYTE>& bytes) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "Zoom", 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
  RegCloseKey(key);
}

bool ZoomValueStored() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  const bool found = RegQueryValueExA(key, "Zoom", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

TEST(ZoomSetting, ChoicesGoRoundAndAutomaticRemovesTheValue) {
  for (int32_t choice = MinZoom; choice <= MaxZoom; ++choice) {
    StoreZoomChoice(choice);
    EXPECT_EQ(LoadZoomChoice(), choice);
  }
  StoreZoomChoice(AutomaticZoom);
  EXPECT_FALSE(ZoomValueStored());
  EXPECT_EQ(LoadZoomChoice(), AutomaticZoom);
}

TEST(ZoomSetting, ForeignValuesAreAutomatic) {
  struct Case {
    const char* what;
    DWORD type;
    std::vector<BYTE> bytes;
  };
  const Case cases[] = {
      {"zero", REG_DWORD, {0, 0, 0, 0}},
      {"five", REG_DWORD, {5, 0, 0, 0}},
      {"a high word", REG_DWORD, {2, 0, 1, 0}},
      {"three bytes", REG_BINARY, {2, 0, 0}},
      {"eight bytes", REG_BINARY, {2, 0, 0, 0, 0, 0, 0, 0}},
      {"text", REG_SZ, {'2', 0}},
  };
  for (const Case& c : cases) {
    StoreRaw(c.type, c.bytes);
    EXPECT_EQ(LoadZoomChoice(), AutomaticZoom) << c.what;
  }
  StoreZoomChoice(AutomaticZoom);
}

}  // namespace
