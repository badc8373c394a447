#pragma once
// The crowd clips: longer crowd recordings (chants, applause, the referee's
// call) streamed from WAVE files through the clip-player manager, one at a
// time, fading in, fading out at their duration and released 70 ticks later.
#include <cstdint>
#include <filesystem>

#include "sound/sound_components.h"
#include "tympan/io_request.h"

namespace core {
struct TimerNode;
}
namespace tympan {
class ClipVoice;
}

namespace sound {

class CrowdClips final : public CrowdClipPlayer {
 public:
  // Clips are read from the folder (a data name); an empty folder plays nothing.
  explicit CrowdClips(std::filesystem::path directory);
  ~CrowdClips() override;

  bool IsPlaying() const override { return state_ != 0; }
  void Stop() override;
  // A random clip of the crowd group at the volume, fading in over 150 ticks.
  void PlayFromGroup(std::uint32_t group, std::uint16_t volume) override;
  // Clip 1 to 65; fade-in and duration in ticks (0 none); flag 1 to 127 the state while it plays.
  void Play(std::uint32_t clip, std::uint16_t volume, std::uint32_t fade, std::uint32_t duration, std::uint8_t flag);

  std::uint8_t state() const { return state_; }
  tympan::ClipVoice* clip() const { return clip_; }

 private:
  static void OnLoaded(std::uint32_t status, tympan::IoRequest* request);
  static std::int32_t FadeInTask(core::TimerNode* node);
  static std::int32_t FadeOutTask(core::TimerNode* node);
  static std::int32_t ReleaseTask(core::TimerNode* node);
  void CancelTimers();

  std::filesystem::path directory_;
  tympan::ClipVoice* clip_ = nullptr;
  std::uint8_t state_ = 0;  // 0 idle, 1-127 playing, 0xFF fading out
  tympan::IoRequest request_;
  core::TimerNode* stop_timer_ = nullptr;
  core::TimerNode* fade_timer_ = nullptr;
  core::TimerNode* release_timer_ = nullptr;
  std::uint16_t target_ = 0;
  std::int32_t step_ = 0;
  std::uint32_t fade_volume_ = 0;
};

}  // namespace sound
