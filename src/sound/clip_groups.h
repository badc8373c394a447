#pragma once
// The clip groups: lists of ids (crowd clips, music tracks) that a situation
// draws from, in turn or at random. The seven crowd groups and the six music
// groups are tables of the game's own; a stoppage reseeds them.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "sound/sound_components.h"

namespace sound {

class ClipGroup {
 public:
  explicit ClipGroup(std::span<const std::uint8_t> ids);
  // Seeds the sound layer's generator and starts the turn at a random place.
  void Reseed(std::uint32_t seed);
  // random: a random id (the calling thread's RuntimeRand); otherwise the next in turn.
  std::uint8_t Pick(bool random);
  std::size_t count() const { return ids_.size(); }
  std::uint32_t index() const { return index_; }
  const std::vector<std::uint8_t>& ids() const { return ids_; }

 private:
  std::vector<std::uint8_t> ids_;
  std::uint32_t index_ = 0;
};

class ClipGroupSet final : public ClipGroups {
 public:
  explicit ClipGroupSet(std::span<const std::span<const std::uint8_t>> groups);
  void Reseed(std::uint32_t group, std::uint32_t seed) override;
  std::uint8_t Pick(std::uint32_t group, bool random) override;
  ClipGroup* group(std::uint32_t g) { return g < groups_.size() ? &groups_[g] : nullptr; }

 private:
  std::vector<ClipGroup> groups_;
};

// The crowd clips, numbered from 1: refclp01-06, ralclp01-09, fruclp01-20,
// ambclp01-27, gooclp01-03 (".wav"), in the folder of "sound/crowd/refclp01.wav".
inline constexpr std::size_t kCrowdClipCount = 65;
// The clip's file name ("refclp01.wav"); empty outside 1 to 65.
std::string CrowdClipFileName(std::uint32_t clip);

// The seven crowd clip groups (clip numbers).
inline constexpr std::uint8_t kCrowdGroup0[] = {1, 2, 3, 4, 5, 6, 26, 27, 39, 42, 43};
inline constexpr std::uint8_t kCrowdGroup1[] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 47, 52, 53, 55, 58};
inline constexpr std::uint8_t kCrowdGroup2[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 28, 29, 30, 31, 32, 33, 34, 35};
inline constexpr std::uint8_t kCrowdGroup3[] = {36, 37, 38, 39, 40, 41, 44, 45, 46, 48, 49, 50,
                                                51, 54, 56, 57, 59, 60, 61, 62, 63, 64, 65};
inline constexpr std::uint8_t kCrowdGroup4[] = {1};
inline constexpr std::uint8_t kCrowdGroup5[] = {63, 64, 65};
inline constexpr std::uint8_t kCrowdGroup6[] = {1};
inline constexpr std::array<std::span<const std::uint8_t>, 7> kCrowdGroups = {
    kCrowdGroup0, kCrowdGroup1, kCrowdGroup2, kCrowdGroup3, kCrowdGroup4, kCrowdGroup5, kCrowdGroup6};

}  // namespace sound
