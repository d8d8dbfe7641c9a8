// Opening the game's own files on the Windows side.
#pragma once

#include <windows.h>

#include <string>

// Opens an existing file for reading, others may read and write it too.
inline HANDLE OpenForReading(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}
