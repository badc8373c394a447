#pragma once
// The readable source of the AI play scripts and its byte-code: the assembler, the
// disassembler (canonical text with generated labels) and the one-line form of an
// instruction the tracer prints. The language is described in data/scripts/README.md.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/play_script.h"

namespace pscc {

// Assembles a source. Problems go to errors as "file:line: message"; the bytes are
// only meaningful when errors stays empty.
std::vector<std::uint8_t> Assemble(std::string_view text, const std::string& file, std::vector<std::string>& errors);

// The canonical source of an image: every instruction on its own line, targets that
// start an instruction as generated labels (L followed by the offset in hex), tests
// whose skip ends on an instruction as if ... end blocks, and anything the assembler
// could not write back byte for byte as byte lines. Assembling it gives the image.
std::string Disassemble(std::span<const std::uint8_t> image);

// One instruction on one line, targets as hex offsets (the tracer's form).
std::string FormatInstruction(std::span<const std::uint8_t> image, const game::PlayScriptInstruction& in);

}  // namespace pscc
