#include "trackplay/module_file.hpp"

#include <cstdlib>

#include "trackplay/file_callbacks.hpp"

ModuleFile* OpenModuleFile(const FileCallbacks& files, const char* name) {
  if (files.open == nullptr || name == nullptr) return nullptr;
  void* handle = files.open(name);
  if (handle == nullptr) return nullptr;
  int32_t size = files.seek(handle, 0, SeekFromEnd);
  if (size < 0 || files.seek(handle, 0, SeekFromStart) != 0) {
    files.close(handle);
    return nullptr;
  }
  auto* file = static_cast<ModuleFile*>(std::calloc(1, sizeof(ModuleFile)));
  if (file == nullptr) {
    files.close(handle);
    return nullptr;
  }
  file->files = files;
  file->handle = handle;
  file->size = size;
  file->position = 0;
  return file;
}

int32_t ReadModuleFile(ModuleFile* file, void* buffer, uint32_t count) {
  if (file == nullptr) return 0;
  if (count > ModuleFileBytesLeft(file)) return 0;
  if (count == 0) return 1;
  if (!file->files.read(buffer, count, file->handle)) return 0;
  file->position += static_cast<int32_t>(count);
  return 1;
}

int32_t SeekModuleFile(ModuleFile* file, int64_t distance, int32_t origin) {
  if (file == nullptr) return -1;
  int64_t base = origin == SeekFromStart ? 0 : origin == SeekFromCurrent ? file->position : file->size;
  int64_t target = base + distance;
  if (target < 0 || target > file->size) return -1;
  int32_t reached = file->files.seek(file->handle, static_cast<int32_t>(target), SeekFromStart);
  if (reached != target) return -1;
  file->position = reached;
  return reached;
}

int32_t TellModuleFile(const ModuleFile* file) { return file == nullptr ? 0 : file->position; }

uint32_t ModuleFileBytesLeft(const ModuleFile* file) {
  if (file == nullptr || file->position >= file->size) return 0;
  return static_cast<uint32_t>(file->size - file->position);
}

void CloseModuleFile(ModuleFile* file) {
  if (file == nullptr) return;
  file->files.close(file->handle);
  std::free(file);
}
