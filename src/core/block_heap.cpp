#include "core/block_heap.h"

#include <cstdlib>
#include <new>

namespace core {

BlockHeap* g_CoreHeap = nullptr;

namespace {

using FreeBlock = BlockHeap::FreeBlock;
using Chunk = BlockHeap::Chunk;

char* Bytes(void* p) { return static_cast<char*>(p); }
const char* Bytes(const void* p) { return static_cast<const char*>(p); }

std::size_t BodySize(const Chunk* c) { return c->size - BlockHeap::kChunkHeader; }
char* BodyStart(Chunk* c) { return Bytes(c) + BlockHeap::kChunkHeader; }
const char* BodyStart(const Chunk* c) { return Bytes(c) + BlockHeap::kChunkHeader; }

// The space an allocated block occupies, from its size word.
std::size_t NeedFromSizeWord(std::size_t word) {
  std::size_t need = BlockHeap::RoundUp(word);
  return need < BlockHeap::kMinBlock ? BlockHeap::kMinBlock : need;
}

void Unlink(FreeBlock* b) {
  b->prev->next = b->next;
  b->next->prev = b->prev;
}

void LinkBefore(FreeBlock* b, FreeBlock* next) {
  b->next = next;
  b->prev = next->prev;
  next->prev->next = b;
  next->prev = b;
}

}  // namespace

std::size_t BlockHeap::HeaderSize() { return RoundUp(sizeof(BlockHeap)); }

BlockHeap* BlockHeap::Init(void* memory, std::size_t block_size, std::size_t grow_size) {
  // Align the heap header; the caller's block may start anywhere.
  const auto addr = reinterpret_cast<std::uintptr_t>(memory);
  const std::size_t skew = RoundUp(addr) - addr;
  if (block_size < skew + HeaderSize()) return nullptr;
  BlockHeap* heap = new (Bytes(memory) + skew) BlockHeap();
  heap->ring_.next = heap->ring_.prev = &heap->ring_;
  heap->grow_size_ = RoundUp(grow_size);
  const std::size_t rest = (block_size - skew - HeaderSize()) & ~(kBlockAlign - 1);
  if (rest >= kChunkHeader + kMinBlock) {
    heap->AddChunk(reinterpret_cast<Chunk*>(Bytes(heap) + HeaderSize()), rest, ChunkOrigin::kOwnBlock);
  }
  return heap;
}

BlockHeap::FreeBlock* BlockHeap::AddChunk(Chunk* chunk, std::size_t size, ChunkOrigin origin) {
  chunk->next = ring_.next;
  chunk->prev = &ring_;
  ring_.next->prev = chunk;
  ring_.next = chunk;
  chunk->size = size & ~(kBlockAlign - 1);
  chunk->origin = origin;
  auto* body = reinterpret_cast<FreeBlock*>(BodyStart(chunk));
  body->size = BodySize(chunk);
  chunk->free.size = 0;
  chunk->free.next = chunk->free.prev = &chunk->free;
  LinkBefore(body, &chunk->free);
  return body;
}

void BlockHeap::RemoveChunk(Chunk* chunk) {
  chunk->prev->next = chunk->next;
  chunk->next->prev = chunk->prev;
  switch (chunk->origin) {
    case ChunkOrigin::kCoreHeap:
      if (g_CoreHeap) g_CoreHeap->Free(chunk);
      break;
    case ChunkOrigin::kSystem:
      std::free(chunk);
      break;
    case ChunkOrigin::kOwnBlock:
      break;
  }
}

void BlockHeap::DestroyAll() {
  while (ring_.next != &ring_) RemoveChunk(static_cast<Chunk*>(ring_.next));
}

BlockHeap::FreeBlock* BlockHeap::Search(std::size_t need, unsigned flags, Chunk** owner) {
  const bool high = flags & kHigh;
  FreeBlock* choice = nullptr;
  for (ChunkLink* link = ring_.next; link != &ring_; link = link->next) {
    Chunk* chunk = static_cast<Chunk*>(link);
    FreeBlock* end = &chunk->free;
    for (FreeBlock* b = high ? end->prev : end->next; b != end; b = high ? b->prev : b->next) {
      // A remainder smaller than a free-block record could not be kept, so a
      // block that is only a little larger than the need is passed over.
      const bool fits = b->size == need || b->size >= need + kMinBlock;
      if (!fits) continue;
      if (!(flags & kBestFit)) {
        *owner = chunk;
        return b;
      }
      if (b->size == need) {
        choice = b;
        *owner = chunk;
        break;
      }
      if (!choice || b->size < choice->size) {
        choice = b;
        *owner = chunk;
      }
    }
  }
  return choice;
}

void* BlockHeap::Alloc(std::size_t size, unsigned flags) {
  if (is_core_) {
    std::lock_guard guard(lock_);
    return AllocLocked(size, flags);
  }
  return AllocLocked(size, flags);
}

void* BlockHeap::AllocLocked(std::size_t size, unsigned flags) {
  if (size > (std::size_t{1} << 48)) return nullptr;  // no chunk can hold it
  const std::size_t need = Need(size);
  Chunk* chunk = nullptr;
  FreeBlock* block = Search(need, flags, &chunk);
  while (!block) {
    if (grow_size_ == 0) return nullptr;
    const std::size_t body = need + kMinBlock <= grow_size_ ? grow_size_ : need;
    const std::size_t chunk_size = kChunkHeader + body;
    void* memory;
    ChunkOrigin origin;
    if (is_core_) {
      memory = std::malloc(chunk_size);
      origin = ChunkOrigin::kSystem;
    } else {
      memory = g_CoreHeap ? g_CoreHeap->Alloc(chunk_size) : nullptr;
      origin = ChunkOrigin::kCoreHeap;
    }
    if (!memory) return nullptr;  // a refused chunk links nothing
    AddChunk(static_cast<Chunk*>(memory), chunk_size, origin);
    block = Search(need, flags, &chunk);
  }

  char* use;
  if (block->size == need) {
    Unlink(block);
    use = Bytes(block);
  } else if (flags & kHigh) {
    block->size -= need;
    use = Bytes(block) + block->size;
  } else {
    auto* rest = reinterpret_cast<FreeBlock*>(Bytes(block) + need);
    rest->size = block->size - need;
    rest->next = block->next;
    rest->prev = block->prev;
    rest->prev->next = rest;
    rest->next->prev = rest;
    use = Bytes(block);
  }
  *reinterpret_cast<std::size_t*>(use) = size + kBlockHeader;
  return use + kBlockHeader;
}

void BlockHeap::Free(void* p) {
  if (!p) return;
  if (is_core_) {
    std::lock_guard guard(lock_);
    FreeLocked(p);
    return;
  }
  FreeLocked(p);
}

void BlockHeap::FreeLocked(void* p) {
  char* start = Bytes(p) - kBlockHeader;
  Chunk* chunk = nullptr;
  for (ChunkLink* link = ring_.next; link != &ring_; link = link->next) {
    Chunk* c = static_cast<Chunk*>(link);
    if (start > Bytes(c) && start < Bytes(c) + c->size) {
      chunk = c;
      break;
    }
  }
  if (!chunk) return;  // not ours
  const std::size_t need = NeedFromSizeWord(*reinterpret_cast<std::size_t*>(start));

  FreeBlock* sentinel = &chunk->free;
  FreeBlock* next = sentinel->next;
  while (next != sentinel && Bytes(next) < start) next = next->next;
  auto* block = reinterpret_cast<FreeBlock*>(start);
  block->size = need;
  LinkBefore(block, next);

  FreeBlock* prev = block->prev;
  if (prev != sentinel && Bytes(prev) + prev->size == start) {
    prev->size += block->size;
    Unlink(block);
    block = prev;
  }
  if (next != sentinel && Bytes(block) + block->size == Bytes(next)) {
    block->size += next->size;
    Unlink(next);
  }
  if (sentinel->next->size == BodySize(chunk) && chunk->origin != ChunkOrigin::kOwnBlock) {
    RemoveChunk(chunk);
  }
}

int BlockHeap::ChunkCount() const {
  int n = 0;
  for (const ChunkLink* link = ring_.next; link != &ring_; link = link->next) ++n;
  return n;
}

std::string BlockHeap::Check() const {
  for (const ChunkLink* link = ring_.next; link != &ring_; link = link->next) {
    const Chunk* chunk = static_cast<const Chunk*>(link);
    if (link->next->prev != link) return "chunk ring links broken";
    const char* body = BodyStart(chunk);
    const char* end = Bytes(chunk) + chunk->size;
    const FreeBlock* sentinel = &chunk->free;
    if (sentinel->size != 0) return "free-list sentinel size is not 0";
    const char* last_end = nullptr;
    std::size_t free_bytes = 0;
    for (const FreeBlock* b = sentinel->next; b != sentinel; b = b->next) {
      if (b->next->prev != b) return "free-list links broken";
      const char* s = Bytes(b);
      if (s < body || s + b->size > end) return "free block outside its chunk";
      if (b->size < kMinBlock || b->size % kBlockAlign) return "free block below the minimum or misaligned";
      if (last_end && s < last_end) return "free blocks overlap or are out of address order";
      if (last_end && s == last_end) return "two adjacent free blocks";
      last_end = s + b->size;
      free_bytes += b->size;
    }
    if (chunk->origin != ChunkOrigin::kOwnBlock && free_bytes == BodySize(chunk)) {
      return "a wholly free chunk was kept";
    }
    // Walk the body block by block: free and used blocks must tile it exactly.
    const FreeBlock* f = sentinel->next;
    std::size_t used_bytes = 0;
    const char* pos = body;
    while (pos < end) {
      if (f != sentinel && pos == Bytes(f)) {
        pos += f->size;
        f = f->next;
        continue;
      }
      const std::size_t need = NeedFromSizeWord(*reinterpret_cast<const std::size_t*>(pos));
      if (need > static_cast<std::size_t>(end - pos)) return "used block runs past its chunk";
      if (f != sentinel && pos + need > Bytes(f)) return "used block overlaps a free block";
      pos += need;
      used_bytes += need;
    }
    if (pos != end || f != sentinel) return "blocks do not tile the chunk body";
    if (free_bytes + used_bytes != BodySize(chunk)) return "free plus used bytes differ from the body";
  }
  return {};
}

BlockHeap* CreateCoreHeap() {
  if (g_CoreHeap) return g_CoreHeap;
  void* memory = std::malloc(kCoreHeapBlock);
  if (!memory) return nullptr;
  BlockHeap* heap = BlockHeap::Init(memory, kCoreHeapBlock, kCoreHeapGrow);
  heap->is_core_ = true;
  g_CoreHeap = heap;
  return heap;
}

void DestroyCoreHeap() {
  BlockHeap* heap = g_CoreHeap;
  if (!heap) return;
  g_CoreHeap = nullptr;
  heap->DestroyAll();
  heap->~BlockHeap();
  std::free(heap);  // Init placed the header at the start of the malloc block
}

}  // namespace core
