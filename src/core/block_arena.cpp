#include "core/block_arena.h"

#include <new>

namespace {

constexpr uint32_t kHeaderBytes = 32;  // keeps every block's data 16-byte aligned

uint32_t RoundUp(uint32_t n, uint32_t step) { return (n + step - 1) & ~(step - 1); }

}  // namespace

// Whether an empty block of `size` data bytes takes a piece of n bytes. An ordinary piece
// must leave room (a piece that would exactly fill a block moves on); a piece of the
// block size or more may fill the block that was made for it.
bool tBlockArena::FitsEmpty(uint32_t size, uint32_t n) const {
  return n >= block_size_ ? RoundUp(n, 4) <= size : n < size;
}

namespace {

}  // namespace

tBlockArena::tBlockArena() : tBlockArena(kDefaultBlockSize) {}

tBlockArena::tBlockArena(uint32_t block_size) : block_size_(block_size ? block_size : kDefaultBlockSize) {
  Reset(0);
}

tBlockArena::~tBlockArena() { FreeChain(); }

tBlockArena::Block* tBlockArena::NewBlock(uint32_t size) {
  static_assert(sizeof(Block) <= kHeaderBytes);
  unsigned char* raw = static_cast<unsigned char*>(
      ::operator new(kHeaderBytes + size, std::align_val_t{16}));
  Block* block = new (raw) Block{size, nullptr, raw + kHeaderBytes};
  reserved_ += size;
  ++blocks_;
  return block;
}

void tBlockArena::FreeChain() {
  Block* block = first_;
  while (block) {
    Block* next = block->next;
    ::operator delete(static_cast<void*>(block), std::align_val_t{16});
    block = next;
  }
  first_ = current_ = nullptr;
}

const void* tBlockArena::first_block_data() const { return first_ ? first_->data : nullptr; }

void tBlockArena::Reset(uint32_t first_block_size) {
  FreeChain();
  reserved_ = blocks_ = allocations_ = wasted_ = left_ = 0;
  offset_ = 0;
  if (first_block_size != 0) {
    first_ = current_ = NewBlock(first_block_size);
    left_ = first_block_size;
  }
}

void tBlockArena::Rewind() {
  current_ = first_;
  offset_ = allocations_ = wasted_ = 0;
  left_ = first_ ? first_->size : 0;
}

void tBlockArena::MoveToNextBlock(uint32_t n) {
  wasted_ += current_->size - offset_;
  Block* next = current_->next;
  if (!next || !FitsEmpty(next->size, n)) {
    // A piece of the block size or more gets a dedicated block of its own size;
    // an existing smaller block stays in the chain after it for later reuse.
    Block* fresh = NewBlock(n >= block_size_ ? RoundUp(n, 4) : block_size_);
    fresh->next = next;
    current_->next = fresh;
    next = fresh;
  }
  current_ = next;
  offset_ = 0;
}

void* tBlockArena::Allocate(uint32_t n) { return AllocateAligned(n, 4); }

void* tBlockArena::AllocateAligned(uint32_t n, uint32_t alignment) {
  if (alignment < 4) alignment = 4;
  if (!current_) {
    first_ = current_ = NewBlock(n >= block_size_ ? RoundUp(n, 4) : block_size_);
  }
  const uint32_t rounded = RoundUp(n, 4);
  uint32_t start = RoundUp(offset_, alignment);
  const bool fits = start == 0 ? FitsEmpty(current_->size, n) : uint64_t{n} + start < current_->size;
  if (!fits) {
    MoveToNextBlock(n);
    start = 0;
  }
  unsigned char* piece = current_->data + start;
  if (start > offset_) wasted_ += start - offset_;
  offset_ = start + rounded;
  if (offset_ > current_->size) offset_ = current_->size;
  ++allocations_;
  left_ = current_->size - offset_;
  return piece;
}
