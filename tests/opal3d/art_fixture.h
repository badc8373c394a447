#pragma once
// Art-file fixtures written in code with the o3d writer, loaded from buffers of
// exactly the file's size so that AddressSanitizer sees any read past the end.
#include <functional>
#include <memory>
#include <vector>

#include "o3d/o3d_writer.h"
#include "opal3d/art_file.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "recorder_fixture.h"

inline std::vector<uint8_t> ArtFile(const std::function<void(o3d::ChunkWriter&)>& body) {
  o3d::ChunkWriter w;
  w.BeginChunk(0x0001);
  body(w);
  w.EndChunk();
  return w.Take();
}

// Loads bytes from a heap block of exactly their size.
inline uint32_t LoadExact(const std::vector<uint8_t>& bytes, opal3d::tInventoryLoader* const* loaders) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size() ? bytes.size() : 1]);
  std::copy(bytes.begin(), bytes.end(), block.get());
  return opal3d::LoadArtFile(loaders, block.get(), static_cast<uint32_t>(bytes.size()), 0);
}

// A palettised image record with a solid index pattern.
inline o3d::ImageRecord Picture(const char* name, int w, int h, std::vector<uint32_t> palette = {0xFF0000, 0x00FF00},
                                uint16_t bits = 1) {
  o3d::ImageRecord r;
  r.name = name;
  r.width = static_cast<uint16_t>(w);
  r.height = static_cast<uint16_t>(h);
  r.paletteBits = bits;
  r.palette = std::move(palette);
  r.pixels.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < r.pixels.size(); ++i) r.pixels[i] = static_cast<uint8_t>(i % 2);
  return r;
}

// The recorder plus a fresh inventory.
class ArtTest : public RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    opal3d::InitInventory();
  }
  void TearDown() override {
    opal3d::g_Inventory.RemoveDynamicSections();
    RecorderTest::TearDown();
  }
  template <typename T>
  T* Find(uint32_t section, const char* name) {
    return static_cast<T*>(opal3d::g_Inventory.Find(section, opal3d::NameToUid(name)));
  }
};
