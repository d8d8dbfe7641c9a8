#include "settings/settings_win.hpp"

#include <cstring>

#include <commdlg.h>

#include "app/app_state.hpp"
#include "app/fatal_error.hpp"
#include "app/text.hpp"
#include "game/game_state.hpp"
#include "settings/settings.hpp"

int32_t fieldPreset = BeginnerPreset;
char SkinFolder[SkinFolderSize] = "";

namespace {

HKEY OpenSettingsKey() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    FatalError(2);
  }
  return key;
}

// Every value is stored with the registry type 0; readers ignore the type.
void WriteBytes(HKEY key, const char* name, const void* bytes, DWORD size) {
  RegSetValueExA(key, name, 0, REG_NONE, static_cast<const BYTE*>(bytes), size);
}

void WriteText(HKEY key, const char* name, const char* text) {
  WriteBytes(key, name, text, static_cast<DWORD>(std::strlen(text) + 1));
}

// A text value of at most size - 1 bytes, always zero-terminated here even
// when the stored bytes carry no zero. Longer or missing values: false.
bool ReadText(HKEY key, const char* name, char* text, DWORD size) {
  DWORD length = size - 1;
  if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &length) != ERROR_SUCCESS) {
    return false;
  }
  text[length] = '\0';
  return true;
}

void LoadNumber(HKEY key, const char* name, int32_t defaultValue, int32_t& value) {
  char text[SkinFolderSize];
  if (ReadText(key, name, text, sizeof text)) {
    value = ParseDecimal(text);
  } else {
    value = defaultValue;
    char digits[FormatDecimalSize];
    FormatDecimal(defaultValue, digits);
    WriteText(key, name, digits);
  }
}

}  // namespace

void LoadSettings() {
  HKEY key = OpenSettingsKey();
  uint32_t preset = 0;
  DWORD size = sizeof preset;
  if (RegQueryValueExA(key, "Field", nullptr, nullptr, reinterpret_cast<BYTE*>(&preset), &size) == ERROR_SUCCESS &&
      size == sizeof preset) {
    fieldPreset = static_cast<int32_t>(preset);
  } else {
    fieldPreset = BeginnerPreset;
    WriteBytes(key, "Field", &fieldPreset, sizeof fieldPreset);
  }
  LoadNumber(key, "Width", 9, gameState.columns);
  LoadNumber(key, "Height", 9, gameState.rows);
  LoadNumber(key, "Mines", 10, gameState.mines);
  char folder[SkinFolderSize];
  if (ReadText(key, "Skin", folder, sizeof folder)) std::memcpy(SkinFolder, folder, sizeof folder);
  RegCloseKey(key);
}

int32_t ChooseFile(HWND owner, const char* title, const char* filter, int32_t mode, std::string* chosen) {
  if (mode != -1 && mode != -2) {
    title = "Select skin..";
    filter = "skin.dat";
  }
  // One description and pattern pair, double-zero terminated.
  const bool music = std::strcmp(filter, "all") == 0;
  static const char skinFilter[] = "skin.dat\0skin.dat\0";
  static const char musicFilter[] = "all\0*.*\0";

  char initialFolder[SkinFolderSize + 16] = "";
  GetCurrentDirectoryA(SkinFolderSize, initialFolder);
  std::strcat(initialFolder, "\\skin.dat");

  char file[512] = "";
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = music ? musicFilter : skinFilter;
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof file - 1;
  dialog.lpstrInitialDir = initialFolder;
  dialog.lpstrTitle = title;
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_LONGNAMES;
  if (!GetOpenFileNameA(&dialog)) return 0;
  if (file[0] == '\0') return 1;
  if (mode != -1) {
    if (chosen != nullptr) *chosen = file;
    return 1;
  }

  // The folder keeps its trailing backslash: the chosen name is "skin.dat".
  const size_t length = std::strlen(file);
  const size_t folderLength = length >= 8 ? length - 8 : 0;
  std::memcpy(SkinFolder, file, folderLength);
  SkinFolder[folderLength] = '\0';
  HKEY key = OpenSettingsKey();
  WriteText(key, "Skin", SkinFolder);
  RegCloseKey(key);
  MessageBoxA(owner, "Maybe restart the game? or maybe not? lol", "Oops..", MB_ICONINFORMATION);
  if (chosen != nullptr) *chosen = file;
  return 1;
}

DWORD WINAPI StartupChooserThread(LPVOID) {
  ChooseFile(nullptr, nullptr, nullptr, 0, nullptr);
  return 0;
}
