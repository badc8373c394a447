#pragma once
// The arena's effect components: the fireworks (a group of voices that plays
// the next idle one, so explosions never cut each other off) and the effects of
// contact events (sticks, bodies, the puck on the boards), with the crowd's
// answer to the hardest hits.
#include <array>
#include <cstdint>
#include <vector>

#include "sound/sound_components.h"

namespace tympan {
class BankVoice;
}

namespace sound {

// A voice per sound id; PlayNext plays the first idle one after the last used.
class BankVoiceGroup final : public VoiceGroup {
 public:
  explicit BankVoiceGroup(const std::vector<std::uint32_t>& sound_ids);
  ~BankVoiceGroup() override;
  bool PlayNext() override;

 private:
  std::vector<tympan::BankVoice*> voices_;
  std::uint32_t last_ = 0;
};

// load: the fireworks group (one voice of sound 51) when missing; 0 deletes it.
bool LoadFireworks(bool load);

// What a contact event plays: game event type, the effect, a second effect (0
// none), and the crowd cue for side 0 and side 1 (0 none).
struct ContactRow {
  std::uint32_t type;
  std::uint32_t effect;
  std::uint32_t second_effect;
  std::uint32_t cue_side0;
  std::uint32_t cue_side1;
  bool cue_every_hit;  // otherwise one tick in four
};
inline constexpr std::array<ContactRow, 7> kContactRows = {{
    {75, 64, 0, 122, 123, false},
    {76, 65, 71, 122, 123, false},
    {78, 13, 0, 125, 124, true},
    {83, 63, 0, 0, 0, false},
    {86, 63, 0, 0, 0, false},
    {84, 62, 0, 0, 0, false},
    {85, 62, 0, 0, 0, false},
}};
// Type 66 alternates these two, starting with the first; types 72 and 73 play
// effect 66 and, one tick in four, one of the stick effects.
inline constexpr std::array<std::uint32_t, 2> kAlternatingContact = {72, 67};
inline constexpr std::uint32_t kStickContact = 66;
inline constexpr std::array<std::uint32_t, 4> kStickEffects = {47, 48, 49, 50};

class BankContactEffects final : public ContactEffects {
 public:
  void Play(const core::GameEvent& event) override;

 private:
  bool second_ = false;
};

// The contact effects, installed as g_ContactEffects at start-up (unless one is
// installed already) and removed at shutdown.
void InstallContactEffects(bool install);

}  // namespace sound
