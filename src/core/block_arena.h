#pragma once
// tBlockArena: hands out small pieces of memory from a chain of large blocks and takes
// them all back at once (Rewind keeps the blocks for reuse, Reset frees them). There is
// no per-piece free and no locking: the owner guards it.
#include <cstddef>
#include <cstdint>

class tBlockArena {
 public:
  static constexpr uint32_t kDefaultBlockSize = 4096;

  tBlockArena();
  explicit tBlockArena(uint32_t block_size);
  virtual ~tBlockArena();
  tBlockArena(const tBlockArena&) = delete;
  tBlockArena& operator=(const tBlockArena&) = delete;

  // Frees every block; with a non-zero size allocates a first block of that size.
  void Reset(uint32_t first_block_size);
  // Keeps every block and starts handing out pieces from the first one again.
  void Rewind();
  // n bytes, rounded up to a multiple of 4, 4-byte aligned.
  void* Allocate(uint32_t n);
  // n bytes at an address aligned to `alignment` (a power of two, at most 16).
  void* AllocateAligned(uint32_t n, uint32_t alignment);

  uint32_t block_size() const { return block_size_; }
  uint32_t offset() const { return offset_; }
  uint32_t reserved() const { return reserved_; }
  uint32_t blocks() const { return blocks_; }
  uint32_t allocations() const { return allocations_; }
  uint32_t wasted() const { return wasted_; }
  uint32_t left() const { return left_; }
  // Data start of the first block (null without blocks); tests compare pieces against it.
  const void* first_block_data() const;

 private:
  struct Block {
    uint32_t size;  // data bytes
    Block* next;
    unsigned char* data;
  };
  Block* NewBlock(uint32_t size);
  void FreeChain();
  bool FitsEmpty(uint32_t size, uint32_t n) const;
  // Moves on to the block after the current one, inserting a new block when there is
  // none or the next one is too small for a piece of n bytes.
  void MoveToNextBlock(uint32_t n);

  uint32_t block_size_ = kDefaultBlockSize;
  uint32_t offset_ = 0;
  uint32_t reserved_ = 0;
  uint32_t blocks_ = 0;
  uint32_t allocations_ = 0;
  uint32_t wasted_ = 0;
  uint32_t left_ = 0;
  Block* first_ = nullptr;
  Block* current_ = nullptr;
};
