/*
 * Finds the format and the sample data of a RIFF WAVE stream that may start anywhere inside a
 * larger file, then serves the data bytes in sequence. Open checks the header and walks the chunks
 * until it has both "fmt " and "data"; Read and SeekAbsolute then move a position that stays
 * within the data chunk.
 */
#include "tympan/wave_reader.h"

#include <algorithm>
#include <cstring>

#include "core/byte_io.h"
#include "core/core_file.h"
#include "platform/log.h"

namespace tympan {
namespace {

std::unique_ptr<WaveReader> Fail(std::string* error, const char* text) {
  if (error) *error = text;
  return nullptr;
}

// Reads exactly n bytes at offset, or fails.
bool ReadExact(core::FileBackend& backend, void* file, std::uint64_t offset, void* out, std::size_t n) {
  return backend.ReadAt(file, offset, out, n) == n;
}

}  // namespace

std::unique_ptr<WaveReader> WaveReader::Open(core::FileBackend& backend, void* file, bool owns_file,
                                             std::uint64_t base, std::string* error) {
  // Built before the checks, so that with owns_file set the reader's destructor closes the file on
  // a refusal as well.
  std::unique_ptr<WaveReader> reader(new WaveReader(backend, file, owns_file));
  std::uint64_t file_size = 0;
  if (!file || !backend.Size(file, file_size)) return Fail(error, "cannot size the file");

  std::uint8_t riff[12];
  // Comparing base first keeps the unsigned subtraction from wrapping.
  if (base > file_size || file_size - base < sizeof riff || !ReadExact(backend, file, base, riff, sizeof riff))
    return Fail(error, "no RIFF header");
  core::ByteReader header(riff, sizeof riff);
  if (std::memcmp(riff, "RIFF", 4) != 0) return Fail(error, "not RIFF");
  header.Skip(4);
  // The size counts from just behind its own field: 1036 puts the end of the chunk at base + 1044.
  const std::uint64_t riff_size = header.U32();
  if (std::memcmp(riff + 8, "WAVE", 4) != 0) return Fail(error, "not WAVE");
  // The walk stays inside both the RIFF chunk and the file.
  const std::uint64_t end = std::min(file_size, base + 8 + riff_size);

  bool have_format = false;
  bool have_data = false;
  std::uint64_t at = base + 12;
  // The two chunks may come in either order, and other chunks or repeats are stepped over. Running
  // out of room ends the walk, and the checks below name what was not found.
  while (!(have_format && have_data)) {
    std::uint8_t chunk[8];
    if (at > end || end - at < sizeof chunk || !ReadExact(backend, file, at, chunk, sizeof chunk)) break;
    core::ByteReader fields(chunk, sizeof chunk);
    fields.Skip(4);
    const std::uint64_t size = fields.U32();
    const std::uint64_t body = at + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && !have_format) {
      if (size < 16) return Fail(error, "\"fmt \" shorter than 16 bytes");
      if (size > end - body) return Fail(error, "\"fmt \" runs past the file");
      std::uint8_t fmt[18] = {};
      // The extra-size field occupies bytes 16 and 17, so it is read only when the chunk has them.
      // PCM can do without it.
      const std::size_t wanted = size >= 18 ? 18 : 16;
      if (!ReadExact(backend, file, body, fmt, wanted)) return Fail(error, "cannot read \"fmt \"");
      core::ByteReader f(fmt, wanted);
      platform::WaveFormat& w = reader->format_;
      w.format_tag = f.U16();
      w.channels = f.U16();
      w.samples_per_sec = f.U32();
      w.avg_bytes_per_sec = f.U32();
      w.block_align = f.U16();
      w.bits_per_sample = f.U16();
      if (w.format_tag != platform::kWaveFormatPcm) {
        if (size < 18) return Fail(error, "compressed \"fmt \" without its extra size");
        const std::uint64_t extra = f.U16();
        // A chunk of 50 bytes has room for at most 32 extra bytes after the first 18.
        if (18 + extra > size) return Fail(error, "\"fmt \" extra bytes run past the chunk");
        w.extra.resize(extra);
        if (extra && !ReadExact(backend, file, body + 18, w.extra.data(), extra))
          return Fail(error, "cannot read the extra format bytes");
      }
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0 && !have_data) {
      reader->data_offset_ = body;
      std::uint64_t present = end > body ? end - body : 0;
      if (size > present) {
        platform::LogF("tympan: WAVE data chunk of %llu bytes holds only %llu; reading those",
                       static_cast<unsigned long long>(size), static_cast<unsigned long long>(present));
      }
      // The smaller value fits 32 bits because size was read from a 32-bit field.
      reader->data_size_ = static_cast<std::uint32_t>(std::min(size, present));
      have_data = true;
    }
    // Chunks are padded to an even length: a body at 100 with size 5 puts the next header at 106.
    at = body + size + (size & 1);
  }
  if (!have_format) return Fail(error, "no \"fmt \" chunk");
  if (!have_data) return Fail(error, "no \"data\" chunk");
  return reader;
}

WaveReader::~WaveReader() {
  if (owns_file_ && file_) backend_.Close(file_);
}

std::uint32_t WaveReader::Read(void* out, std::uint32_t bytes) {
  // position_ does not exceed data_size_, so the subtraction cannot wrap; at the end it gives 0.
  const std::uint32_t n = std::min(bytes, data_size_ - position_);
  if (n == 0) return 0;
  const auto got = static_cast<std::uint32_t>(backend_.ReadAt(file_, data_offset_ + position_, out, n));
  // Advances by what was actually read, so after a short read the next call continues from there.
  position_ += got;
  return got;
}

// The offset counts from the start of the file, not of the data: with data at 44, offset 1044
// gives position 1000. Offsets before the data go to its start, and those past it to its end,
// where Read returns 0.
void WaveReader::SeekAbsolute(std::uint64_t offset) {
  if (offset <= data_offset_) {
    position_ = 0;
    return;
  }
  position_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(offset - data_offset_, data_size_));
}

}  // namespace tympan
