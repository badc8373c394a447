#pragma once
// BlockHeap: a chunked first-fit heap with address-ordered free lists per chunk,
// growing by chunks and giving wholly free chunks back. g_CoreHeap is the one
// heap of the program; it takes a lock in Alloc and Free because the file
// thread and the sound timer reach it too. Other heaps are single-threaded.
//
// Layout on 64 bits: an allocated block is a size word padded to kBlockAlign,
// then the caller's bytes; a free block holds the free-list record (next,
// previous, size). Every block size is a multiple of kBlockAlign and at least
// kMinBlock, so a returned block can always hold the record again.
//
// Once a heap has more than one chunk it keeps an index beside the ring, so
// neither Alloc nor Free walks every chunk. A max-tree over the chunks in ring
// order holds each chunk's largest free block: the search skips chunks that
// cannot fit the request and still meets the others in ring order. Each chunk
// has a number that stays with it for its life; an allocated block carries its
// chunk's number in the padding of its header, and a table from numbers to
// chunks finds the owner of a freed block, checked against the chunk's bounds.
// The index takes its memory where the heap takes its chunks. Without it (one
// chunk, or its memory refused) the heap walks the ring, with the same results,
// as it does for a pointer whose number does not lead to a chunk holding it.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace core {

enum class ChunkOrigin : std::uint32_t {
  kOwnBlock = 0,   // the rest of the heap's own memory block; never released
  kCoreHeap = 1,   // taken from g_CoreHeap
  kSystem = 2,     // taken from the general-purpose allocator
};

// Rounds n up to the heap's block alignment.
constexpr std::size_t HeapRoundUp(std::size_t n) {
  return (n + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
}

class BlockHeap {
 public:
  struct FreeBlock {
    FreeBlock* next;
    FreeBlock* prev;
    std::size_t size;  // whole block, record included
  };
  struct ChunkLink {
    ChunkLink* next;
    ChunkLink* prev;
  };
  struct Chunk : ChunkLink {
    FreeBlock free;      // sentinel of the free list: next = first, prev = last, size 0
    std::size_t size;    // whole chunk, header included
    ChunkOrigin origin;
    std::uint32_t slot;  // position in the index's tree: a later chunk has a higher slot
    std::uint32_t id;    // the chunk's number, carried by its allocated blocks
  };

  static constexpr std::size_t kBlockAlign = alignof(std::max_align_t);
  static constexpr std::size_t RoundUp(std::size_t n) { return HeapRoundUp(n); }
  static constexpr std::size_t kBlockHeader = HeapRoundUp(sizeof(std::size_t));
  static constexpr std::size_t kMinBlock = HeapRoundUp(sizeof(FreeBlock));
  static constexpr std::size_t kChunkHeader = HeapRoundUp(sizeof(Chunk));
  // The number of a chunk the index has not numbered (its memory was refused).
  static constexpr std::uint32_t kNoChunkId = 0xFFFFFFFF;

  enum AllocFlags : unsigned {
    kHigh = 1,      // search from the high-address end and carve from the top
    kBestFit = 2,   // the best-fitting block instead of the first
  };

  // Space a request of size bytes occupies.
  static constexpr std::size_t Need(std::size_t size) {
    std::size_t need = HeapRoundUp(size + kBlockHeader);
    return need < kMinBlock ? kMinBlock : need;
  }

  // Builds a heap at the start of memory; the rest of the block is its first chunk.
  // grow_size 0: the heap never grows.
  static BlockHeap* Init(void* memory, std::size_t block_size, std::size_t grow_size);
  static std::size_t HeaderSize();

  void* Alloc(std::size_t size, unsigned flags = 0);
  void Free(void* p);
  // Gives back every chunk; the heap must not be used afterwards.
  void DestroyAll();
  FreeBlock* AddChunk(Chunk* chunk, std::size_t size, ChunkOrigin origin);
  void RemoveChunk(Chunk* chunk);

  // Walks every chunk and checks the heap's invariants. Returns an empty string
  // when they hold, else a description of the first breach.
  std::string Check() const;

  // Observers for tests and the benchmarks.
  int ChunkCount() const;
  std::size_t grow_size() const { return grow_size_; }
  const Chunk* FirstChunk() const { return ring_.next == &ring_ ? nullptr : static_cast<const Chunk*>(ring_.next); }
  const Chunk* NextChunk(const Chunk* c) const { return c->next == &ring_ ? nullptr : static_cast<const Chunk*>(c->next); }

  // Set by CreateCoreHeap: new chunks come from the system allocator and every
  // Alloc and Free is locked.
  bool is_core() const { return is_core_; }

 private:
  friend BlockHeap* CreateCoreHeap();
  BlockHeap() = default;
  void* AllocLocked(std::size_t size, unsigned flags);
  void FreeLocked(void* p);
  FreeBlock* Search(std::size_t need, unsigned flags, Chunk** owner);
  Chunk* FindOwner(const char* start) const;

  // The index (see the top of this file).
  Chunk* Candidate(Chunk* after, std::size_t need) const;
  std::size_t FindLastSlot(std::size_t hi, std::uint16_t units) const;
  void SetLargest(const Chunk* chunk, std::uint16_t units);
  std::uint16_t Largest(const Chunk* chunk) const { return tree_[chunk->slot]; }
  void IndexAdd(Chunk* chunk);
  void IndexRemove(Chunk* chunk);
  void RebuildIndex();
  void DropIndex();
  void* TakeMemory(std::size_t bytes);
  void GiveMemory(void* memory);
  std::string CheckIndex() const;

  ChunkLink ring_{};
  // The tree has 32 branches a node. Level 0 holds each slot's largest free
  // block in kBlockAlign units, saturated at 0xFFFF (so beyond 1 MB it only says
  // "maybe", and the walk of the chunk decides); each level above holds the
  // maximum of 32 entries below. Every level is padded to whole groups of 32.
  static constexpr std::size_t kTreeLevels = 7;
  void* index_memory_ = nullptr;        // one block holding the arrays below
  std::uint16_t* tree_ = nullptr;       // the levels one after another, level 0 first
  std::size_t level_offset_[kTreeLevels] = {};
  std::size_t top_level_ = 0;           // the first level of at most 32 entries
  Chunk** by_slot_ = nullptr;           // chunk of each slot, null when removed
  Chunk** by_id_ = nullptr;             // chunk of each number, null when unused
  std::uint32_t* free_ids_ = nullptr;   // unused numbers, the lowest on top
  std::size_t free_id_count_ = 0;
  std::size_t index_capacity_ = 0;      // slots and numbers, a power of two
  std::size_t next_slot_ = 0;
  std::size_t grow_size_ = 0;
  bool is_core_ = false;
  std::mutex lock_;
};

extern BlockHeap* g_CoreHeap;
// Creates g_CoreHeap on the first call; later calls return it.
BlockHeap* CreateCoreHeap();
// Gives back every chunk and the heap's own block; g_CoreHeap becomes null.
void DestroyCoreHeap();

// Size of the heap's own memory block and its grow size.
inline constexpr std::size_t kCoreHeapBlock = 4096;
inline constexpr std::size_t kCoreHeapGrow = 4096;

}  // namespace core
