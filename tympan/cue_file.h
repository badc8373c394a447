#pragma once
// CueFile: a music file's companion cue list (".cds"): event codes the stream
// player reports when the play position reaches their byte positions in the
// stream's PCM data. Little-endian; bytes 0-23 unused, 24 the cue flag (0: no
// cues), 28 the cue table's offset, 32 its size in bytes (8 a cue: u32 code,
// u32 position). The file is outside input: every field is checked against it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tympan {

struct Cue {
  std::uint32_t code = 0;
  std::uint32_t position = 0;  // PCM bytes from the stream's start
  bool operator==(const Cue&) const = default;
};

struct CueFile {
  static constexpr std::size_t kHeaderSize = 36;
  static constexpr std::size_t kFlagAt = 24, kTableAt = 28, kSizeAt = 32, kCueSize = 8;

  bool enabled = false;   // the cue flag
  std::vector<Cue> cues;  // in table order; empty when the flag is 0

  // False with a reason for a file too short, a table outside the file or a
  // table size that is not whole cues.
  static bool Parse(std::span<const std::uint8_t> bytes, CueFile* out, std::string* error);
  // The header, then the table right after it (flag 0 writes no table).
  std::vector<std::uint8_t> Build() const;
};

// The cue file the stream player looks for beside a music file: the extension of
// the last path component replaced by ".cds" (appended when it has none); dots in
// folder names ("./sound", "~/.local") are left alone.
std::string CueFileNameFor(const std::string& music_file);

}  // namespace tympan
