/*
 * Orders records in place in two ways and maps a game type to a team count. The keyed sort takes a
 * table that carries its own flags for which keys count and which compare as floats; the heap sort
 * takes raw bytes, an element size and a callback. The compare functions return exactly -1, 0 or
 * 1, and the keyed sort depends on that when it tests for one value.
 */
#include "core/sort.h"

#include <cstring>
#include <utility>

#include "core/block_heap.h"
#include "core/str.h"

namespace core {

int CompareInts(std::int32_t a, std::int32_t b) { return a > b ? 1 : (a < b ? -1 : 0); }
int CompareFloats(float a, float b) { return a > b ? 1 : (a < b ? -1 : 0); }
int CompareStrings(const char* a, const char* b) {
  const int c = StrCompare(a, b);
  return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

int TeamCountForGameType(int game_type) {
  switch (game_type) {
    case 0: return 28;
    case 1:
    case 2: return 16;
    case 3: return 2;
    default: return -1;
  }
}

namespace {
// Conversion to float can merge large neighbours: 16777216 and 16777217 compare equal when real is
// set.
int CompareKey(std::int32_t a, std::int32_t b, bool real) {
  return real ? CompareFloats(static_cast<float>(a), static_cast<float>(b)) : CompareInts(a, b);
}
}  // namespace

void SortKeyedEntries(KeyedSortTable& table, bool ascending) {
  const std::uint16_t n = static_cast<std::uint16_t>(table.count);
  if (n < 2) return;
  const int want = ascending ? -1 : 1;
  KeyedEntry* e = table.entries;
  for (std::uint16_t i = 0; i + 1 < n; ++i) {
    std::uint16_t best = i;
    for (std::uint16_t j = static_cast<std::uint16_t>(i + 1); j < n; ++j) {
      const int c1 = CompareKey(e[j].key1, e[best].key1, table.key1_real);
      const int c2 = CompareKey(e[j].key2, e[best].key2, table.key2_real);
      const int c3 = CompareKey(e[j].key3, e[best].key3, table.key3_real);
      // A full tie keeps the earlier candidate. Key 3 counts only while key 2 is enabled too.
      if (c1 == want || (c1 == 0 && table.use_key2 && (c2 == want || (c2 == 0 && table.use_key3 && c3 == want)))) {
        best = j;
      }
    }
    if (best != i) std::swap(e[i], e[best]);
  }
}

bool HeapSort(void* base, std::size_t n, std::size_t size, CompareFn compare) {
  if (n < 2) return true;
  BlockHeap* heap = CreateCoreHeap();
  char* t = heap ? static_cast<char*>(heap->Alloc(size)) : nullptr;
  if (!t) return false;
  char* a = static_cast<char*>(base);
  auto at = [&](std::size_t i) { return a + (i - 1) * size; };  // 1-based positions
  // With n = 5, l starts at 3: positions 2 and 1 are sifted to build the heap, then each pass
  // moves the maximum to position r and shrinks the heap.
  std::size_t l = n / 2 + 1, r = n;
  for (;;) {
    if (l > 1) {
      --l;
      std::memcpy(t, at(l), size);
    } else {
      std::memcpy(t, at(r), size);
      std::memcpy(at(r), at(1), size);
      if (--r == 1) {
        std::memcpy(at(1), t, size);
        break;
      }
    }
    // Position i is a hole: larger children move up into it until t fits.
    std::size_t i = l, j = 2 * l;
    while (j <= r) {
      if (j < r && compare(at(j), at(j + 1)) < 0) ++j;
      if (compare(t, at(j)) < 0) {
        std::memcpy(at(i), at(j), size);
        i = j;
        j *= 2;
      } else {
        j = r + 1;
      }
    }
    std::memcpy(at(i), t, size);
  }
  heap->Free(t);
  return true;
}

}  // namespace core
