#include <windows.h>

#include <atomic>
#include <utility>

#include "base/fatal_error.hpp"

namespace {

// Set once by the user-interface thread, read by whichever thread fails.
std::atomic<HWND> owner{nullptr};

}  // namespace

void SetFatalErrorOwner(void* window) { owner.store(static_cast<HWND>(window)); }

void ShowFatalMessage(FatalCode code) {
  // Taken first: any later call may overwrite it.
  const DWORD lastError = GetLastError();

  char* systemText = nullptr;
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, lastError, 0,
                 reinterpret_cast<char*>(&systemText), 0, nullptr);

  const char* text = FatalErrorFixedText(code);
  if (text == nullptr) text = systemText != nullptr ? systemText : "";

  MessageBoxA(owner.load(), text, "Error", MB_ICONHAND);
  LocalFree(systemText);
}

void FatalError(FatalCode code) {
  ShowFatalMessage(code);
  ExitProcess(static_cast<UINT>(code));
}

void ShowFatalMessage(const FatalRefusal& failure) {
  SetLastError(failure.systemError);
  ShowFatalMessage(failure.code);
}

void FatalError(const FatalRefusal& failure) {
  SetLastError(failure.systemError);
  FatalError(failure.code);
}

FatalRefusal RefuseAtLastError(FatalCode code, RefusalKind what, std::string where, std::string text,
                               uint64_t offset) {
  const DWORD error = GetLastError();
  return {Refuse(what, std::move(where), std::move(text), offset), code, error};
}
