#pragma once
// The director's readable script source (data/scripts/README.md) and its image: the
// assembler, the disassembler (canonical source that assembles to the same bytes) and
// the tracer that steps a sequence against a recording bus.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace dirasm {

// Source text -> image; false with "path:line: message" in *error.
bool Assemble(const std::string& text, const std::string& path, std::vector<std::uint8_t>* image, std::string* error);
// Image -> canonical source; false with a message when the header is unreadable.
bool Disassemble(const std::vector<std::uint8_t>& image, std::string* source, std::string* error);
// The camera mode names requested by the image (camera requests 126 by hash) that the
// camera database in `camera_dir` lacks, one line each; a message when it cannot load.
std::vector<std::string> MissingCameraModes(const std::vector<std::uint8_t>& image, const std::string& camera_dir);

struct TracedEvent {
  int frame;
  std::uint32_t type;
};
// Runs one sequence on a base player (a timed player for the story set-ups), delivering
// `events` on their frames, and prints every posted event and state change.
bool Trace(const std::vector<std::uint8_t>& image, const std::string& sequence, const std::vector<TracedEvent>& events,
           std::ostream& out, std::string* error);

}  // namespace dirasm
