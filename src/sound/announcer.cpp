/*
 * Turns announcer requests into phrase lists and speaks them one at a time on the announcer's
 * voice. SpeechAnnouncer::Play builds the list and either starts it or leaves DelayedStartTask to
 * wait for the sound clock and the music; PollTask then watches the voice and, once it is quiet,
 * plays the next ring entry or reports the end. Requests that come while the state is not idle go
 * to the ring. Timer tasks and callers share this state under g_SoundLock, which nested calls take
 * again. LoadVivedaz has to run before LoadAnnouncer, which copies the voice pointer.
 */
#include "sound/announcer.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "core/data_files.h"
#include "core/game_setup.h"
#include "core/timer_wheel.h"
#include "game/game_controller.h"
#include "game/match_league.h"
#include "game/team.h"
#include "platform/log.h"
#include "platform/small_file.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "sound/sound_tasks.h"
#include "tympan/clip_player.h"

namespace sound {

tympan::Vivedaz* g_lpVivEdaz = nullptr;
tympan::SpeechVoice* g_lpAnnVoice = nullptr;
tympan::SpeechVoice* g_lpComVoice = nullptr;

namespace {

constexpr std::uint32_t kNoAssist = 255;
// Team names: for a goal (neutral and excited), a penalty, a player call.
constexpr std::uint32_t kTeamGoalNeutral = 4871, kTeamGoalExcited = 4919, kTeamPenalty = 4967, kTeamCall = 5015;
constexpr std::uint32_t kNumberNeutral = 6099, kNumberExcited = 6200;
constexpr std::uint32_t kFixedLine = 6001;
constexpr std::array<std::uint32_t, 11> kPenaltyNames = {6032, 6041, 6039, 6023, 6024, 6035,
                                                         6022, 6031, 6030, 6038, 6025};

// The announcer LoadAnnouncer made; one installed from elsewhere is left to its installer.
SpeechAnnouncer* g_loaded_announcer = nullptr;

void Add(std::vector<std::uint16_t>& ids, std::uint32_t id) {
  // Phrase ids are 16 bits wide; a sum above 0xFFFF is left out instead of wrapping round to some
  // other phrase.
  if (id <= 0xFFFF) ids.push_back(static_cast<std::uint16_t>(id));
}

// A player's name: the excited recording (s 0) follows the neutral ones.
void AddName(std::vector<std::uint16_t>& ids, std::uint32_t speech_id, bool excited) {
  // Name 100 is spoken neutrally as 100 and excitedly as 100 + 2435 = 2535; the last excited name,
  // 4870, ends just below the first team name. An id of 0 or past the limit adds nothing, so the
  // request is spoken without a name.
  if (speech_id != 0 && speech_id < kSpeechIdLimit) Add(ids, excited ? speech_id + kSpeechIdLimit - 1 : speech_id);
}

std::uint32_t GamePhaseLine(std::int32_t period, bool season) {
  switch (period) {
    case 1:
      return 6009;
    case 2:
      return 6011;
    case 3:
      return 6019;
    case 4:
      return season ? 6016 : 6008;
    case 5:
      return 6010;
    case 6:
      return 6012;
    case 7:
      return 6014;
    default:
      return 6017;
  }
}

}  // namespace

AnnouncerContext CurrentAnnouncerContext() {
  AnnouncerContext context;
  context.core_ticks = core::g_CoreTicks.load();
  context.period = game::g_PeriodNumber;
  // Without a game setup the game counts as no season game.
  context.season = core::g_GameSetup && (core::g_GameSetup->game_kind & core::kGameKindSeason) != 0;
  return context;
}

// Works by id ranges: 0:45 is the single phrase 6319 + 45 = 6364, 5:00 is 6305, and 12:05 is the
// pair 6390 and 6452. Seconds have to stay within 0 to 59, since 60 would already give 6448, the
// id of one second.
std::vector<std::uint16_t> TimePhrases(std::uint32_t m, std::uint32_t x) {
  std::vector<std::uint16_t> ids;
  if (m == 0) {
    Add(ids, 6319 + x);
  } else if (x == 0) {
    // 19 and 20 whole minutes would land on "0:00" and "0:01": they have ids of their own.
    Add(ids, m >= 19 ? 6460 + m : 6300 + m);
  } else {
    // From 20 minutes on, the minutes would land on the seconds' ids.
    Add(ids, m >= 20 ? 6520 + m : 6378 + m);
    // Seconds 10 to 59 take 6398 to 6447, and 1 to 9 follow them at 6448 to 6456.
    Add(ids, x >= 10 ? 6388 + x : 6447 + x);
  }
  return ids;
}

// Reads nothing but its arguments. The two kinds of "nothing" differ for Play: nullopt makes it
// return at once, while an empty list still goes through start and poll, so its end is reported
// like that of a spoken request. A goal by side 0, team 3, number 17, name 100, type 0 with an
// assist gives 4922, 6068, 6217, 2535.
std::optional<std::vector<std::uint16_t>> AnnouncerPhrases(const AnnouncerRequest& request,
                                                           const AnnouncerContext& context) {
  const auto& w = request.words;
  // Word 1 is a side for goals and assists only; times carry their minutes there and player calls
  // their team, and those kinds do not use this flag.
  const bool excited = w[1] == 0;  // side 0: a home goal
  std::vector<std::uint16_t> ids;
  switch (request.kind()) {
    case AnnouncerRequest::kGoal: {
      Add(ids, (excited ? kTeamGoalExcited : kTeamGoalNeutral) + w[2]);
      // Types 0 and 1 have lines of their own; any other type shares the last pair.
      const std::uint32_t type = w[5];
      const bool assisted = w[7] != kNoAssist;
      std::uint32_t line;
      if (assisted) {
        line = type == 0 ? (excited ? 6068 : 6058) : type == 1 ? (excited ? 6085 : 6084) : (excited ? 6081 : 6080);
      } else {
        line = type == 0 ? (excited ? 6089 : 6088) : type == 1 ? (excited ? 6087 : 6086) : (excited ? 6083 : 6082);
      }
      Add(ids, line);
      Add(ids, (excited ? kNumberExcited : kNumberNeutral) + w[3]);
      AddName(ids, w[4], excited);
      break;
    }
    case AnnouncerRequest::kAssists:
      Add(ids, excited ? 6005 : 6004);
      Add(ids, (excited ? kNumberExcited : kNumberNeutral) + w[3]);
      AddName(ids, w[4], excited);
      // The name id decides whether there is a second player: when it is 0, his number is left out
      // too, whatever word 5 holds.
      if (w[6] != 0) {
        Add(ids, excited ? 6003 : 6002);
        Add(ids, (excited ? kNumberExcited : kNumberNeutral) + w[5]);
        AddName(ids, w[6], excited);
      }
      break;
    case AnnouncerRequest::kPenalty:
      Add(ids, kTeamPenalty + w[2]);
      Add(ids, kNumberNeutral + w[3]);
      AddName(ids, w[4], false);
      // An index past the table leaves the penalty's name out, while team, number and player are
      // still spoken.
      if (w[5] < kPenaltyNames.size()) Add(ids, kPenaltyNames[w[5]]);
      break;
    case AnnouncerRequest::kGoalTime: {
      Add(ids, 6093 + (context.core_ticks & 1u));
      const auto time = TimePhrases(w[1], w[2]);
      ids.insert(ids.end(), time.begin(), time.end());
      break;
    }
    case AnnouncerRequest::kPenaltyTime: {
      Add(ids, w[3] == 1 ? 6095 : 6096);
      const auto time = TimePhrases(w[1], w[2]);
      ids.insert(ids.end(), time.begin(), time.end());
      break;
    }
    case AnnouncerRequest::kPlayerCall:
      Add(ids, kTeamCall + w[1]);
      Add(ids, kNumberNeutral + w[2]);
      AddName(ids, w[3], false);
      break;
    case AnnouncerRequest::kFixedLine:
      Add(ids, kFixedLine);
      break;
    case AnnouncerRequest::kGamePhase:
      // The period comes from the context and not from the request, so a queued request speaks the
      // phase that holds when Play takes it from the ring.
      Add(ids, GamePhaseLine(context.period, context.season));
      break;
    case 7:
    case AnnouncerRequest::kGoalieCall:
      break;  // no phrases are recorded for these
    default:
      return std::nullopt;
  }
  return ids;
}

// ---------------------------------------------------------------------------

SpeechAnnouncer::SpeechAnnouncer() = default;

// Both timer nodes carry a raw pointer to this object, so they have to be cancelled before it
// goes.
SpeechAnnouncer::~SpeechAnnouncer() {
  std::lock_guard lock(core::g_SoundLock);
  CancelTimers();
}

// Takes no lock itself: callers hold g_SoundLock. The pointers are cleared so that a second call
// has nothing left to cancel.
void SpeechAnnouncer::CancelTimers() {
  if (poll_timer_) core::g_MainTimerWheel.Cancel(poll_timer_);
  if (start_timer_) core::g_MainTimerWheel.Cancel(start_timer_);
  poll_timer_ = start_timer_ = nullptr;
}

bool SpeechAnnouncer::MusicPlaying() { return g_lpMusicPlayer && g_lpMusicPlayer->IsPlaying(); }

void SpeechAnnouncer::Play(const AnnouncerRequest& request, std::uint32_t delay, std::uint32_t flag) {
  std::lock_guard lock(core::g_SoundLock);
  for (auto& slot : phrases_) slot.callback = nullptr;
  // Outside idle, phrases_ belongs to the request being spoken or waiting to start, so a new one
  // must not overwrite it. Delay and flag are kept with the queued copy, and the delay counts only
  // from when it leaves the ring.
  if (state_ != kIdle) {
    Queue(request, delay, flag);
    return;
  }
  const auto ids = AnnouncerPhrases(request, CurrentAnnouncerContext());
  if (!ids) return;
  // The longest list built above has six phrases, two assists with names, so the fifteen slots
  // leave room to spare.
  const std::size_t n = std::min(ids->size(), phrases_.size());
  for (std::size_t i = 0; i < n; ++i) {
    phrases_[i] = tympan::PhraseSlot{};
    phrases_[i].id = (*ids)[i];
    // The links point into this object's own array, so the chain holds only while the announcer
    // lives and the slots are not rewritten.
    phrases_[i].next = i + 1 < n ? &phrases_[i + 1] : nullptr;
  }
  // An empty list still resets the first slot, and speaking_ then makes StartNow hand the player
  // no phrase at all.
  if (n == 0) phrases_[0] = tympan::PhraseSlot{};
  speaking_ = n != 0;
  kind_ = request.kind();
  const bool music = MusicPlaying();
  // The flag decides about music: nonzero fades it out, zero waits until it ends. With no delay
  // and a nonzero flag the speech starts at once, over the fading music; with a delay,
  // DelayedStartTask starts the fade when the time comes and waits for silence.
  if (delay == 0 && (!music || flag != 0)) {
    if (music) g_lpMusicPlayer->FadeOut(kMusicFadeMs);
    StartNow();
    return;
  }
  start_time_ = g_SoundClock + static_cast<std::int32_t>(delay);
  if (start_timer_) core::g_MainTimerWheel.Cancel(start_timer_);
  start_timer_ = core::g_MainTimerWheel.ScheduleArg(&DelayedStartTask, 0, reinterpret_cast<std::uintptr_t>(this));
  state_ = flag != 0 ? kScheduledFading : kScheduledWaiting;
}

// Needs g_SoundLock held. Without a player or voice it still schedules the poll and enters
// kSpeaking, so that PollTask can end the request and move the queue on.
void SpeechAnnouncer::StartNow() {
  std::string said;
  for (const tympan::PhraseSlot* p = speaking_ ? &phrases_[0] : nullptr; p; p = p->next)
    said += " " + std::to_string(p->id);
  platform::LogF("announcer: kind %u at sound clock %d:%s", kind_, g_SoundClock,
                 said.empty() ? " nothing" : said.c_str());
  if (g_lpVivEdaz && voice_) {
    // Sent at each start, because SetVolume only stores the value while the announcer is idle.
    g_lpVivEdaz->SetVoiceVolume(volume_, 0, voice_);
    g_lpVivEdaz->PlayPhrases(speaking_ ? &phrases_[0] : nullptr, voice_);
  }
  if (poll_timer_) core::g_MainTimerWheel.Cancel(poll_timer_);
  poll_timer_ = core::g_MainTimerWheel.ScheduleArg(&PollTask, kPollFirst, reinterpret_cast<std::uintptr_t>(this));
  state_ = kSpeaking;
}

// Runs again every kStartEvery until the hold is lifted, the start time has come and the music
// allows it; -1 ends the timer.
std::int32_t SpeechAnnouncer::DelayedStartTask(core::TimerNode* node) {
  std::lock_guard lock(core::g_SoundLock);
  auto* self = reinterpret_cast<SpeechAnnouncer*>(node->arg1);
  const bool music = MusicPlaying();
  if (self->interrupted_ || self->start_time_ > g_SoundClock || (music && self->state_ == kScheduledWaiting))
    return kStartEvery;
  // Only kScheduledFading gets here with music still playing. Dropping to kScheduledWaiting starts
  // the fade just once, and later runs merely wait for silence.
  if (music) {
    g_lpMusicPlayer->FadeOut(kMusicFadeMs);
    self->state_ = kScheduledWaiting;
    return kStartEvery;
  }
  // This node ends with the return below, so the pointer must not stay behind for CancelTimers to
  // use.
  self->start_timer_ = nullptr;
  self->StartNow();
  return -1;
}

std::int32_t SpeechAnnouncer::PollTask(core::TimerNode* node) {
  std::lock_guard lock(core::g_SoundLock);
  auto* self = reinterpret_cast<SpeechAnnouncer*>(node->arg1);
  if (g_lpVivEdaz && self->voice_ && self->voice_->busy) return kPollEvery;
  self->poll_timer_ = nullptr;
  // Idle has to be set before Play is called, or Play would put the entry straight back into the
  // ring.
  self->state_ = kIdle;
  if (self->read_ != self->write_) {
    // read_ stands on the entry taken last, so it moves on before reading; read_ equal to write_
    // means an empty ring.
    self->read_ = static_cast<std::uint8_t>((self->read_ + 1) % kRingEntries);
    const RingEntry entry = self->ring_[self->read_];
    self->Play(entry.request, entry.delay, entry.flag);
  } else if (self->finished_) {
    // Reached only with an empty ring, so a run of queued requests reports one end, after the
    // last.
    self->finished_(8);
  }
  return -1;
}

// Only stores the entry: one queued while idle waits for the poll that follows a later Play. One
// place stays free to tell full from empty, so 20 places hold 19 entries: with read_ 0 and write_
// 19 the next index is 0 and the request is dropped.
void SpeechAnnouncer::Queue(const AnnouncerRequest& request, std::uint32_t delay, std::uint32_t flag) {
  std::lock_guard lock(core::g_SoundLock);
  const auto next = static_cast<std::uint8_t>((write_ + 1) % kRingEntries);
  if (next == read_) return;  // full: the newest is dropped
  write_ = next;
  ring_[write_] = {request, delay, flag};
}

// Empties the ring alone; the request being spoken goes on.
void SpeechAnnouncer::Flush() {
  std::lock_guard lock(core::g_SoundLock);
  read_ = write_;
}

void SpeechAnnouncer::Stop() {
  std::lock_guard lock(core::g_SoundLock);
  // The poll goes too: a stopped announcer reports nothing.
  CancelTimers();
  if (state_ != kIdle && g_lpVivEdaz && voice_) g_lpVivEdaz->StopVoice(voice_);
  // In the other states the queued entries stay in the ring, and with the poll cancelled they wait
  // for a later Play to get it moving.
  if (state_ == kScheduledFading) read_ = write_;
  state_ = kIdle;
  interrupted_ = false;
}

void SpeechAnnouncer::Pause() {
  std::lock_guard lock(core::g_SoundLock);
  if (state_ == kSpeaking || state_ == kScheduledFading) {
    // Stop by itself would keep the queue of a speaking announcer, so it is emptied first. Resume
    // brings back neither the speech nor the queue.
    Flush();
    Stop();
  } else if (state_ == kScheduledWaiting) {
    // A request still waiting survives: its task keeps running but does not start it until Resume
    // clears this.
    interrupted_ = true;
  }
}

void SpeechAnnouncer::Resume() {
  std::lock_guard lock(core::g_SoundLock);
  interrupted_ = false;
}

void SpeechAnnouncer::SetVolume(std::uint16_t volume) {
  std::lock_guard lock(core::g_SoundLock);
  volume_ = volume;
  if (state_ != kIdle && g_lpVivEdaz && voice_) g_lpVivEdaz->SetVoiceVolume(volume, 0, voice_);
}

std::vector<std::uint16_t> SpeechAnnouncer::GamePhraseList() {
  std::vector<std::uint16_t> list;
  for (int side = 0; side < 2; ++side) {
    const game::Team* team = game::g_Teams[side];
    if (!team) continue;
    for (int i = 0; i < std::min(team->roster_count, game::kRosterSize); ++i) {
      const game::TeamRosterEntry* entry = team->roster[i];
      if (!entry) continue;
      const std::uint32_t id = SpeechIdOf(entry->record.Word(0), entry->record.Word(2));
      // The same limits as in AddName, so the list holds no name id that could not be spoken.
      if (id == 0 || id >= kSpeechIdLimit) continue;
      list.push_back(static_cast<std::uint16_t>(id));
      list.push_back(static_cast<std::uint16_t>(id + kSpeechIdLimit - 1));
    }
  }
  const game::MatchLeague& league = game::CurrentMatchLeague();
  for (const std::int32_t side : {1, 0}) {  // the game header's first team plays side 1
    // A side without a team id gives a negative number here and falls back to team 0.
    const std::int32_t t = std::max(league.TeamIdForSide(side), 0);
    for (const std::uint32_t base : {kTeamGoalNeutral, kTeamCall, kTeamPenalty, kTeamGoalExcited})
      list.push_back(static_cast<std::uint16_t>(base + static_cast<std::uint32_t>(t)));
  }
  // Sorting undoes the order in which sides and forms were added, but keeps duplicates, as when
  // two players share a name id.
  std::sort(list.begin(), list.end());
  return list;
}

std::int32_t SpeechAnnouncer::BuildGameCache(const std::string& name_archive, const std::string& folder) {
  std::lock_guard lock(core::g_SoundLock);
  if (!g_lpVivEdaz) return -1;
  const std::vector<std::uint16_t> list = GamePhraseList();
  const std::string extras[] = {name_archive};
  return g_lpVivEdaz->BuildAnnouncerCache(extras, list, folder);
}

// ---------------------------------------------------------------------------

std::filesystem::path SpeechCacheFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  std::filesystem::path base;
  // Only an absolute path is taken; a relative one would move with the working directory.
  if (xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    base = std::filesystem::path(home) / ".cache";
  } else {
    return {};
  }
  return base / "glacier" / "temp";
}

bool LoadVivedaz(bool load) {
  std::lock_guard lock(core::g_SoundLock);
  if (!load) {
    if (g_lpVivEdaz) {
      // The voices go while their player still exists, then the archives, then the player. An
      // announcer or commentary player keeps its own copy of a voice pointer, so unload those
      // before this.
      g_lpVivEdaz->DestroyVoice(g_lpAnnVoice);
      g_lpVivEdaz->DestroyVoice(g_lpComVoice);
      g_lpVivEdaz->UnloadArchives();
      delete g_lpVivEdaz;
    }
    g_lpVivEdaz = nullptr;
    g_lpAnnVoice = g_lpComVoice = nullptr;
    return true;
  }
  if (g_lpVivEdaz) return true;
  const std::string names[] = {kAnnouncerArchive, kCommentaryArchive};
  auto* speech = new tympan::Vivedaz(g_lpClipPlr);
  if (speech->LoadAnnouncerArchives(names) != 0) {
    platform::LogF("sound: the speech archives did not load; sound is off");
    delete speech;
    g_SoundError = kSoundSpeechFailed;
    return false;
  }
  // Published only after the archives have loaded; on failure the pointer stays null, which the
  // speech code tests before using a voice.
  g_lpVivEdaz = speech;
  g_lpAnnVoice = speech->CreateVoice(0);
  g_lpComVoice = speech->CreateVoice(0);
  return true;
}

bool LoadAnnouncer(bool load) {
  std::lock_guard lock(core::g_SoundLock);
  if (!load) {
    if (g_loaded_announcer) {
      g_loaded_announcer->Stop();
      g_loaded_announcer->CancelTimers();
      if (pAnnouncer == g_loaded_announcer) pAnnouncer = nullptr;
      delete g_loaded_announcer;
      g_loaded_announcer = nullptr;
    }
    return true;
  }
  // Any installed announcer is kept and no cache is written, so new teams need an unload before
  // the next load.
  if (pAnnouncer) return true;
  auto* announcer = new SpeechAnnouncer();
  // This is null when the speech player did not load; requests then run through their states in
  // silence.
  announcer->SetVoice(g_lpAnnVoice);
  if (core::g_GameSetup) announcer->SetVolume(core::g_GameSetup->announcer_volume);
  announcer->SetFinishedCallback(&SoundComponentFinished);
  g_loaded_announcer = announcer;
  pAnnouncer = announcer;
  const std::filesystem::path folder = SpeechCacheFolder();
  std::string error;
  if (folder.empty() || !platform::MakePrivateFolder(folder.string(), &error)) {
    platform::LogF("sound: no speech cache folder (%s); names are read from their archive", error.c_str());
    // The name archive joins the list as it is.
    const std::string extras[] = {kNameArchive};
    if (g_lpVivEdaz) g_lpVivEdaz->AppendArchives(extras);
    return true;
  }
  announcer->BuildGameCache(kNameArchive, folder.string());
  return true;
}

}  // namespace sound
