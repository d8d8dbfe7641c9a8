// The five file functions every byte of a module is read through. The
// plug-in installs the Win32 ones at init; native tools and tests install
// the stdio ones (or their own, e.g. over memory).
#pragma once

#include <cstdint>

struct FileCallbacks {
  // An existing file opened for reading; none (nullptr) when it cannot be.
  void* (*open)(const char* name);
  // 1 on success.
  int32_t (*close)(void* handle);
  // Reads up to count bytes; 1 when the read itself worked. It does not say
  // how many bytes came, which is why ModuleFile keeps its own bounds.
  int32_t (*read)(void* buffer, uint32_t count, void* handle);
  // origin 0 from the start, 1 from the current position, 2 from the end.
  // Gives the new position, or a negative number when the move failed.
  int32_t (*seek)(void* handle, int32_t distance, int32_t origin);
  int32_t (*tell)(void* handle);
};

enum SeekOrigin : int32_t {
  SeekFromStart = 0,
  SeekFromCurrent = 1,
  SeekFromEnd = 2,
};

// The table in use: either all five set or all five empty.
extern FileCallbacks fileCallbacks;

// Stores all five when every one is given, clears all five otherwise.
void SetFileCallbacks(void* (*open)(const char*), int32_t (*close)(void*),
                      int32_t (*read)(void*, uint32_t, void*),
                      int32_t (*seek)(void*, int32_t, int32_t), int32_t (*tell)(void*));

// The stdio set, for native tools and tests.
void InstallStdioFileCallbacks();
#ifdef _WIN32
// The set the plug-in installs at init.
void InstallWin32FileCallbacks();
#endif
