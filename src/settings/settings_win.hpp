#pragma once

#include <windows.h>

#include <string>

constexpr const char* SettingsKey = "SOFTWARE\\Dravonel\\Quorbix";

// Reads the five settings; a missing value gets its default, written back,
// except "Skin": without it the game takes skins\default\ beside itself
// and stores nothing.
void LoadSettings();

// The game window: owner of the name dialog, and the window whose field the
// Options dialog replaces. Handed down once at start-up.
void SetSettingsOwner(HWND window);

// What the open-file dialog is for. The numbers are the chooser's own.
enum class ChooserMode : int32_t {
  Skin = -1,   // choose a skin and store its folder
  Music = -2,  // choose a music file
  Warmup = 0,  // a skin chooser that stores nothing, with its own title and filter
};

// The open-file dialog. Returns 0 when nothing was chosen, else 1 with the
// path (which may be empty). A chosen skin is stored only when it loads;
// one that does not shows why, and the path is not given.
int32_t ChooseFile(HWND owner, const char* title, const char* filter, ChooserMode mode, std::string* chosen);

// The Options dialog (resource 102) and what it needs.
void OpenOptionsDialog(HWND owner);
INT_PTR CALLBACK OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillOptionsDialog(HWND dialog);
void SaveSettings(HWND dialog);

// High scores: the name dialog (resource 103) and the table text.
// Records a win of the configured preset in the given time.
void RecordHighScore(uint32_t seconds);
INT_PTR CALLBACK NameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The nine table lines in a block of the process heap; the caller frees it.
char* BuildHighScoreTable();
