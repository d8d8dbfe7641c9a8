// stdio file functions: the same contract as the Win32 ones, so native tools
// and tests read modules exactly as the plug-in does.
#include <cstdio>

#include "trackplay/file_callbacks.hpp"

namespace {

void* OpenStdio(const char* name) { return std::fopen(name, "rb"); }

int32_t CloseStdio(void* handle) { return std::fclose(static_cast<FILE*>(handle)) == 0 ? 1 : 0; }

// Like ReadFile: a read that stops at the end of the file still succeeds.
int32_t ReadStdio(void* buffer, uint32_t count, void* handle) {
  FILE* file = static_cast<FILE*>(handle);
  std::fread(buffer, 1, count, file);
  return std::ferror(file) ? 0 : 1;
}

int32_t SeekStdio(void* handle, int32_t distance, int32_t origin) {
  FILE* file = static_cast<FILE*>(handle);
  int whence = origin == SeekFromStart ? SEEK_SET : origin == SeekFromCurrent ? SEEK_CUR : SEEK_END;
  if (std::fseek(file, distance, whence) != 0) return -1;
  long position = std::ftell(file);
  return position < 0 || position > INT32_MAX ? -1 : static_cast<int32_t>(position);
}

int32_t TellStdio(void* handle) { return SeekStdio(handle, 0, SeekFromCurrent); }

}  // namespace

FileCallbacks StdioFileCallbacks() {
  return MakeFileCallbacks(OpenStdio, CloseStdio, ReadStdio, SeekStdio, TellStdio);
}
