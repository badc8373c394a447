#pragma once
// The AI byte-code image "scripts\SCRIPTS.bin", read whole through the data-file
// locator and held for the play-script interpreter.
#include <cstdint>
#include <span>
#include <vector>

namespace game {

class PlayScriptFile {
 public:
  static constexpr const char* kFileName = "scripts\\SCRIPTS.bin";
  // Larger images are refused: the byte-code of a league is a few kilobytes.
  static constexpr std::int64_t kMaxImageSize = 4 * 1024 * 1024;

  // Reads the file; a missing, oversized or unreadable file gives the built-in image
  // (empty unless one was set) and one log line.
  PlayScriptFile();
  std::span<const std::uint8_t> image() const { return image_; }
  bool loaded_from_file() const { return from_file_; }

  // The image used when the file cannot be read (headless runs before the assembler
  // has built the file).
  static void SetBuiltInImage(std::vector<std::uint8_t> image);
  static const std::vector<std::uint8_t>& BuiltInImage();

 private:
  std::vector<std::uint8_t> image_;
  bool from_file_ = false;
};

}  // namespace game
