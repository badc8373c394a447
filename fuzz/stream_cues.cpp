// Bytes as a music track's cue file: a file the reader accepts builds again into
// a file that reads back with the same flag and cues.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "tympan/cue_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tympan::CueFile file;
  std::string error;
  if (!tympan::CueFile::Parse(std::span<const std::uint8_t>(data, size), &file, &error)) return 0;
  if (file.cues.size() * tympan::CueFile::kCueSize > size) std::abort();  // never more cues than bytes
  const std::vector<std::uint8_t> rebuilt = file.Build();
  tympan::CueFile again;
  if (!tympan::CueFile::Parse(rebuilt, &again, &error) || again.enabled != file.enabled || again.cues != file.cues)
    std::abort();
  return 0;
}
