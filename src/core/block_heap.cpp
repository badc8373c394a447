/*
 * Carves caller blocks out of chunks and merges them back on release. Alloc asks Search for a
 * block, Search asks Candidate for chunks worth walking, and a miss adds a chunk at the front of
 * the ring and searches again. Free finds the owner chunk, puts the block back in address order,
 * joins it with free neighbours and releases a grown chunk that has become wholly free. AddChunk
 * and RemoveChunk keep the ring and the index in step, and each change to a chunk's largest free
 * block must reach the tree through SetLargest, or Candidate would skip chunks that fit.
 */
#include "core/block_heap.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

namespace core {

// Null before CreateCoreHeap and again as soon as DestroyCoreHeap starts, so the other heaps test
// it before they take memory from it or give memory back.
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
  // The word holds the requested size plus the header, so this rounding gives the same figure as
  // Need. With 16-byte alignment a request of 20 stores 36, and both sides arrive at 48.
  std::size_t need = BlockHeap::RoundUp(word);
  return need < BlockHeap::kMinBlock ? BlockHeap::kMinBlock : need;
}

// The lists are circular through a sentinel, so neither neighbour is ever null and the first and
// last blocks need no special case. The links of b itself stay as they were.
void Unlink(FreeBlock* b) {
  b->prev->next = b->next;
  b->next->prev = b->prev;
}

// An allocated block's header: the size word, then its chunk's number in the padding.
static_assert(BlockHeap::kBlockHeader >= sizeof(std::size_t) + sizeof(std::uint32_t));
constexpr std::size_t kChunkIdOffset = sizeof(std::size_t);

std::uint32_t BlockChunkId(const char* start) {
  std::uint32_t id;
  // Copied bytewise because the number lies in the raw padding, not in a declared object.
  std::memcpy(&id, start + kChunkIdOffset, sizeof id);
  return id;
}

// The size of the largest free block of a chunk.
std::size_t LargestFree(const Chunk* c) {
  // Stays 0 for a chunk with no free block, which no search matches because a need is at least one
  // unit.
  std::size_t largest = 0;
  for (const FreeBlock* b = c->free.next; b != &c->free; b = b->next) largest = std::max(largest, b->size);
  return largest;
}

// The index's tree: 32 entries a group, sizes in kBlockAlign units.
constexpr std::size_t kFan = 32;
constexpr std::uint32_t kNoSlot = 0xFFFFFFFF;

// Free block sizes are multiples of kBlockAlign, so the division loses nothing below the cap. With
// 16-byte units, 96 bytes give 6, and anything from 1,048,560 bytes up gives 0xFFFF.
std::uint16_t Units(std::size_t bytes) {
  const std::size_t units = bytes / BlockHeap::kBlockAlign;
  return units >= 0xFFFF ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(units);
}

// Bit j is set when group[j] >= units.
std::uint32_t AtLeast(const std::uint16_t* group, std::uint16_t units) {
  std::uint32_t mask = 0;
  for (std::size_t j = 0; j < kFan; ++j) mask |= std::uint32_t{group[j] >= units} << j;
  return mask;
}

std::uint16_t GroupMax(const std::uint16_t* group) {
  std::uint16_t m = 0;
  for (std::size_t j = 0; j < kFan; ++j) m = std::max(m, group[j]);
  return m;
}

// The mask must not be 0, as the subtraction would then wrap. For mask 6 there are 29 leading
// zeros, so the result is bit 2.
std::size_t HighestBit(std::uint32_t mask) { return 31 - static_cast<std::size_t>(std::countl_zero(mask)); }

// Passing the sentinel as next appends b at the end of the list.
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
  // The bytes skipped to reach an aligned address: with 16-byte alignment, memory ending in hex 8
  // gives a skew of 8.
  const std::size_t skew = RoundUp(addr) - addr;
  if (block_size < skew + HeaderSize()) return nullptr;
  BlockHeap* heap = new (Bytes(memory) + skew) BlockHeap();
  heap->ring_.next = heap->ring_.prev = &heap->ring_;
  // Rounded so that the body of a grown chunk is already a multiple of the alignment and AddChunk
  // cuts nothing off. Zero stays zero and keeps growth off.
  heap->grow_size_ = RoundUp(grow_size);
  const std::size_t rest = (block_size - skew - HeaderSize()) & ~(kBlockAlign - 1);
  // A rest too small for a chunk header and one minimal block is left unused; the heap then starts
  // with an empty ring and depends on growth.
  if (rest >= kChunkHeader + kMinBlock) {
    heap->AddChunk(reinterpret_cast<Chunk*>(Bytes(heap) + HeaderSize()), rest, ChunkOrigin::kOwnBlock);
  }
  return heap;
}

BlockHeap::FreeBlock* BlockHeap::AddChunk(Chunk* chunk, std::size_t size, ChunkOrigin origin) {
  // New chunks go to the front of the ring, so searches meet the newest chunk first. The slot
  // numbering relies on this order.
  chunk->next = ring_.next;
  chunk->prev = &ring_;
  ring_.next->prev = chunk;
  ring_.next = chunk;
  chunk->size = size & ~(kBlockAlign - 1);
  chunk->origin = origin;
  chunk->slot = 0;
  chunk->id = kNoChunkId;
  // The whole body starts as a single free block, which is both first and last in the chunk's
  // list.
  auto* body = reinterpret_cast<FreeBlock*>(BodyStart(chunk));
  body->size = BodySize(chunk);
  chunk->free.size = 0;
  chunk->free.next = chunk->free.prev = &chunk->free;
  LinkBefore(body, &chunk->free);
  // Must come last: a rebuild walks the ring and the chunk's free list, so both have to be
  // complete by now.
  IndexAdd(chunk);
  return body;
}

void BlockHeap::RemoveChunk(Chunk* chunk) {
  chunk->prev->next = chunk->next;
  chunk->next->prev = chunk->prev;
  // Runs after the unlinking, because IndexRemove reads the ring to see how many chunks remain,
  // and before the release, because it still reads the chunk's slot and number.
  IndexRemove(chunk);
  switch (chunk->origin) {
    case ChunkOrigin::kCoreHeap:
      // When the core heap is already gone there is nothing to return the chunk to.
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
  // Dropping the index first makes IndexRemove return at once for each chunk below, with no tree
  // updates.
  DropIndex();
  while (ring_.next != &ring_) RemoveChunk(static_cast<Chunk*>(ring_.next));
}

// ---- The chunk index ----

void* BlockHeap::TakeMemory(std::size_t bytes) {
  // The core heap cannot ask itself: Alloc reaches this point with lock_ held, and a second lock
  // of the same mutex by that thread is not allowed.
  if (is_core_) return std::malloc(bytes);
  return g_CoreHeap ? g_CoreHeap->Alloc(bytes) : nullptr;
}

void BlockHeap::GiveMemory(void* memory) {
  if (is_core_) {
    std::free(memory);
  } else if (g_CoreHeap) {
    g_CoreHeap->Free(memory);
  }
}

void BlockHeap::DropIndex() {
  if (index_memory_) GiveMemory(index_memory_);
  index_memory_ = nullptr;
  tree_ = nullptr;
  by_slot_ = nullptr;
  by_id_ = nullptr;
  free_ids_ = nullptr;
  free_id_count_ = index_capacity_ = next_slot_ = top_level_ = 0;
}

// Numbers the slots afresh in ring order (the oldest chunk gets slot 0) in
// arrays with room for as many chunks again. Chunk numbers are kept, as blocks
// carry them; a chunk without one gets the lowest free number. Without memory
// the heap goes on unindexed.
void BlockHeap::RebuildIndex() {
  std::size_t count = 0;
  std::size_t top_id = 0;
  for (const ChunkLink* link = ring_.next; link != &ring_; link = link->next, ++count) {
    const std::uint32_t id = static_cast<const Chunk*>(link)->id;
    if (id != kNoChunkId) top_id = std::max<std::size_t>(top_id, std::size_t{id} + 1);
  }
  // The tables must cover the highest number in use as well as the chunk count. If two chunks are
  // present and one still carries number 40, top_id is 41 and the capacity doubles from 32 to 128.
  std::size_t capacity = kFan;
  while (capacity < 2 * (count + 1) || capacity < 2 * top_id) capacity *= 2;
  // The capacity is a power of two, so it stops at 2^31. Slots and numbers then fit 32 bits, no
  // number equals kNoChunkId, and kTreeLevels levels are enough.
  if (capacity > kNoSlot) {
    DropIndex();
    return;
  }
  std::size_t offsets[kTreeLevels] = {};
  std::size_t top = 0;
  std::size_t tree_entries = 0;
  // Lays out the levels until one fits in a single group. A capacity of 64 gives level 0 at offset
  // 0 with 64 entries and level 1 at offset 64 with 2 entries padded to 32, so top is 1.
  for (std::size_t size = capacity;; size = (size + kFan - 1) / kFan) {
    offsets[top] = tree_entries;
    tree_entries += (size + kFan - 1) / kFan * kFan;
    if (size <= kFan) break;
    ++top;
  }
  // The arrays follow one another from the widest element type to the narrowest, so each is
  // aligned without padding between them.
  const std::size_t bytes = 2 * capacity * sizeof(Chunk*) + capacity * sizeof(std::uint32_t) + tree_entries * sizeof(std::uint16_t);
  void* memory = TakeMemory(bytes);
  if (!memory) {
    DropIndex();
    return;
  }
  auto* by_slot = static_cast<Chunk**>(memory);
  Chunk** by_id = by_slot + capacity;
  auto* free_ids = reinterpret_cast<std::uint32_t*>(by_id + capacity);
  auto* tree = reinterpret_cast<std::uint16_t*>(free_ids + capacity);
  // One fill clears both pointer tables, as by_id starts right where by_slot ends.
  std::fill(by_slot, by_slot + 2 * capacity, nullptr);
  std::fill(tree, tree + tree_entries, std::uint16_t{0});
  for (ChunkLink* link = ring_.next; link != &ring_; link = link->next) {
    Chunk* chunk = static_cast<Chunk*>(link);
    if (chunk->id != kNoChunkId) by_id[chunk->id] = chunk;
  }
  std::size_t free_count = 0;
  // Pushed from the highest down, so that popping from the end hands out the lowest number first.
  for (std::size_t id = capacity; id-- > 0;) {
    if (!by_id[id]) free_ids[free_count++] = static_cast<std::uint32_t>(id);
  }
  std::size_t slot = 0;
  // Walks from the oldest chunk to the newest. Each chunk's old slot is read before it is
  // overwritten, which is what lets the old tree entry be found.
  for (ChunkLink* link = ring_.prev; link != &ring_; link = link->prev, ++slot) {
    Chunk* chunk = static_cast<Chunk*>(link);
    // A chunk the old index knew keeps its cached figure; a new one is walked.
    const bool known = index_memory_ && chunk->slot < next_slot_ && by_slot_[chunk->slot] == chunk;
    tree[slot] = known ? Largest(chunk) : Units(LargestFree(chunk));
    chunk->slot = static_cast<std::uint32_t>(slot);
    by_slot[slot] = chunk;
    if (chunk->id == kNoChunkId) {
      chunk->id = free_ids[--free_count];
      by_id[chunk->id] = chunk;
    }
  }
  // Fills each upper level from the one below. Padding entries are 0 and so never raise a maximum.
  for (std::size_t k = 0; k < top; ++k) {
    for (std::size_t g = 0; offsets[k] + g * kFan < offsets[k + 1]; ++g) {
      tree[offsets[k + 1] + g] = GroupMax(tree + offsets[k] + g * kFan);
    }
  }
  // The old index has to last until here, since the loop above takes cached figures from it.
  // DropIndex also zeroes the fields, so the new values are set after it.
  DropIndex();
  index_memory_ = memory;
  tree_ = tree;
  std::copy(offsets, offsets + kTreeLevels, level_offset_);
  top_level_ = top;
  by_slot_ = by_slot;
  by_id_ = by_id;
  free_ids_ = free_ids;
  free_id_count_ = free_count;
  index_capacity_ = capacity;
  next_slot_ = count;
}

void BlockHeap::IndexAdd(Chunk* chunk) {
  if (!index_memory_) {
    // AddChunk has already linked the chunk, so this test means it is alone. It gets its number
    // now because blocks allocated before an index exists carry that number too.
    if (chunk->next == &ring_) {
      chunk->id = 0;  // the only chunk: the ring is its own index
    } else {
      RebuildIndex();  // the heap's second chunk: start indexing
    }
    return;
  }
  // Slots are only handed out upwards, and a removed chunk's slot stays empty. After 32 additions
  // to a new index of 32 the slots can run out with few chunks left; the rebuild then closes the
  // gaps.
  if (next_slot_ == index_capacity_ || free_id_count_ == 0) {
    RebuildIndex();
    return;
  }
  chunk->slot = static_cast<std::uint32_t>(next_slot_++);
  by_slot_[chunk->slot] = chunk;
  chunk->id = free_ids_[--free_id_count_];
  by_id_[chunk->id] = chunk;
  // A new chunk is one free block, so its body size is its largest block and no walk is needed.
  SetLargest(chunk, Units(BodySize(chunk)));
}

void BlockHeap::IndexRemove(Chunk* chunk) {
  if (!index_memory_) return;
  if (ring_.next->next == &ring_) {  // one chunk (or none) left: the ring is its own index
    DropIndex();
    return;
  }
  // A zero entry keeps searches away from the slot, so Candidate does not return the null stored
  // below.
  SetLargest(chunk, 0);
  by_slot_[chunk->slot] = nullptr;
  if (chunk->id < index_capacity_ && by_id_[chunk->id] == chunk) {
    by_id_[chunk->id] = nullptr;
    free_ids_[free_id_count_++] = chunk->id;
  }
}

void BlockHeap::SetLargest(const Chunk* chunk, std::uint16_t units) {
  std::size_t i = chunk->slot;
  tree_[i] = units;
  for (std::size_t k = 0; k < top_level_; ++k) {
    // Recomputes the maximum of the whole group, as the entry may have fallen as well as risen.
    // For slot 40 this is the group from 32 to 63, whose parent is entry 1 one level up.
    const std::uint16_t m = GroupMax(tree_ + level_offset_[k] + (i & ~(kFan - 1)));
    i /= kFan;
    std::uint16_t& parent = tree_[level_offset_[k + 1] + i];
    if (parent == m) break;  // the levels above already agree
    parent = m;
  }
}

// The highest slot at or below hi whose entry is at least units, or
// index_capacity_ when there is none.
std::size_t BlockHeap::FindLastSlot(std::size_t hi, std::uint16_t units) const {
  if (tree_[hi] >= units) return hi;
  // Climbs until some group has a match to the left, then descends to the rightmost match. From
  // slot 40, level 0 tests slots 32 to 39; if none fits, level 1 tests entry 0, which stands for
  // slots 0 to 31.
  std::size_t pos = hi;
  for (std::size_t k = 0;; ++k) {
    // Within pos's group, the entries left of pos (and pos itself on level 0).
    const std::size_t base = pos & ~(kFan - 1);
    const std::size_t j = pos - base;
    // The second mask keeps the j entries left of pos; j is at most 31, so the shift is in range.
    // On upper levels pos itself is left out because its subtree has already been searched as far
    // as hi.
    std::uint32_t mask = AtLeast(tree_ + level_offset_[k] + base, units) & ((std::uint32_t{1} << j) - 1);
    if (mask) {
      // A parent is the maximum of its group, so each step down finds at least one match and
      // HighestBit never gets an empty mask.
      std::size_t at = base + HighestBit(mask);
      while (k-- > 0) at = at * kFan + HighestBit(AtLeast(tree_ + level_offset_[k] + at * kFan, units));
      return at;
    }
    if (k == top_level_) return index_capacity_;
    pos /= kFan;
  }
}

// The next chunk in ring order after `after` (from the front when null) that
// may hold a block of need bytes; null at the end of the ring.
BlockHeap::Chunk* BlockHeap::Candidate(Chunk* after, std::size_t need) const {
  if (!index_memory_) {
    const ChunkLink* link = after ? after->next : ring_.next;
    return link == &ring_ ? nullptr : static_cast<Chunk*>(const_cast<ChunkLink*>(link));
  }
  // Slots fall along the ring from front to back, so the next chunk in ring order is the nearest
  // fitting slot below this one.
  const std::size_t top = after ? after->slot : next_slot_;
  // Slot 0 is the oldest chunk and the end of the ring; without this test top - 1 would wrap.
  if (top == 0) return nullptr;
  const std::size_t slot = FindLastSlot(top - 1, Units(need));
  return slot == index_capacity_ ? nullptr : by_slot_[slot];
}

// The chunk whose body holds start, or null.
BlockHeap::Chunk* BlockHeap::FindOwner(const char* start) const {
  const auto inside = [start](const Chunk* c) { return start > Bytes(c) && start < Bytes(c) + c->size; };
  if (index_memory_) {
    const std::uint32_t id = BlockChunkId(start);
    // The number is only a hint, as the bytes before a foreign pointer can hold anything. It
    // counts only if the chunk it names really contains the address.
    if (id < index_capacity_ && by_id_[id] && inside(by_id_[id])) return by_id_[id];
  }
  // Also serves blocks that carry kNoChunkId because they were allocated while their chunk had no
  // number.
  for (const ChunkLink* link = ring_.next; link != &ring_; link = link->next) {
    auto* c = static_cast<Chunk*>(const_cast<ChunkLink*>(link));
    if (inside(c)) return c;
  }
  return nullptr;
}

BlockHeap::FreeBlock* BlockHeap::Search(std::size_t need, unsigned flags, Chunk** owner) {
  // The flag reverses the walk inside each chunk; the chunks themselves are still visited in ring
  // order.
  const bool high = flags & kHigh;
  FreeBlock* choice = nullptr;
  for (Chunk* chunk = Candidate(nullptr, need); chunk; chunk = Candidate(chunk, need)) {
    // The tree only promises a block of at least the need. A chunk can still offer nothing here,
    // because of the remainder rule below or a saturated entry.
    FreeBlock* end = &chunk->free;
    for (FreeBlock* b = high ? end->prev : end->next; b != end; b = high ? b->prev : b->next) {
      // A remainder smaller than a free-block record could not be kept, so a
      // block that is only a little larger than the need is passed over.
      const bool fits = b->size == need || b->size >= need + kMinBlock;
      // With a minimum block of 32, a need of 64 accepts 64 or anything from 96 up, but not 80,
      // whose remainder would be 16.
      if (!fits) continue;
      if (!(flags & kBestFit)) {
        *owner = chunk;
        return b;
      }
      // Nothing in this chunk can beat an exact fit, so the walk of the chunk ends; the remaining
      // chunks are still visited.
      if (b->size == need) {
        choice = b;
        *owner = chunk;
        break;
      }
      // The strict comparison keeps the block met first when sizes tie.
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
  // The limit also keeps the additions in Need and in the chunk size from wrapping.
  if (size > (std::size_t{1} << 48)) return nullptr;  // no chunk can hold it
  const std::size_t need = Need(size);
  Chunk* chunk = nullptr;
  FreeBlock* block = Search(need, flags, &chunk);
  while (!block) {
    if (grow_size_ == 0) return nullptr;
    // Either choice gives a body that Search accepts. With a grow size of 4096, a need of 128 gets
    // a 4096-byte body, while a need of 4080 would leave only 16 bytes over and so gets a body of
    // exactly 4080.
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
  // Decided before the carving changes block->size. Taking from a smaller block cannot alter the
  // chunk's maximum, so the list is walked again only when this is true.
  const bool was_largest = index_memory_ && Units(block->size) == Largest(chunk);
  if (block->size == need) {
    Unlink(block);
    use = Bytes(block);
  } else if (flags & kHigh) {
    // The block keeps its address and its place in the list, so shrinking it is enough and no
    // links change.
    block->size -= need;
    use = Bytes(block) + block->size;
  } else {
    // The remainder takes over the block's place in the list, which keeps address order. It starts
    // at least kMinBlock further on, so writing its record cannot overwrite the fields of block
    // still being read.
    auto* rest = reinterpret_cast<FreeBlock*>(Bytes(block) + need);
    rest->size = block->size - need;
    rest->next = block->next;
    rest->prev = block->prev;
    rest->prev->next = rest;
    rest->next->prev = rest;
    use = Bytes(block);
  }
  if (was_largest) SetLargest(chunk, Units(LargestFree(chunk)));
  *reinterpret_cast<std::size_t*>(use) = size + kBlockHeader;
  // Written after the list work, as the header may cover the old free-block record. FreeLocked
  // later finds the owner by this number.
  std::memcpy(use + kChunkIdOffset, &chunk->id, sizeof chunk->id);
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
  Chunk* chunk = FindOwner(start);
  if (!chunk) return;  // not ours
  // Read before the block is linked, because the free-list record is written over the size word
  // and the chunk number.
  const std::size_t need = NeedFromSizeWord(*reinterpret_cast<std::size_t*>(start));

  FreeBlock* sentinel = &chunk->free;
  // Finds the first free block above start by walking the list, so the cost grows with the number
  // of free blocks in the chunk.
  FreeBlock* next = sentinel->next;
  while (next != sentinel && Bytes(next) < start) next = next->next;
  auto* block = reinterpret_cast<FreeBlock*>(start);
  block->size = need;
  LinkBefore(block, next);

  // Joining backwards first lets the forward join extend the combined block. Free ranges 0 to 64
  // and 112 to 192 around a freed 64 to 112 end up as one block of 192.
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
  // Freeing only makes blocks larger, so comparing the merged block with the cached figure is
  // enough and the list need not be walked.
  if (index_memory_ && Units(block->size) > Largest(chunk)) SetLargest(chunk, Units(block->size));
  // Free neighbours are always merged, so a wholly free chunk has one block as large as its body.
  // The chunk must not be touched after RemoveChunk.
  if (sentinel->next->size == BodySize(chunk) && chunk->origin != ChunkOrigin::kOwnBlock) {
    RemoveChunk(chunk);
  }
}

int BlockHeap::ChunkCount() const {
  int n = 0;
  for (const ChunkLink* link = ring_.next; link != &ring_; link = link->next) ++n;
  return n;
}

std::string BlockHeap::CheckIndex() const {
  if (!index_memory_) return {};
  std::size_t count = 0;
  // Slots must fall strictly from the front of the ring to the back, starting below next_slot_.
  std::size_t above = next_slot_;
  for (const ChunkLink* link = ring_.next; link != &ring_; link = link->next, ++count) {
    const Chunk* chunk = static_cast<const Chunk*>(link);
    if (chunk->slot >= above || by_slot_[chunk->slot] != chunk) return "index slots out of ring order";
    above = chunk->slot;
    if (Largest(chunk) != Units(LargestFree(chunk))) return "index holds a wrong largest free block";
    if (chunk->id >= index_capacity_ || by_id_[chunk->id] != chunk) return "chunk number not in the index";
  }
  // Each number is either held by a chunk in the ring or waiting in free_ids_, so the two counts
  // add up to the capacity.
  if (count + free_id_count_ != index_capacity_) return "chunk numbers lost or doubled";
  for (std::size_t k = 0; k < top_level_; ++k) {
    for (std::size_t g = 0; level_offset_[k] + g * kFan < level_offset_[k + 1]; ++g) {
      if (tree_[level_offset_[k + 1] + g] != GroupMax(tree_ + level_offset_[k] + g * kFan)) return "index tree out of date";
    }
  }
  return {};
}

// Takes no lock, so on the core heap no other thread may be in Alloc or Free meanwhile. The free
// list is checked first because the walk of the body relies on its order and sizes.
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
      // FreeLocked joins touching blocks, so two in a row mean a merge was missed.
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
    // Each step moves on by at least kMinBlock, even over a zero size word, so the loop ends.
    while (pos < end) {
      if (f != sentinel && pos == Bytes(f)) {
        pos += f->size;
        f = f->next;
        continue;
      }
      const std::size_t need = NeedFromSizeWord(*reinterpret_cast<const std::size_t*>(pos));
      if (need > static_cast<std::size_t>(end - pos)) return "used block runs past its chunk";
      const std::uint32_t id = BlockChunkId(pos);
      // A block allocated before its chunk was numbered keeps kNoChunkId for good, so that value
      // is accepted as well.
      if (id != chunk->id && id != kNoChunkId) return "used block carries another chunk's number";
      if (f != sentinel && pos + need > Bytes(f)) return "used block overlaps a free block";
      pos += need;
      used_bytes += need;
    }
    if (pos != end || f != sentinel) return "blocks do not tile the chunk body";
    if (free_bytes + used_bytes != BodySize(chunk)) return "free plus used bytes differ from the body";
  }
  return CheckIndex();
}

BlockHeap* CreateCoreHeap() {
  if (g_CoreHeap) return g_CoreHeap;
  void* memory = std::malloc(kCoreHeapBlock);
  if (!memory) return nullptr;
  BlockHeap* heap = BlockHeap::Init(memory, kCoreHeapBlock, kCoreHeapGrow);
  // Set before the heap is published, so that growth goes to malloc and Alloc and Free take the
  // lock from their first use.
  heap->is_core_ = true;
  g_CoreHeap = heap;
  return heap;
}

void DestroyCoreHeap() {
  BlockHeap* heap = g_CoreHeap;
  if (!heap) return;
  // Cleared first, so that heaps destroyed later do not hand chunks to a heap that no longer
  // exists.
  g_CoreHeap = nullptr;
  // Must run before the header is freed, since the ring that leads to the grown chunks lives in
  // it. The heap's own first chunk is part of the block freed last.
  heap->DestroyAll();
  heap->~BlockHeap();
  std::free(heap);  // Init placed the header at the start of the malloc block
}

}  // namespace core
