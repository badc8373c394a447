#pragma once
// The sound layer's miss counter: every request it could not serve (a bank id
// with no sample, a clip or a music track that does not open, a phrase no
// archive holds) is counted by kind, so a tool can tell a complete sound data
// set from one that quietly drops sounds. The counts are process-wide and
// thread-safe; the last id of each kind is kept to name it.
#include <array>
#include <cstdint>
#include <string>

namespace tympan {

enum class SoundMiss : std::uint8_t { kBankId, kClip, kTrack, kPhrase };
inline constexpr std::size_t kSoundMissKinds = 4;

struct SoundMissCounts {
  std::array<std::uint64_t, kSoundMissKinds> count{};
  std::array<std::uint32_t, kSoundMissKinds> last_id{};
  std::uint64_t Total() const { return count[0] + count[1] + count[2] + count[3]; }
};

// Counts one unserved request of the kind; `id` is the bank id, the phrase id,
// or the clip's or track's number (0 when it has none).
void CountSoundMiss(SoundMiss kind, std::uint32_t id);
SoundMissCounts SoundMisses();
// Puts every count back to zero (a tool at its start, a test around itself).
void ResetSoundMisses();
// "N (bank ids A, clips B, tracks C, phrases D)", the last id of a kind in brackets.
std::string DescribeSoundMisses(const SoundMissCounts& misses);

}  // namespace tympan
