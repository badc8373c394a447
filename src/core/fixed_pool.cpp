/*
 * Lays out a pool as one heap block, its header followed by equally spaced items, and links the
 * free items through their own first bytes. Added blocks have the same layout and hang on the
 * first block's chain, but their items join the first block's free list, so callers keep using the
 * pointer from the first Create.
 */
#include "core/fixed_pool.h"

#include <new>

#include "core/block_heap.h"

namespace core {

std::size_t FixedPool::HeaderSize() { return BlockHeap::RoundUp(sizeof(FixedPool)); }

FixedPool* FixedPool::Create(std::size_t item_size, std::size_t count) {
  if (count == 0) count = 1;  // a block holds at least one item
  // A free item must have room for its link.
  if (item_size < sizeof(void*)) item_size = sizeof(void*);
  BlockHeap* heap = CreateCoreHeap();
  if (!heap) return nullptr;
  void* memory = heap->Alloc(HeaderSize() + Stride(item_size) * count, 0);
  if (!memory) return nullptr;
  FixedPool* pool = new (memory) FixedPool();
  InitBlock(pool, item_size, count);
  return pool;
}

// For fresh blocks only: it resets the chain and the free list. Items are linked in address order,
// so the last one is the tail.
void FixedPool::InitBlock(FixedPool* block, std::size_t item_size, std::size_t count) {
  const std::size_t stride = Stride(item_size);
  char* items = block->Items();
  for (std::size_t i = 0; i < count; ++i) {
    auto* item = reinterpret_cast<FreeItem*>(items + i * stride);
    item->next = i + 1 < count ? reinterpret_cast<FreeItem*>(items + (i + 1) * stride) : nullptr;
  }
  block->free_ = count ? reinterpret_cast<FreeItem*>(items) : nullptr;
  block->next_block_ = nullptr;
  block->item_size_ = item_size;
  block->count_ = count;
}

void* FixedPool::Alloc() {
  FreeItem* item = free_;
  if (item) free_ = item->next;
  return item;
}

void* FixedPool::AllocGrow() {
  if (free_) return Alloc();
  return GrowAndAlloc();
}

void* FixedPool::GrowAndAlloc() {
  if (!Grow(count_)) return nullptr;
  return Alloc();
}

bool FixedPool::Grow(std::size_t n) {
  FixedPool* block = Create(item_size_, n);
  if (!block) return false;
  // The new block goes directly behind the pool's own block, and its items in
  // front of the free list.
  block->next_block_ = next_block_;
  next_block_ = block;
  const std::size_t stride = Stride(item_size_);
  // Not n, which may be 0 where Create made one item.
  std::size_t items = block->count_;
  auto* last = reinterpret_cast<FreeItem*>(block->Items() + (items - 1) * stride);
  last->next = free_;
  free_ = block->free_;
  // The items now belong to this pool's list alone.
  block->free_ = nullptr;
  return true;
}

void FixedPool::Free(void* item) {
  if (!item) return;
  auto* f = static_cast<FreeItem*>(item);
  f->next = free_;
  free_ = f;
}

void FixedPool::Destroy() {
  FixedPool* block = this;
  while (block) {
    // Read first, because the header is released with its block; the first round releases this
    // pool itself.
    FixedPool* next = block->next_block_;
    if (g_CoreHeap) g_CoreHeap->Free(block);
    block = next;
  }
}

}  // namespace core
