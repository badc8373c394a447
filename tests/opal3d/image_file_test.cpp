// Image files: the TGA reader and writer, the PNG reader over files of our PNG
// writer, and the factory's handler selection and texture loads. Every fixture is
// written in code and read from a block of exactly its size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "art_fixture.h"
#include "core/byte_io.h"
#include "core/data_files.h"
#include "o3d/png_writer.h"
#include "opal3d/image_file.h"
#include "support/scratch_dir.h"

using namespace opal3d;
namespace fs = std::filesystem;

// Fixtures name only the fields they set; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Describes one TGA file. The defaults give a 2 x 2 uncompressed true-colour file of 32 bits. Only
// the ID length is taken from its data. The map length, entry size, sides and depth are written as
// set, whatever the vectors hold, so a test can make a header disagree with its contents.
struct Tga {
  uint8_t mapType = 0, type = 2;
  uint16_t mapLength = 0;
  uint8_t entryBits = 0;
  uint16_t width = 2, height = 2;
  uint8_t depth = 32;
  std::vector<uint8_t> id, map, pixels;

  std::vector<uint8_t> Bytes() const {
    core::ByteWriter w;
    // The header is 18 bytes with little-endian fields. The ID length has one byte, so an ID above
    // 255 bytes would wrap.
    w.U8(static_cast<uint8_t>(id.size()));
    w.U8(mapType);
    w.U8(type);
    w.U16(0);
    w.U16(mapLength);
    w.U8(entryBits);
    w.U16(0);
    w.U16(0);
    w.U16(width);
    w.U16(height);
    w.U8(depth);
    // The low bits give 8 alpha bits. The origin bit stays clear, so the first row in the file is
    // the bottom one, which is row 0 of the image.
    w.U8(8);
    w.Bytes(id.data(), id.size());
    w.Bytes(map.data(), map.size());
    w.Bytes(pixels.data(), pixels.size());
    return w.Take();
  }
};

// Reads from a heap block of exactly the bytes' size.
template <typename Handler>
std::unique_ptr<tImage> ReadExact(const std::vector<uint8_t>& bytes, int wanted = 32) {
  // The block ends where the file ends, so a memory checker can catch a read of even one byte too
  // many. Empty input still gets one byte to point at, but the handler is told the size is 0.
  std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size() ? bytes.size() : 1]);
  std::copy(bytes.begin(), bytes.end(), block.get());
  // Read returns a raw pointer that the caller must free. A refused file comes back as null and
  // compares equal to nullptr here.
  return std::unique_ptr<tImage>(Handler().Read(block.get(), bytes.size(), wanted));
}

// Flattens the image row by row from y = 0, the same order in which the fixtures list their
// pixels, so whole pictures compare with one ==.
std::vector<uint32_t> Pixels(const tImage& image) {
  std::vector<uint32_t> out;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) out.push_back(image.GetPixel(x, y));
  return out;
}

// A failed encode is recorded with EXPECT, because ASSERT cannot be used in a function that
// returns a value. The test then goes on with whatever bytes there are.
std::vector<uint8_t> Png(const std::vector<uint32_t>& argb, int w, int h, const o3d::PngOptions& options) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(o3d::EncodePng(argb, w, h, options, &bytes, &error)) << error;
  return bytes;
}

// A 5 x 3 picture with distinct colours and alpha.
std::vector<uint32_t> Colours(bool opaque) {
  std::vector<uint32_t> p;
  // The factors keep every channel within its byte, so none carries into the next. The last pixel,
  // i = 14, has alpha 0xF0, red 238, green 73 and blue 70. Translucent alphas run from 0x10 to
  // 0xF0 and so never equal the 0xFF of an opaque pixel.
  for (uint32_t i = 0; i < 15; ++i)
    p.push_back((opaque ? 0xFF000000u : (0x10u + i * 16) << 24) | (i * 17) << 16 | (255 - i * 13) << 8 | i * 5);
  return p;
}

// The stream is a temporary that closes at the end of the statement, so the file is complete on
// return. A failed write is not reported here.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, which the callers' size checks then catch.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(TgaImage, ReadsMappedAndTrueColourFiles) {
  // 16 map entries of 24 bits; indices 0..3 used, then 16 and 200.
  Tga mapped{.mapType = 1, .type = 1, .mapLength = 16, .entryBits = 24, .width = 3, .height = 2, .depth = 8};
  // Entries are stored blue, green, red. Entry 15 is the bytes 15, 30, 45 and reads as 0xFF2D1E0F.
  for (int i = 0; i < 16; ++i) mapped.map.insert(mapped.map.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)});
  // Index 16 is the first past the map and 200 lies far past it. Both must become 0, fully
  // transparent, rather than read beyond the map.
  mapped.pixels = {0, 1, 15, 16, 200, 3};
  // The ID lies between header and map, so a reader that ignored its length would take every entry
  // two bytes too early.
  mapped.id = {'x', 'y'};
  auto wide = ReadExact<tTgaImageHandler>(mapped.Bytes(), 32);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->GetBitsPerPixel(), 32);
  EXPECT_EQ(Pixels(*wide), (std::vector<uint32_t>{0xFF000000, 0xFF030201, 0xFF2D1E0F, 0, 0, 0xFF090603}));
  // Asking for 8 bits keeps the indices and the palette instead of resolving colours.
  auto narrow = ReadExact<tTgaImageHandler>(mapped.Bytes(), 8);
  ASSERT_NE(narrow, nullptr);
  // This must hold before the cast below, which is valid only for a palettized image.
  ASSERT_EQ(narrow->GetBitsPerPixel(), 8);
  EXPECT_EQ(static_cast<tPalettizedImage&>(*narrow).GetPaletteEntry(1), 0xFF030201u);
  // Byte 4 is column 1 of row 1, as rows are 3 bytes wide without padding. The index stays 200
  // although the map has no such entry.
  EXPECT_EQ(narrow->GetPixels()[4], 200);

  Tga rgb{.width = 2, .height = 1, .depth = 24};
  // Without an alpha byte in the file, each pixel gets alpha 0xFF.
  rgb.pixels = {1, 2, 3, 4, 5, 6};
  auto opaque = ReadExact<tTgaImageHandler>(rgb.Bytes());
  ASSERT_NE(opaque, nullptr);
  EXPECT_EQ(Pixels(*opaque), (std::vector<uint32_t>{0xFF030201, 0xFF060504}));
  Tga argb{.width = 1, .height = 2, .depth = 32};
  // The fourth byte of each pixel is its alpha and is kept: 1, 2, 3, 4 reads as 0x04030201.
  argb.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  auto keeps = ReadExact<tTgaImageHandler>(argb.Bytes());
  ASSERT_NE(keeps, nullptr);
  EXPECT_EQ(Pixels(*keeps), (std::vector<uint32_t>{0x04030201, 0x08070605}));

  // A true-colour file with a colour map: the map is stepped over.
  Tga withMap{.mapType = 1, .type = 2, .mapLength = 2, .entryBits = 24, .width = 1, .height = 1, .depth = 24};
  // If the map were not skipped, the pixel would come out as 0xFF090909.
  withMap.map = {9, 9, 9, 9, 9, 9};
  withMap.pixels = {0x30, 0x20, 0x10};
  auto skipped = ReadExact<tTgaImageHandler>(withMap.Bytes());
  ASSERT_NE(skipped, nullptr);
  EXPECT_EQ(skipped->GetPixel(0, 0), 0xFF102030u);

  // Every entry size but 24 bits is read as 4-byte entries, 16 bits too, in a
  // mapped file and in a map stepped over.
  Tga map16{.mapType = 1, .type = 1, .mapLength = 2, .entryBits = 16, .width = 2, .height = 1, .depth = 8};
  // Two entries of 4 bytes each. Index 1 takes bytes 5 to 8, giving 0x08070605, with the alpha
  // from the file.
  map16.map = {1, 2, 3, 4, 5, 6, 7, 8};
  map16.pixels = {1, 0};
  auto wide16 = ReadExact<tTgaImageHandler>(map16.Bytes());
  ASSERT_NE(wide16, nullptr);
  EXPECT_EQ(Pixels(*wide16), (std::vector<uint32_t>{0x08070605, 0x04030201}));
  Tga skip16{.mapType = 1, .type = 2, .mapLength = 2, .entryBits = 16, .width = 1, .height = 1, .depth = 24};
  // The map takes 8 bytes although 2 entries of 16 bits would need 4. Skipping only 4 would read
  // the 9s as the pixel.
  skip16.map = {9, 9, 9, 9, 9, 9, 9, 9};
  skip16.pixels = {0x30, 0x20, 0x10};
  auto skipped16 = ReadExact<tTgaImageHandler>(skip16.Bytes());
  ASSERT_NE(skipped16, nullptr);
  EXPECT_EQ(skipped16->GetPixel(0, 0), 0xFF102030u);

  // A side of 0 gives an image without pixels.
  Tga empty{.width = 0, .height = 5, .depth = 32};
  // Success and "has pixels" are separate: the image is not null, its height is kept, and only its
  // pixel pointer is null.
  auto none = ReadExact<tTgaImageHandler>(empty.Bytes());
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetPixels(), nullptr);
  EXPECT_EQ(none->GetHeight(), 5);
}

TEST(TgaImage, MalformedFilesAreRefused) {
  Tga sound{.width = 2, .height = 2, .depth = 24};
  sound.id = {1, 2, 3};
  sound.pixels.assign(12, 7);
  // Both base files must load first. The cases below are each one change or cut away from them, so
  // a refusal can be put down to that change.
  ASSERT_NE(ReadExact<tTgaImageHandler>(sound.Bytes()), nullptr);
  Tga mapped{.mapType = 1, .type = 1, .mapLength = 4, .entryBits = 32, .width = 2, .height = 2, .depth = 8};
  mapped.id = {1};
  mapped.map.assign(16, 1);
  mapped.pixels = {0, 1, 2, 3};
  ASSERT_NE(ReadExact<tTgaImageHandler>(mapped.Bytes()), nullptr);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  Tga big = mapped;
  // One entry more than an 8-bit index can address. The map data is supplied in full, so the
  // refusal is not for missing bytes.
  big.mapLength = 257;
  big.map.assign(257 * 4, 1);
  cases.push_back({"map of 257 entries", big.Bytes()});
  Tga depth8 = sound;
  // The 12 pixel bytes are more than 2 x 2 pixels need at depth 8 or 16, so size cannot be the
  // reason for these refusals.
  depth8.depth = 8;
  cases.push_back({"type 2 at depth 8", depth8.Bytes()});
  Tga depth16 = sound;
  depth16.depth = 16;
  cases.push_back({"type 2 at depth 16", depth16.Bytes()});
  Tga rle = sound;
  rle.type = 10;
  cases.push_back({"run-length type 10", rle.Bytes()});
  Tga side = sound;
  // The row is supplied in full, 24579 bytes, which leaves the side itself as the only thing to
  // refuse.
  side.width = 8193;
  side.height = 1;
  side.pixels.assign(8193 * 3, 0);
  cases.push_back({"side of 8193", side.Bytes()});
  const std::vector<uint8_t> s = sound.Bytes(), m = mapped.Bytes();
  // One byte short of the 18-byte header. The next cuts leave 1 of 3 ID bytes, then 10 of 16 map
  // bytes.
  cases.push_back({"cut in the header", {s.begin(), s.begin() + 17}});
  cases.push_back({"cut in the ID", {s.begin(), s.begin() + 19}});
  cases.push_back({"cut in the map", {m.begin(), m.begin() + 18 + 1 + 10}});
  cases.push_back({"cut in the mapped pixels", {m.begin(), m.end() - 1}});
  cases.push_back({"cut in the pixels", {s.begin(), s.end() - 1}});
  // Each file is tried at both wanted depths, since a refusal at one does not show that the other
  // checks as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadExact<tTgaImageHandler>(c.bytes, 32), nullptr);
    EXPECT_EQ(ReadExact<tTgaImageHandler>(c.bytes, 8), nullptr);
  }
}

TEST(TgaImage, WrittenFilesHaveTheLayoutAndReadBackEqual) {
  const support::ScratchDir scratch;
  const fs::path& dir = scratch.path();
  tPalettizedImage indexed;
  ASSERT_TRUE(indexed.Allocate(3, 2));
  // Large products run past 24 bits, but only into alpha bits that are already set: i = 255 gives
  // 0x010100FD and so the entry 0xFF0100FD. The 256 entries stay distinct, as the factor is odd.
  for (int i = 0; i < 256; ++i) indexed.SetPaletteEntry(i, 0xFF000000u | uint32_t(i) * 0x010203u);
  for (int i = 0; i < 6; ++i) indexed.GetPixels()[i] = static_cast<uint8_t>(i * 40);
  const std::string path8 = (dir / "indexed.tga").string();
  ASSERT_EQ(tTgaImageHandler().Write(indexed, path8.c_str()), 1);
  auto bytes8 = ReadBytes(path8);
  // Header, 256 map entries of 3 bytes, then one index byte for each of the 3 x 2 pixels.
  ASSERT_EQ(bytes8.size(), 18u + 768 + 6);
  // Map type 1, image type 1, first entry 0, length 256 as the bytes 0 and 1, and 24 bits per
  // entry.
  EXPECT_EQ(std::vector<uint8_t>(bytes8.begin() + 1, bytes8.begin() + 8), (std::vector<uint8_t>{1, 1, 0, 0, 0, 1, 24}));
  auto back8 = ReadExact<tTgaImageHandler>(bytes8, 8);
  ASSERT_NE(back8, nullptr);
  ASSERT_EQ(back8->GetBitsPerPixel(), 8);
  EXPECT_EQ(Pixels(*back8), Pixels(indexed));
  // The six pixels use only a few palette entries, so the pixel comparison above would miss damage
  // to the others.
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(static_cast<tPalettizedImage&>(*back8).GetPaletteEntry(i), indexed.GetPaletteEntry(i));

  tTrueColourImage colour;
  ASSERT_TRUE(colour.Allocate(5, 3));
  const auto c = Colours(false);
  std::copy(c.begin(), c.end(), colour.GetPixels32());
  const std::string path32 = (dir / "colour.tga").string();
  ASSERT_EQ(tTgaImageHandler().Write(colour, path32.c_str()), 1);
  auto bytes32 = ReadBytes(path32);
  // The size leaves no room for an ID, a map or a trailer after the pixels.
  ASSERT_EQ(bytes32.size(), 18u + 5 * 3 * 4);
  auto back32 = ReadExact<tTgaImageHandler>(bytes32);
  ASSERT_NE(back32, nullptr);
  EXPECT_EQ(Pixels(*back32), Pixels(colour));

  // A folder that does not exist: 0 and no file.
  EXPECT_EQ(tTgaImageHandler().Write(colour, (dir / "none" / "x.tga").string().c_str()), 0);
  EXPECT_FALSE(fs::exists(dir / "none"));
}

// The file is written beside the target and renamed over it: a file is replaced
// whole, and a target that is no regular file is left as it was.
TEST(TgaImage, WritesReplaceFilesAndLeaveOtherTargetsAlone) {
  const support::ScratchDir scratch;
  const fs::path& dir = scratch.path();
  tTrueColourImage colour;
  ASSERT_TRUE(colour.Allocate(2, 1));
  colour.GetPixels32()[0] = 0xFF102030u;
  const fs::path file = dir / "file.tga";
  // Longer than the 26 bytes of the new file, so any old contents left behind would show in the
  // size.
  WriteBytes(file, std::vector<uint8_t>(1000, 'x'));
  ASSERT_EQ(tTgaImageHandler().Write(colour, file.string().c_str()), 1);
  EXPECT_EQ(fs::file_size(file), 18u + 8);

  // A link to a device that takes no bytes: the write fails and the link stays.
  const fs::path device = dir / "device.tga";
  // On Linux this device opens for writing but fails each write as if the disk were full.
  fs::create_symlink("/dev/full", device);
  EXPECT_EQ(tTgaImageHandler().Write(colour, device.string().c_str()), 0);
  EXPECT_TRUE(fs::is_symlink(device));
  // The folder is not empty, so the check below also shows that its contents survived.
  fs::create_directories(dir / "folder.tga" / "inside");
  EXPECT_EQ(tTgaImageHandler().Write(colour, (dir / "folder.tga").string().c_str()), 0);
  EXPECT_TRUE(fs::is_directory(dir / "folder.tga" / "inside"));

  // No temporary file is left in the folder.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"device.tga", "file.tga", "folder.tga"}));
}

TEST(PngImage, KindsTheEngineTakesAndRefuses) {
  const auto opaque = Colours(true), translucent = Colours(false);
  // Palette files load opaque, at every palette depth.
  for (int depth : {1, 2, 4, 8}) {
    SCOPED_TRACE(depth);
    // The first entry has alpha 0x80, to show that it is replaced by 0xFF. Two colours are enough,
    // and they still fit a depth of 1 bit.
    std::vector<uint32_t> palette = {0x80FF0000, 0xFF00FF00};
    std::vector<uint32_t> pixels(15);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = palette[i % 2];
    auto image = ReadExact<tPngImageHandler>(
        Png(pixels, 5, 3, {.colour = o3d::PngColour::kPalette, .bitDepth = depth, .palette = palette}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image->GetPixel(1, 0), 0xFF00FF00u);
  }
  // RGB, RGBA, and RGBA with a suggested palette keep their pixels and alpha.
  auto rgb = ReadExact<tPngImageHandler>(Png(opaque, 5, 3, {.colour = o3d::PngColour::kRgb}));
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(Pixels(*rgb), opaque);
  auto rgba = ReadExact<tPngImageHandler>(Png(translucent, 5, 3, {}));
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(Pixels(*rgba), translucent);
  // Neither palette colour occurs in the picture, so mapping pixels onto the palette would change
  // them.
  auto suggested = ReadExact<tPngImageHandler>(Png(translucent, 5, 3, {.suggestedPalette = {0xFF000000, 0xFFFFFFFF}}));
  ASSERT_NE(suggested, nullptr);
  EXPECT_EQ(Pixels(*suggested), translucent);
  // Grey and interlaced files are refused by the engine.
  EXPECT_EQ(ReadExact<tPngImageHandler>(Png(opaque, 5, 3, {.colour = o3d::PngColour::kGrey})), nullptr);
  EXPECT_EQ(ReadExact<tPngImageHandler>(Png(opaque, 5, 3, {.interlaced = true})), nullptr);
  // The PNG signature is 8 bytes long, so 7 bytes are too few to recognise it even when they all
  // match.
  EXPECT_TRUE(tPngImageHandler().Probe(Png(opaque, 5, 3, {}).data(), 8));
  EXPECT_FALSE(tPngImageHandler().Probe(Png(opaque, 5, 3, {}).data(), 7));
}

TEST(PngImage, SixteenBitFilesEqualTheirEightBitTwins) {
  const auto pixels = Colours(false);
  for (auto colour : {o3d::PngColour::kGrey, o3d::PngColour::kGreyAlpha, o3d::PngColour::kRgb, o3d::PngColour::kRgba}) {
    for (bool interlaced : {false, true}) {
      SCOPED_TRACE(testing::Message() << int(colour) << (interlaced ? " interlaced" : ""));
      // The two files are compared with each other, not with the source pixels, because the grey
      // and RGB kinds cannot hold all of the source.
      auto eight = Png(pixels, 5, 3, {.colour = colour, .bitDepth = 8, .interlaced = interlaced});
      auto sixteen = Png(pixels, 5, 3, {.colour = colour, .bitDepth = 16, .interlaced = interlaced});
      // kAll admits the grey and interlaced files that the default argument, used further down,
      // refuses.
      std::unique_ptr<tImage> a(ReadPngImage(eight, PngKinds::kAll)), b(ReadPngImage(sixteen, PngKinds::kAll));
      ASSERT_NE(a, nullptr);
      ASSERT_NE(b, nullptr);
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
          const uint32_t p = a->GetPixel(x, y), q = b->GetPixel(x, y);
          // Compares blue, green, red and alpha in turn. A difference of 1 is allowed for rounding
          // between the two depths.
          for (int s = 0; s < 32; s += 8) EXPECT_LE(std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF)), 1);
        }
      }
      // The engine takes the plain colour ones, equal to what the tools read.
      const bool engine = !interlaced && (colour == o3d::PngColour::kRgb || colour == o3d::PngColour::kRgba);
      // Read from the same bytes as b, so the pixels must match exactly, with no tolerance.
      std::unique_ptr<tImage> c(ReadPngImage(sixteen));
      EXPECT_EQ(c != nullptr, engine);
      if (c) {
        EXPECT_EQ(Pixels(*c), Pixels(*b));
      }
    }
  }
}

TEST(PngImage, CutFilesAndOversizedSidesGiveNull) {
  auto bytes = Png(Colours(false), 5, 3, {});
  // Goes through every proper prefix, from no bytes to all but the last. Even a file whose pixel
  // data is complete is refused if its closing chunk is cut.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
    EXPECT_EQ(ReadExact<tPngImageHandler>(cut), nullptr) << n;
  }
  // The header of an 8193-wide picture with a sound CRC: refused before any row.
  auto wide = bytes;
  // The width is big-endian and follows the 8-byte signature, 4-byte length and 4-byte chunk type:
  // 0x2001 is 8193.
  wide[16] = 0, wide[17] = 0, wide[18] = 0x20, wide[19] = 0x01;
  // The checksum has to be redone, or the file could be refused for a bad CRC and the side limit
  // would go untested.
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 12; i < 29; ++i) {  // chunk type and the 13 header bytes
    crc ^= wide[i];
    // Bitwise CRC-32. The subtraction turns the low bit into a mask of all ones or all zeros, so
    // the polynomial is applied only when that bit is set.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFF;
  // The CRC is stored with its high byte first, in bytes 29 to 32, straight after the header data.
  for (int k = 0; k < 4; ++k) wide[29 + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
  EXPECT_EQ(ReadExact<tPngImageHandler>(wide), nullptr);
}

TEST(PngImage, WriterAndReaderRoundTrip) {
  std::vector<uint32_t> palette;
  // No channel carries: entry 15 has red 225, green 150 and blue 75.
  for (uint32_t i = 0; i < 16; ++i) palette.push_back(0xFF000000u | i * 0x0F0A05u);
  std::vector<uint32_t> indexed(15);
  // As 7 shares no factor with 16, the 15 pixels use 15 different entries: 0, 7, 14, 5 and so on.
  // A row of five 4-bit indices also ends in the middle of a byte.
  for (size_t i = 0; i < indexed.size(); ++i) indexed[i] = palette[(i * 7) % 16];
  struct Case {
    o3d::PngOptions options;
    std::vector<uint32_t> pixels;
  };
  // The palette and RGB cases use opaque pixels, since those kinds load with alpha 0xFF. Only the
  // RGBA case can carry varying alpha.
  const Case cases[] = {
      {{.colour = o3d::PngColour::kPalette, .bitDepth = 4, .palette = palette}, indexed},
      {{.colour = o3d::PngColour::kRgb}, Colours(true)},
      {{.colour = o3d::PngColour::kRgba}, Colours(false)},
  };
  for (const Case& c : cases) {
    auto image = ReadExact<tPngImageHandler>(Png(c.pixels, 5, 3, c.options));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), c.pixels);
  }
}

// Gives each test an empty folder of its own and points the process-wide file locator at it. The
// old locator state is saved and put back, so tests do not affect one another.
class ImageFileTest : public ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    scratch_ = std::make_unique<support::ScratchDir>();
    dir_ = scratch_->path();
    // Image names resolve through the data-file locator: the test's folder is its start-up directory.
    saved_startup_ = core::DataFileLocator::StartupDir();
    // Both old values must be read before RecordStartup replaces them.
    saved_root_ = core::DataFileLocator::DataRoot();
    core::DataFileLocator::RecordStartup(dir_.string(), "");
  }
  void TearDown() override {
    // The locator is restored before the scratch folder goes, so it is not left pointing at a
    // deleted path.
    core::DataFileLocator::RecordStartup(saved_startup_, saved_root_);
    ArtTest::TearDown();
    scratch_.reset();
  }
  std::unique_ptr<support::ScratchDir> scratch_;
  fs::path dir_;
  std::string saved_startup_, saved_root_;
};

TEST_F(ImageFileTest, HandlersAreChosenByExtensionOrByContent) {
  tTgaImageHandler tga;
  // Case does not matter, and neither does the character before the last three letters: "facextga"
  // matches without a dot. The bare "tga" does not.
  for (const char* path : {"FACE.TGA", "face.tga", "facextga"}) EXPECT_TRUE(tga.MatchesExtension(path)) << path;
  EXPECT_FALSE(tga.MatchesExtension("tga"));
  EXPECT_FALSE(tga.MatchesExtension("face.png"));

  WriteBytes(dir_ / "x.tga", Png(Colours(true), 5, 3, {}));
  Tga plain{.width = 1, .height = 1, .depth = 24};
  plain.pixels = {1, 2, 3};
  // The name on disk is in capitals and is loaded below in lower case, so the lookup must ignore
  // case. The image then carries the name that was asked for.
  WriteBytes(dir_ / "FACE.TGA", plain.Bytes());
  tImageFileFactory factory;
  std::unique_ptr<tImage> face(factory.LoadImage("face.tga"));
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->GetPixel(0, 0), 0xFF030201u);
  EXPECT_STREQ(face->GetName(), "face.tga");
  EXPECT_EQ(factory.LoadImage("x.tga"), nullptr);  // a PNG named .tga goes to the TGA reader
  EXPECT_EQ(factory.LoadImage("tga"), nullptr);
  // The same file that was just refused now loads, because its leading bytes pick the PNG reader
  // despite the extension.
  factory.selectByContent = 1;
  std::unique_ptr<tImage> probed(factory.LoadImage("x.tga", "probed"));
  ASSERT_NE(probed, nullptr);
  EXPECT_EQ(probed->GetWidth(), 5);
  EXPECT_STREQ(probed->GetName(), "probed");
}

TEST_F(ImageFileTest, TexturesAreMadeAndStoredButNeverOfSideZero) {
  Tga plain{.width = 2, .height = 2, .depth = 32};
  plain.pixels.assign(16, 0xFF);
  WriteBytes(dir_ / "plain.tga", plain.Bytes());
  // Such a file does load as an image without pixels, so the null below comes from the texture
  // step and not from the reader.
  Tga empty{.width = 0, .height = 4, .depth = 32};
  WriteBytes(dir_ / "empty.tga", empty.Bytes());
  tImageFileFactory factory;
  factory.storeInInventory = 1;
  // Drops earlier calls, so the count covers only the load that follows.
  rec().ClearLog();
  EXPECT_EQ(factory.LoadTexture("empty.tga"), nullptr);
  EXPECT_EQ(rec().Count("Texture.Create"), 0);
  tTexture* texture = factory.LoadTexture("plain.tga", "plain");
  ASSERT_NE(texture, nullptr);
  // The inventory holds the very pointer that was returned, under the given name.
  EXPECT_EQ(Find<tTexture>(INVTEX, "plain"), texture);
  EXPECT_EQ(factory.LoadTexture("missing.tga"), nullptr);
}
