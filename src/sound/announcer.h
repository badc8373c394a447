#pragma once
// Speech in the arena: the speech player with its two voices (the announcer's
// and the colour commentary's), and the public-address announcer, which turns
// the dispatcher's requests into lists of phrases (team names, jersey numbers,
// player names, penalty names, times and fixed lines), waits for its start time
// and for the music, speaks them on its voice and queues what comes meanwhile.
// At each game start it writes the game's speech cache: the names of the two
// teams' players, taken from the large name archive.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sound/sound_components.h"
#include "tympan/vivedaz.h"

namespace core {
struct TimerNode;
}

namespace sound {

// g_SoundError when the speech archives or voices fail.
inline constexpr std::uint8_t kSoundSpeechFailed = 7;

// The speech player and its voices while the arena set has speech.
extern tympan::Vivedaz* g_lpVivEdaz;
extern tympan::SpeechVoice* g_lpAnnVoice;
extern tympan::SpeechVoice* g_lpComVoice;

// The archives, as data names.
inline constexpr const char* kAnnouncerArchive = "sound/qsann0.anc";
inline constexpr const char* kCommentaryArchive = "sound/qscom0.anc";
inline constexpr const char* kNameArchive = "sound/qsann1.anc";

// Player names are phrases 1 to 2435 (excited set: + 2435).
inline constexpr std::uint32_t kSpeechIdLimit = 2436;

// What a request's phrases depend on besides its words.
struct AnnouncerContext {
  std::uint32_t core_ticks = 0;  // bit 0 picks one of the two goal-time openings
  std::int32_t period = 0;       // the game controller's period number
  bool season = false;           // a season game: period 4 is overtime
};
AnnouncerContext CurrentAnnouncerContext();

// The phrase ids a request speaks, in order. Kinds 7 and 9 speak nothing (an
// empty list); kind 10 and kinds outside 1-11 are not requests (nullopt).
std::optional<std::vector<std::uint16_t>> AnnouncerPhrases(const AnnouncerRequest& request,
                                                           const AnnouncerContext& context);
// The phrases of a time: minutes m and seconds x.
std::vector<std::uint16_t> TimePhrases(std::uint32_t minutes, std::uint32_t seconds);

class SpeechAnnouncer final : public AnnouncerSequencer {
 public:
  static constexpr std::uint8_t kIdle = 0, kSpeaking = 1, kScheduledFading = 253, kScheduledWaiting = 254;
  static constexpr std::size_t kPhraseSlots = 15;
  static constexpr std::size_t kRingEntries = 20;
  static constexpr std::uint32_t kPollFirst = 60, kPollEvery = 20, kStartEvery = 20;
  static constexpr std::uint32_t kMusicFadeMs = 1000;

  SpeechAnnouncer();
  ~SpeechAnnouncer() override;

  bool IsIdle() const override { return state_ == kIdle; }
  bool LetsMusicStart() const override { return state_ == kIdle || state_ == kScheduledWaiting; }
  void Play(const AnnouncerRequest& request, std::uint32_t delay, std::uint32_t flag) override;
  // Keeps a copy of the request; a full ring drops it.
  void Queue(const AnnouncerRequest& request, std::uint32_t delay, std::uint32_t flag) override;
  void Flush() override;
  void Stop() override;
  void Pause() override;
  void Resume() override;
  void SetVolume(std::uint16_t volume) override;

  void SetVoice(tympan::SpeechVoice* voice) { voice_ = voice; }
  void SetFinishedCallback(void (*callback)(std::uint32_t)) { finished_ = callback; }
  void CancelTimers();
  // Writes the game's cache from the name archive into folder; the result of
  // the speech player's cache build (-1 without one).
  std::int32_t BuildGameCache(const std::string& name_archive, const std::string& folder);
  // The cache's phrase list for the two match teams, sorted.
  static std::vector<std::uint16_t> GamePhraseList();

  std::uint8_t state() const { return state_; }
  std::uint16_t volume() const { return volume_; }
  bool interrupted() const { return interrupted_; }
  std::size_t queued() const { return (write_ + kRingEntries - read_) % kRingEntries; }
  std::int32_t start_time() const { return start_time_; }

 private:
  struct RingEntry {
    AnnouncerRequest request;
    std::uint32_t delay = 0;
    std::uint32_t flag = 0;
  };
  static std::int32_t DelayedStartTask(core::TimerNode* node);
  static std::int32_t PollTask(core::TimerNode* node);
  void StartNow();
  static bool MusicPlaying();

  std::uint8_t state_ = kIdle;
  std::uint16_t volume_ = 36000;
  core::TimerNode* poll_timer_ = nullptr;
  core::TimerNode* start_timer_ = nullptr;
  std::array<tympan::PhraseSlot, kPhraseSlots> phrases_{};
  std::uint8_t write_ = 0, read_ = 0;
  std::array<RingEntry, kRingEntries> ring_{};
  void (*finished_)(std::uint32_t) = nullptr;
  tympan::SpeechVoice* voice_ = nullptr;
  bool interrupted_ = false;
  bool speaking_ = false;  // the request has phrases
  std::uint32_t kind_ = 0;
  std::int32_t start_time_ = 0;
};

// The user's folder for the speech cache: $XDG_CACHE_HOME/glacier/temp, else
// ~/.cache/glacier/temp; empty when neither is known.
std::filesystem::path SpeechCacheFolder();

// load: the speech player over the announcer's and the commentary's archives
// and its two voices (error 7 and false when they fail); 0 destroys them.
bool LoadVivedaz(bool load);
// load: the announcer on the announcer's voice, and the game's speech cache
// written into the cache folder (created 0700); 0 stops and deletes it.
bool LoadAnnouncer(bool load);

}  // namespace sound
