#include "trackplay/file_callbacks.hpp"

FileCallbacks MakeFileCallbacks(void* (*open)(const char*), int32_t (*close)(void*),
                                int32_t (*read)(void*, uint32_t, void*),
                                int32_t (*seek)(void*, int32_t, int32_t), int32_t (*tell)(void*)) {
  if (open != nullptr && close != nullptr && read != nullptr && seek != nullptr && tell != nullptr) {
    return FileCallbacks{open, close, read, seek, tell};
  }
  return FileCallbacks{};
}
