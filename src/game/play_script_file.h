#pragma once
// The AI byte-code image "scripts\SCRIPTS.bin", read whole through the data-file
// locator, verified, and held with the match's play-script machine.
#include <cstdint>
#include <span>
#include <vector>

#include "game/play_script.h"

namespace game {

class PlayScriptFile {
 public:
  static constexpr const char* kFileName = "scripts\\SCRIPTS.bin";
  // Larger images are refused: the byte-code of a league is a few kilobytes.
  static constexpr std::int64_t kMaxImageSize = 4 * 1024 * 1024;

  // Reads the file; a missing, oversized or unreadable file gives the built-in image
  // (empty unless one was set) and one log line. An image the load verification
  // refuses is dropped (empty) with one log line naming its first problem; runs over
  // an empty image end at once.
  PlayScriptFile();
  PlayScriptFile(const PlayScriptFile&) = delete;
  PlayScriptFile& operator=(const PlayScriptFile&) = delete;

  std::span<const std::uint8_t> image() const { return image_; }
  bool loaded_from_file() const { return from_file_; }
  // The match's machine over the image; it keeps the hysteresis offsets of the match.
  PlayScriptMachine& machine() { return machine_; }

  // The image used when the file cannot be read (headless runs before the assembler
  // has built the file).
  static void SetBuiltInImage(std::vector<std::uint8_t> image);
  static const std::vector<std::uint8_t>& BuiltInImage();

 private:
  void Verify();

  std::vector<std::uint8_t> image_;
  bool from_file_ = false;
  PlayScriptMachine machine_;
};

}  // namespace game
