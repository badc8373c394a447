// Image files and geometry loading, each beside a baseline:
//   TgaRead32: a 1024 x 1024 32-bit TGA read from memory. Goal: at least 0.5x the
//     throughput of MemcpyBaseline (memcpy of the same bytes).
//   PngRead: a 1024 x 1024 RGBA PNG of our writer. Goal: within 1.15x of the time
//     of PngSimplifiedBaseline (libpng's simplified API to BGRA on the same bytes).
//   GeometryLoad: a 65,535-polygon mesh of triangles and quads on 8 interleaved
//     materials (so the sort runs). Goal: at most 4x the time of
//     GeometryParseBaseline, which only parses the same sub-chunks into vectors.
//   Screenshot565: a 640 x 480 RGB565 frame converted into 32-bit rows; no goal.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "o3d/o3d_writer.h"
#include "o3d/png_writer.h"
#include "o3dtool/recorder_engine.h"
#include "opal3d/geometry.h"
#include "opal3d/image_file.h"
#include "opal3d/inventory.h"
#include "opal3d/screenshot.h"
#include "platform/log.h"

namespace {

constexpr int kSide = 1024;

std::vector<uint32_t> Picture() {
  std::vector<uint32_t> p(static_cast<size_t>(kSide) * kSide);
  for (size_t i = 0; i < p.size(); ++i) {
    const uint32_t x = static_cast<uint32_t>(i % kSide), y = static_cast<uint32_t>(i / kSide);
    // Each channel follows its own pattern, and the top byte stays within 0x80 to 0xFF, repeating
    // every 128 columns. At x = 100, y = 2 the bytes are 0xE4, 300 & 0xFF = 0x2C, 0x0A and 100 ^ 2
    // = 0x66, giving 0xE42C0A66.
    p[i] = (0x80u + (x & 0x7F)) << 24 | (x * 3 & 0xFF) << 16 | (y * 5 & 0xFF) << 8 | ((x ^ y) & 0xFF);
  }
  return p;
}

const std::vector<uint8_t>& TgaBytes() {
  // Built on the first call and kept for the whole run. Callers fetch the reference before their
  // timed loop, so building the file is not measured.
  static const std::vector<uint8_t> bytes = [] {
    core::ByteWriter w;
    // These 12 bytes and the 6 written after them make up the fixed 18-byte TGA header. Type 2 in
    // the third byte means uncompressed true colour, so the pixels follow as they are.
    for (uint8_t b : {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}) w.U8(b);
    w.U16(kSide);
    w.U16(kSide);
    w.U8(32);
    w.U8(8);
    const auto p = Picture();
    // Copies the words in host byte order; on a little-endian machine that is blue, green, red,
    // alpha, the order TGA stores. The file comes to 18 + 4,194,304 bytes.
    w.Bytes(p.data(), p.size() * 4);
    return w.Take();
  }();
  return bytes;
}

const std::vector<uint8_t>& PngBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> out;
    std::string error;
    o3d::EncodePng(Picture(), kSide, kSide, o3d::PngOptions{}, &out, &error);
    return out;
  }();
  return bytes;
}

void TgaRead32(benchmark::State& state) {
  const auto& bytes = TgaBytes();
  opal3d::tTgaImageHandler tga;
  for (auto _ : state) {
    // The image is freed at the end of each pass, so both its allocation and its release count in
    // the time.
    std::unique_ptr<opal3d::tImage> image(tga.Read(bytes.data(), bytes.size(), 32));
    benchmark::DoNotOptimize(image.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(TgaRead32);

void MemcpyBaseline(benchmark::State& state) {
  const auto& bytes = TgaBytes();
  for (auto _ : state) {
    // Allocated anew in each pass, as an image read has to do. This form of new leaves the bytes
    // unset, so memcpy is the only thing that writes them.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(MemcpyBaseline);

void PngRead(benchmark::State& state) {
  const auto& bytes = PngBytes();
  for (auto _ : state) {
    std::unique_ptr<opal3d::tImage> image(opal3d::ReadPngImage(bytes));
    benchmark::DoNotOptimize(image.get());
  }
}
BENCHMARK(PngRead)->Unit(benchmark::kMillisecond);

void PngSimplifiedBaseline(benchmark::State& state) {
  const auto& bytes = PngBytes();
  std::vector<uint32_t> out(static_cast<size_t>(kSide) * kSide);
  for (auto _ : state) {
    png_image image{};
    // libpng checks the version before it reads, and the rest of the structure must start zeroed.
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
    // Set between the two calls because the first one fills in the format found in the file, and
    // the second converts to whatever stands here. The row stride of 0 passed below means tightly
    // packed rows.
    image.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(PngSimplifiedBaseline)->Unit(benchmark::kMillisecond);

const std::vector<uint8_t>& MeshFile() {
  static const std::vector<uint8_t> bytes = [] {
    o3d::MeshRecord m;
    m.name = "big";
    for (int i = 0; i < 65535; ++i) m.positions.push_back({float(i), float(i % 7), float(i % 13)});
    m.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.polygons.resize(65535);
    std::vector<std::vector<uint16_t>> lists(8);
    // The 16-bit counter can hold 65535, which ends the loop; a limit of 65536 would never be
    // reached.
    for (uint16_t i = 0; i < 65535; ++i) {
      // Corner indices wrap round the vertex list, so the last polygon, 65534, uses vertices
      // 65534, 0 and 1.
      auto v = [&](int k) { return static_cast<uint16_t>((i + k) % 65535); };
      m.polygons[i].corners = {{v(0), 0}, {v(1), 1}, {v(2), 2}};
      // Every third polygon gets a fourth corner, which makes 21,845 quads and 43,690 triangles.
      if (i % 3 == 0) m.polygons[i].corners.push_back({v(3), 3});
      // Neighbouring polygons land on different materials: lists 0 to 6 get 8,192 entries each and
      // list 7 gets 8,191.
      lists[i % 8].push_back(i);
    }
    for (int k = 0; k < 8; ++k) m.materials.push_back({"mat" + std::to_string(k), lists[k]});
    o3d::ChunkWriter w;
    w.BeginChunk(0x0001);
    o3d::WriteGeometryChunk(w, m);
    w.EndChunk();
    return w.Take();
  }();
  return bytes;
}

void StartEngine() {
  // The static's initializer runs the setup once per process, however often the benchmark function
  // is entered. The materials loaded here carry the names mat0 to mat7 that the mesh's lists use,
  // so they are in place before the geometry is loaded.
  static bool started = [] {
    platform::SetLogQuiet(true);
    o3dtool::StartEngineOnRecorder();
    o3d::ChunkWriter w;
    w.BeginChunk(0x0001);
    for (int k = 0; k < 8; ++k) o3d::WriteMaterialChunk(w, o3d::MaterialRecord("mat" + std::to_string(k)));
    w.EndChunk();
    auto bytes = w.Take();
    opal3d::tMaterialLoader materials;
    opal3d::tInventoryLoader* list[] = {&materials, nullptr};
    opal3d::LoadArtFile(list, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    return true;
  }();
  (void)started;
}

void GeometryLoad(benchmark::State& state) {
  StartEngine();
  const auto& bytes = MeshFile();
  opal3d::tGeometryLoader geometry;
  opal3d::tInventoryLoader* list[] = {&geometry, nullptr};
  for (auto _ : state) {
    uint32_t result = opal3d::LoadArtFile(list, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    // Takes the loaded mesh out again so that each pass starts from an empty geometry section; the
    // clearing itself is not timed.
    opal3d::g_Inventory.ClearSection(opal3d::INVGEO);
    state.ResumeTiming();
  }
}
BENCHMARK(GeometryLoad)->Unit(benchmark::kMillisecond);

// Walks the same chunk and copies each sub-chunk's fields into vectors.
void GeometryParseBaseline(benchmark::State& state) {
  const auto& bytes = MeshFile();
  for (auto _ : state) {
    core::ByteReader r(bytes.data(), bytes.size());
    // Steps over two chunk headers, the outer one and the geometry chunk's, each a 2-byte id and a
    // 4-byte size. The name after them is a length byte followed by that many bytes.
    r.Skip(6 + 6);
    r.Skip(r.U8());
    const uint16_t nv = r.U16(), np = r.U16(), nt = r.U16();
    std::vector<float> positions, uv;
    std::vector<uint32_t> corners;
    std::vector<std::vector<uint16_t>> lists;
    while (r.remaining() >= 6) {
      const uint16_t id = r.U16();
      const uint32_t size = r.U32();
      // The size counts the 6 header bytes already read, hence the subtraction: a sub-chunk at
      // offset 100 with size 30 has its fields from 106 and ends at 130.
      const size_t end = r.offset() + size - 6;
      if (id == 0x3001) {
        positions.resize(size_t{nv} * 3);
        for (float& f : positions) f = r.F32();
      } else if (id == 0x3006) {
        uv.resize(size_t{nt} * 2);
        for (float& f : uv) f = r.F32();
      } else if (id == 0x3005) {
        // Nine values hold the largest polygon here, a quad: its corner count and four pairs of
        // indices. A triangle takes seven, so the vector never regrows on this mesh.
        corners.reserve(size_t{np} * 9);
        for (uint32_t i = 0; i < np; ++i) {
          const uint16_t n = r.U16();
          corners.push_back(n);
          for (int k = 0; k < 2 * n; ++k) corners.push_back(r.U16());
        }
      } else if (id == 0x3008) {
        r.Skip(r.U8());
        // The count read from the file sizes the new list. The reference is used only until the
        // next emplace_back, which may move the lists.
        std::vector<uint16_t>& list = lists.emplace_back(r.U16());
        for (uint16_t& p : list) p = r.U16();
      }
      // Jumps to the end computed from the header, so sub-chunks with other ids are passed over
      // and the next header is read from the right place.
      r.Seek(end);
    }
    benchmark::DoNotOptimize(positions.data());
    benchmark::DoNotOptimize(corners.data());
  }
}
BENCHMARK(GeometryParseBaseline)->Unit(benchmark::kMillisecond);

void Screenshot565(benchmark::State& state) {
  constexpr uint32_t kWidth = 640, kHeight = 480;
  std::vector<uint16_t> frame(kWidth * kHeight);
  // Keeps bits 16 to 31 of the product, so neighbouring pixels differ widely; i = 1 gives 0x9E37.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  std::vector<uint32_t> rows(kWidth * kHeight);
  // Describes 5-6-5 pixels in rows of 1,280 bytes: the channel masks, their shifts 11, 5 and 0,
  // and the 3, 2 and 3 bits each channel lacks of eight.
  OddiSurfaceDesc desc{kWidth,     kHeight,  16, kWidth * 2, kOddiFormatRGB565, {0xF800, 0x07E0, 0x001F},
                       {11, 5, 0}, {3, 2, 3}};
  for (auto _ : state) {
    // Output rows are filled in order from frame rows taken bottom up: y = 0 reads frame row 479.
    for (uint32_t y = 0; y < kHeight; ++y)
      opal3d::ConvertScreenLine(&frame[(kHeight - 1 - y) * kWidth], &rows[y * kWidth], kWidth, desc);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(Screenshot565)->Unit(benchmark::kMicrosecond);

}  // namespace
