// Calls FatalError with the code and last-error value given on its command
// line, so a test can watch the message box and the exit code.
#include <windows.h>

#include <cstdlib>

#include "base/fatal_error.hpp"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  char* rest = nullptr;
  const long code = std::strtol(commandLine, &rest, 10);
  const unsigned long lastError = std::strtoul(rest, nullptr, 0);
  SetLastError(lastError);
  FatalError(FatalCode{static_cast<int32_t>(code)});
}
