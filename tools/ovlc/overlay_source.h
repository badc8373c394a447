#pragma once
// The readable source of the overlay layout file and its three directions: build (source
// -> overlay.bin), dump (overlay.bin -> canonical source that builds the same bytes) and
// check (every static string id has a text and every page the game requests exists).
// The source format is described in data/overlays/README.md.
#include <cstdint>
#include <string>
#include <vector>

namespace ovlc {

// Builds the file from the source at `path` (its includes are read beside it). On a fault
// returns false with "file:line: message" in *error.
bool BuildOverlaySource(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error);
// The same from a text already read (`path` names it in messages and anchors includes).
bool BuildOverlayText(const std::string& text, const std::string& path, std::vector<std::uint8_t>* bytes,
                      std::string* error);
// The canonical source of a file; false with a message when the file is damaged.
bool DumpOverlay(const std::vector<std::uint8_t>& bytes, std::string* source, std::string* error);
// Checks a file against a compiled language table: every page usable, every requested page
// present, every static string id found. Problems are appended to *problems, one a line.
bool CheckOverlay(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& language,
                  std::vector<std::string>* problems);

}  // namespace ovlc
