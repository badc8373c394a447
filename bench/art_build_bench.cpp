// The art tool's heavy steps on data made at set-up:
//   ObjImport: a 200,000-triangle OBJ (a 317 x 317 grid of quads split in two, with
//     uv and one normal) read into a mesh, counted as faces. Goal: at least 1 M faces/s.
//   Quantise: median cut of a 1024 x 1024 picture of 4,096 distinct colours down to
//     256, counted as pixels. Goal: at least 10 M pixels/s.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "o3d/o3d_writer.h"
#include "o3d/obj_import.h"

namespace {

constexpr int kGrid = 317;  // 316 x 316 quads, two triangles each: 199,712 triangles

const std::string& ObjText() {
  static const std::string text = [] {
    std::string t;
    t.reserve(16 << 20);
    for (int z = 0; z < kGrid; ++z)
      for (int x = 0; x < kGrid; ++x) {
        t += "v " + std::to_string(x * 0.25) + " " + std::to_string((x * z) % 7 * 0.125) + " " +
             std::to_string(z * 0.25) + "\n";
        t += "vt " + std::to_string(x / 316.0) + " " + std::to_string(z / 316.0) + "\n";
      }
    t += "vn 0 1 0\nusemtl ice\ng rink\n";
    // A few more triangles bring the count to 200,000.
    int faces = 0;
    auto corner = [](int i) { return std::to_string(i) + "/" + std::to_string(i) + "/1"; };
    for (int z = 0; z + 1 < kGrid; ++z)
      for (int x = 0; x + 1 < kGrid; ++x) {
        const int a = z * kGrid + x + 1, b = a + 1, c = a + kGrid + 1, d = a + kGrid;
        t += "f " + corner(a) + " " + corner(b) + " " + corner(c) + "\n";
        t += "f " + corner(a) + " " + corner(c) + " " + corner(d) + "\n";
        faces += 2;
      }
    for (; faces < 200000; ++faces) t += "f " + corner(1) + " " + corner(2) + " " + corner(kGrid + 2) + "\n";
    return t;
  }();
  return text;
}

void BM_ObjImport(benchmark::State& state) {
  const std::string& text = ObjText();
  o3d::ObjOptions options;
  options.name = "rink.obj";
  size_t faces = 0;
  for (auto _ : state) {
    o3d::MeshBuilder mesh;
    std::string error;
    if (!o3d::ImportObj(text, options, &mesh, nullptr, &error)) state.SkipWithError(error.c_str());
    faces = mesh.faces.size();
    benchmark::DoNotOptimize(mesh.faces.data());
  }
  state.counters["faces/s"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ObjImport)->Unit(benchmark::kMillisecond);

void BM_Quantise(benchmark::State& state) {
  constexpr int kSide = 1024;
  // 4,096 colours: 16 levels of each channel, spread over the picture.
  std::vector<uint32_t> pixels(static_cast<size_t>(kSide) * kSide);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t c = static_cast<uint32_t>((i * 2654435761u) >> 8) % 4096;
    pixels[i] = 0xFF000000u | ((c >> 8) * 17) << 16 | ((c >> 4 & 15) * 17) << 8 | (c & 15) * 17;
  }
  for (auto _ : state) {
    o3d::ImageRecord image = o3d::Quantise("board", 0, kSide, kSide, pixels);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(pixels.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Quantise)->Unit(benchmark::kMillisecond);

}  // namespace
