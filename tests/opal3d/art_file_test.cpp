/*
 * Checks art-file reading from the bottom up: memory streams, then the stream and chunk readers
 * that sit on them, then whole files handed to a null-ended list of loaders. ArtFile builds each
 * file as one root chunk and LoadExact passes it to LoadArtFile, which answers 0 for a file that
 * loaded and 2 when it is malformed or a loader reports an error. Probe loaders record which
 * chunks reach them, while the malformed files run against real loaders and a fresh inventory. The
 * last test opens files from disk.
 */
#include "opal3d/art_file.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "art_fixture.h"

using namespace opal3d;

TEST(MemoryStream, ReadPastTheEndZeroFillsAndFailsForGood) {
  const uint8_t data[4] = {1, 2, 3, 4};
  tMemoryStream s(data, 4);
  uint8_t out[6];
  // The 0xAA fill shows that the zeros checked below were written by Read and were not there
  // already.
  std::memset(out, 0xAA, sizeof out);
  s.Seek(2);
  EXPECT_EQ(s.Read(out, 6), 0u);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 4);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[5], 0);
  EXPECT_TRUE(s.Failed());
  // Position 0 is valid again and a byte is there to read, yet the failure outlives both the seek
  // and the read, so a caller can do many reads and test once at the end.
  s.Seek(0);
  s.Read(out, 1);
  EXPECT_TRUE(s.Failed());  // sticky
  tMemoryStream t(data, 4);
  EXPECT_EQ(t.Seek(5), 0u);
  EXPECT_TRUE(t.Failed());
}

TEST(MemoryStream, WritingPastTheBlockKeepsBytesAndPosition) {
  uint8_t block[4] = {0};
  tMemoryStream s(block, 4);
  s.Write("ab", 2);
  s.Write("cdefgh", 6);
  EXPECT_EQ(s.Tell(), 8u);
  // The second write ends at 8, four past the block, and the stream grows to 4 + 4 + 1024 = 1032
  // bytes. From then on GetSize includes spare room, and Tell is what gives the 8 bytes written.
  EXPECT_EQ(s.GetSize(), 4u + 4u + 1024u);
  s.Seek(0);
  char out[9] = {};
  s.Read(out, 8);
  EXPECT_STREQ(out, "abcdefgh");
  EXPECT_EQ(block[0], 'a');  // the caller's block is left as it was written so far
}

// A stream that keeps its memory to itself, as one read from a file would.
class HiddenMemoryStream : public tMemoryStream {
 public:
  using tMemoryStream::tMemoryStream;
  const uint8_t* GetPointer() override { return nullptr; }
};

TEST(StreamReader, ViewsAreInPlaceOrCopiedAndNeverReachPastTheEnd) {
  const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<uint8_t> scratch;
  tMemoryStream memory(data, 8);
  tStreamReader r(&memory, false);
  r.Seek(2);
  EXPECT_EQ(r.View(3, scratch), data + 2);
  EXPECT_EQ(r.Tell(), 5u);
  // From 5, four bytes would end at 9 in a block of 8. The view is refused whole, and the position
  // goes to the end, 8, instead of staying at 5.
  EXPECT_EQ(r.View(4, scratch), nullptr);  // only 3 left
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.Tell(), 8u);

  HiddenMemoryStream hidden(data, 8);
  tStreamReader h(&hidden, false);
  h.Seek(5);
  const uint8_t* copy = h.View(3, scratch);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy, scratch.data());
  EXPECT_EQ(std::vector<uint8_t>(copy, copy + 3), (std::vector<uint8_t>{6, 7, 8}));
  EXPECT_FALSE(h.Failed());
  EXPECT_EQ(h.View(1, scratch), nullptr);
  EXPECT_TRUE(h.Failed());
}

TEST(ChunkReader, StringsOfLengthZeroAnd255) {
  std::string long255(255, 'x');
  auto bytes = ArtFile([&](o3d::ChunkWriter& w) {
    w.BeginChunk(0x7000);
    w.String("");
    w.String(long255);
    w.EndChunk();
  });
  tMemoryStream s(bytes.data(), static_cast<uint32_t>(bytes.size()));
  tStreamReader r(&s, false);
  tChunkReader root(&r, static_cast<uint32_t>(bytes.size()));
  ASSERT_TRUE(root.BeginChunk());
  tChunkReader c(&r, root.GetEnd());
  ASSERT_TRUE(c.NextChunk());
  char buffer[256];
  EXPECT_STREQ(c.ReadString(buffer), "");
  EXPECT_EQ(std::string(c.ReadString(buffer)), long255);
  EXPECT_FALSE(c.Overran());
  EXPECT_TRUE(c.AtEnd());
}

namespace {

// Records what it was offered and takes chunks of one id, reading only part.
struct ProbeLoader : tInventoryLoader {
  explicit ProbeLoader(uint16_t id, uint32_t result = kLoadHandled) : id(id), result(result) {}
  uint32_t Load(tChunkReader* chunk, uint32_t*) override {
    offered.push_back(chunk->GetId());
    if (chunk->GetId() != id) return kLoadNotMine;
    // One byte of eight is read, so the walk must move on by the chunk's size; going on from the
    // stream's position would take payload for the next header.
    chunk->GetStream()->ReadU8();  // leaves the rest unread
    return result;
  }
  uint16_t id;
  uint32_t result;
  std::vector<uint32_t> offered;
};

std::vector<uint8_t> ThreeChunks() {
  return ArtFile([](o3d::ChunkWriter& w) {
    for (uint16_t id : {0x7001, 0x7002, 0x7003}) {
      w.BeginChunk(id);
      w.U32(id);
      w.U32(id);
      w.EndChunk();
    }
  });
}

}  // namespace

TEST(ArtFile, OfferingOrder) {
  struct Case {
    const char* what;
    uint16_t firstId, secondId;
    uint32_t firstResult;
    std::vector<uint32_t> firstOffered, secondOffered;
    uint32_t result;
  } cases[] = {
      {"unclaimed chunks are skipped and the next still offered", 0x7002, 0x7003, kLoadHandled,
       {0x7001, 0x7002, 0x7003}, {0x7001, 0x7003}, 0},
      {"the first loader that takes a chunk ends its offering", 0x7002, 0x7002, kLoadHandled,
       {0x7001, 0x7002, 0x7003}, {0x7001, 0x7003}, 0},
      {"an error stops the file at once", 0x7002, 0x7003, kLoadError, {0x7001, 0x7002}, {0x7001}, 2},
  };
  // In the second case both probes want 0x7002, but the first takes it, so the second is never
  // offered it. In the third, the second probe has only 0x7001, from before the error.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProbeLoader first(c.firstId, c.firstResult), second(c.secondId);
    tInventoryLoader* list[] = {&first, &second, nullptr};
    EXPECT_EQ(LoadExact(ThreeChunks(), list), c.result);
    EXPECT_EQ(first.offered, c.firstOffered);
    EXPECT_EQ(second.offered, c.secondOffered);
  }
}

TEST(ArtFile, RootWithoutChunksAndBytesAfterTheRoot) {
  ProbeLoader probe(0x7001);
  tInventoryLoader* list[] = {&probe, nullptr};
  EXPECT_EQ(LoadExact(ArtFile([](o3d::ChunkWriter&) {}), list), 0u);
  auto bytes = ThreeChunks();
  // The root's size field still covers only the three chunks, so the walk ends there and these
  // bytes are not taken for a header.
  bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF});  // ignored
  EXPECT_EQ(LoadExact(bytes, list), 0u);
  EXPECT_EQ(probe.offered.size(), 3u);
}

// Files that are malformed in one way each: every one loads with result 2.
class ArtFileMalformed : public ArtTest {};

TEST_F(ArtFileMalformed, EachFaultGivesResultTwo) {
  using W = o3d::ChunkWriter;
  auto image = [](W& w, const o3d::ImageRecord& r) { o3d::WriteImageChunk(w, 0x3010, r); };
  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> make;
  } cases[] = {
      {"size 0", [] { return ArtFile([](W& w) { w.BeginChunk(0x3020, 0); w.EndChunk(); }); }},
      {"size 5", [] { return ArtFile([](W& w) { w.BeginChunk(0x3020, 5); w.EndChunk(); }); }},
      {"sub-chunk past its parent",
       [] {
         return ArtFile([](W& w) {
           w.BeginChunk(0x3020);
           w.String("m");
           w.U32(0);
           w.BeginChunk(0x3021, 40);
           w.U8(1), w.U8(2), w.U8(3);
           w.EndChunk();
           w.EndChunk();
           // This chunk puts 32 more bytes into the file, so the 40 that the sub-chunk claims do
           // exist. Only a check against the parent's end can refuse it.
           w.BeginChunk(0x7000);
           w.U32(0), w.U32(0), w.U32(0), w.U32(0), w.U32(0), w.U32(0), w.U32(0), w.U32(0);
           w.EndChunk();
         });
       }},
      {"root larger than the file",
       [] {
         W w;
         w.BeginChunk(1, 1000);
         o3d::WriteMaterialChunk(w, o3d::MaterialRecord{"m"});
         w.EndChunk();
         return w.Take();
       }},
      {"header cut in half",
       [] {
         auto b = ArtFile([](W& w) { o3d::WriteMaterialChunk(w, o3d::MaterialRecord{"m"}); });
         b.insert(b.end(), {0x20, 0x30, 0x10});
         // Sizes count a chunk's own header, so the root's becomes the length of the whole file.
         // Patching the low byte is enough while the file stays under 256 bytes.
         b[2] = static_cast<uint8_t>(b.size());  // the root claims the half header
         return b;
       }},
      {"string longer than its chunk",
       [] {
         return ArtFile([](W& w) {
           w.BeginChunk(0x3020);
           // A string length of 200 with four bytes behind it in this chunk. The 240 bytes in the
           // next chunk keep the string inside the file, so the chunk's end is what must stop it.
           w.U8(200);
           w.U32(0);
           w.EndChunk();
           w.BeginChunk(0x7000);
           for (int i = 0; i < 60; ++i) w.U32(0);
           w.EndChunk();
         });
       }},
      {"palette bits 9", [&] { return ArtFile([&](W& w) { image(w, Picture("t", 4, 4, {1, 2}, 9)); }); }},
      {"short pixels",
       [&] {
         auto r = Picture("t", 4, 4);
         r.pixels.resize(15);
         return ArtFile([&](W& w) { image(w, r); });
       }},
      {"short palette",
       [&] {
         auto r = Picture("t", 4, 4, {0xFF0000, 0x00FF00}, 1);
         r.paletteBits = 2;  // promises four entries
         r.palette.resize(2);
         return ArtFile([&](W& w) {
           w.BeginChunk(0x3010);
           w.String("t");
           w.U32(0), w.U16(4), w.U16(4), w.U16(2);
           w.BeginChunk(0x3011);
           // Palette entries take three bytes, so these six are two entries where 2 palette bits
           // call for four, or 12 bytes.
           for (int i = 0; i < 6; ++i) w.U8(0);
           w.EndChunk();
           w.EndChunk();
         });
       }},
      {"short alpha",
       [&] {
         auto r = Picture("t", 4, 4);
         r.alpha.assign(15, 0);
         return ArtFile([&](W& w) { image(w, r); });
       }},
      {"no pixel sub-chunk",
       [] {
         return ArtFile([](W& w) {
           w.BeginChunk(0x3010);
           w.String("t");
           w.U32(0), w.U16(2), w.U16(2), w.U16(0);
           w.BeginChunk(0x3011), w.U8(1), w.U8(2), w.U8(3), w.EndChunk();  // a palette, no pixels
           w.EndChunk();
         });
       }},
      {"sides larger than the chunk could hold",
       [] {
         return ArtFile([](W& w) {
           w.BeginChunk(0x3010);
           w.String("t");
           // 8192 x 8192 calls for 67,108,864 pixels and the pixel sub-chunk holds one byte, so
           // the sides must be checked against the data present.
           w.U32(0), w.U16(8192), w.U16(8192), w.U16(0);
           w.BeginChunk(0x3012), w.U8(0), w.EndChunk();
           w.EndChunk();
         });
       }},
      {"a side of 0", [&] { return ArtFile([&](W& w) { image(w, Picture("t", 0, 4)); }); }},
      {"a side of 9000",
       [&] {
         auto r = Picture("t", 1, 1);
         r.width = 9000;
         return ArtFile([&](W& w) { image(w, r); });
       }},
  };
  tTextureLoader texture;
  tMaterialLoader material;
  tImageLoader imageLoader;
  tNullLoader null;
  // The texture and image loaders take turns at the head of the list, so every fault is tried
  // against both.
  for (tInventoryLoader* first : {static_cast<tInventoryLoader*>(&texture), static_cast<tInventoryLoader*>(&imageLoader)}) {
    tInventoryLoader* list[] = {first, &material, &null, nullptr};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(LoadExact(c.make(), list), 2u);
    }
  }
  // A refused picture must leave no entry behind, whichever loader met it; the counts are taken
  // after all cases have run.
  EXPECT_EQ(g_Inventory.GetSection(INVTEX)->Count(), 0);
  EXPECT_EQ(g_Inventory.GetSection(INVIMG)->Count(), 0);
}

// The material's fields end together with its chunk, the root and the file, so finding no
// sub-chunk there has to count as a normal end and not as a read past it.
TEST_F(ArtFileMalformed, LastChunkMaterialWithoutSubChunksLoads) {
  auto bytes = ArtFile([](o3d::ChunkWriter& w) {
    o3d::WriteImageChunk(w, 0x3010, Picture("t", 2, 2));
    o3d::WriteMaterialChunk(w, o3d::MaterialRecord{"plain", 0x10});
  });
  tInventoryLoader* const* list = DefaultLoaderList();
  EXPECT_EQ(LoadExact(bytes, list), 0u);
  EXPECT_NE(Find<tMaterial>(INVMAT, "plain"), nullptr);
}

TEST(MappedFile, MissingEmptyAndRealFiles) {
  platform::MappedFile f;
  EXPECT_EQ(f.Open("/nonexistent/file.o3d"), nullptr);
  f.Close();
  f.Close();  // harmless
  char path[] = "/tmp/glacier_mapXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(f.Open(path), nullptr);  // empty
  ASSERT_EQ(write(fd, "abc", 3), 3);
  close(fd);
  const uint8_t* view = f.Open(path);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(f.Size(), 3u);
  EXPECT_EQ(view[2], 'c');
  f.Close();
  // Small files are read, larger ones mapped: both views hold the whole file, and a file
  // opened over another gives its own bytes.
  for (const size_t size : {platform::MappedFile::kReadLimit, platform::MappedFile::kReadLimit + 1}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> bytes(size);
    // The size is part of the pattern, so the two files differ at every shared index and bytes
    // left from the first cannot pass for the second.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + size);
    std::FILE* out = std::fopen(path, "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, size, out), size);
    std::fclose(out);
    ASSERT_NE(f.Open(path), nullptr);
    ASSERT_EQ(f.Size(), size);
    EXPECT_EQ(std::memcmp(f.Data(), bytes.data(), size), 0);
  }
  f.Close();
  std::remove(path);
  tMappedFile art;
  EXPECT_EQ(art.Open("../etc/passwd"), nullptr);  // never leaves the data roots
  EXPECT_EQ(art.Open("/etc/passwd"), nullptr);
}
