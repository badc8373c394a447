#pragma once
// Chunked .o3d art files: byte streams, the chunk reader every loader reads
// through, the mapped file that holds a file image, the loader base and
// LoadArtFile, which offers each top-level chunk to a list of loaders.
//
// A chunk is a 6-byte header (u16 id, u32 size counting the header, the payload
// fields and all sub-chunks) followed by its payload fields, then its sub-chunks.
// Art files come from outside (mods, downloads), so every read is bounded: a read
// past the image zero-fills and leaves a sticky error; a header whose size is
// below 6 or that reaches past its parent fails; any failure makes the load
// return 2.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "opal3d/chunk_ids.h"
#include "opal3d/names.h"
#include "platform/mapped_file.h"

namespace opal3d {

class tStream {
 public:
  virtual ~tStream() = default;
  virtual uint32_t GetSize() = 0;
  virtual uint32_t Tell() = 0;
  virtual uint32_t Seek(uint32_t pos) = 0;
  virtual uint32_t Read(void* dest, uint32_t n) = 0;
  virtual uint32_t AtEnd() = 0;
  virtual uint32_t IsOpen() = 0;
  virtual const uint8_t* GetPointer() { return nullptr; }
  virtual uint32_t Write(const void* src, uint32_t n) = 0;
  // Sticky: set by a read or seek outside the stream.
  bool Failed() const { return failed_; }

 protected:
  bool failed_ = false;
};

// A stream over a block of memory, owned or not.
class tMemoryStream : public tStream {
 public:
  // With a block: reads it in place. With null: allocates and owns size bytes.
  tMemoryStream(const void* block, uint32_t size);
  ~tMemoryStream() override;
  tMemoryStream(const tMemoryStream&) = delete;
  tMemoryStream& operator=(const tMemoryStream&) = delete;

  uint32_t GetSize() override { return size_; }
  uint32_t Tell() override { return pos_; }
  // A position past the end fails and leaves the stream at its end.
  uint32_t Seek(uint32_t pos) override;
  // Copies what lies inside the block; the rest of dest is zero-filled and the
  // stream fails. Returns 1 when all n bytes were there.
  uint32_t Read(void* dest, uint32_t n) override;
  uint32_t AtEnd() override { return pos_ >= size_; }
  uint32_t IsOpen() override { return base_ != nullptr || size_ == 0 ? 1 : 0; }
  const uint8_t* GetPointer() override { return base_ ? base_ + pos_ : nullptr; }
  // Grows an owned copy of the block when n does not fit.
  uint32_t Write(const void* src, uint32_t n) override;

 private:
  uint8_t* base_;
  uint32_t pos_ = 0;
  uint32_t size_;
  bool owns_;
};

class tStreamReader {
 public:
  tStreamReader() = default;
  tStreamReader(tStream* stream, bool owns) { Attach(stream, owns); }
  virtual ~tStreamReader() { Release(); }
  tStreamReader(const tStreamReader&) = delete;
  tStreamReader& operator=(const tStreamReader&) = delete;

  virtual void Attach(tStream* stream, bool owns);
  virtual void Release();
  virtual uint32_t IsOpen() { return stream_ ? stream_->IsOpen() : 0; }
  virtual uint32_t AtEnd() { return stream_ ? stream_->AtEnd() : 1; }
  virtual uint32_t GetSize() { return stream_ ? stream_->GetSize() : 0; }
  virtual uint32_t Seek(uint32_t pos);
  virtual uint32_t Tell() { return stream_ ? stream_->Tell() : 0; }
  virtual uint32_t Read(void* dest, uint32_t n);
  // The next n bytes, stepping past them. A stream in memory gives them in place
  // (valid while its block lives); any other stream copies them into scratch. When
  // they are not all there: null, the reader fails and stands at the stream's end.
  const uint8_t* View(uint32_t n, std::vector<uint8_t>& scratch);

  uint8_t ReadU8();
  uint16_t ReadU16();
  uint32_t ReadU32();
  float ReadF32();
  // Reads a u8 length and that many bytes into buffer (256 bytes) plus a NUL.
  // A length reaching past limit (a stream position) fails and reads nothing.
  char* ReadString(char* buffer, uint32_t limit = UINT32_MAX);
  // Whether a read or seek went outside the stream (or there is no stream).
  bool Failed() const { return !stream_ || stream_->Failed() || failed_; }
  void Fail() { failed_ = true; }
  tStream* GetStream() { return stream_; }

 private:
  tStream* stream_ = nullptr;
  bool owns_ = false;
  bool failed_ = false;
};

class tChunkReader {
 public:
  // parentEnd: the stream position where the enclosing chunk (or the image) ends.
  explicit tChunkReader(tStreamReader* reader, uint32_t parentEnd = UINT32_MAX)
      : reader_(reader), parentEnd_(parentEnd) {}
  virtual ~tChunkReader() = default;

  void SetStream(tStreamReader* reader) { reader_ = reader; }
  tStreamReader* GetStream() { return reader_; }

  // Reads the header at the current position; false (and the reader fails) when
  // the header is cut short, its size is below 6 or it reaches past the parent.
  bool BeginChunk();
  // Steps past the current chunk (if any) and reads the next header.
  bool NextChunk();
  void SkipChunk();
  bool AtEnd();
  // Whether another sibling starts before the parent's end.
  bool HasNext();
  uint32_t GetDataSize() const { return size_ - 6; }
  uint32_t GetId() const { return id_; }
  uint32_t GetSize() const { return size_; }
  uint32_t GetStart() const { return start_; }
  uint32_t GetEnd() const { return start_ + size_; }
  uint32_t GetParentEnd() const { return parentEnd_; }
  // A string field of this chunk (bounded by its end).
  char* ReadString(char* buffer) { return reader_->ReadString(buffer, GetEnd()); }
  // True when reading went outside this chunk or the image.
  bool Overran() { return reader_->Failed() || reader_->Tell() > GetEnd(); }

 private:
  uint32_t id_ = 0;
  uint32_t size_ = 0;
  uint32_t start_ = 0;
  tStreamReader* reader_;
  uint32_t parentEnd_;
};

// A file mapped read-only, found under the data roots (the current directory,
// then data/ beside the executable) by its data name.
class tMappedFile {
 public:
  tMappedFile() = default;
  ~tMappedFile() { Close(); }
  // Returns the view, or null (missing, empty, refused name, or 4 GiB or more).
  const uint8_t* Open(const char* name);
  void Close() { file_.Close(); }
  const uint8_t* GetView() const { return file_.Data(); }
  uint32_t GetSize() const { return static_cast<uint32_t>(file_.Size()); }

 private:
  platform::MappedFile file_;
};

// Loader results.
enum : uint32_t { kLoadHandled = 0, kLoadNotMine = 1, kLoadError = 2 };

using tLoaderFilter = int (*)(tNamedEntity* object);

class tInventoryLoader {
 public:
  tInventoryLoader() = default;
  virtual ~tInventoryLoader() = default;
  virtual uint32_t Load(tChunkReader* chunk, uint32_t* flags) = 0;

  tLoaderFilter filter = nullptr;
  uint32_t owned = 1;

 protected:
  // Stores a new object into the section unless the filter rejects it; a rejected
  // object, or one the section cannot take, is deleted.
  void StoreObject(uint32_t section, tNamedEntity* object);
};

// Takes no chunk.
class tNullLoader : public tInventoryLoader {
 public:
  uint32_t Load(tChunkReader*, uint32_t*) override { return kLoadNotMine; }
};

// Offers every top-level chunk of the image to the null-terminated loader list.
// Returns 0, or 2 on a malformed file or a loader error; objects stored before a
// failure stay. The root chunk must fit the image; bytes after it are ignored.
uint32_t LoadArtFile(tInventoryLoader* const* loaders, const void* image, uint32_t size, uint32_t flags);

// The engine's standard loaders (built on first use), null-terminated.
tInventoryLoader* const* DefaultLoaderList();

}  // namespace opal3d
