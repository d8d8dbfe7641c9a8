#include "app/skin_choice_win.hpp"

#include <cstring>

#include "base/fatal_error.hpp"
#include "credits/credits_win.hpp"
#include "settings/settings_win.hpp"
#include "settings/skin_folder.hpp"
#include "skin/skin_win.hpp"

namespace {

// The skin and, only when it loads, the files its credits scene reads when
// F1 opens it: a skin that passes here never ends the game later (unless
// its files change meanwhile).
FatalRefusal TryLoadWholeSkin(const std::string& folder, LoadedSkin& loaded) {
  if (FatalRefusal failed = TryLoadSkin(folder, loaded)) return failed;
  return CheckCreditsFiles(folder);
}

// The stored folder is gone: the shipped skin, when it is another
// folder and loads, with a word of why. The stored value is left as it is.
// The missing folder is taken as a copy: adopting the shipped skin rewrites
// SkinFolder.
bool FallBackToShippedSkin(Shell& shell, HWND window, const std::string& missing) {
  char shipped[SkinFolderSize];
  if (!SkinFolderOf(DefaultSkinFolder, shipped) || _stricmp(shipped, missing.c_str()) == 0) return false;
  LoadedSkin loaded;
  if (TryLoadWholeSkin(shipped, loaded)) return false;
  AdoptSkin(shell.skin, loaded);
  std::strcpy(shell.settings.SkinFolder, shipped);
  const std::string notice = std::string("The skin folder\n") + missing +
                             "\nwas not found, so the game uses its own skin. Choose a skin from the "
                             "menu (Skin) to use another from the next start.";
  MessageBoxA(window, notice.c_str(), "Skin not found", MB_ICONINFORMATION);
  return true;
}

// Whether the folder is there at all: one that is there but holds no skin
// gets the chooser.
bool FolderExists(std::string folder) {
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool SkinAndSceneLoad(const std::string& folder) {
  LoadedSkin loaded;
  const FatalRefusal failed = TryLoadWholeSkin(folder, loaded);
  if (failed) ShowFatalMessage(failed);
  return !failed;
}

void LoadStoredSkin(Shell& shell, HWND window) {
  Settings& settings = shell.settings;
  if (!SkinFolderOf(settings.storedSkin, settings.SkinFolder)) settings.SkinFolder[0] = '\0';
  std::string shown;  // the folder whose failure the player has seen
  bool fellBack = false;
  for (;;) {
    LoadedSkin loaded;
    const FatalRefusal failed = TryLoadWholeSkin(settings.SkinFolder, loaded);
    if (!failed) {
      AdoptSkin(shell.skin, loaded);
      return;
    }
    // Once, for the stored folder only, and only when that folder is gone
    // (moved, renamed): a folder the chooser gave has passed its check.
    if (failed.code == FatalCode::SkinNotFound && !fellBack && !FolderExists(settings.SkinFolder)) {
      fellBack = true;
      if (FallBackToShippedSkin(shell, window, settings.SkinFolder)) return;
    }
    fellBack = true;
    // A folder without a skin just offers the chooser. A broken skin says
    // why first, once: a refused pick in the chooser has said it already.
    if (failed.code != FatalCode::SkinNotFound && shown != settings.SkinFolder) ShowFatalMessage(failed);
    shown = settings.SkinFolder;
    // Offered again for as long as the stored skin does not load.
    if (ChooseFile(window, settings, "Select skin..", "skin.dat", ChooserMode::Skin, nullptr, SkinAndSceneLoad) == 0) {
      FatalError(FatalCode::SkinNotFound);
    }
  }
}

void RestoreWindowPlace(HWND window) {
  int32_t left = 0;
  int32_t top = 0;
  if (!LoadWindowPlace(left, top)) return;
  RECT now;
  GetWindowRect(window, &now);
  const RECT kept{left, top, left + (now.right - now.left), top + (now.bottom - now.top)};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  HMONITOR under = MonitorFromRect(&kept, MONITOR_DEFAULTTONULL);
  if (under == nullptr || !GetMonitorInfoA(under, &monitor)) return;
  const RECT& work = monitor.rcWork;
  if (kept.left < work.left || kept.top < work.top || kept.right > work.right || kept.bottom > work.bottom) return;
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void KeepWindowPlace(HWND window) {
  if (IsIconic(window)) return;
  RECT now;
  if (GetWindowRect(window, &now)) SaveWindowPlace(now.left, now.top);
}
