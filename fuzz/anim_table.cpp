// Bytes as the players' art file: the bounded chunk walk, then the table loader
// filling a library; every loaded record is picked, looked up by clip and stepped.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "game/anim_library.h"
#include "platform/log.h"

namespace {

std::uint32_t FirstOfRange(std::uint32_t) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (platform::SetLogQuiet(true), true);
  (void)quiet;
  if (size > 1 << 20) return 0;
  // An exact copy, so a read past the end is caught.
  std::unique_ptr<uint8_t[]> image(new uint8_t[size ? size : 1]);
  if (size) std::copy(data, data + size, image.get());
  game::AnimLibrary library;
  library.SetRandomSource(&FirstOfRange);
  game::LoadAnimTable(std::span<const uint8_t>(image.get(), size), library);
  for (int code = 0; code < game::kActionCodeCount; ++code) {
    const game::AnimRecord* record = library.Pick(static_cast<game::ActionCode>(code));
    if (record == nullptr) continue;
    library.FindById(record->clip_index);
    float time = record->first;
    for (int i = 0; i < 4; ++i) record->StepTime(time, record->frame_step);
    record->PhaseToFrame(0.5f);
  }
  return 0;
}
