#pragma once
// The players and components the dispatcher drives: crowd bank, rink ambience,
// music, announcer, colour commentary, crowd clips, fireworks, clip groups, the
// sound layer's timed tasks and the contact effects. Each is one small
// interface with the operations the dispatcher calls; its global stays null
// until its component is loaded, and every user tests it.
#include <array>
#include <cstdint>
#include <filesystem>

namespace core {
class GameEvent;
}

namespace sound {

// The shared request record the announcer speaks from: word 0 the kind (1 to
// 11), words 1 to 7 by kind (side, team index, jersey number, speech id, ...).
struct AnnouncerRequest {
  static constexpr std::uint32_t kGoal = 1, kAssists = 2, kPenalty = 3, kGoalTime = 4, kPenaltyTime = 5,
                                 kPlayerCall = 6, kFixedLine = 8, kGoalieCall = 9, kGamePhase = 11;
  std::array<std::uint32_t, 8> words{};
  std::uint32_t kind() const { return words[0]; }
};

class WaveBankPlayer {
 public:
  virtual ~WaveBankPlayer() = default;
  virtual std::int32_t Command(std::uint32_t command, std::uint32_t value) = 0;
  virtual bool LoadBank(const std::filesystem::path& file) = 0;
  virtual void Unload() = 0;
  // One 16 ms tick (the cues and the ambience).
  virtual void Service() {}
};

class RinkAmbience {
 public:
  virtual ~RinkAmbience() = default;
  virtual void Start(std::uint32_t fade_in_ms) = 0;
  virtual void Stop() = 0;
  virtual void SetVolume(std::uint16_t volume) = 0;  // stored; used at the next fade or start
  virtual void FadeVolume(std::uint16_t volume, std::uint32_t ms) = 0;
  virtual void SetMode(std::uint8_t mode) = 0;
};

class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;
  virtual bool IsPlaying() const = 0;
  virtual void Play(std::uint32_t track, std::uint32_t stop_time, bool continue_after) = 0;
  virtual void Stop() = 0;
  virtual void FadeOut(std::uint32_t ms) = 0;
  virtual void SetVolume(std::uint16_t volume) = 0;
};

class AnnouncerSequencer {
 public:
  virtual ~AnnouncerSequencer() = default;
  virtual bool IsIdle() const = 0;
  // Whether a piece of music may start now: not while the announcer speaks or is
  // due to fade the music for its line. A line waiting for the music to end (a
  // goal call held back by its delay) lets the goal music play first.
  virtual bool LetsMusicStart() const = 0;
  virtual void Play(const AnnouncerRequest& request, std::uint32_t delay, std::uint32_t flag) = 0;
  virtual void Queue(const AnnouncerRequest& request, std::uint32_t delay, std::uint32_t flag) = 0;
  virtual void Flush() = 0;
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void SetVolume(std::uint16_t volume) = 0;
};

class CommentaryPlayer {
 public:
  virtual ~CommentaryPlayer() = default;
  virtual bool IsBusy() const = 0;
  virtual void Play(std::uint32_t phrase, std::uint32_t priority) = 0;
  virtual void Stop() = 0;
  virtual void SetVolume(std::uint16_t volume) = 0;
};

// The colour commentary's sequencer, told when its phrase has been spoken.
class CommentaryListener {
 public:
  virtual ~CommentaryListener() = default;
  virtual void OnSpeechFinished() = 0;
};

class CrowdClipPlayer {
 public:
  virtual ~CrowdClipPlayer() = default;
  virtual bool IsPlaying() const = 0;
  virtual void Stop() = 0;
  // Plays a clip picked from the crowd clip group at the volume.
  virtual void PlayFromGroup(std::uint32_t group, std::uint16_t volume) = 0;
};

class VoiceGroup {
 public:
  virtual ~VoiceGroup() = default;
  virtual bool PlayNext() = 0;
};

// The six music groups and seven crowd groups: reseeded at stoppages.
class ClipGroups {
 public:
  static constexpr std::uint32_t kMusicGroups = 6, kCrowdGroups = 7;
  virtual ~ClipGroups() = default;
  virtual void Reseed(std::uint32_t group, std::uint32_t seed) = 0;
  // The next id of the group (random: a random one); 0 for a group that does not exist.
  virtual std::uint8_t Pick(std::uint32_t /*group*/, bool /*random*/) { return 0; }
};

// The sound layer's timed tasks on the main timer wheel.
enum class SoundTask : std::uint8_t { kSoundClock, kRinkMusicRetry, kCrowdClip, kReactionEffect, kDelayRinkmusic };
class SoundTasks {
 public:
  virtual ~SoundTasks() = default;
  virtual bool IsPending(SoundTask task) const = 0;
  // Schedules the task after `delay` ticks; `argument` is the music group of a rink-music start.
  virtual void Schedule(SoundTask task, std::uint32_t delay, std::uint32_t argument) = 0;
  virtual void Cancel(SoundTask task) = 0;
  virtual void CancelAll() = 0;  // CancelSoundTasks
};

class ContactEffects {
 public:
  virtual ~ContactEffects() = default;
  virtual void Play(const core::GameEvent& event) = 0;
};

// Null until their component loads.
extern WaveBankPlayer* g_lpCrowdBank;
extern RinkAmbience* pRink;
extern MusicPlayer* g_lpMusicPlayer;
extern AnnouncerSequencer* pAnnouncer;
extern CommentaryPlayer* pCommentary;
extern CommentaryListener* pColourCommentary;
extern CrowdClipPlayer* pCrowdClips;
extern VoiceGroup* pExplodeVoices;
extern ClipGroups* pMusicGroups;
extern ClipGroups* pCrowdGroups;
extern SoundTasks* g_SoundTasks;
extern ContactEffects* g_ContactEffects;

// A speech component reports its end: 7 the commentary (tells the colour
// commentary), 8 the announcer (posts game event 185), 9 the music.
void SoundComponentFinished(std::uint32_t code);

}  // namespace sound
