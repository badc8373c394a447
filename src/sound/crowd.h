#pragma once
// The crowd of the arena set: the wave-bank player over the crowd's cue file,
// with the crowd's looping ambience and its scripted reactions (cues), under
// g_lpCrowdBank while the arena set is loaded.
#include <filesystem>
#include <memory>

#include "sound/sound_components.h"

namespace tympan {
class WaveBankPlayer;
}

namespace sound {

class CrowdBank final : public WaveBankPlayer {
 public:
  CrowdBank();
  ~CrowdBank() override;

  std::int32_t Command(std::uint32_t command, std::uint32_t value) override;
  // False, with one log line naming the file and the table that failed, for a
  // file that does not read or is refused; the bank is then empty.
  bool LoadBank(const std::filesystem::path& file) override;
  void Unload() override;
  void Service() override;

  tympan::WaveBankPlayer& player() { return *player_; }

 private:
  std::unique_ptr<tympan::WaveBankPlayer> player_;
};

// load: when no crowd bank exists, creates one, loads "sound\\hockey.crd" and
// sets the crowd volumes (event 195). 0: ends the ambience and the cues, waits
// for the file thread and deletes the bank it made. Always true.
bool LoadCrowd(bool load);

}  // namespace sound
