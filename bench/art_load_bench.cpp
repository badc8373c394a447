// Art-file loading throughput over a generated file of about 64 MB (2,000
// palettised 128 x 128 images with alpha planes, plus materials), in bytes/s of
// file per second of CPU time. The file is read once before anything is timed, so
// every benchmark finds it in the page cache, and the plain read fills a buffer whose
// pages are already in memory: it measures a read at memory speed, the baseline the
// loaders' parse and conversion cost is compared with.
// Goals: mapping and walking the chunks with only the null loader at least 10x a
// plain read of the file; the full 32-bit image load at least 0.25x. The texture
// load runs against the recording driver and has no goal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "o3d/o3d_writer.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/art_file.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "platform/log.h"
#include "platform/mapped_file.h"

namespace {

// Reads the whole file into `buffer` (sized to it); the bytes read.
size_t ReadWhole(const std::string& path, std::vector<uint8_t>& buffer) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  off_t size = lseek(fd, 0, SEEK_END);
  lseek(fd, 0, SEEK_SET);
  buffer.resize(static_cast<size_t>(size));
  size_t done = 0;
  while (done < buffer.size()) {
    ssize_t n = read(fd, buffer.data() + done, buffer.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  return done;
}

const std::string& ArtPath() {
  static const std::string path = [] {
    std::string p = "/tmp/glacier_art_load_bench_" + std::to_string(getpid()) + ".o3d";
    o3d::ChunkWriter w;
    w.BeginChunk(0x0001);
    for (int i = 0; i < 2000; ++i) {
      o3d::ImageRecord r;
      r.name = "img" + std::to_string(i);
      r.width = r.height = 128;
      r.paletteBits = 8;
      for (uint32_t c = 0; c < 256; ++c) r.palette.push_back(c * 0x010203u);
      r.pixels.resize(128 * 128);
      r.alpha.resize(128 * 128);
      for (size_t k = 0; k < r.pixels.size(); ++k) {
        r.pixels[k] = static_cast<uint8_t>(k * 7 + i);
        r.alpha[k] = static_cast<uint8_t>(k & 1 ? 255 : 0);
      }
      o3d::WriteImageChunk(w, 0x3010, r);  // texture chunks: both loaders take them
      o3d::MaterialRecord m("mat" + std::to_string(i));
      m.texture = r.name;
      o3d::WriteMaterialChunk(w, m);
    }
    w.EndChunk();
    auto bytes = w.Take();
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ReadWhole(p, bytes);  // into the page cache
    return p;
  }();
  // Registered after the path is complete, so it runs while the path still exists.
  static const bool removed_at_exit = [] { return std::atexit([] { std::remove(ArtPath().c_str()); }) == 0; }();
  (void)removed_at_exit;
  return path;
}

void StartEngine() {
  static bool started = [] {
    platform::SetLogQuiet(true);
    o3dtool::StartEngineOnRecorder();
    return true;
  }();
  (void)started;
}

// Maps the file and loads it through the list once an iteration. When the
// loaders fill an inventory section, it is emptied again outside the timing.
// The first load runs before the timing, and the allocator keeps the memory the
// emptied section gives back, so the timed loads, like the plain read, write into
// memory that is already mapped: the figure is the cost of walking, parsing and
// converting, not of the system handing out fresh pages (BM_ImageLoad32Cold).
void LoadEachIteration(benchmark::State& state, opal3d::tInventoryLoader** list,
                       std::optional<uint32_t> section_to_clear, bool warm = true) {
  const std::string& path = ArtPath();
  if (warm) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    platform::MappedFile file;
    const uint8_t* view = file.Open(path);
    opal3d::LoadArtFile(list, view, static_cast<uint32_t>(file.Size()), 0);
    if (section_to_clear) opal3d::g_Inventory.ClearSection(*section_to_clear);
  }
  for (auto _ : state) {
    platform::MappedFile file;
    const uint8_t* view = file.Open(path);
    uint32_t result = opal3d::LoadArtFile(list, view, static_cast<uint32_t>(file.Size()), 0);
    benchmark::DoNotOptimize(result);
    if (section_to_clear) {
      state.PauseTiming();
      opal3d::g_Inventory.ClearSection(*section_to_clear);
      state.ResumeTiming();
    }
    state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(file.Size()));
  }
}

void BM_PlainRead(benchmark::State& state) {
  const std::string& path = ArtPath();
  // The buffer's pages are touched before the timing: the baseline is the copy out of
  // the page cache, not the first touch of fresh memory.
  std::vector<uint8_t> buffer;
  ReadWhole(path, buffer);
  for (auto _ : state) {
    const size_t done = ReadWhole(path, buffer);
    benchmark::DoNotOptimize(buffer.data());
    state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(done));
  }
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_MapAndWalkWithNullLoader(benchmark::State& state) {
  opal3d::tNullLoader null;
  opal3d::tInventoryLoader* list[] = {&null, nullptr};
  LoadEachIteration(state, list, std::nullopt);
}
BENCHMARK(BM_MapAndWalkWithNullLoader)->Unit(benchmark::kMillisecond);

void BM_ImageLoad32(benchmark::State& state) {
  StartEngine();
  opal3d::tImageLoader images;
  opal3d::tInventoryLoader* list[] = {&images, nullptr};
  LoadEachIteration(state, list, opal3d::INVIMG);
}
BENCHMARK(BM_ImageLoad32)->Unit(benchmark::kMillisecond);

// The same load with every image in memory the system has just handed out, as the
// game's first load of a file finds it. No goal: it shows what first-touch costs here.
void BM_ImageLoad32Cold(benchmark::State& state) {
  StartEngine();
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);  // the allocator's default: freed memory goes back
  opal3d::tImageLoader images;
  opal3d::tInventoryLoader* list[] = {&images, nullptr};
  LoadEachIteration(state, list, opal3d::INVIMG, false);
}
BENCHMARK(BM_ImageLoad32Cold)->Unit(benchmark::kMillisecond);

void BM_TextureLoadOnRecorder(benchmark::State& state) {
  StartEngine();
  opal3d::tTextureLoader textures;
  textures.converter->mipMaps = 0;
  opal3d::tNullLoader null;
  opal3d::tInventoryLoader* list[] = {&textures, &null, nullptr};
  LoadEachIteration(state, list, opal3d::INVTEX);
}
BENCHMARK(BM_TextureLoadOnRecorder)->Unit(benchmark::kMillisecond);

}  // namespace
