/*
 * Plays the arena's fireworks and the effects of contact events, with the crowd's answer to some
 * hits. BankVoiceGroup goes round its voices for an idle one, while BankContactEffects looks the
 * event type up and sends effects to the effect player and cues to the crowd bank. The load
 * functions install one object of each under g_SoundLock and delete only what they made.
 */
#include "sound/arena_effects.h"

#include <algorithm>
#include <mutex>

#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/timer_wheel.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "tympan/effect_player.h"
#include "tympan/sound_voice.h"

namespace sound {

namespace {
constexpr std::uint32_t kFireworksSound = 51;
constexpr std::uint32_t kAlternatingType = 66;
BankVoiceGroup* g_made_fireworks = nullptr;
BankContactEffects* g_made_contacts = nullptr;

// A voice asked to start but not yet playing counts as busy, so a second request does not take it
// again.
bool Busy(const tympan::SoundVoice* voice) {
  return voice->state == tympan::kVoiceStartRequested || voice->state == tympan::kVoicePlaying;
}
}  // namespace

BankVoiceGroup::BankVoiceGroup(const std::vector<std::uint32_t>& sound_ids) {
  for (const std::uint32_t id : sound_ids) voices_.push_back(new tympan::BankVoice(id));
}

BankVoiceGroup::~BankVoiceGroup() {
  for (tympan::BankVoice* voice : voices_) {
    voice->Stop();
    delete voice;
  }
}

// Starts behind the voice used last: with three voices and last_ 2 it tries 0, 1, 2. An empty
// group never enters the loop, so nothing is divided by zero.
bool BankVoiceGroup::PlayNext() {
  const auto count = static_cast<std::uint32_t>(voices_.size());
  for (std::uint32_t tries = 0; tries < count; ++tries) {
    last_ = (last_ + 1) % count;
    tympan::BankVoice* voice = voices_[last_];
    if (Busy(voice)) continue;
    voice->Play();
    return true;
  }
  return false;
}

bool LoadFireworks(bool load) {
  std::lock_guard lock(core::g_SoundLock);
  if (load) {
    if (!pExplodeVoices) pExplodeVoices = g_made_fireworks = new BankVoiceGroup({kFireworksSound});
    return true;
  }
  if (pExplodeVoices == g_made_fireworks) pExplodeVoices = nullptr;
  delete g_made_fireworks;
  g_made_fireworks = nullptr;
  return true;
}

void BankContactEffects::Play(const core::GameEvent& event) {
  const core::GameSetup* setup = core::g_GameSetup;
  if (!setup || !setup->arena_fx_on || !g_lpEffectPlr) return;
  const auto volume = static_cast<std::uint16_t>(std::min<std::uint32_t>(setup->arena_fx_volume, 65535));
  const auto effect = [&](std::uint32_t id) { g_lpEffectPlr->PlayWithVolume(id, volume, 0); };
  // True on ticks 2, 6, 10 and so on.
  const bool every_fourth = core::g_CoreTicks.load() % 4 == 2;
  if (event.type == kAlternatingType) {
    effect(kAlternatingContact[second_ ? 1 : 0]);
    second_ = !second_;
    return;
  }
  if (event.type == 72 || event.type == 73) {
    effect(kStickContact);
    if (every_fourth) effect(kStickEffects[SoundRandomRange(kStickEffects.size())]);
    return;
  }
  const auto row = std::find_if(kContactRows.begin(), kContactRows.end(),
                                [&](const ContactRow& r) { return r.type == event.type; });
  if (row == kContactRows.end()) return;
  effect(row->effect);
  if (row->second_effect) effect(row->second_effect);
  if (!row->cue_side0 || !setup->crowd_on || !g_lpCrowdBank) return;
  // An even team gets the side 0 cue. Type 78 cues the crowd on each hit, types 75 and 76 only on
  // the fourth tick.
  if (row->cue_every_hit || every_fourth) g_lpCrowdBank->Command((event.team & 1) == 0 ? row->cue_side0 : row->cue_side1, 0);
}

void InstallContactEffects(bool install) {
  std::lock_guard lock(core::g_SoundLock);
  if (install) {
    if (!g_ContactEffects) g_ContactEffects = g_made_contacts = new BankContactEffects();
    return;
  }
  // A component installed from elsewhere stays in place.
  if (g_ContactEffects == g_made_contacts) g_ContactEffects = nullptr;
  delete g_made_contacts;
  g_made_contacts = nullptr;
}

}  // namespace sound
