// The game program's one failure path: a message box with the code's text,
// then the process ends with the code as its exit code.
#pragma once

#include <cstdint>

// Never returns. Callable from any thread.
[[noreturn]] void FatalError(int32_t code);

// The fixed text of a code, or none when the system's text for the last
// error is shown instead.
const char* FatalErrorFixedText(int32_t code);
