// File callbacks over byte vectors held in memory, for tests and the fuzz
// target. They behave like the Win32 ones: a read that reaches the end of
// the file still reports success, having delivered fewer bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trackplay/file_callbacks.hpp"

// The memory callbacks; files put before or after are all visible.
FileCallbacks MemoryFileCallbacks();
void PutMemoryFile(const std::string& name, std::vector<uint8_t> bytes);
void RemoveMemoryFiles();
// Handles opened and not yet closed; a refusal must leave this at 0.
int32_t OpenMemoryFileCount();
