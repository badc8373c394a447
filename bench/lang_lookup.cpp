// Cost of one LookupTranslation: a hit, a miss (every slot searched), and a
// rotation (each lookup hits the other table), in tables of 50 and 5 000
// entries. The id index should keep a hit in the large table within a few
// times the cost of one in the small table.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/byte_io.h"
#include "core/language_tables.h"

namespace {

// Ids first + 0, first + 7, first + 14 ... in shuffled order, as a writer of
// menu texts would leave them.
std::vector<std::uint8_t> MakeTable(int count, std::uint32_t first) {
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < count; ++i) ids.push_back(first + 7u * std::uint32_t(i));
  std::uint32_t seed = 12345;
  for (int i = count - 1; i > 0; --i) {
    seed = seed * 1103515245u + 12345u;
    std::swap(ids[std::size_t(i)], ids[(seed >> 8) % std::uint32_t(i + 1)]);
  }
  core::ByteWriter w;
  w.Bytes("XLAT", 4);
  w.U32(0);
  w.I32(count);
  std::uint32_t offset = 12 + 8 * std::uint32_t(count);
  std::vector<std::string> texts;
  for (std::uint32_t id : ids) {
    texts.push_back("text " + std::to_string(id));
    w.U32(id);
    w.U32(offset);
    offset += std::uint32_t(texts.back().size() + 1);
  }
  for (const std::string& t : texts) w.CString(t);
  return w.Take();
}

struct Tables {
  Tables(int count) : a(MakeTable(count, 1000)), b(MakeTable(count, 1000000)) {
    core::LanguageTables::Create(1);
    core::LanguageTables::Get()->AddTable(a.data(), a.size());
    core::LanguageTables::Get()->AddTable(b.data(), b.size());
  }
  ~Tables() { core::LanguageTables::Destroy(); }
  std::vector<std::uint8_t> a, b;
};

void BM_LookupHit(benchmark::State& state) {
  const int count = int(state.range(0));
  Tables tables(count);
  std::uint32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(core::LookupTranslation(1000 + 7 * (i++ % std::uint32_t(count))));
  }
}
BENCHMARK(BM_LookupHit)->Arg(50)->Arg(5000);

void BM_LookupMiss(benchmark::State& state) {
  Tables tables(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(core::LookupTranslation(3));
}
BENCHMARK(BM_LookupMiss)->Arg(50)->Arg(5000);

void BM_LookupRotation(benchmark::State& state) {
  const int count = int(state.range(0));
  Tables tables(count);
  std::uint32_t i = 0;
  for (auto _ : state) {
    const std::uint32_t n = i++;
    const std::uint32_t base = (n & 1) ? 1000000 : 1000;
    benchmark::DoNotOptimize(core::LookupTranslation(base + 7 * ((n >> 1) % std::uint32_t(count))));
  }
}
BENCHMARK(BM_LookupRotation)->Arg(50)->Arg(5000);

}  // namespace
