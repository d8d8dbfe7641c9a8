// Paths beside the game's own executable, wherever it was started from.
#pragma once

#include <cstddef>

// Writes the folder of the running executable (with its trailing
// backslash) followed by relative into path, which holds size bytes.
// False, with nothing promised in path, when the result would not fit.
bool BesideProgram(const char* relative, char* path, size_t size);
