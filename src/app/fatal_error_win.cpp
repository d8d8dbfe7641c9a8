#include <windows.h>

#include "app/app_state.hpp"
#include "app/fatal_error.hpp"

void FatalError(int32_t code) {
  // Taken first: any later call may overwrite it.
  const DWORD lastError = GetLastError();

  char* systemText = nullptr;
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, lastError, 0,
                 reinterpret_cast<char*>(&systemText), 0, nullptr);

  const char* text = FatalErrorFixedText(code);
  if (text == nullptr) text = systemText != nullptr ? systemText : "";

  MessageBoxA(mainWindow, text, "Error", MB_ICONHAND);
  LocalFree(systemText);
  ExitProcess(static_cast<UINT>(code));
}
