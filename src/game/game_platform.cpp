#include "game/game_platform.hpp"

#include <chrono>
#include <cstdlib>
#include <new>

namespace {

// A field heap over the C allocator: every block is linked into its heap so
// that destroying the heap releases whatever is still allocated from it.
struct alignas(std::max_align_t) BlockHeader {
  BlockHeader* previous;
  BlockHeader* next;
};

struct PortableHeap {
  BlockHeader* blocks = nullptr;
};

void* CreatePortableHeap() { return new PortableHeap; }

void* AllocatePortable(void* heap, size_t bytes) {
  auto* h = static_cast<PortableHeap*>(heap);
  auto* block = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + bytes));
  if (block == nullptr) throw std::bad_alloc();
  block->next = h->blocks;
  if (h->blocks != nullptr) h->blocks->previous = block;
  h->blocks = block;
  return block + 1;
}

BlockHeader* HeaderOf(void* payload) { return static_cast<BlockHeader*>(payload) - 1; }

void FreePortable(void* heap, void* payload) {
  if (payload == nullptr) return;
  auto* h = static_cast<PortableHeap*>(heap);
  BlockHeader* block = HeaderOf(payload);
  if (block->previous != nullptr) block->previous->next = block->next;
  else h->blocks = block->next;
  if (block->next != nullptr) block->next->previous = block->previous;
  std::free(block);
}

void DestroyPortableHeap(void* heap) {
  auto* h = static_cast<PortableHeap*>(heap);
  while (h->blocks != nullptr) FreePortable(h, h->blocks + 1);
  delete h;
}

void NoCell(Cell*) {}
WindowHandle NoWindow(void*, Cell*) { return nullptr; }

uint32_t SteadyTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

GamePlatform DefaultGamePlatform() {
  return GamePlatform{.windowOwner = nullptr,
                      .createCellWindow = NoWindow,
                      .destroyCellWindow = NoCell,
                      .tickCount = SteadyTickCount,
                      .createHeap = CreatePortableHeap,
                      .allocateZeroed = AllocatePortable,
                      .freeBlock = FreePortable,
                      .destroyHeap = DestroyPortableHeap};
}

GamePlatform gamePlatform = DefaultGamePlatform();
