// The sound layer's miss counter (see the header).
#include "tympan/sound_misses.h"

#include <atomic>

namespace tympan {
namespace {

// Count and last id are separate atomics, so each is exact by itself, but the pair does not change
// as one step.
std::array<std::atomic<std::uint64_t>, kSoundMissKinds> g_counts{};
std::array<std::atomic<std::uint32_t>, kSoundMissKinds> g_last_ids{};

}  // namespace

void CountSoundMiss(SoundMiss kind, std::uint32_t id) {
  const auto k = static_cast<std::size_t>(kind);
  // A value outside the enum is dropped, since it would index past both arrays.
  if (k >= kSoundMissKinds) return;
  g_counts[k].fetch_add(1, std::memory_order_relaxed);
  g_last_ids[k].store(id, std::memory_order_relaxed);
}

SoundMissCounts SoundMisses() {
  SoundMissCounts misses;
  for (std::size_t k = 0; k < kSoundMissKinds; ++k) {
    // A snapshot taken while another thread counts may hold the new count beside the previous id.
    misses.count[k] = g_counts[k].load(std::memory_order_relaxed);
    misses.last_id[k] = g_last_ids[k].load(std::memory_order_relaxed);
  }
  return misses;
}

void ResetSoundMisses() {
  for (std::size_t k = 0; k < kSoundMissKinds; ++k) {
    g_counts[k].store(0, std::memory_order_relaxed);
    g_last_ids[k].store(0, std::memory_order_relaxed);
  }
}

std::string DescribeSoundMisses(const SoundMissCounts& misses) {
  static constexpr const char* kNames[kSoundMissKinds] = {"bank ids", "clips", "tracks", "phrases"};
  std::string text = std::to_string(misses.Total()) + " (";
  for (std::size_t k = 0; k < kSoundMissKinds; ++k) {
    if (k != 0) text += ", ";
    text += std::string(kNames[k]) + " " + std::to_string(misses.count[k]);
    // The count decides and not the id, because 0 is a legal id. Two bank misses, the last on 17,
    // read "2 (bank ids 2 [last 17], clips 0, tracks 0, phrases 0)".
    if (misses.count[k] != 0) text += " [last " + std::to_string(misses.last_id[k]) + "]";
  }
  return text + ")";
}

}  // namespace tympan
