#pragma once
// FixedPool: equal-sized items carved from g_CoreHeap, handed out and taken back
// in constant time through a free list threaded through the free items (last
// freed, first reused). Growing adds blocks of items; blocks stay until Destroy.
// A pool is not locked: each pool is used by one thread at a time.
#include <cstddef>
#include <cstdint>

namespace core {

class FixedPool {
 public:
  // A pool of count items of item_size bytes (the stride is item_size rounded up
  // to a pointer). Null when g_CoreHeap cannot give the block.
  static FixedPool* Create(std::size_t item_size, std::size_t count);
  static void InitBlock(FixedPool* block, std::size_t item_size, std::size_t count);

  void* Alloc();           // null when empty; never grows
  void* AllocGrow();       // grows by the grow count when empty
  void* GrowAndAlloc();
  bool Grow(std::size_t n);
  void Free(void* item);
  void SetGrowCount(std::size_t n) { count_ = n; }
  // Returns every block to g_CoreHeap, the pool's own block first.
  void Destroy();

  std::size_t item_size() const { return item_size_; }
  static std::size_t Stride(std::size_t item_size) {
    return (item_size + sizeof(void*) - 1) & ~(sizeof(void*) - 1);
  }
  static std::size_t HeaderSize();

 private:
  FixedPool() = default;
  struct FreeItem {
    FreeItem* next;
  };
  char* Items() { return reinterpret_cast<char*>(this) + HeaderSize(); }

  FixedPool* next_block_ = nullptr;
  std::size_t item_size_ = 0;
  std::size_t count_ = 0;  // items at creation; later the grow count
  FreeItem* free_ = nullptr;
};

}  // namespace core
