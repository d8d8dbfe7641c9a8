// The game program's one failure path: a message box with the code's text,
// then the process ends with the code as its exit code.
#pragma once

#include <cstdint>

// Every way the game can give up, by the exit code it ends with. Codes 3, 4,
// 17 and 18 are not used; 25 has a text but nothing raises it.
enum class FatalCode : int32_t {
  MainWindowNotCreated = 1,
  SettingsKeyUnavailable = 2,
  SkinPictureUnreadable = 5,
  SkinFileUnreadable = 6,  // skin.dat cannot be read, or is damaged
  SkinNotFound = 7,        // skin.dat missing and the chooser cancelled
  SkinFileSizeUnknown = 8,
  SkinFileNoMemory = 9,
  BorderInLossMarking = 10,
  BorderUncovered = 11,
  UnknownCellId = 12,
  FieldStorageUnavailable = 13,
  UnknownButtonWindow = 14,  // also: the button's window procedure cannot be replaced
  ButtonNotCreated = 15,     // also: a control button's hover timer cannot start
  HoverTimerNotStopped = 16,
  FontNotOpened = 19,
  FontBadSize = 20,
  FontNotRead = 21,
  ModelNotOpened = 22,
  ModelBadSize = 23,
  ModelNotRead = 24,
  Unnamed = 25,
};

// Never returns. Callable from any thread.
[[noreturn]] void FatalError(FatalCode code);

// The box FatalError shows for the code (with the last error's system text
// where the code has no text of its own), for a failure the program
// survives. Returns once the box is closed.
void ShowFatalMessage(FatalCode code);

// The fixed text of a code, or none when the system's text for the last
// error is shown instead.
const char* FatalErrorFixedText(FatalCode code);

// The window that owns the message box (none until the game window exists).
// Handed down by the shell, which is the only one that knows it.
void SetFatalErrorOwner(void* window);
