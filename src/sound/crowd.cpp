/*
 * Wraps a wave bank player as the crowd bank and sets up or tears down the crowd's sound globals.
 * LoadCrowd, under the sound lock, first retires the bank it made earlier; it then either frees
 * its clips and groups too, or fills in whichever globals are empty and sends the starting events.
 * Objects installed by other code are used but not deleted.
 */
#include "sound/crowd.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "core/game_setup.h"
#include "core/timer_wheel.h"
#include "platform/log.h"
#include "sound/clip_groups.h"
#include "sound/crowd_clips.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "tympan/io_service.h"
#include "tympan/wave_bank_player.h"

namespace sound {

CrowdBank::CrowdBank() : player_(std::make_unique<tympan::WaveBankPlayer>()) {}
CrowdBank::~CrowdBank() = default;

std::int32_t CrowdBank::Command(std::uint32_t command, std::uint32_t value) { return player_->Command(command, value); }

bool CrowdBank::LoadBank(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  // Stream-buffer iterators leave the stream's state alone, so this catches a failed open; an
  // empty file still reaches the player, as zero bytes.
  if (!in.good() && !in.eof()) {
    error = "it does not read";
  } else if (player_->LoadBank(bytes, &error) == 0) {
    return true;
  }
  platform::LogF("sound: the crowd bank %s was refused: %s", file.string().c_str(), error.c_str());
  return false;
}

void CrowdBank::Unload() { player_->Unload(); }

void CrowdBank::Service() { player_->Service(); }

namespace {
// The bank LoadCrowd made; a bank installed from elsewhere is left to its installer.
CrowdBank* g_made_crowd = nullptr;
CrowdClips* g_made_clips = nullptr;
ClipGroupSet* g_made_groups = nullptr;
}  // namespace

bool LoadCrowd(bool load) {
  std::lock_guard lock(core::g_SoundLock);
  if (g_made_crowd) {
    // These events go out only while this bank is the installed one, and before the global is
    // cleared.
    if (g_lpCrowdBank == g_made_crowd) {
      DispatchSoundEvent(195, 5);
      DispatchSoundEvent(195, 1);
    }
    g_made_crowd->Command(tympan::WaveBankPlayer::kAmbienceOff, 0);
    g_made_crowd->Unload();
    // The bank's file work ends before it goes: the file thread finishes what is
    // queued while every level of the sound lock is left.
    if (g_IoService && g_IoService->running()) g_IoService->Flush();
    if (g_lpCrowdBank == g_made_crowd) g_lpCrowdBank = nullptr;
    delete g_made_crowd;
    g_made_crowd = nullptr;
  }
  if (!load) {
    // Clears the global only if it holds our object, so a foreign one survives.
    if (pCrowdClips == g_made_clips) pCrowdClips = nullptr;
    delete g_made_clips;  // stops its clip and releases it
    g_made_clips = nullptr;
    if (pCrowdGroups == g_made_groups) pCrowdGroups = nullptr;
    delete g_made_groups;
    g_made_groups = nullptr;
    return true;
  }
  // Clips and groups outlive a reload: a second LoadCrowd(true) replaces only the bank.
  if (!pCrowdClips) {
    if (!pCrowdGroups) pCrowdGroups = g_made_groups = new ClipGroupSet(kCrowdGroups);
    g_CrowdGroupIndex = 3;
    pCrowdClips = g_made_clips = new CrowdClips(LocateDataDir("sound\\crowd\\refclp01.wav", "refclp01.wav"));
  }
  // Our own bank is gone by now, so a non-null pointer here is someone else's.
  if (g_lpCrowdBank) return true;
  g_made_crowd = new CrowdBank();
  g_made_crowd->player().ClearAmbienceLevel();
  g_lpCrowdBank = g_made_crowd;
  const std::uint32_t volume = core::g_GameSetup ? core::g_GameSetup->crowd_volume : 0;
  DispatchSoundEvent(195, 0);
  DispatchSoundEvent(195, 2);
  DispatchSoundEvent(195, 6, volume);
  DispatchSoundEvent(195, 7, volume);
  return true;
}

}  // namespace sound
