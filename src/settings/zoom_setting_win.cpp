#include "settings/zoom_setting_win.hpp"

#include <windows.h>

#include "base/zoom_choice.hpp"
#include "settings/settings_win.hpp"

namespace {

constexpr const char* ZoomValue = "Zoom";

}  // namespace

int32_t LoadZoomChoice() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return AutomaticZoom;
  DWORD stored = 0;
  DWORD size = sizeof stored;
  const LSTATUS status =
      RegQueryValueExA(key, ZoomValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&stored), &size);
  RegCloseKey(key);
  // Only a whole four-byte word counts: anything else stored there is no choice.
  if (status != ERROR_SUCCESS || size != sizeof stored) return AutomaticZoom;
  return ReadZoomChoice(stored);
}

void StoreZoomChoice(int32_t choice) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  if (choice >= MinZoom && choice <= MaxZoom) {
    const DWORD stored = static_cast<DWORD>(choice);
    RegSetValueExA(key, ZoomValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof stored);
  } else {
    RegDeleteValueA(key, ZoomValue);
  }
  RegCloseKey(key);
}
