#include "base/program_folder_win.hpp"

#include <windows.h>

#include <cstring>

bool BesideProgram(const char* relative, char* path, size_t size) {
  const DWORD length = GetModuleFileNameA(nullptr, path, static_cast<DWORD>(size));
  // A name that filled the whole buffer may have been cut.
  if (length == 0 || length >= size) return false;
  char* slash = std::strrchr(path, '\\');
  if (slash == nullptr) return false;
  slash[1] = '\0';
  if (std::strlen(path) + std::strlen(relative) >= size) return false;
  std::strcat(path, relative);
  return true;
}
