/*
 * Picks clip ids from groups, in turn or at random, and turns crowd clip numbers into file names.
 * ClipGroupSet passes each call to the group asked for and answers 0 for an unknown one.
 */
#include "sound/clip_groups.h"

#include <cstdio>
#include <string>

#include "core/runtime_rand.h"
#include "sound/sound_dispatcher.h"

namespace sound {

ClipGroup::ClipGroup(std::span<const std::uint8_t> ids) : ids_(ids.begin(), ids.end()) {}

void ClipGroup::Reseed(std::uint32_t seed) {
  SeedSoundRandom(seed);
  index_ = SoundRandomRange(static_cast<std::uint32_t>(ids_.size())) & 0xFF;
}

std::uint8_t ClipGroup::Pick(bool random) {
  if (ids_.empty()) return 0;
  // The index stays on the random pick, so a following pick in turn gives the same id once more.
  if (random) {
    index_ = core::RuntimeRand::ThisThread().Next() % ids_.size();
    return ids_[index_];
  }
  if (index_ >= ids_.size()) index_ = 0;
  return ids_[index_++];
}

ClipGroupSet::ClipGroupSet(std::span<const std::span<const std::uint8_t>> groups) {
  for (const auto& ids : groups) groups_.emplace_back(ids);
}

void ClipGroupSet::Reseed(std::uint32_t group, std::uint32_t seed) {
  if (group < groups_.size()) groups_[group].Reseed(seed);
}

std::uint8_t ClipGroupSet::Pick(std::uint32_t group, bool random) {
  return group < groups_.size() ? groups_[group].Pick(random) : 0;
}

std::string CrowdClipFileName(std::uint32_t clip) {
  struct Range {
    const char* stem;
    std::uint32_t first, last;
  };
  // Numbering restarts in each range: clip 17 is in the range from 16, so 17 - 16 + 1 gives
  // "fruclp02.wav".
  static constexpr Range kRanges[] = {
      {"refclp", 1, 6}, {"ralclp", 7, 15}, {"fruclp", 16, 35}, {"ambclp", 36, 62}, {"gooclp", 63, 65}};
  for (const Range& r : kRanges) {
    if (clip < r.first || clip > r.last) continue;
    char name[16];
    std::snprintf(name, sizeof name, "%s%02u.wav", r.stem, clip - r.first + 1);
    return name;
  }
  return {};
}

}  // namespace sound
