/*
 * Turns numbered sound events into crowd cues, arena effects, music, announcer requests and
 * commentary. DispatchSoundEvent takes the sound lock and hands events 51 to 195 to Dispatch,
 * which tries the effect table first and then a switch that calls one handler per kind of event.
 * Handlers read the event payload, the score and the option settings, then drive whichever
 * components are loaded. Some handlers dispatch further events, so calls nest on one thread. Crowd
 * mood, crowd group, game sound state and the times of the last reaction and cheer carry over
 * between events.
 */
#include "sound/sound_dispatcher.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <span>
#include <string>

#include "core/data_files.h"
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/random.h"
#include "core/timer_wheel.h"
#include "game/game_controller.h"
#include "game/match_league.h"
#include "game/player.h"
#include "game/rink.h"
#include "game/team.h"
#include "league/league.h"
#include "league/record_table.h"
#include "platform/log.h"
#include "sound/announcer.h"
#include "sound/arena_effects.h"
#include "sound/colour_commentary.h"
#include "sound/crowd.h"
#include "sound/music_player.h"
#include "sound/rink_ambience.h"
#include "sound/sound_bridge.h"
#include "sound/sound_components.h"
#include "sound/sound_manager.h"
#include "sound/sound_screen.h"
#include "tympan/effect_player.h"
#include "tympan/sound_voice.h"

namespace sound {

// Set to 4 by events 93 and 109, 3 by event 110 and 1 by event 117; event 111 acts only while it
// is 3.
std::uint32_t g_CrowdMood = 0;
// Takes the values 0 to 3 here. The score, penalties and checks choose it, and event 93 resets it
// to 1 unless it is 2.
std::uint32_t g_CrowdGroupIndex = 0;
// Whole seconds into the period at the last event 109; event 191 puts it back to 0.
std::int32_t g_LastReactionTime = 0;
std::uint32_t g_LastCheerTick = 0;

// Any of these component pointers may be null, so the code below tests each one before using it
// and skips the sound if it is absent.
WaveBankPlayer* g_lpCrowdBank = nullptr;
RinkAmbience* pRink = nullptr;
MusicPlayer* g_lpMusicPlayer = nullptr;
AnnouncerSequencer* pAnnouncer = nullptr;
CommentaryPlayer* pCommentary = nullptr;
CommentaryListener* pColourCommentary = nullptr;
CrowdClipPlayer* pCrowdClips = nullptr;
VoiceGroup* pExplodeVoices = nullptr;
ClipGroups* pMusicGroups = nullptr;
ClipGroups* pCrowdGroups = nullptr;
SoundTasks* g_SoundTasks = nullptr;
ContactEffects* g_ContactEffects = nullptr;

namespace {

// State of the sound layer's own generator; SoundRandomRange moves it on one step per draw.
std::uint32_t g_sound_random = 0x12345678u;
// Borrowed, not owned. While it is null, spoken player numbers and goal counts come out as 0.
const league::League* g_sound_league = nullptr;
// One buffer shared by all announcer requests. Request overwrites it, so each Request must be
// followed by its Announce before the next one is built.
AnnouncerRequest g_AnnouncerRequest;
// What Dispatch returns. DispatchSoundEvent clears it on entry, nested calls included, and each
// crowd command overwrites it.
std::int32_t g_event_result = 0;
// What event 111 remembers while the crowd waits for a faceoff (nothing reads it yet).
std::uint32_t g_puck_action_side = 0;
std::uint32_t g_puck_action_intensity = 0;

constexpr std::uint32_t kCheerWindowTicks = 20;
// Marks an empty player slot in an event, such as a goal without an assist.
constexpr std::uint32_t kNoPlayer = 255;
// The centre zone runs from minus this value to plus this value, both ends included.
constexpr std::int32_t kCentreZone = 2800 << 16;  // 16.16 rink units
constexpr std::int32_t kSpecialTeamIndex = 60;

// ---------------------------------------------------------------------------
// Options and match state.

const core::GameSetup* Setup() { return core::g_GameSetup; }
bool CrowdOn() { return Setup() && Setup()->crowd_on != 0; }
bool FxOn() { return Setup() && Setup()->arena_fx_on != 0; }
bool ArenaMusicOn() { return Setup() && Setup()->arena_music_on != 0; }
bool Stereo() { return Setup() && Setup()->stereo != 0; }
std::uint32_t FxVolume() { return Setup() ? Setup()->arena_fx_volume : 0; }
// The parameter is 64 bits wide so that a wide product can arrive whole and be limited here: 70000
// becomes 65535 instead of wrapping to 4464.
std::uint16_t Clamp16(std::uint64_t v) { return static_cast<std::uint16_t>(std::min<std::uint64_t>(v, 65535)); }

// Bit 0 of the flags gives the side, so the result can index two-element team arrays without a
// check.
std::uint32_t SideOf(const core::GameEvent& e) { return e.flags & 1u; }
std::int32_t Score(std::uint32_t side) { return game::g_Teams[side] ? game::g_Teams[side]->goals : 0; }
// Has no sign; handlers combine it with Leads to learn which side is ahead.
std::int32_t Margin() { return std::abs(Score(0) - Score(1)); }
// Strict, so in a tied game neither side leads.
bool Leads(std::uint32_t side) { return Score(side) > Score(1 - side); }

// Payload word n, 0 when the payload is missing or shorter.
std::uint32_t Word(const core::GameEvent& e, std::uint32_t n) {
  // Word n ends at byte (n + 1) * 4, so word 2 needs a payload of at least 12 bytes.
  if (!e.payload || (n + 1) * 4 > core::EventPayloadSize(e.type)) return 0;
  const auto* b = static_cast<const std::uint8_t*>(e.payload) + n * 4;
  // Builds the word from bytes, low byte first, so neither alignment nor host byte order matters:
  // 01 02 00 00 gives 1 + 512 = 513.
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}
// Takes a byte offset, not a word index as Word does, and likewise gives 0 when the field would
// run past the payload.
std::uint32_t U16At(const core::GameEvent& e, std::uint32_t byte) {
  if (!e.payload || byte + 2 > core::EventPayloadSize(e.type)) return 0;
  const auto* b = static_cast<const std::uint8_t*>(e.payload) + byte;
  return b[0] | (b[1] << 8);
}

// The seconds of the period that had passed when the event happened.
std::int32_t PeriodTime(const core::GameEvent& e) {
  const std::int32_t length = game::g_GameController ? game::g_GameController->period_length : 0;
  // Both times are 16.16 seconds and game_time counts down. Masking drops its fraction first: a
  // length of 1200 with 1195.5 left gives 1200 - 1195 = 5. Without a controller the length is 0,
  // so the result can be negative.
  return (length - (e.game_time & ~0xFFFF)) >> 16;
}

// The league team of a match side; side 0 (home) is the game header's second team,
// and with the special rule a second team of 60 reads as the first.
std::uint32_t TeamIndex(std::uint32_t side, bool special) {
  const game::MatchLeague& league = game::CurrentMatchLeague();
  std::int32_t id = league.TeamIdForSide(static_cast<std::int32_t>(side));
  if (side == 0 && special && id == kSpecialTeamIndex) id = league.TeamIdForSide(1);
  // A negative id means no team was found, and reads as team 0.
  return id < 0 ? 0u : static_cast<std::uint32_t>(id);
}

// ---------------------------------------------------------------------------
// Players as the announcer names them.

struct SpokenPlayer {
  // Stays 0 without a league or a matching roster slot.
  std::uint32_t number = 0;
  std::uint32_t speech_id = 0;
  const game::TeamRosterEntry* entry = nullptr;
};

// Same byte order as Word but with no size check, so the caller must keep n inside the line's
// bytes.
std::uint32_t LineWord(const std::uint8_t* bytes, std::uint32_t n) {
  const std::uint8_t* b = bytes + n * 4;
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

// Accepts a null entry and returns zeros with a null entry pointer, so callers can pass a lookup's
// result straight in. The speech id comes from the player record, while the number needs the
// league's roster.
SpokenPlayer Speak(const game::TeamRosterEntry* entry, std::uint32_t team_index) {
  SpokenPlayer spoken;
  if (!entry) return spoken;
  spoken.entry = entry;
  spoken.speech_id = SpeechIdOf(entry->record.Word(0), entry->record.Word(2));
  if (g_sound_league) {
    const int id = entry->PlayerId();
    // Goalies and skaters sit in separate lookups, so the entry's own goalie flag has to choose
    // between them.
    const league::RosterSlot* slot = entry->IsGoalie()
                                         ? g_sound_league->FindGoalieRosterSlot(static_cast<int>(team_index), id)
                                         : g_sound_league->FindSkaterRosterSlot(static_cast<int>(team_index), id);
    if (slot) spoken.number = slot->bytes[1];
  }
  return spoken;
}

// The roster entry of a player slot (0-29) of a side's team; null for 255, a slot
// out of range or no team.
const game::TeamRosterEntry* EntryOfSlot(std::uint32_t side, std::uint32_t slot) {
  const game::Team* team = game::g_Teams[side & 1u];
  // A negative roster_count is raised to 0 before the cast; unsigned, it would become huge and let
  // every slot below kRosterSize through.
  if (!team || slot >= static_cast<std::uint32_t>(game::kRosterSize) ||
      slot >= static_cast<std::uint32_t>(std::max(team->roster_count, 0)))
    return nullptr;
  return team->roster[slot];
}

// Matches on id and goalie flag together, because an id alone does not tell a skater from a
// goalie.
const game::TeamRosterEntry* EntryOfPlayer(std::uint32_t side, std::uint32_t player_id, bool goalie) {
  const game::Team* team = game::g_Teams[side & 1u];
  if (!team) return nullptr;
  for (int i = 0; i < std::min(team->roster_count, game::kRosterSize); ++i) {
    const game::TeamRosterEntry* e = team->roster[i];
    if (e && static_cast<std::uint32_t>(e->PlayerId()) == player_id && e->IsGoalie() == goalie) return e;
  }
  return nullptr;
}

// The scorer's goals in this game from his game line (not spoken; the announcer keeps it).
std::uint32_t GoalsInGame(const game::TeamRosterEntry* entry) {
  if (!entry || !g_sound_league) return 0;
  const int id = entry->PlayerId();
  if (entry->IsGoalie()) {
    auto* lines = g_sound_league->Get<league::GoalieGameLineTable>(league::slot::kGoalieGameLines);
    const league::GoalieGameLine* line = lines ? lines->FindByGoalie(id) : nullptr;
    // A goalie's count is the five bits from bit 16 of word 1.
    return line ? (LineWord(line->bytes, 1) >> 16) & 0x1Fu : 0;
  }
  auto* lines = g_sound_league->Get<league::SkaterGameLineTable>(league::slot::kSkaterGameLines);
  const league::SkaterGameLine* line = lines ? lines->FindByPlayer(id) : nullptr;
  if (!line) return 0;
  // A skater's goals are split over three bit fields that must be added. With 2 in word 3
  // (0x20000), 1 in word 4 (0x800) and 0 in word 0, the total is 3.
  return ((LineWord(line->bytes, 3) >> 16) & 0xFu) + ((LineWord(line->bytes, 4) >> 11) & 0x1Fu) +
         ((LineWord(line->bytes, 0) >> 24) & 0xFu);
}

// ---------------------------------------------------------------------------
// Players and components.

void Effect(std::uint32_t id, std::uint32_t volume) {
  if (g_lpEffectPlr) g_lpEffectPlr->PlayWithVolume(id, Clamp16(volume), 0);
}

// One of the first `count` ids, picked by the sound layer's generator.
void EffectFrom(std::span<const std::uint32_t> ids, std::uint32_t count, std::uint32_t volume) {
  // The count is cut to the size of the span, so a table's count can't index past its ids.
  const std::uint32_t n = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(ids.size()));
  // Draws from the generator even when n is 1, so a list with one id still advances the random
  // state.
  if (n != 0) Effect(ids[SoundRandomRange(n)], volume);
}

// Keeps the bank's answer in g_event_result, which is how it gets back to the caller of
// DispatchSoundEvent. Without a bank the earlier value stays.
void CrowdCommand(std::uint32_t command, std::uint32_t value) {
  if (g_lpCrowdBank) g_event_result = g_lpCrowdBank->Command(command, value);
}
// Cues are ordinary bank commands with a value of 0, in the same number space as the control
// commands 13, 20 to 24 and 30 sent by CrowdControl.
void Cue(std::uint32_t cue) { CrowdCommand(cue, 0); }
void CueIfCrowd(std::uint32_t cue) {
  if (CrowdOn()) Cue(cue);
}

// Goes back through DispatchSoundEvent as event 71, which plays the request, queues it or reports
// it finished, depending on the announcer's state.
void Announce(std::uint32_t delay, std::uint32_t flag) {
  DispatchSoundEvent(71, SoundArg(&g_AnnouncerRequest), delay, flag);
}
void Request(std::initializer_list<std::uint32_t> words) {
  // Clears all words first, so a short request leaves no remains of a longer one. The copy is
  // unchecked: a list must fit the words array, and the longest one here has eight entries.
  g_AnnouncerRequest.words = {};
  std::copy(words.begin(), words.end(), g_AnnouncerRequest.words.begin());
}

bool RinkMusicPending() { return g_SoundTasks && g_SoundTasks->IsPending(SoundTask::kDelayRinkmusic); }
// A rink-music start after `delay` ticks, unless one is pending already (a second
// start would orphan the first, which then can no longer be cancelled).
void ScheduleRinkMusic(std::uint32_t delay, std::uint32_t group) {
  if (g_SoundTasks && !RinkMusicPending()) g_SoundTasks->Schedule(SoundTask::kDelayRinkmusic, delay, group);
}
void CancelTask(SoundTask task) {
  if (g_SoundTasks) g_SoundTasks->Cancel(task);
}
void RinkFade(std::uint32_t volume, std::uint32_t ms) {
  if (pRink) pRink->FadeVolume(Clamp16(volume), ms);
}
void RinkMode(std::uint8_t mode) {
  if (pRink) pRink->SetMode(mode);
}
void MusicFade(std::uint32_t ms) {
  if (g_lpMusicPlayer && g_lpMusicPlayer->IsPlaying()) g_lpMusicPlayer->FadeOut(ms);
}
void StopCrowdClip() {
  if (pCrowdClips && pCrowdClips->IsPlaying()) pCrowdClips->Stop();
}
void Reseed(ClipGroups* groups, std::uint32_t count) {
  if (!groups) return;
  const std::uint32_t ticks = core::g_CoreTicks.load();
  // Spaces the seeds 100 apart so that groups reseeded in the same tick differ: at tick 5000 they
  // get 5000, 5100, 5200 and so on.
  for (std::uint32_t i = 0; i < count; ++i) groups->Reseed(i, ticks + 100 * i);
}

std::uint16_t AnnouncerVolume() {
  // Setup must exist here; events 60 and 61 check it before calling.
  const std::uint32_t v = Setup()->announcer_volume;
  // With the colour commentary volume at 0 the announcer is raised by half: 40000 becomes 60000,
  // and 50000 becomes 75000, cut to 65535.
  return Setup()->color_com_volume != 0 ? static_cast<std::uint16_t>(v) : Clamp16(v * 3 / 2);
}

// ---------------------------------------------------------------------------
// Sets.

// Event 51: 1 the front end's set, 2 the arena's; any other value loads nothing.
void LoadSet(std::uint32_t which) {
  if (which == kFrontEndSet || which == kArenaSet) {
    // Clears the old set before anything is loaded, so the two sets never sit side by side.
    UnloadAllSounds();
    const char* file = which == kFrontEndSet ? "sound\\fetym\\qsgio.wap" : "sound\\arena22kLtym\\qsgio.wap";
    const std::filesystem::path dir = LocateDataDir(file, "qsgio.wap");
    if (dir.empty()) {
      platform::LogF("sound: %s is missing", file);
      // While this error stands, DispatchSoundEvent returns -1 without doing anything, though the
      // rest of the set still loads below.
      g_SoundError = kSoundSetFileFailed;
    } else {
      LoadSoundSet(kDefaultBankSet, dir);
    }
    // The music player is loaded only once the CD buffer has been, and is told whether it serves
    // the front end.
    if (LoadCDBuffer(true, 22050)) LoadMusicPlayer(true, which == kFrontEndSet);
    if (which == kArenaSet) {
      // Announcer and commentary depend on both the stereo option and LoadVivedaz; in mono their
      // pointers are not filled here, and event handlers answer without them.
      if (Stereo() && LoadVivedaz(true)) {
        LoadAnnouncer(true);
        LoadCommentary(true);
      }
      LoadClipPlayer(true);
      LoadCrowd(true);
      LoadFireworks(true);
      LoadRink(true);
      SubscribeSoundBridge();
    }
    g_SoundSetKind = which;
  }
  // Reached for any value of which, so even a request that loads nothing resets the game state and
  // marks the set ready.
  g_GameSoundState = 0;
  g_SoundSetReady = 1;
}

// Event 87: a front-end menu effect by sub-code.
void MenuEffect(std::uint32_t sub_code) {
  if (g_SoundSetKind.load() != kFrontEndSet || !Setup() || !Setup()->fe_fx_on) return;
  if (sub_code >= kMenuEffects.size()) return;  // a sub-code outside the table plays nothing
  // A negative entry is silent, one with the kMenuLoop bit is a loop whose sample is in the low
  // eight bits, and any other is an effect id.
  const int sound = kMenuEffects[sub_code];
  const std::uint32_t volume = Setup()->fe_fx_volume;
  // Comes before the test for a silent entry, so these sub-codes end the loop even if they play
  // nothing themselves.
  if (sub_code == 1 || sub_code == 2 || sub_code == 6)
    if (g_lpMenuLoop) g_lpMenuLoop->Stop();
  if (sound < 0) return;
  if (sound & kMenuLoop) {
    // The loop voice is made on first use and then kept for later menu events.
    if (!g_lpMenuLoop) {
      auto* loop = new tympan::BankVoice(static_cast<std::uint32_t>(sound & 0xFF));
      // A voice without a sample is deleted and not stored, so the next menu event tries to make
      // it again.
      if (!loop->sample) {
        delete loop;
        return;
      }
      g_lpMenuLoop = loop;
    }
    g_lpMenuLoop->Stop();
    // Doubled in 64 bits and then limited: 40000 gives 80000, which is cut to 65535.
    g_lpMenuLoop->SetVolumePan(Clamp16(volume * 2ull), 0);
    g_lpMenuLoop->Play();
    return;
  }
  Effect(static_cast<std::uint32_t>(sound), volume);
}

// ---------------------------------------------------------------------------
// Reactions.

// Event 90: the crowd, the rink music and the announcer react to a goal.
void GoalReaction(const core::GameEvent& e) {
  const std::uint32_t side = SideOf(e);
  if (CrowdOn()) {
    const std::int32_t margin = Margin();
    // A wide margin and a close score cue for either side; at a margin of 2 or 3 only the leading
    // side's goal does. At 4-2 a home goal cues 69, while at 2-4 it cues nothing.
    if (margin >= 4) {
      Cue(side == 0 ? 67 : 70);
    } else if (margin <= 1) {
      Cue(side == 0 ? 68 : 71);
    } else if (Leads(side)) {
      Cue(side == 0 ? 69 : 72);
    }
    // A home goal picks group 3 if home trails by no more than two. An away goal picks group 2 if
    // away leads by at least two, so 1-3 qualifies.
    if (side == 0 && Score(1) <= Score(0) + 2) g_CrowdGroupIndex = 3;
    if (side == 1 && Score(1) >= Score(0) + 2) g_CrowdGroupIndex = 2;
  }
  // Only a home goal starts rink music, and none is scheduled in state 1, which a replay clip
  // sets.
  if (side == 0 && ArenaMusicOn() && g_GameSoundState != 1) ScheduleRinkMusic(180, 0);
  if (!pAnnouncer) return;
  const std::uint32_t team = TeamIndex(side, true);
  const SpokenPlayer scorer = Speak(EntryOfSlot(side, e.slots[0]), team);
  // The slot must also name a player on the roster, or the goal is announced as unassisted.
  const bool assisted = e.slots[1] != kNoPlayer && EntryOfSlot(side, e.slots[1]);
  Request({AnnouncerRequest::kGoal, side, team, scorer.number, scorer.speech_id, e.team & 3u, GoalsInGame(scorer.entry),
           assisted ? e.slots[1] : kNoPlayer});
  // The goal must be sent first: the assists and the time follow it with a delay of 0 and rely on
  // this order.
  Announce(1800, 0);
  if (assisted) {
    const SpokenPlayer first = Speak(EntryOfSlot(side, e.slots[1]), team);
    // An absent second assist comes back from Speak as number 0 and speech id 0.
    const SpokenPlayer second = Speak(EntryOfSlot(side, e.slots[2]), team);
    Request({AnnouncerRequest::kAssists, side, team, first.number, first.speech_id, second.number, second.speech_id});
    Announce(0, 1);
  }
  // Raised to 0 because the casts below would turn a negative time into a huge number. A time of
  // 125 is sent as 2 minutes 5 seconds.
  const std::int32_t t = std::max(PeriodTime(e), 0);
  Request({AnnouncerRequest::kGoalTime, static_cast<std::uint32_t>(t / 60), static_cast<std::uint32_t>(t % 60)});
  Announce(0, 1);
}

// Event 119: the announcer calls the penalties of an event 49, then the crowd answers.
void PenaltyCall(const core::GameEvent& e) {
  using P = core::PenaltiesEvent;
  const std::uint32_t away_count = Word(e, P::kAwayCountWord), home_count = Word(e, P::kHomeCountWord);
  if (pAnnouncer) {
    // Each list holds at most three entries: a larger count would walk into the next list.
    const std::uint32_t counts[2] = {std::min<std::uint32_t>(home_count, P::kMaxEntries),
                                     std::min<std::uint32_t>(away_count, P::kMaxEntries)};
    // Home penalties are sent before away penalties; the delay chosen below counts on it.
    for (std::uint32_t side = 0; side < 2; ++side) {
      const std::uint32_t team = TeamIndex(side, side == 0);
      // The payload stores the away list first, so home (side 0) reads list 1.
      const std::size_t list = P::kListBytes[side == 0 ? 1 : 0];
      for (std::uint32_t i = 0; i < counts[side]; ++i) {
        const std::uint32_t at = static_cast<std::uint32_t>(list + i * P::kEntryBytes);
        const SpokenPlayer player =
            Speak(EntryOfPlayer(side, U16At(e, at + P::kPlayerId), U16At(e, at + P::kIsGoalie) != 0), team);
        Request({AnnouncerRequest::kPenalty, side, team, player.number, player.speech_id, U16At(e, at + P::kCode)});
        // Away calls use a delay of 30 if home calls came before them. One home and two away
        // penalties give 1100, 30, 30; two away penalties alone give 1100 each.
        Announce(side == 1 && counts[0] != 0 ? 30 : 1100, 0);
      }
    }
    const std::int32_t length = game::g_GameController ? game::g_GameController->period_length >> 16 : 0;
    std::int32_t t = length - (game::g_ClockMinutes * 60 + game::g_ClockSeconds);
    // A clock showing the full period reads as the whole period passed: with a length of 1200 and
    // the clock at 20:00, t goes from 0 to 1200.
    if (t == 0) t = length;
    t = std::max(t, 0);
    // One time request serves the whole event, after both lists, and carries the number of
    // penalties called.
    Request({AnnouncerRequest::kPenaltyTime, static_cast<std::uint32_t>(t / 60), static_cast<std::uint32_t>(t % 60),
             counts[0] + counts[1]});
    Announce(0, 1);
  }
  // Equal counts fall on the 117 side.
  CueIfCrowd(away_count > home_count ? 118 : 117);
}

std::int32_t BoxCount(std::uint32_t side) {
  const game::Team* team = game::g_Teams[side];
  return team ? team->penalties.servingMinors + team->penalties.servingMajors : 0;
}

// Event 109: the crowd's reaction to a game event, then the rink music.
void Reaction(const core::GameEvent& e, std::uint32_t type) {
  // A starting choice made before the switch; the goal and penalty branches can replace it.
  if (Score(1) <= Score(0) + 2) g_CrowdGroupIndex = 3;
  g_CrowdMood = 4;
  const std::int32_t t = PeriodTime(e);
  if (FxOn() && g_SoundTasks) g_SoundTasks->Schedule(SoundTask::kReactionEffect, 10, 0);
  RinkMode(0);
  // The rink music group to schedule at the end. A goal sets it to 0, meaning none here, because
  // GoalReaction schedules its own.
  std::uint32_t group = 1;
  const std::uint32_t side = SideOf(e);
  switch (type) {
    case core::kEvtGoal:
    case 168:
    case 169:
    case 170:
    case 171:
      DispatchSoundEvent(90, SoundArg(&e), type);
      group = 0;
      break;
    case core::kEvtInjury:
      group = 4;
      break;
    case core::kEvtPenalties:
      if (CrowdOn()) {
        const std::uint32_t a = Word(e, core::PenaltiesEvent::kAwayCountWord);
        const std::uint32_t b = Word(e, core::PenaltiesEvent::kHomeCountWord);
        // Home has more penalties in this event than away.
        if (a < b) {
          g_CrowdGroupIndex = 0;
          // A crowd clip starts only if none is playing and no rink music is about to come in over
          // it.
          if (pCrowdClips && !pCrowdClips->IsPlaying() && !RinkMusicPending())
            pCrowdClips->PlayFromGroup(0, static_cast<std::uint16_t>(Setup()->crowd_volume / 2));
          // Exactly one home penalty being served gives 144; any other number, 0 included, gives
          // 146.
          Cue(BoxCount(0) == 1 ? 144 : 146);
        } else if (a > b) {
          Cue(BoxCount(1) == 1 ? 145 : 147);
        }
      }
      // Sent outside the crowd check, so the announcer still calls penalties with the crowd turned
      // off.
      DispatchSoundEvent(119, SoundArg(&e), type);
      break;
    case core::kEvtGoalieHold:
      // No cue if the event's side trails by 2 or 3; a tie, a lead or a margin outside that range
      // still cues.
      if (CrowdOn() && !((Margin() == 2 || Margin() == 3) && !Leads(side))) Cue(side == 0 ? 89 : 92);
      break;
    case core::kEvtOffside:
    case core::kEvtTwoLinePass:
    case core::kEvtIcing:
    case core::kEvtPuckOutOfPlay:
      // These whistles are cued only when more than 60 seconds of play have passed since the last
      // reaction: after one at 100, 160 is silent and 161 cues.
      if (CrowdOn() && t > g_LastReactionTime + 60) Cue(156);
      if (type == core::kEvtPuckOutOfPlay) group = 5;
      break;
    default:
      break;
  }
  // Stored after the switch, because the 60-second test there needs the previous time.
  g_LastReactionTime = t;
  if (Stereo() && ArenaMusicOn() && group != 0 && g_GameSoundState != 1) ScheduleRinkMusic(145, group);
}

// Events 123 to 125: the crowd answers a check.
void ShotReaction(const core::GameEvent& e) {
  if (!CrowdOn()) return;
  // Word 9 is tested before word 8, so with both at 0 the word 9 cue wins; with both nonzero the
  // crowd says nothing.
  const std::uint32_t w1 = Word(e, 1), w8 = Word(e, 8), w9 = Word(e, 9);
  if (w1 != 0) {
    if (w9 == 0) {
      Cue(119);
    } else if (w8 == 0) {
      Cue(127);
    }
  } else if (w9 == 0) {
    Cue(120);
    g_CrowdGroupIndex = 0;
  } else if (w8 == 0) {
    Cue(126);
  }
}

// Event 100: the announcer calls a penalty shot, the last minute or a goalie change.
void AnnouncerCall(const core::GameEvent& e, std::uint32_t type) {
  if (!pAnnouncer) {
    // With no announcer the call counts as finished at once, so anything waiting for
    // kEvtAnnouncerFinished still gets it.
    SoundComponentFinished(8);
    return;
  }
  MusicFade(100);
  switch (type) {
    case core::kEvtPenaltyShotAwarded: {
      using P = core::PenaltyShotAwardedEvent;
      const std::uint32_t side = Word(e, P::kHomeFlag) == 0 ? 1 : 0;
      const std::uint32_t team = TeamIndex(side, true);
      const std::uint32_t id = Word(e, P::kPlayerId);
      const game::TeamRosterEntry* entry = EntryOfPlayer(side, id, false);
      // The event gives an id but no goalie flag, so skaters are searched first and goalies only
      // if that fails.
      if (!entry) entry = EntryOfPlayer(side, id, true);
      const SpokenPlayer player = Speak(entry, team);
      Request({AnnouncerRequest::kPlayerCall, team, player.number, player.speech_id});
      Announce(600, 0);
      RinkFade(FxVolume() / 8, 8000);
      break;
    }
    case core::kEvtOneMinuteLeft:
      // Home ahead gives 148, away ahead 150 and a tie 149.
      if (CrowdOn()) Cue(Leads(0) ? 148 : Leads(1) ? 150 : 149);
      Request({AnnouncerRequest::kGamePhase});
      Announce(1, 1);
      break;
    case core::kEvtGoalieChange:
      if (e.team == 0 && (e.param5 & 0xFFFFu) == 2) {
        const std::uint32_t side = SideOf(e);
        // The goalie called belongs to the side opposite the event's.
        const game::Team* other = game::g_Teams[1 - side];
        const game::TeamRosterEntry* goalie = nullptr;
        for (int i = 0; other && i < std::min(other->roster_count, game::kRosterSize); ++i)
          if (other->roster[i] && other->roster[i]->slot == game::kGoalieSlot) goalie = other->roster[i];
        const std::uint32_t team = TeamIndex(1 - side, true);
        const SpokenPlayer player = Speak(goalie, team);
        Request({AnnouncerRequest::kGoalieCall, side, team, player.number, player.speech_id});
        Announce(0, 1);
      }
      break;
    default:
      break;
  }
}

}  // namespace

// Chooses one of three cues per side. Centre ice is tested first, so exactly 2800 still counts as
// centre; the mirrored flag then tells BeyondLine which way the team's end lies.
std::uint32_t ImpactCueOf(std::uint32_t side, std::int32_t along, bool mirrored) {
  if (along >= -kCentreZone && along <= kCentreZone) return side == 0 ? 62 : 65;
  if (game::BeyondLine(along, kCentreZone, static_cast<std::int16_t>(mirrored ? 1 : 0))) return side == 0 ? 63 : 66;
  return side == 0 ? 61 : 64;
}

// At the end of the game only the final score counts, and otherwise only the period's goals. Ties
// go to side 1: period goals of 2 and 2 give 135.
StoppageSound StoppageSoundOf(bool game_ends, const std::int32_t score[2], const std::int32_t period_goals[2]) {
  if (game_ends) return {kGameEndEffect, score[0] > score[1] ? 136u : 137u};
  return {kStoppageEffect, period_goals[1] >= period_goals[0] ? 135u : 134u};
}

namespace {

// Event 102: a stoppage.
void Stoppage() {
  RinkMode(0);
  RinkFade(FxVolume() / 32, 4000);
  const bool ends = game::g_GameController && game::g_GameController->GameEndsAtPeriodEnd();
  const std::int32_t score[2] = {Score(0), Score(1)};
  std::int32_t goals[2] = {0, 0};
  auto* log = g_sound_league ? g_sound_league->Get<league::GoalLogTable>(league::slot::kGoalLog) : nullptr;
  // The period's goals are counted only if the game goes on, as StoppageSoundOf ignores them
  // otherwise; without a goal log both stay 0.
  if (log && !ends)
    for (int side : {1, 0}) goals[side] = log->CountGoals(core::LeagueSide(side), game::g_PeriodNumber);
  const StoppageSound sound = StoppageSoundOf(ends, score, goals);
  if (FxOn()) Effect(sound.effect, FxVolume());
  Reseed(pMusicGroups, ClipGroups::kMusicGroups);
  if (CrowdOn()) Cue(sound.cue);
  Reseed(pCrowdGroups, ClipGroups::kCrowdGroups);
  // Does nothing if rink music is already pending, so a start set by an earlier reaction keeps its
  // own group and delay.
  if (ArenaMusicOn()) ScheduleRinkMusic(180, 1);
}

// Event 108: the crowd follows a player's impact by where on the ice it was.
void ImpactCue(const core::GameEvent& e) {
  if (!CrowdOn()) return;
  const std::uint32_t side = SideOf(e);
  const game::TeamRosterEntry* entry = EntryOfSlot(side, e.slots[0]);
  const game::Team* team = game::g_Teams[side];
  // The position comes from the player on the ice, so a roster entry who is not out there yields
  // null and no cue.
  const game::Player* player = entry && team ? team->OnIcePlayer(entry->roster_index) : nullptr;
  if (!player) return;
  Cue(ImpactCueOf(side, player->y, team->end_flag != 0));  // y runs along the rink
}

// Event 139: a save.
void Save(const core::GameEvent& e) {
  if (FxOn()) {
    const std::uint32_t kind = Word(e, core::SaveEvent::kSaveKind);
    // The save kind comes from the payload and indexes a table, so an unknown kind plays no
    // effect.
    if (kind < kSaveEffects.size()) EffectFrom(kSaveEffects[kind].ids, kSaveEffects[kind].count, FxVolume());
  }
  if (!CrowdOn()) return;
  const bool breakaway = (Word(e, core::SaveEvent::kSaveFlags) & 4u) != 0;
  const std::int32_t margin = Margin();
  // Cues 81 to 84 are for a home goalie, 85 to 88 for an away one. A breakaway outranks the score;
  // at a margin of 2 or 3 only the leading side's goalie gets a cue, so a home save at 5-3 gives
  // 83 and at 3-5 nothing.
  if (Word(e, core::SaveEvent::kGoalieHomeFlag) == 1) {
    if (breakaway) {
      Cue(84);
    } else if (margin >= 4) {
      Cue(81);
    } else if (margin <= 1) {
      Cue(82);
    } else if (Leads(0)) {
      Cue(83);
    }
  } else if (breakaway) {
    Cue(88);
  } else if (margin >= 4) {
    Cue(85);
  } else if (margin <= 1) {
    Cue(86);
  } else if (Leads(1)) {
    Cue(87);
  }
}

// Event 140: a shot ends.
void ShotEnded(const core::GameEvent& e) {
  // The effect goes by the low three bits of the team field, while the crowd below goes by the
  // payload's frame word.
  if (FxOn() && ((e.team & 7u) == 2 || (e.team & 7u) == 3)) Effect(kFrameEffect, FxVolume());
  if (!CrowdOn()) return;
  const std::uint32_t side = SideOf(e);
  const std::int32_t margin = Margin();
  // A hit on the frame is tested before the score, so it cues at any margin.
  if (side == 0 && Word(e, core::ShotEndedEvent::kHitFrame) != 0) {
    Cue(76);
  } else if (side == 1 && Word(e, core::ShotEndedEvent::kHitFrame) != 0) {
    Cue(80);
  } else if (margin >= 4) {
    Cue(side == 0 ? 73 : 77);
  } else if (margin <= 1) {
    Cue(side == 0 ? 74 : 78);
  } else if (Leads(side)) {
    Cue(side == 0 ? 75 : 79);
  }
}

void Cheer() {
  if (FxOn()) {
    // After a cheer at tick 1000, one at 1015 is 15 ticks later and plays the quick effect; one at
    // 1020 is outside the window and draws from the list.
    if (core::g_CoreTicks.load() - g_LastCheerTick < kCheerWindowTicks) {
      Effect(kQuickCheerEffect, FxVolume());
    } else {
      EffectFrom(kCheerEffects, 2, FxVolume());
    }
  }
  // Stamped after a quick cheer and with effects off too, so a run of closely spaced cheers keeps
  // the window open.
  g_LastCheerTick = core::g_CoreTicks.load();
}

// Event 151: a pass ends.
void PassEnded(const core::GameEvent& e) {
  using P = core::PassEndedEvent;
  if (FxOn()) EffectFrom(kPassEffects, 2, FxVolume());
  if (CrowdOn()) {
    const std::uint32_t w3 = Word(e, P::kPickedOff), w4 = Word(e, P::kPasserHomeFlag), w9 = Word(e, P::kReached);
    if (w4 == 1) {
      // A pass that reached its target wins over one picked off; if neither is set, both sides
      // share cue 99.
      Cue(w9 != 0 ? 97 : w3 != 0 ? 152 : 99);
    } else {
      Cue(w9 != 0 ? 98 : w3 != 0 ? 151 : 99);
    }
    // Word 1 as the pass's outcome code.
    switch (Word(e, P::kCarrierId)) {
      // This cue is sent on top of the one above; a code without a case leaves only the first.
      case 0:
        Cue(w4 == 0 ? 174 : 173);
        break;
      case 1:
        Cue(w4 == 0 ? 176 : 175);
        break;
      case 8:
        Cue(w4 == 0 ? 171 : 169);
        break;
      case 9:
        Cue(w4 == 0 ? 172 : 170);
        break;
      default:
        break;
    }
  }
  // Every pass end also counts as a cheer, so it moves the quick-cheer window.
  Cheer();
}

// Event 192: the carried puck enters a zone.
void ZoneEntry(const core::GameEvent& e) {
  if (!CrowdOn()) return;
  // Carrier side 0 uses cues 159 to 162, and the other side's are six higher: entry code 5 gives
  // 159 or 165.
  const bool first = Word(e, core::ZoneEntryEvent::kCarrierSide) == 0;
  switch (Word(e, core::ZoneEntryEvent::kEntryCode)) {
    case 3:
      Cue(first ? 160 : 166);
      break;
    case 5:
      Cue(first ? 159 : 165);
      break;
    case 6:
      Cue(first ? 161 : 167);
      break;
    case 7:
      Cue(first ? 162 : 168);
      break;
    default:
      break;
  }
}

// Event 195: the crowd bank's control codes.
void CrowdControl(std::uint32_t code, std::uint32_t value) {
  if (!g_lpCrowdBank) return;
  switch (code) {
    case 0: {
      std::string path;
      if (!core::DataFileLocator::ResolvePath("sound\\hockey.crd", path) || !g_lpCrowdBank->LoadBank(path)) {
        platform::LogF("sound: the crowd bank sound\\hockey.crd did not load; the crowd stays silent");
        // Switching the option off makes CrowdOn false, so later handlers stop sending cues to a
        // bank that did not load.
        if (core::g_GameSetup) core::g_GameSetup->crowd_on = 0;
      }
      break;
    }
    case 1:
      g_lpCrowdBank->Unload();
      break;
    case 2:
      CrowdCommand(20, 0);
      break;
    case 3:
      CrowdCommand(21, 0);
      break;
    case 4:
      // The only control code that depends on the crowd option; the others reach the bank whenever
      // it exists.
      if (CrowdOn()) CrowdCommand(22, 0);
      break;
    case 5:
      CrowdCommand(23, 0);
      break;
    case 6:
      CrowdCommand(24, value);
      break;
    case 7:
      CrowdCommand(30, value);
      break;
    case 8:
      CrowdCommand(13, value);
      break;
    default:
      break;
  }
}

// The arena rows that only play effects from a list.
bool EffectRowEvent(int event, const core::GameEvent* e, std::uint32_t p2) {
  const auto row =
      std::find_if(kEffectRows.begin(), kEffectRows.end(), [event](const EffectRow& r) { return r.event == event; });
  // False sends the event on to the switch in Dispatch; true means it was fully dealt with here,
  // whether or not a sound played.
  if (row == kEffectRows.end()) return false;
  if (event == 127 && e && e->team == 1) return true;
  std::uint32_t volume = FxVolume();
  // p2 is a fraction of 65536, so 32768 plays at half volume; the product is taken in 64 bits to
  // avoid overflow.
  if (event == 126) volume = static_cast<std::uint32_t>(std::uint64_t{volume} * p2 / 65536);
  // The loudness of an impact or a board hit: value x (effects volume / 256).
  if (event == 127 || (event >= 129 && event <= 131))
    volume = Clamp16(std::uint64_t{e ? e->value : 0u} * (volume / 256u));
  // For an impact, an effects volume of 32768 gives a factor of 128, so a value of 200 plays at
  // 25600. The division comes first, so volumes below 256 give silence.
  if (FxOn()) EffectFrom(row->ids, row->count, volume);
  if (!e) return true;
  if (event >= 120 && event <= 122) CueIfCrowd(Word(*e, 1) == 0 ? 154 : 153);
  if (event >= 123 && event <= 125) ShotReaction(*e);
  return true;
}

std::int32_t Dispatch(int event, SoundArg p1, std::uint32_t p2, std::uint32_t p3) {
  // Which member of p1 holds the argument depends on the event number, so cases that take a scalar
  // or a request must not use e.
  const core::GameEvent* e = p1.event;
  const core::GameSetup* setup = Setup();
  // The table is tried first, so an event with a row there never reaches the switch.
  if (EffectRowEvent(event, e, p2)) return g_event_result;
  switch (event) {
    case 51:
      LoadSet(p1.scalar);
      break;
    case 52:
      UnloadAllSounds();
      break;
    case 56:
      // Events 56 and 58 share one music player; the check on the loaded set keeps each volume
      // option to its own set.
      if (g_SoundSetKind.load() == kFrontEndSet && g_lpMusicPlayer && setup)
        g_lpMusicPlayer->SetVolume(setup->fe_music_volume);
      break;
    case 57:
      if (pRink && setup) pRink->SetVolume(setup->arena_fx_volume);
      break;
    case 58:
      if (g_SoundSetKind.load() == kArenaSet && g_lpMusicPlayer && setup)
        g_lpMusicPlayer->SetVolume(setup->arena_music_volume);
      break;
    case 59:
      if (g_lpCrowdBank && setup) {
        // Sends the crowd volume under two control codes, 6 and 7, through nested dispatches.
        DispatchSoundEvent(195, 6, setup->crowd_volume);
        DispatchSoundEvent(195, 7, setup->crowd_volume);
      }
      break;
    case 60:
      if (pAnnouncer && setup) pAnnouncer->SetVolume(AnnouncerVolume());
      break;
    case 61:
      if (pCommentary && setup) {
        pCommentary->SetVolume(setup->color_com_volume);
        // The announcer's level depends on whether the commentary volume is 0, so it is worked out
        // again when that changes.
        if (pAnnouncer) pAnnouncer->SetVolume(AnnouncerVolume());
      }
      break;
    case 63:
      // A repeated event 63 must not start a second sound clock.
      if (g_SoundTasks && !g_SoundTasks->IsPending(SoundTask::kSoundClock))
        g_SoundTasks->Schedule(SoundTask::kSoundClock, 0, 0);
      if (Stereo() && ArenaMusicOn() && g_SoundTasks) g_SoundTasks->Schedule(SoundTask::kRinkMusicRetry, 0, 0);
      if (CrowdOn()) {
        DispatchSoundEvent(195, 4);
        if (g_SoundTasks) g_SoundTasks->Schedule(SoundTask::kCrowdClip, 60, 0);
      }
      if (pRink) {
        // The ambience is set to 1/32 of the effects volume before it starts, so it comes in
        // quietly; later events fade it up.
        pRink->SetVolume(static_cast<std::uint16_t>(FxVolume() / 32));
        pRink->Start(1000);
      }
      break;
    case 64:
      // Pending tasks go first, so none of them can start a sound after the players below are
      // stopped.
      if (g_SoundTasks) g_SoundTasks->CancelAll();
      StopCrowdClip();
      CrowdCommand(23, 0);
      if (pRink) pRink->Stop();
      if (g_lpMusicPlayer) g_lpMusicPlayer->Stop();
      if (pAnnouncer && !pAnnouncer->IsIdle()) {
        pAnnouncer->Flush();
        pAnnouncer->Stop();
      }
      if (pCommentary && pCommentary->IsBusy()) pCommentary->Stop();
      break;
    case 65:
      if (p2 == core::kEvtPause) {
        CrowdCommand(23, 0);
        StopCrowdClip();
        RinkMode(0);
        if (pRink) pRink->Stop();
        MusicFade(400);
        // The announcer is only paused, and event 66 resumes him; commentary is stopped and not
        // picked up again there.
        if (pAnnouncer) pAnnouncer->Pause();
        if (pCommentary && pCommentary->IsBusy()) pCommentary->Stop();
        g_GameSoundState = 2;
      } else if (p2 == core::kEvtReplayClip) {
        // State 1 keeps goals and other reactions from scheduling rink music during the clip.
        g_GameSoundState = 1;
        RinkFade(FxVolume() / 2, 3000);
      } else if (p2 == core::kEvtIntermissionStarts) {
        g_GameSoundState = 4;
      }
      break;
    case 66:
      if (p2 == core::kEvtResume) {
        if (pAnnouncer) pAnnouncer->Resume();
        if (CrowdOn()) CrowdCommand(22, 0);
        if (pRink) pRink->Start(1000);
      }
      // Any event 66 returns to state 0, but only kEvtResume restarts the crowd, the ambience and
      // the announcer.
      g_GameSoundState = 0;
      break;
    case 67:
      g_GameSoundState = 3;
      break;
    case 68:
      g_GameSoundState = 2;
      break;
    case 71:
      if (!p1.request) break;
      if (!pAnnouncer) {
        SoundComponentFinished(8);
      } else if (!pAnnouncer->IsIdle()) {
        // A busy announcer gets the request queued; an idle one plays it directly.
        pAnnouncer->Queue(*p1.request, p2, p3);
      } else {
        // Play fades the music or waits for it: queueing here would leave the request
        // where only a spoken request's end ever takes it from.
        pAnnouncer->Play(*p1.request, p2, p3);
      }
      break;
    case 77:
      if (!pCommentary) {
        // Without commentary the speech is reported finished at once and the result is 0; a
        // started one returns 1.
        SoundComponentFinished(7);
        g_event_result = 0;
      } else {
        pCommentary->Play(p1.scalar, p2);
        g_event_result = 1;
      }
      break;
    case 78:
      if (Stereo() && setup->color_com_on && pCommentary && pCommentary->IsBusy()) pCommentary->Stop();
      break;
    case 83:
      if (setup && setup->fe_music_on && g_lpMusicPlayer && !g_lpMusicPlayer->IsPlaying())
        g_lpMusicPlayer->Play(1, 0, true);
      break;
    case 84:
      MusicFade(2000);
      break;
    case 87:
      MenuEffect(p1.scalar);
      break;
    case 90:
      if (e) GoalReaction(*e);
      break;
    case 93:
      CancelTask(SoundTask::kRinkMusicRetry);
      CancelTask(SoundTask::kDelayRinkmusic);
      g_CrowdMood = 4;
      CueIfCrowd(155);
      // Group 2, chosen when an away goal gives a lead of two or more, survives this event.
      if (g_CrowdGroupIndex != 2) g_CrowdGroupIndex = 1;
      // Set 100 ticks back, well outside the 20-tick window, so a cheer right after this does not
      // count as a quick one.
      g_LastCheerTick = core::g_CoreTicks.load() - 100;
      break;
    case 94:
      CueIfCrowd(121);
      break;
    case 100:
      if (e) AnnouncerCall(*e, p2);
      break;
    case 102:
      Stoppage();
      break;
    case 108:
      if (e) ImpactCue(*e);
      break;
    case 109:
      if (e) Reaction(*e, p2);
      break;
    case 110:
      g_CrowdMood = 3;
      RinkMode(1);
      RinkFade(FxVolume(), 1000);
      MusicFade(1000);
      // Drops rink music that has not started yet, so it can't come in after the fade.
      CancelTask(SoundTask::kDelayRinkmusic);
      break;
    case 111:
      if (e && g_CrowdMood == 3) {
        g_puck_action_side = SideOf(*e);
        g_puck_action_intensity = e->value;
      }
      break;
    case 117:
      g_CrowdMood = 1;
      RinkFade(FxVolume() / 2, 8000);
      break;
    case 119:
      if (e) PenaltyCall(*e);
      break;
    case 139:
      if (e) Save(*e);
      break;
    case 140:
      if (e) ShotEnded(*e);
      break;
    case 151:
      if (e) PassEnded(*e);
      break;
    case 152:
      Cheer();
      break;
    case 154:
      if (FxOn() && e && e->value > 0) EffectFrom(kIntensityEffects, 4, FxVolume());
      break;
    case 169:
      if (pExplodeVoices && FxOn() && g_GameSoundState != 2) pExplodeVoices->PlayNext();
      break;
    case 175:
      g_CrowdGroupIndex = 1;
      break;
    case 176:
    case 177:
    case 178:
    case 179:
      g_event_result = 0;
      break;
    case 182:
      if (g_SoundSetKind.load() == kFrontEndSet && g_lpMusicPlayer) {
        if (p1.scalar == 0 && g_lpMusicPlayer->IsPlaying()) g_lpMusicPlayer->Stop();
        if (p1.scalar == 1 && !g_lpMusicPlayer->IsPlaying()) g_lpMusicPlayer->Play(1, 0, true);
      }
      break;
    case 184:
      if (e && g_ContactEffects) g_ContactEffects->Play(*e);
      break;
    case 185:
      if (e) CueIfCrowd(SideOf(*e) == 0 ? 115 : 116);
      break;
    case 186:
    case 187:
    case 188:
      // Menu sounds play only in states 2 to 4, and the three case labels index kPauseEffects from
      // 0 to 2.
      if (setup && setup->fe_fx_on && g_GameSoundState >= 2 && g_GameSoundState <= 4)
        Effect(kPauseEffects[event - 186], setup->fe_fx_volume);
      break;
    case 190:
      RinkFade(FxVolume() / 8, 4000);
      break;
    case 191:
      // Restarts the 60-second gap at 0, so a whistle 50 seconds into the period gets no crowd cue
      // and one at 61 does.
      g_LastReactionTime = 0;
      RinkFade(FxVolume() / 2, 8000);
      break;
    case 192:
      if (e) ZoneEntry(*e);
      break;
    case 193:
      if (e) CueIfCrowd(SideOf(*e) == 0 ? 163 : 164);
      break;
    case 194:
      if (e) CueIfCrowd(SideOf(*e) == 0 ? 157 : 158);
      break;
    case 195:
      CrowdControl(p1.scalar, p2);
      break;
    default:
      break;
  }
  return g_event_result;
}

}  // namespace

// Swaps under the sound lock, so no event sees the change halfway, and returns the previous league
// so a caller can put it back. Only the pointer is kept: the league must outlive its use here.
const league::League* SetSoundLeague(const league::League* league) {
  std::lock_guard lock(core::g_SoundLock);
  const league::League* previous = g_sound_league;
  g_sound_league = league;
  return previous;
}

// Code 7 tells the commentary listener directly, while code 8 posts an event through the event
// manager. Also called when the component is absent, so waiting code moves on.
void SoundComponentFinished(std::uint32_t code) {
  if (code == 7) {
    if (pColourCommentary) pColourCommentary->OnSpeechFinished();
  } else if (code == 8) {
    if (core::g_EvtMan) core::g_EvtMan->Post(core::g_EvtMan->NewEvent(core::kEvtAnnouncerFinished));
  }
}

// Returns a value below n from the state before it advances: state 17 with n = 5 gives 2. An n of
// 0 gives 0 but still uses up a step.
std::uint32_t SoundRandomRange(std::uint32_t n) {
  const std::uint32_t value = g_sound_random;
  g_sound_random = core::RandomAdvance(g_sound_random);
  return n ? value % n : 0;
}

// Advances the seed once, unlike SetSoundRandomState, which stores its value unchanged so that a
// state read with SoundRandomState can be restored exactly.
void SeedSoundRandom(std::uint32_t seed) { g_sound_random = core::RandomAdvance(seed); }
std::uint32_t SoundRandomState() { return g_sound_random; }
void SetSoundRandomState(std::uint32_t state) { g_sound_random = state; }

std::int32_t DispatchSoundEvent(int event, SoundArg p1, std::uint32_t p2, std::uint32_t p3) {
  // After a sound error every event is refused with -1, before the lock is taken.
  if (g_SoundError.load() != kSoundOk) return -1;
  // Handlers call this function again on the same thread, so the lock has to allow repeated
  // locking by its holder.
  std::lock_guard lock(core::g_SoundLock);
  ++g_SoundLockDepth;
  g_event_result = 0;
  std::int32_t result = 0;
  // An event outside 51 to 195 is ignored and returns 0.
  if (event >= 51 && event <= 195) result = Dispatch(event, p1, p2, p3);
  g_SoundLockDepth = 0;
  return result;
}

void PlayScreenSound(std::uint32_t event, std::uint32_t param) {
  if (ScreenMayPlay(event)) DispatchSoundEvent(static_cast<int>(event), param);
}

}  // namespace sound
