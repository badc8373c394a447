#pragma once
// Sorting helpers of the core: a selection sort of keyed entries (up to three
// keys, each integer or read as a float), a heap sort with a compare callback,
// the three compare functions and the team count of a game type.
#include <cstddef>
#include <cstdint>

namespace core {

struct KeyedEntry {
  std::uint32_t tag;
  std::int32_t key1, key2, key3;
};

struct KeyedSortTable {
  std::uint32_t count = 0;
  std::uint8_t use_key2 = 0;
  std::uint8_t use_key3 = 0;
  std::uint8_t key1_real = 0;
  std::uint8_t key2_real = 0;
  std::uint8_t key3_real = 0;
  KeyedEntry* entries = nullptr;
};

// Ascending or descending by key1, then key2 and key3 when enabled. A key
// flagged real is compared as the single-precision value of its integer.
void SortKeyedEntries(KeyedSortTable& table, bool ascending);

using CompareFn = int (*)(const void* a, const void* b);
// In-place heap sort; compare(a, b) < 0 puts a before b. Takes one temporary
// element from g_CoreHeap; false (nothing sorted) when the heap refuses it.
bool HeapSort(void* base, std::size_t count, std::size_t element_size, CompareFn compare);

int CompareInts(std::int32_t a, std::int32_t b);
int CompareFloats(float a, float b);
int CompareStrings(const char* a, const char* b);
// 28 for game type 0, 16 for 1 and 2, 2 for 3, -1 otherwise.
int TeamCountForGameType(int game_type);

}  // namespace core
