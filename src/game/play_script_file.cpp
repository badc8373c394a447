/*
 * Loads the byte-code image, checks it and hands it to the machine. The constructor tries the data
 * file first and falls back on the image kept in a function-local static, so a built-in image has
 * to be set before a PlayScriptFile is made. On both paths verification comes before SetImage,
 * since it may empty the image.
 */
#include "game/play_script_file.h"

#include "core/data_files.h"
#include "platform/log.h"

namespace game {

namespace {
std::vector<std::uint8_t>& BuiltIn() {
  static std::vector<std::uint8_t> image;
  return image;
}
}  // namespace

void PlayScriptFile::SetBuiltInImage(std::vector<std::uint8_t> image) { BuiltIn() = std::move(image); }

const std::vector<std::uint8_t>& PlayScriptFile::BuiltInImage() { return BuiltIn(); }

PlayScriptFile::PlayScriptFile() {
  const std::int64_t size = core::DataFileSize(kFileName);
  if (size > 0 && size <= kMaxImageSize) {
    image_.resize(static_cast<std::size_t>(size));
    if (core::ReadDataFileRange(kFileName, image_.data(), 0, image_.size()) == 0) {
      // Set before Verify, whose log line names the source by it.
      from_file_ = true;
      Verify();
      machine_.SetImage(image_);
      return;
    }
  }
  // Replaces whatever a failed read left in the buffer.
  image_ = BuiltIn();
  if (size > kMaxImageSize) {
    platform::LogF("Play scripts: %s is too large (%lld bytes); using the built-in image", kFileName,
                   static_cast<long long>(size));
  } else {
    platform::LogF("Play scripts: cannot read %s; using the built-in image (%zu bytes)", kFileName, image_.size());
  }
  if (!image_.empty()) Verify();
  machine_.SetImage(image_);
}

// The game runs only images that pass the load verification.
void PlayScriptFile::Verify() {
  const PlayScriptVerifyResult result = VerifyPlayScript(image_, PlayScriptVerifyLevel::kLoad);
  if (result.ok()) return;
  const PlayScriptProblem& first = result.problems.front();
  platform::LogF("Play scripts: %s refused at offset %u: %s; computer players keep their behaviour",
                 from_file_ ? kFileName : "the built-in image", first.offset, first.message.c_str());
  image_.clear();
}

}  // namespace game
