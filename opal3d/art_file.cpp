/*
 * Loads an art image from memory by walking the children of its root chunk and offering each to a
 * list of loaders. Bytes pass from a stream, through a reader that decodes numbers and strings, to
 * a chunk reader that rejects a chunk running past its parent. Errors are not thrown: a short read
 * yields zeros and leaves a failure mark, which the walk tests after each loader.
 */
#include "opal3d/art_file.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/byte_io.h"
#include "core/data_files.h"
#include "opal3d/animation.h"
#include "opal3d/drawables.h"
#include "opal3d/geometry.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/skeleton.h"
#include "opal3d/value_animation.h"

namespace opal3d {

// ---- tMemoryStream ----

tMemoryStream::tMemoryStream(const void* block, uint32_t size) : size_(size), owns_(block == nullptr) {
  // A given block is borrowed and must outlive the stream; with none, the stream owns a zeroed
  // block.
  if (block) {
    base_ = static_cast<uint8_t*>(const_cast<void*>(block));
  } else {
    base_ = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
    if (!base_) size_ = 0;
  }
}

tMemoryStream::~tMemoryStream() {
  if (owns_) std::free(base_);
}

uint32_t tMemoryStream::Seek(uint32_t pos) {
  // Position size_ itself is allowed, as the end. A later good seek does not clear the failure
  // mark.
  if (pos > size_) {
    failed_ = true;
    pos_ = size_;
    return 0;
  }
  pos_ = pos;
  return 1;
}

uint32_t tMemoryStream::Read(void* dest, uint32_t n) {
  uint32_t room = size_ - pos_;
  uint32_t take = n <= room ? n : room;
  if (take) std::memcpy(dest, base_ + pos_, take);
  pos_ += take;
  if (take < n) {
    // With 4 bytes wanted and 1 left, 1 is copied and 3 are zeroed, so the caller never decodes
    // stale memory.
    std::memset(static_cast<uint8_t*>(dest) + take, 0, n - take);
    failed_ = true;
    return 0;
  }
  return 1;
}

uint32_t tMemoryStream::Write(const void* src, uint32_t n) {
  uint32_t room = size_ - pos_;
  if (n > room) {
    // Adds the shortfall plus 1024 spare bytes: size 100, position 90 and n 30 leave room 10,
    // giving 20 + 100 + 1024 = 1144. The old block is freed only if owned; the new one always is.
    size_t grown = static_cast<size_t>(n - room) + size_ + 1024;
    if (grown > UINT32_MAX) {
      failed_ = true;
      return 0;
    }
    auto* block = static_cast<uint8_t*>(std::malloc(grown));
    if (!block) {
      failed_ = true;
      return 0;
    }
    if (size_) std::memcpy(block, base_, size_);
    if (owns_) std::free(base_);
    base_ = block;
    owns_ = true;
    size_ = static_cast<uint32_t>(grown);
  }
  if (n) std::memcpy(base_ + pos_, src, n);
  pos_ += n;
  return 1;
}

// ---- tStreamReader ----

void tStreamReader::Attach(tStream* stream, bool owns) {
  Release();
  stream_ = stream;
  owns_ = owns;
  failed_ = false;
}

void tStreamReader::Release() {
  if (owns_) delete stream_;
  stream_ = nullptr;
  owns_ = false;
}

uint32_t tStreamReader::Seek(uint32_t pos) { return stream_ ? stream_->Seek(pos) : 0; }

uint32_t tStreamReader::Read(void* dest, uint32_t n) {
  if (!stream_) {
    std::memset(dest, 0, n);
    return 0;
  }
  return stream_->Read(dest, n);
}

// The bytes stay in place when the stream has a pointer, else they are copied into scratch, so the
// result lasts no longer than whichever holds it.
const uint8_t* tStreamReader::View(uint32_t n, std::vector<uint8_t>& scratch) {
  if (!stream_) {
    failed_ = true;
    return nullptr;
  }
  const uint32_t at = stream_->Tell();
  const uint32_t size = stream_->GetSize();
  if (at > size || n > size - at) {
    stream_->Seek(size);
    failed_ = true;
    return nullptr;
  }
  if (const uint8_t* p = stream_->GetPointer()) {
    stream_->Seek(at + n);
    return p;
  }
  scratch.resize(n ? n : 1);
  if (!stream_->Read(scratch.data(), n)) {
    failed_ = true;
    return nullptr;
  }
  return scratch.data();
}

uint8_t tStreamReader::ReadU8() {
  uint8_t b[1];
  Read(b, 1);
  return core::ByteReader(b, 1).U8();
}

uint16_t tStreamReader::ReadU16() {
  uint8_t b[2];
  Read(b, 2);
  return core::ByteReader(b, 2).U16();
}

uint32_t tStreamReader::ReadU32() {
  uint8_t b[4];
  Read(b, 4);
  return core::ByteReader(b, 4).U32();
}

float tStreamReader::ReadF32() {
  uint8_t b[4];
  Read(b, 4);
  return core::ByteReader(b, 4).F32();
}

char* tStreamReader::ReadString(char* buffer, uint32_t limit) {
  buffer[0] = '\0';
  uint32_t n = ReadU8();
  if (Failed()) return buffer;
  // limit is compared with a stream position, not the buffer's capacity. The length byte allows
  // 255 characters, so buffer may need 256 bytes with the terminator.
  uint64_t end = static_cast<uint64_t>(Tell()) + n;
  if (end > limit || end > GetSize()) {
    failed_ = true;
    return buffer;
  }
  Read(buffer, n);
  buffer[n] = '\0';
  return buffer;
}

// ---- tChunkReader ----

bool tChunkReader::BeginChunk() {
  start_ = reader_->Tell();
  id_ = 0;
  size_ = 0;
  if (reader_->Failed() || static_cast<uint64_t>(start_) + kChunkHeaderSize > parentEnd_ ||
      static_cast<uint64_t>(start_) + kChunkHeaderSize > reader_->GetSize()) {
    reader_->Fail();
    return false;
  }
  uint32_t id = reader_->ReadU16();
  uint32_t size = reader_->ReadU32();
  // The size counts its own header, so a smaller one is malformed; refusing it also keeps
  // NextChunk moving forward. The sums are 64-bit because 32 bits could wrap.
  if (size < kChunkHeaderSize || static_cast<uint64_t>(start_) + size > parentEnd_ ||
      static_cast<uint64_t>(start_) + size > reader_->GetSize()) {
    reader_->Fail();
    return false;
  }
  id_ = id;
  size_ = size;
  return true;
}

bool tChunkReader::NextChunk() {
  // A size_ of 0 means no accepted chunk, so the header is read where the reader stands. Otherwise
  // a chunk at 6 of size 20 leads to 26, however much of it was read.
  if (size_ != 0) reader_->Seek(start_ + size_);
  return BeginChunk();
}

void tChunkReader::SkipChunk() { reader_->Seek(start_ + size_); }

bool tChunkReader::AtEnd() { return reader_->Tell() - start_ >= size_; }

bool tChunkReader::HasNext() {
  if (reader_->Failed()) return false;
  uint64_t next = size_ != 0 ? static_cast<uint64_t>(start_) + size_ : reader_->Tell();
  return next < parentEnd_ && next < reader_->GetSize();
}

// ---- tMappedFile ----

const uint8_t* tMappedFile::Open(const char* name) {
  // Closing first means a failed open leaves no earlier file open.
  Close();
  if (!name) return nullptr;
  std::string path;
  if (core::DataFileLocator::ResolvePath(name, path) != 1) return nullptr;
  return file_.Open(path) ? file_.Data() : nullptr;
}

// ---- loaders ----

void tInventoryLoader::StoreObject(uint32_t section, tNamedEntity* object) {
  // Takes ownership: a rejected object is deleted, so the caller must not rely on its pointer
  // afterwards.
  if (filter && !filter(object)) {
    delete object;
    return;
  }
  if (g_Inventory.Store(section, object, static_cast<int>(owned)) == kNoIndex) delete object;
}

uint32_t LoadArtFile(tInventoryLoader* const* loaders, const void* image, uint32_t size, uint32_t flags) {
  if (!image || size == 0) return kLoadError;
  tMemoryStream stream(image, size);
  tStreamReader reader(&stream, false);
  if (!reader.IsOpen()) return kLoadError;
  tChunkReader root(&reader, size);
  if (!root.BeginChunk()) return kLoadError;
  // The reader stands just past the root's header, where the first child begins.
  tChunkReader child(&reader, root.GetEnd());
  while (child.HasNext()) {
    if (!child.NextChunk()) return kLoadError;
    for (tInventoryLoader* const* l = loaders; l && *l; ++l) {
      // flags is this call's own copy, so a change by one loader reaches later loaders and chunks
      // but not the caller. An error returns at once, without undoing what earlier chunks stored.
      uint32_t result = (*l)->Load(&child, &flags);
      if (result == kLoadError) return kLoadError;
      if (reader.Failed()) return kLoadError;
      if (result == kLoadHandled) break;
      reader.Seek(child.GetStart() + kChunkHeaderSize);  // the next loader starts at the payload
    }
    child.SkipChunk();
    if (reader.Failed()) return kLoadError;
  }
  return reader.Failed() ? kLoadError : kLoadHandled;
}

tInventoryLoader* const* DefaultLoaderList() {
  // The loaders live until the program ends, so settings made on one carry over to later loads.
  // List order decides who is offered a chunk first, and the closing nullptr ends LoadArtFile's
  // loop.
  static tTextureLoader texture;
  static tMaterialLoader material;
  static tGeometryLoader geometry;
  static tSkeletonLoader skeleton;
  static tNodeTreeLoader nodeTree;
  static tDrawListLoader drawList;
  static AnimationLoader animation;
  static tTexCoordAnimationLoader texCoords;
  static tColourAnimationLoader colours;
  static VertexAnimationLoader vertex;
  static tNullLoader null;
  static tInventoryLoader* const list[] = {&texture,   &material, &geometry, &skeleton, &nodeTree, &drawList,
                                           &animation, &texCoords, &colours, &vertex,   &null,     nullptr};
  return list;
}

}  // namespace opal3d
