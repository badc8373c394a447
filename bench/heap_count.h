#pragma once
// Counts every heap allocation of a benchmark program. Linking glacier_bench_heap_count
// replaces the global operator new and delete with counting ones over malloc and free.
#include <cstdint>

namespace bench {

// Allocations made so far by the whole program (any thread).
std::uint64_t HeapAllocations();

}  // namespace bench
