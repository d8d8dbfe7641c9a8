#include "support/memory_files.hpp"

#include <algorithm>
#include <cstring>
#include <map>

#include "trackplay/file_callbacks.hpp"

namespace {

struct OpenFile {
  const std::vector<uint8_t>* bytes;
  int64_t position;
};

std::map<std::string, std::vector<uint8_t>> files;
int32_t openCount = 0;

void* OpenMemory(const char* name) {
  auto found = files.find(name);
  if (found == files.end()) return nullptr;
  ++openCount;
  return new OpenFile{&found->second, 0};
}

int32_t CloseMemory(void* handle) {
  delete static_cast<OpenFile*>(handle);
  --openCount;
  return 1;
}

int32_t ReadMemory(void* buffer, uint32_t count, void* handle) {
  auto* file = static_cast<OpenFile*>(handle);
  int64_t size = static_cast<int64_t>(file->bytes->size());
  int64_t available = std::max<int64_t>(0, size - file->position);
  int64_t n = std::min<int64_t>(count, available);
  if (n > 0) std::memcpy(buffer, file->bytes->data() + file->position, static_cast<size_t>(n));
  file->position += n;
  return 1;
}

int32_t SeekMemory(void* handle, int32_t distance, int32_t origin) {
  auto* file = static_cast<OpenFile*>(handle);
  int64_t base = origin == SeekFromStart ? 0 : origin == SeekFromCurrent ? file->position
                                                                           : static_cast<int64_t>(file->bytes->size());
  int64_t target = base + distance;
  if (target < 0 || target > INT32_MAX) return -1;
  file->position = target;  // past the end is allowed, as with real files
  return static_cast<int32_t>(target);
}

int32_t TellMemory(void* handle) { return static_cast<int32_t>(static_cast<OpenFile*>(handle)->position); }

}  // namespace

FileCallbacks MemoryFileCallbacks() {
  return MakeFileCallbacks(OpenMemory, CloseMemory, ReadMemory, SeekMemory, TellMemory);
}

void PutMemoryFile(const std::string& name, std::vector<uint8_t> bytes) { files[name] = std::move(bytes); }

void RemoveMemoryFiles() { files.clear(); }

int32_t OpenMemoryFileCount() { return openCount; }
