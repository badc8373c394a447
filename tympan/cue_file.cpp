/*
 * Reads and writes the cue list that accompanies a music file, and derives that list's file name
 * from the music file's. Parse checks the header length, then the flag, then the table's size and
 * bounds before it reads a cue. Build always places the table straight after the header, while
 * Parse accepts it at any offset inside the file.
 */
#include "tympan/cue_file.h"

#include <string>

namespace tympan {

namespace {
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  // The top byte is widened to unsigned before the shift, because as an int a value of 0x80 or
  // more would reach the sign bit. The caller guarantees four bytes at the offset.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void Put(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

bool CueFile::Parse(std::span<const std::uint8_t> bytes, CueFile* out, std::string* error) {
  *out = CueFile{};
  if (bytes.size() < kHeaderSize) {
    *error = "shorter than the 36-byte cue header";
    return false;
  }
  out->enabled = U32(bytes, kFlagAt) != 0;
  // With the flag at 0 the table's offset and size are not even looked at, so bad values there do
  // not fail the load.
  if (!out->enabled) return true;
  const std::uint64_t offset = U32(bytes, kTableAt), size = U32(bytes, kSizeAt);
  if (size % kCueSize != 0) {
    *error = "cue table size " + std::to_string(size) + " is not a whole number of 8-byte cues";
    return false;
  }
  // Testing the offset first keeps the subtraction from wrapping.
  if (offset > bytes.size() || size > bytes.size() - offset) {
    *error =
        "cue table (offset " + std::to_string(offset) + ", " + std::to_string(size) + " bytes) lies outside the file";
    return false;
  }
  out->cues.reserve(static_cast<std::size_t>(size / kCueSize));
  // A 16-byte table at offset 36 gives cues at 36 and 44.
  for (std::uint64_t at = offset; at < offset + size; at += kCueSize)
    out->cues.push_back(Cue{U32(bytes, static_cast<std::size_t>(at)), U32(bytes, static_cast<std::size_t>(at) + 4)});
  return true;
}

std::vector<std::uint8_t> CueFile::Build() const {
  // A disabled file comes out as the bare 36-byte header, even if the cue vector is not empty.
  const std::size_t table = enabled ? cues.size() * kCueSize : 0;
  std::vector<std::uint8_t> out(kHeaderSize + table, 0);
  Put(out, kFlagAt, enabled ? 1 : 0);
  Put(out, kTableAt, enabled ? static_cast<std::uint32_t>(kHeaderSize) : 0);
  Put(out, kSizeAt, static_cast<std::uint32_t>(table));
  for (std::size_t i = 0; enabled && i < cues.size(); ++i) {
    Put(out, kHeaderSize + i * kCueSize, cues[i].code);
    Put(out, kHeaderSize + i * kCueSize + 4, cues[i].position);
  }
  return out;
}

std::string CueFileNameFor(const std::string& music_file) {
  const std::size_t slash = music_file.find_last_of("/\\");
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = music_file.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string::npos || dot <= name) return music_file + ".cds";
  // "music/intro.wav" becomes "music/intro.cds".
  return music_file.substr(0, dot) + ".cds";
}

}  // namespace tympan
