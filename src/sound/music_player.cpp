/*
 * Plays music tracks through the shared stream g_lpCDBuf and makes or deletes the loaded set's
 * player. Play chooses a track and Start opens it; the stream answers through OnStreamEvent, which
 * on a close starts the next track of the order or goes idle and reports the end. state_ tells how
 * to read that close: at 1 the music is still wanted, at 0 or 0xFF it was stopped or faded on
 * purpose.
 */
#include "sound/music_player.h"

#include <algorithm>
#include <mutex>

#include "core/game_setup.h"
#include "core/timer_wheel.h"
#include "platform/log.h"
#include "sound/clip_groups.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "tympan/cd_stream_player.h"
#include "tympan/sound_misses.h"
#include "tympan/sound_voice.h"

namespace sound {

namespace {
constexpr std::uint16_t kStopFadeMs = 1000;
// The code by which SoundComponentFinished knows the music.
constexpr std::uint32_t kMusicFinished = 9;
}  // namespace

StreamMusicPlayer::StreamMusicPlayer(std::span<const std::string_view> names, std::filesystem::path directory)
    : names_(names.begin(), names.end()), directory_(std::move(directory)) {}

StreamMusicPlayer::~StreamMusicPlayer() {
  std::lock_guard lock(core::g_SoundLock);
  CancelStopTimer();
}

void StreamMusicPlayer::CancelStopTimer() {
  if (stop_timer_) core::g_MainTimerWheel.Cancel(stop_timer_);
  stop_timer_ = nullptr;
}

// Only the starting place is random; the tracks then follow in the order given. An empty order
// leaves the count at 0, which NextInOrder tests.
void StreamMusicPlayer::SetOrder(std::span<const std::uint8_t> order) {
  order_count_ = 0;
  for (const std::uint8_t track : order) {
    if (track == 0 || order_count_ == kMaxOrder) break;
    order_[order_count_++] = track;
  }
  order_position_ = static_cast<std::uint8_t>(SoundRandomRange(order_count_));
}

// Turns the 1-based entry into an index and wraps at the end. With the order 1, 2, 3, 4 at
// position 3 it returns 3, and the next call starts over and returns 0.
std::uint8_t StreamMusicPlayer::NextInOrder() {
  if (order_count_ == 0) return 0;
  if (order_position_ >= order_count_) order_position_ = 0;
  return static_cast<std::uint8_t>(order_[order_position_++] - 1);
}

void StreamMusicPlayer::ApplyVolume() {
  if (g_lpCDBuf && g_lpCDBuf->voice()) g_lpCDBuf->voice()->SetVolumePan(volume_, 0);
}

void StreamMusicPlayer::SetVolume(std::uint16_t volume) {
  std::lock_guard lock(core::g_SoundLock);
  volume_ = volume;
  if (state_ != 0) ApplyVolume();
}

void StreamMusicPlayer::Play(std::uint32_t track, std::uint32_t stop_time, bool continue_after) {
  std::lock_guard lock(core::g_SoundLock);
  // Leaves before anything changes, so a refused request does not disturb music already playing.
  if (pAnnouncer && !pAnnouncer->LetsMusicStart()) return;  // speech first
  if (state_ != 0) {
    // Cleared before the stop, so a close reported during it does not start the next track of the
    // order.
    state_ = 0;
    if (g_lpCDBuf) g_lpCDBuf->Stop();
    CancelStopTimer();
  }
  continue_ = continue_after;
  failed_in_a_row_ = 0;
  if (track == 0) {
    // The retries below are bounded by the order's length, so an order that repeats one track
    // still ends the search.
    std::uint8_t next = NextInOrder();
    // Not the track chosen last, when the order holds another.
    for (std::uint8_t tries = 1; next == last_track_ && tries < order_count_; ++tries) next = NextInOrder();
    last_track_ = next;
    current_ = next;
  } else {
    // Track 5 becomes index 4, the arena's "Music01.wav".
    current_ = static_cast<std::uint8_t>(track - 1);
  }
  // Kept in a member because Start applies it afresh to each track that follows on.
  stop_time_ = stop_time;
  Start();
}

bool StreamMusicPlayer::Start() {
  ApplyVolume();
  // state_ needs no change here: Play has already made it 0, and OnStreamEvent clears it when
  // Start returns false.
  if (!g_lpCDBuf || current_ >= names_.size()) return false;
  const std::string path = (directory_ / std::string(names_[current_])).generic_string();
  ++attempts_;
  // Cleared before the stream is asked, so a start report belongs to this track.
  started_ = false;
  // A busy or unready stream plays nothing: the player stays idle.
  if (g_lpCDBuf->Play(path, &OnStreamEvent, this) != 0) {
    tympan::CountSoundMiss(tympan::SoundMiss::kTrack, current_ + 1u);
    state_ = 0;
    return false;
  }
  if (stop_time_ != 0)
    stop_timer_ =
        core::g_MainTimerWheel.ScheduleArg(&MusicStopTask, stop_time_, reinterpret_cast<std::uintptr_t>(this));
  state_ = 1;
  return true;
}

void StreamMusicPlayer::OnStreamEvent(std::uint32_t code, void* context) {
  auto* self = static_cast<StreamMusicPlayer*>(context);
  if (code == tympan::kStreamStarted) {
    self->started_ = true;
    self->failed_in_a_row_ = 0;
  }
  if (code != tympan::kStreamClosed) {
    // Codes 16 to 19 are passed on as 0 to 3, so 17 arrives as 1; a stopped report is not passed
    // on.
    if (self->finished_ && code != tympan::kStreamStopped) self->finished_(code >= 16 && code <= 19 ? code - 16 : code);
    return;
  }
  // The timer belongs to the closed track and would otherwise fade the next one early.
  self->CancelStopTimer();
  // Closed before it started while still wanted: the track did not open or was refused.
  if (self->state_ == 1 && !self->started_) tympan::CountSoundMiss(tympan::SoundMiss::kTrack, self->current_ + 1u);
  if (self->state_ == 1 && self->continue_ && self->order_count_ != 0) {
    // Without this count an order of unreadable tracks would go round forever. With four tracks
    // the fourth failed close in a row brings it to 4 and ends the music; one track that starts
    // sets it back to 0.
    if (!self->started_ && ++self->failed_in_a_row_ >= self->order_count_) {
      // Every track of the order failed to open, one after another: give up.
      platform::LogF("sound: none of the %u music tracks in %s opens; the music stops", self->order_count_,
                     self->directory_.generic_string().c_str());
      self->state_ = 0;
      if (self->finished_) self->finished_(kMusicFinished);
      return;
    }
    self->current_ = self->NextInOrder();
    if (self->Start()) return;
  }
  // Idle before the report, so the callback finds the player free. A refused Start also ends here.
  self->state_ = 0;
  if (self->finished_) self->finished_(kMusicFinished);
}

std::int32_t StreamMusicPlayer::MusicStopTask(core::TimerNode* node) {
  auto* self = reinterpret_cast<StreamMusicPlayer*>(node->arg1);
  self->stop_timer_ = nullptr;
  if (self->state_ == 1) {
    // With 0xFF the close after the fade does not lead to another track, even when continue_ is
    // set.
    self->state_ = 0xFF;
    if (g_lpCDBuf) g_lpCDBuf->FadeOut(kStopFadeMs);
  }
  return -1;
}

void StreamMusicPlayer::FadeOut(std::uint32_t ms) {
  std::lock_guard lock(core::g_SoundLock);
  // A second request during a fade is ignored, so the fade is not restarted.
  if (state_ != 1) return;
  state_ = 0xFF;
  if (g_lpCDBuf) g_lpCDBuf->FadeOut(ms);
  CancelStopTimer();
}

void StreamMusicPlayer::Stop() {
  std::lock_guard lock(core::g_SoundLock);
  if (state_ != 0) {
    state_ = 0;
    if (g_lpCDBuf && g_lpCDBuf->Status() != 0) g_lpCDBuf->Stop();
  }
  CancelStopTimer();
}

namespace {
// These remember what LoadMusicPlayer made itself, so a player or group set installed elsewhere is
// not deleted.
StreamMusicPlayer* g_made_music = nullptr;
ClipGroupSet* g_made_music_groups = nullptr;
}  // namespace

bool LoadMusicPlayer(bool load, bool front_end) {
  std::lock_guard lock(core::g_SoundLock);
  // Runs for a load as well, so a change between front end and arena builds a new player.
  if (g_made_music) {
    if (g_lpMusicPlayer == g_made_music) g_lpMusicPlayer = nullptr;
    // The stream holds this object as its callback context and the destructor only cancels the
    // timer, so the stream is stopped first.
    g_made_music->Stop();
    delete g_made_music;
    g_made_music = nullptr;
  }
  if (g_made_music_groups) {
    if (pMusicGroups == g_made_music_groups) pMusicGroups = nullptr;
    delete g_made_music_groups;
    g_made_music_groups = nullptr;
  }
  // With another player installed, or without a stream, nothing is made and the answer is still
  // true.
  if (!load || g_lpMusicPlayer || !g_lpCDBuf) return true;
  const core::GameSetup* setup = core::g_GameSetup;
  if (front_end) {
    g_made_music = new StreamMusicPlayer(kFrontEndTracks, LocateDataDir("sound\\dorch02.wav", "dorch02.wav"));
    g_made_music->SetVolume(setup ? setup->fe_music_volume : 40000);
    g_made_music->SetOrder(kFrontEndOrder);
  } else {
    g_made_music = new StreamMusicPlayer(kArenaTracks, LocateDataDir("sound\\music\\Music11.wav", "Music11.wav"));
    g_made_music->SetVolume(setup ? setup->arena_music_volume : 40000);
    // Only the arena's player reports its end; the front end's callback stays null.
    g_made_music->SetFinishedCallback(&SoundComponentFinished);
    if (!pMusicGroups) pMusicGroups = g_made_music_groups = new ClipGroupSet(kMusicGroups);
  }
  g_lpMusicPlayer = g_made_music;
  return true;
}

}  // namespace sound
