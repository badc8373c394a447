#pragma once
// The music player: streamed music tracks through the set's stream player. The
// front end plays its four pieces in a shuffled order while music is on; in a
// match single pieces are chosen from groups by the situation, always giving
// way to the announcer.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "sound/sound_components.h"

namespace core {
struct TimerNode;
}

namespace sound {

// The front end's tracks (1-based in the order) in the folder of "sound/dorch02.wav".
inline constexpr std::array<std::string_view, 4> kFrontEndTracks = {"DORCH02.wav", "DRock56.wav", "GOrch37.wav",
                                                                    "ERock57.wav"};
inline constexpr std::uint8_t kFrontEndOrder[] = {1, 2, 3, 4};
// The arena's 52 tracks in the folder of "sound/music/Music11.wav".
inline constexpr std::array<std::string_view, 52> kArenaTracks = {
    "Music11.wav", "Music26.wav", "Music31.wav", "Music41.wav", "Music01.wav", "Music11.wav", "Music14.wav",
    "Music19.wav", "Music24.wav", "Music26.wav", "Music31.wav", "Music41.wav", "Music01.wav", "Music45.wav",
    "Music02.wav", "Music03.wav", "Music04.wav", "Music05.wav", "Music10.wav", "Music13.wav", "Music16.wav",
    "Music17.wav", "Music18.wav", "Music20.wav", "Music23.wav", "Music34.wav", "Music36.wav", "Music40.wav",
    "Music43.wav", "Music06.wav", "Music07.wav", "Music08.wav", "Music09.wav", "Music21.wav", "Music22.wav",
    "Music27.wav", "Music28.wav", "Music29.wav", "Music30.wav", "Music33.wav", "Music35.wav", "Music37.wav",
    "Music38.wav", "Music39.wav", "Music44.wav", "Music43.wav", "Music42.wav", "Music12.wav", "Music25.wav",
    "Music46.wav", "music47.wav", "Music32.wav"};
// The six music groups (arena track numbers): 0 after a home goal, 1 at a
// stoppage and most reactions, 2 after a quiet spell, 3 unused, 4 and 5 two reactions.
inline constexpr std::uint8_t kMusicGroup0[] = {6, 7, 8, 9, 10, 11, 12, 13, 14};
inline constexpr std::uint8_t kMusicGroup1[] = {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                                32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47};
inline constexpr std::uint8_t kMusicGroup2[] = {1, 2, 3, 4, 5};
inline constexpr std::uint8_t kMusicGroup4[] = {48, 49, 50, 51};
inline constexpr std::uint8_t kMusicGroup5[] = {52};
inline constexpr std::array<std::span<const std::uint8_t>, 6> kMusicGroups = {kMusicGroup0, kMusicGroup1, kMusicGroup2,
                                                                              kMusicGroup1, kMusicGroup4, kMusicGroup5};

class StreamMusicPlayer final : public MusicPlayer {
 public:
  static constexpr std::size_t kMaxOrder = 50;

  // Track names are looked up in the folder (a data name; empty: no track opens).
  StreamMusicPlayer(std::span<const std::string_view> names, std::filesystem::path directory);
  ~StreamMusicPlayer() override;

  bool IsPlaying() const override { return state_ != 0; }
  // Track 0 the next of the play order, else the 1-based track; stop_time ticks (0 none).
  void Play(std::uint32_t track, std::uint32_t stop_time, bool continue_after) override;
  void Stop() override;
  void FadeOut(std::uint32_t ms) override;
  void SetVolume(std::uint16_t volume) override;

  // Copies the order (up to a 0 or 50 tracks) and starts it at a random place.
  void SetOrder(std::span<const std::uint8_t> order);
  std::uint8_t NextInOrder();
  void SetFinishedCallback(void (*callback)(std::uint32_t)) { finished_ = callback; }

  std::uint8_t state() const { return state_; }
  std::uint8_t current_track() const { return current_; }
  std::uint16_t volume() const { return volume_; }
  // The tracks asked of the stream player so far (a count for tests and logs).
  std::uint32_t attempts() const { return attempts_; }

 private:
  static void OnStreamEvent(std::uint32_t code, void* context);
  static std::int32_t MusicStopTask(core::TimerNode* node);
  void ApplyVolume();
  // Starts the current track; false (the player idle) when the stream refuses it.
  bool Start();
  void CancelStopTimer();

  std::vector<std::string_view> names_;
  std::filesystem::path directory_;
  std::array<std::uint8_t, kMaxOrder> order_{};
  std::uint8_t order_count_ = 0, order_position_ = 0, last_track_ = 0xFF;
  std::uint8_t state_ = 0;  // 0 idle, 1 playing, 0xFF fading out
  bool continue_ = false;
  std::uint16_t volume_ = 40000;
  void (*finished_)(std::uint32_t) = nullptr;
  core::TimerNode* stop_timer_ = nullptr;
  std::uint8_t current_ = 0;
  std::uint32_t stop_time_ = 0;
  bool started_ = false;               // the current track reported 2
  std::uint32_t failed_in_a_row_ = 0;  // tracks of the order that did not open, one after another
  std::uint32_t attempts_ = 0;
};

// load: the set's music player (front end: its four tracks in a shuffled
// order; arena: the 52 tracks, their groups and the finished report) when the
// stream player exists; 0 stops and deletes it and the groups.
bool LoadMusicPlayer(bool load, bool front_end);

}  // namespace sound
