// The Win32 file functions the plug-in takes at init.
#include <windows.h>

#include "trackplay/file_callbacks.hpp"

namespace {

// Reading only, and sharing read and write: a module on a CD, in a protected
// folder or marked read-only plays, and so does one a tracker has open.
void* OpenWin32(const char* name) {
  HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

int32_t CloseWin32(void* handle) { return CloseHandle(handle) ? 1 : 0; }

int32_t ReadWin32(void* buffer, uint32_t count, void* handle) {
  DWORD got = 0;
  return ReadFile(handle, buffer, count, &got, nullptr) ? 1 : 0;
}

int32_t SeekWin32(void* handle, int32_t distance, int32_t origin) {
  DWORD method = origin == SeekFromStart ? FILE_BEGIN : origin == SeekFromCurrent ? FILE_CURRENT : FILE_END;
  LONG high = distance < 0 ? -1 : 0;
  DWORD low = SetFilePointer(handle, distance, &high, method);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
  // Modules live below 2 GB; anything further is not a position we can give.
  if (high != 0 || low > 0x7FFFFFFFu) return -1;
  return static_cast<int32_t>(low);
}

int32_t TellWin32(void* handle) { return SeekWin32(handle, 0, SeekFromCurrent); }

}  // namespace

FileCallbacks Win32FileCallbacks() {
  return MakeFileCallbacks(OpenWin32, CloseWin32, ReadWin32, SeekWin32, TellWin32);
}
