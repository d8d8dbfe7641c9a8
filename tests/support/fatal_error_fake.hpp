#pragma once

#include <cstdint>

// Test builds replace the program's FatalError: it throws this instead of
// ending the process, so a test can check the code.
struct FatalExit {
  int32_t code;
};
