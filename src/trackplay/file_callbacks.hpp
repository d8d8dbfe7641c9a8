// The five file functions every byte of a module is read through. Whoever
// loads a module hands the table to LoadModule: the plug-in keeps the Win32
// one from init, native tools and tests pass the stdio one (or their own,
// e.g. over memory).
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

// A table of all five when every one is given, else one of none (which
// opens nothing).
FileCallbacks MakeFileCallbacks(void* (*open)(const char*), int32_t (*close)(void*),
                                int32_t (*read)(void*, uint32_t, void*),
                                int32_t (*seek)(void*, int32_t, int32_t), int32_t (*tell)(void*));

// The stdio set, for native tools and tests.
FileCallbacks StdioFileCallbacks();
#ifdef _WIN32
// The set the plug-in takes at init.
FileCallbacks Win32FileCallbacks();
#endif
