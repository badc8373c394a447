/*
 * Turns game events into scripted presentation sequences and plays them frame by frame.
 * OnGameEvent filters an event, HandleEvent records it, and Decide calls the decision script,
 * which asks AnswerQuery for facts and reports a shot back through the shot handler. The shot's
 * sequence goes to one of two slots, so a new event can be prepared while the other slot still
 * plays; a third, timed player carries story lines. Execute, the per-frame task, advances at most
 * one player. Player bytes hold the side in bit 7 and the roster index below it, with 255 for
 * nobody.
 */
#include "present/director.h"

#include <cstdarg>
#include <cstdio>
#include <optional>
#include <span>

#include "core/game_setup.h"
#include "core/play_state.h"
#include "core/qsp.h"
#include "core/random.h"
#include "core/task_man.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/match_league.h"
#include "game/sim_events.h"
#include "game/team.h"
#include "net/net_game.h"
#include "platform/log.h"
#include "present/replay_manager.h"

namespace present {

Director* g_Director = nullptr;

namespace {

constexpr const char* kScriptFile = "scripts/dirscrpt.bin";
constexpr std::int32_t kIdleFrames = 3600;
constexpr std::uint32_t kSituationFaceoffHeld = 1024;  // the situation in which 49 starts nothing
constexpr std::uint16_t kReplaySequence = 44;          // "_generic_air_script": a held clip between wipes

// The decision entry of an event type, or 0 for none.
int DecisionEntry(std::uint32_t type) {
  switch (type) {
    case 41:
      return 6;
    case 49:
      return 5;
    case 52:
      return 4;
    case 54:
      return 8;
    case 111:
      return 1;
    case 114:
      return 2;
    case 177:
      return 3;
    default:
      return 0;
  }
}

// The n-th byte of an event from `offset` on (24: the listed players; 60: the data word),
// for n below 8.
std::uint8_t EventByte(const core::GameEventRecord& e, int offset, int n) {
  // Bytes 4 to 7 come from the second word, lowest byte first: with param1 at 0x44332211, n = 5
  // shifts by 8 and gives 0x22.
  if (offset == 24) return n < 4 ? e.slots[n] : static_cast<std::uint8_t>(e.param1 >> (8 * (n - 4)));
  return n < 4 ? static_cast<std::uint8_t>(e.param5 >> (8 * n)) : static_cast<std::uint8_t>(e.param6 >> (8 * (n - 4)));
}

// A player byte whose slot names no roster entry is no player.
std::uint8_t Checked(std::uint32_t byte) {
  if (byte == 255 || (byte & 0x7F) >= static_cast<std::uint32_t>(game::kRosterSize)) return 255;
  return static_cast<std::uint8_t>(byte);
}

std::uint8_t WithSide(std::uint32_t byte, std::uint8_t side) {
  // The check comes before the side bit is replaced, so 255 stays 255 instead of turning into 127
  // for side 0. A valid byte 5 with side 1 gives 0x85.
  const std::uint8_t b = Checked(byte);
  return b == 255 ? b : static_cast<std::uint8_t>((b & 0x7F) | (side << 7));
}

// EventByte serves eight bytes at most, so a larger count in an event is cut before it drives a
// loop.
int Clamp8(std::uint32_t n) { return n > 8 ? 8 : static_cast<int>(n); }

}  // namespace

std::uint8_t RosterIndexOf(int side, std::int32_t player_id, bool goalie) {
  // A side other than 0 or 1, a missing team and an index outside the roster all end in 255. The
  // result carries no side bit; GameStarPlayer adds it for side 1.
  const game::Team* team = side == 0 || side == 1 ? game::g_Teams[side] : nullptr;
  const std::int32_t index = team != nullptr ? team->FindRosterIndex(player_id, goalie) : -1;
  return index < 0 || index >= game::kRosterSize ? std::uint8_t{255} : static_cast<std::uint8_t>(index);
}

std::uint16_t ShotSequence(std::uint32_t shot) {
  static constexpr std::uint16_t kShots[14] = {kNoSequence, 100, 101, 24, 23, 50,          49,
                                               43,          108, 58,  59, 57, kNoSequence, 26};
  // Shot 5 gives sequence 50, while 0, 12 and anything from 14 up give kNoSequence, on which
  // HandleEvent starts nothing.
  return shot < 14 ? kShots[shot] : kNoSequence;
}

Director::Director(core::EvtMan* bus, const std::vector<std::uint8_t>* image, const char* decisions)
    : bus_(bus), current_(&records_[0]), slot1_(this), slot2_(this), current_player_(&slot1_), timed_(this) {
  if (image != nullptr)
    script_.Load(*image, "the director script");
  else
    script_.LoadFile(kScriptFile);
  // The first two bytes of the image, low byte first, form the index given to each player: 0x34
  // 0x12 reads as 0x1234.
  const std::size_t index = script_.loaded() ? (script_.image()[0] | (script_.image()[1] << 8)) : 0;
  for (SequencePlayer* p : {&slot1_, &slot2_, static_cast<SequencePlayer*>(&timed_)})
    p->SetImage(script_.image(), index);
  if (script_.loaded()) {
    // Reverse table from image offset to sequence id, read by OnEntered. The extra element covers
    // an offset equal to the image size, and where several ids share an offset the lowest one
    // keeps it.
    entry_of_.assign(script_.image().size() + 1, kNoSequence);
    for (std::uint32_t id = 0; id < kSequenceCount; ++id) {
      const std::size_t at = script_.SequenceOffset(id);
      if (at < entry_of_.size() && entry_of_[at] == kNoSequence) entry_of_[at] = static_cast<std::uint16_t>(id);
    }
  }
  if (bus_ != nullptr) bus_->Subscribe(&Director::OnEvent, this, 0, core::kListenDirector);
  qSP_sethandler(kShotHandler, nullptr);
  qSP_sethandler(kShotHandler, [this](int, std::span<const std::uint8_t> payload) -> int {
    const std::optional<std::uint32_t> shot = OptionDataWord(payload);
    if (shot) OnShotChosen(*shot);
    return shot ? 1 : 0;
  });
  decisions_ = qSP_addscript(decisions, [this](int, std::int32_t section, int question, std::int32_t) {
    const int yes = AnswerQuery(section, question);
    Trace("director:   ask %d %d %s", section, question, yes ? "yes" : "no");
    return yes;
  });
  if (decisions_ == 0) platform::LogF("director: the decision script %s does not load", decisions);
  Reset();
  g_Director = this;
}

void Director::CreateTask() {
  // A second call, or one before the task manager is initialised, does nothing, so the call can be
  // repeated later.
  if (task_ != nullptr || !core::TaskMan::initialised()) return;
  task_ = core::TaskMan::CreateTask(
      "Director Exe", core::kTaskUpdate, 0x43, -100, true,
      [](void* c, std::uint32_t, std::uint32_t) { static_cast<Director*>(c)->Execute(); }, this, 0);
}

void Director::DestroyTask() {
  core::TaskMan::DestroyTask(task_);
  task_ = nullptr;
}

Director::~Director() {
  // The task, both script callbacks and the bus listener each hold a pointer to this object, so
  // they are all detached here; one left registered could call into a destroyed director.
  DestroyTask();
  if (decisions_ != 0) qSP_delscript(decisions_);
  qSP_sethandler(kShotHandler, nullptr);
  if (bus_ != nullptr) bus_->Unsubscribe(&Director::OnEvent);
  if (g_Director == this) g_Director = nullptr;
}

int Director::OnEvent(void* context, core::GameEvent* event) {
  static_cast<Director*>(context)->OnGameEvent(*event);
  return 0;
}

void Director::Trace(const char* format, ...) {
  if (!trace_) return;
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  trace_(line);
}

void Director::LogOnce(const char* what) {
  // One flag serves every message, so after the first report later ones are dropped even when
  // their text differs.
  if (logged_) return;
  logged_ = true;
  platform::LogF("director: %s", what);
}

void Director::OnPosted(const core::GameEvent& e) {
  const char* name = EventName(e.type);
  Trace("director: post %u %s priority %u flags %u param %u player %u param4 %u time %d data 0x%08X", e.type,
        name != nullptr ? name : "", e.priority, e.flags, e.team, e.slots[0], e.param4, e.game_time, e.param5);
}

void Director::OnEntered(std::size_t offset) {
  // Only an offset where a sequence begins has an id in the table; any other offset is ignored.
  if (offset >= entry_of_.size() || entry_of_[offset] == kNoSequence) return;
  const std::uint16_t id = entry_of_[offset];
  run_.set(id);
  Trace("director: runs %s", kSequenceNames[id]);
}

void Director::Reset() {
  timed_.sequence = kNoSequence;
  timed_.Stop();
  timed_.ClearQueue();
  // kFlagIdleSuspended, idle_ and the story fields are left alone. The story line branch of
  // OnGameEvent relies on that, since it stores the story first and resets afterwards.
  flags_ &= static_cast<std::uint8_t>(~(kFlagAwaiting | kFlagIdleRuns | kFlagSlot2));
  decision_ = kNoSequence;
  for (SequencePlayer* p : {&slot1_, &slot2_}) {
    p->sequence = kNoSequence;
    p->Stop();
  }
  seen_ = 0;
  skip_ = 0;
  restart_ = 47;
  current_ = &records_[0];
  current_player_ = &slot1_;
}

// This is more than a filter: accepting 54, 111, 114 or 176 also changes the idle countdown or the
// restart sequence, so calling it just to test an event would alter state.
bool Director::Accepts(const core::GameEvent& e) {
  const game::GameController* gc = game::g_GameController;
  switch (e.type) {
    case 41:
    case 52:
    case 53:
    case 91:
    case 103:
    case 104:
    case 105:
    case 115:
    case 120:
    case 170:
    case 171:
    case 173:
    case 177:
      return true;
    case 49:
      return gc == nullptr || gc->situation != kSituationFaceoffHeld;
    case 54:
      // Undoes the pause HandleEvent makes on 53 or 120: a countdown running at that moment was
      // noted in kFlagIdleSuspended, and it goes on here from the count where it stopped.
      if (flags_ & kFlagIdleSuspended)
        flags_ |= kFlagIdleRuns;
      else
        flags_ &= static_cast<std::uint8_t>(~kFlagIdleRuns);
      return true;
    case 111:
      restart_ = 47;
      idle_ = kIdleFrames;
      flags_ |= kFlagIdleRuns;
      return true;
    case 114:
      if (e.flags & 1) return false;
      restart_ = 48;
      return true;
    case 176:
      idle_ = kIdleFrames;
      flags_ |= kFlagIdleRuns;
      return true;
    default:
      return false;
  }
}

void Director::OnGameEvent(const core::GameEvent& e) {
  const int bit = WaitableEventBit(e.type);
  // The event is noted before the filter, so a script can wait for a type that Accepts turns away.
  if (bit >= 0) seen_ |= static_cast<std::uint8_t>(1u << bit);
  if (Accepts(e)) {
    HandleEvent(e);
    return;
  }
  if (e.type == core::kEvtEndScript || (e.type == core::kEvtRestartScript && core::IsNetClient())) {
    Restart();
  } else if (e.type == core::kEvtStoryLine) {
    story_sequence_ = e.team;
    story_[0] = e.slots[0];
    story_[1] = static_cast<std::uint8_t>(e.param3 & 0xFF);
    story_[2] = e.slots[1];
    story_[3] = static_cast<std::uint8_t>(e.param3 >> 8);
    Reset();
  }
}

void Director::KeepServerEvent(const core::GameEvent& request) { *current_ = core::GameEventRecord::From(request); }

void Director::Restart() {
  // Only a player that is waiting gets restarted; when both are idle or running the request is
  // dropped. The sequence given is 48 after an accepted 114, and 47 after 111 or a reset.
  auto waiting = [](const SequencePlayer& p) {
    return p.state == kPlayerWaitEvent || p.state == kPlayerWaitTime || p.state == kPlayerWaitNext;
  };
  if (!waiting(timed_) && !waiting(*current_player_)) return;
  timed_.Stop();
  current_player_->Give(restart_);
  Trace("director: restart with %s", kSequenceNames[restart_]);
}

void Director::HandleEvent(const core::GameEvent& e) {
  const core::GameSetup* setup = core::g_GameSetup;
  // The interruption is posted before the tests below, so it goes out even for an event that is
  // then dropped because a sequence is playing.
  if (setup != nullptr && setup->intro_flag == 1 && bus_ != nullptr) {
    core::GameEvent* n =
        core::NewEventCopy(*bus_, core::GameEventRecord{}, core::kEvtIntroInterrupted, kDirectorPriority);
    bus_->Post(n);
  }
  if (e.type == 53 || e.type == 120) {
    if (flags_ & kFlagIdleRuns)
      flags_ |= kFlagIdleSuspended;
    else
      flags_ &= static_cast<std::uint8_t>(~kFlagIdleSuspended);
    flags_ &= static_cast<std::uint8_t>(~kFlagIdleRuns);
    return;
  }
  const bool busy = current_player_->state != kPlayerIdle;
  // Once the period clock has expired, a playing sequence is left to finish and the new event is
  // dropped.
  if (busy && game::g_PeriodClock != nullptr && game::g_PeriodClock->GetState() == game::GameClock::kExpired) return;
  switch (e.type) {
    case 41:
    case 49:
    case 52:
    case 54:
    case 111:
    case 114:
    case 176:
    case 177:
      // These types may arrive during a sequence: the event goes into the other slot's record,
      // replacing one already parked there, and current_ moves to it so that the decision's
      // questions are answered from the new event. Other types are dropped while busy.
      if (busy) {
        const int other = OtherSlot();
        records_[other] = core::GameEventRecord::From(e);
        current_ = &records_[other];
        break;
      }
      [[fallthrough]];
    default:
      if (busy) return;
      *current_ = core::GameEventRecord::From(e);
      break;
  }
  // A pending story line takes the timed player and stops the current slot. Event 173 ends there,
  // while the other three go on to the steps below.
  if (story_sequence_ != kNoSequence && (e.type == 111 || e.type == 114 || e.type == 173 || e.type == 176)) {
    timed_.ClearQueue();
    timed_.Give(story_sequence_);
    current_player_->Stop();
    Trace("director: story line %s", story_sequence_ < kSequenceCount ? kSequenceNames[story_sequence_] : "(none)");
    if (e.type == 173) return;
  }
  // A player waiting for the next event uses this one up merely to resume, so no decision is made
  // for it.
  if (current_player_->state == kPlayerWaitNext) {
    current_player_->state = kPlayerRunning;
    return;
  }
  if (timed_.state == kPlayerWaitNext) {
    timed_.state = kPlayerRunning;
    return;
  }
  if (DecisionEntry(e.type) != 0) {
    const std::uint16_t sequence = Decide(e.type);
    if (sequence == kNoSequence) return;
    if (current_player_->state == kPlayerIdle) {
      current_player_->Give(sequence);
      Trace("director: %s takes %s", slot2_current() ? "slot 2" : "slot 1", kSequenceNames[sequence]);
    } else {
      // The playing slot is not disturbed: the sequence waits in the other one until
      // SwitchSlotsWhenDue finds its record filled.
      const int other = OtherSlot();
      slot(other).Give(sequence);
      current_ = &records_[other];
      Trace("director: %s takes %s", other == 1 ? "slot 2" : "slot 1", kSequenceNames[sequence]);
    }
    return;
  }
  // Reached only by events without a decision entry, such as 91 or 176, so queued story segments
  // never displace a decided sequence.
  if (timed_.HasQueued() && timed_.TakeDue(PeriodSeconds())) {
    timed_.state = kPlayerRunning;
    Trace("director: a timed story segment runs");
    return;
  }
  // Nothing else to show: a highlight held by the automatic replay and not yet shown is
  // replayed now, presented as the event that triggered it.
  std::uint32_t clip_type = 0;
  if (GetReplayManager().QueuedClip(clip_type)) {
    // Only the type is overwritten; the rest of the record stays that of the event just handled.
    current_->type = clip_type;
    current_player_->Give(kReplaySequence);
    Trace("director: the held clip of event %u: %s takes %s", clip_type, slot2_current() ? "slot 2" : "slot 1",
          kSequenceNames[kReplaySequence]);
  }
}

std::uint16_t Director::Decide(std::uint32_t type) {
  const int entry = DecisionEntry(type);
  // The flag opens the window in which OnShotChosen accepts a shot. The script runs inside
  // qSP_call, so its answer is in decision_ on return; it is then cleared so that it cannot leak
  // into the next decision.
  flags_ |= kFlagAwaiting;
  const game::GameController* gc = game::g_GameController;
  if (type == 49 && gc != nullptr && gc->situation == kSituationFaceoffHeld) {
    flags_ &= static_cast<std::uint8_t>(~kFlagAwaiting);
    return kNoSequence;
  }
  if (decisions_ != 0) qSP_call(decisions_, entry, 0);
  const std::uint16_t result = decision_;
  decision_ = kNoSequence;
  flags_ &= static_cast<std::uint8_t>(~kFlagAwaiting);
  Trace("director: decision for event %u, section %d: %s", type, entry,
        result < kSequenceCount ? kSequenceNames[result] : "nothing");
  return result;
}

void Director::OnShotChosen(std::uint32_t shot) {
  // The first shot closes the window, so a second one in the same decision, or one reported
  // outside a decision, is ignored.
  if ((flags_ & kFlagAwaiting) == 0) return;
  decision_ = ShotSequence(shot);
  flags_ &= static_cast<std::uint8_t>(~kFlagAwaiting);
  Trace("director: shot %u", shot);
}

std::uint8_t Director::ListedPlayer(int side, int n) const {
  // The record's team field is used as the number of listed players, and n counts from 1 within
  // one side. With bytes 0x85, 0x03, 0x8A and a count of 3, side 1 and n = 2 give 0x8A, roster
  // index 10.
  const int count = Clamp8(current_->team);
  for (int i = 0, seen = 0; i < count; ++i) {
    const std::uint8_t b = EventByte(*current_, 24, i);
    if (b == 255 || ((b >> 7) & 1) != side) continue;
    if (++seen == n) return Checked(b);
  }
  return 255;
}

int Director::AnswerQuery(int category, int question) const {
  // Category is the section Decide called, so the same question number can be answered in one
  // section and not in another. Combinations not handled here answer no.
  const game::GameController* gc = game::g_GameController;
  const int period = game::g_PeriodNumber;
  if (category == 1 && question == 1) return period == 1;
  if (category == 4 && question == 2) return period > 3;
  if (category == 4 && question == 3)
    return period == 3 && gc != nullptr && gc->period_length - game::GetGameTime() < 2;
  if (category == 4 && question == 4) {
    const int side = current_->flags & 1;
    const game::Team* own = game::g_Teams[side];
    const game::Team* other = game::g_Teams[1 - side];
    if (own == nullptr || other == nullptr) return 0;
    const int diff = static_cast<int>(own->goals) - static_cast<int>(other->goals);
    // A difference of at most one goal either way: 3-2 answers yes, 4-2 answers no.
    return diff > -2 && diff < 2;
  }
  if ((category == 4 || category == 5) && question == 5) {
    const int count = Clamp8(current_->team);
    for (int i = 0; i < count; ++i)
      if (EventByte(*current_, 60, i) == 10) return 1;
    return 0;
  }
  if ((category == 4 || category == 5) && (question == 6 || question == 7)) {
    // Question 6 asks for two listed players on one side, question 7 for at least one on each. One
    // from each side answers no to 6 and yes to 7.
    int per_side[2] = {0, 0};
    const int count = Clamp8(current_->team);
    for (int i = 0; i < count; ++i) {
      const std::uint8_t b = EventByte(*current_, 24, i);
      if (Checked(b) != 255) ++per_side[b >> 7];
    }
    if (question == 6) return per_side[0] >= 2 || per_side[1] >= 2;
    return per_side[0] >= 1 && per_side[1] >= 1;
  }
  return 0;
}

std::uint8_t Director::ResolveSubject(std::uint32_t code) {
  // Codes read the current record, so the same code can name another player after a slot switch.
  const core::GameEventRecord& e = *current_;
  const std::uint8_t side = e.flags & 1;
  auto lineup = [](int team) -> std::uint8_t {
    game::Team* t = game::g_Teams[team];
    if (t == nullptr) return 255;
    const std::int32_t roster = t->LineupPlayer(5);
    return roster < 0 || roster >= game::kRosterSize ? std::uint8_t{255} : static_cast<std::uint8_t>(roster);
  };
  switch (code) {
    case 27:
      return lineup(0);
    case 28:
      return WithSide(lineup(1), 1);
    case 29:
    case 51:
      // The low byte of param3 belongs to side 0 and the next byte to side 1: 0x0C07 with side 1
      // picks 0x0C and returns 0x8C.
      return WithSide(side ? (e.param3 >> 8) : (e.param3 & 0xFF), side);
    case 30:
    case 43:
    case 50:
      return WithSide(e.slots[0], side);
    case 31:
      return WithSide(e.slots[1], side);
    case 32:
      return WithSide(e.slots[2], side);
    case 33:
      return ListedPlayer(0, 1);
    case 34:
      return ListedPlayer(0, 2);
    case 35:
      return ListedPlayer(1, 1);
    case 36:
      return ListedPlayer(1, 2);
    case 37:
      return Checked(story_[0]);
    case 38:
      return WithSide(story_[2], 1);
    case 39:
      return Checked(static_cast<std::uint32_t>(game::GetPlayerEventNumber(0, 0)));
    case 40:
      return WithSide(static_cast<std::uint32_t>(game::GetPlayerEventNumber(1, 0)), 1);
    case 44:
      return WithSide(e.slots[0], 0);
    case 45:
      return WithSide(e.slots[1], 1);
    case 46:
    case 47:
    case 48:
      // Codes 46 to 48 become 1 to 3, the range SpareByte accepts.
      return SpareByte(code - 45);
    case 49:
      return GameStarPlayer();
    default:
      return 255;
  }
}

std::uint8_t Director::GameStarPlayer() const {
  std::int32_t id = -1;
  bool goalie = false;
  if (!game::CurrentMatchLeague().GameStar(id, goalie)) return 255;
  // The star comes without a side, so team 1 is searched first and then team 0; 255 remains when
  // neither roster has the player.
  const std::uint8_t away = RosterIndexOf(1, id, goalie);
  return away != 255 ? static_cast<std::uint8_t>(away | 0x80) : RosterIndexOf(0, id, goalie);
}

std::uint8_t Director::SpareByte(std::uint32_t v) { return v >= 1 && v <= 3 ? spare_[v - 1] : 255; }

bool Director::MatchCondition(std::uint8_t q, std::uint8_t o) {
  const game::GameController* gc = game::g_GameController;
  switch (q) {
    case 19:
      // Options 0 to 2 stand for periods 1 to 3, and 3 matches any later period.
      return o <= 2 ? game::g_PeriodNumber == o + 1 : o == 3 && game::g_PeriodNumber > 3;
    case 22:
      // The shift drops the 16 fraction bits: 125 seconds divided by 60 matches option 2.
      return (game::GetGameTime() >> 16) / 60 == o;
    case 27: {
      const int side = o == 1 ? 1 : 0;
      const game::Team* own = game::g_Teams[side];
      const game::Team* other = game::g_Teams[1 - side];
      if (own == nullptr || other == nullptr) return false;
      return (own->goals & 0x7F) - (other->goals & 0x7F) >= 1;
    }
    case 33: {
      const std::uint8_t player = ResolveSubject(o);
      if (player == 255) return false;
      game::Team* team = game::g_Teams[player >> 7];
      if (team == nullptr || (player & 0x7F) >= team->roster_count) return false;
      const game::TeamRosterEntry* entry = team->RosterEntry(player & 0x7F);
      return entry != nullptr && (entry->state & game::TeamRosterEntry::kInjured) != 0;
    }
    case 34:
      switch (o) {
        case 0:
          return current_->value == 1;
        case 1:
          return (game::g_Teams[0] != nullptr && game::g_Teams[0]->HasHumanController()) ||
                 (game::g_Teams[1] != nullptr && game::g_Teams[1]->HasHumanController());
        case 2:
          return core::g_GameSetup != nullptr && core::g_GameSetup->air != 0 &&
                 core::CurrentNetRole() == core::NetRole::kNone;
        case 3:
          return core::g_GameSetup != nullptr && (core::g_GameSetup->game_kind & 0x100) != 0;
        case 4:
          // A type of 0 marks an empty record, so this is true while another event is parked in
          // the other slot.
          return records_[OtherSlot()].type != 0;
        default:
          return false;
      }
    default:
      (void)gc;
      return false;
  }
}

bool Director::IsNetClient() { return core::IsNetClient(); }
bool Director::IsNetServer() { return core::CurrentNetRole() == core::NetRole::kServer; }
void Director::SendToPeers(const core::GameEvent& event) {
  if (net::NetGame* game = net::GetNetGame()) game->Command(32, net::NetCommandArg::Event(&event));
}
std::uint32_t Director::RandomRange(std::uint32_t n) { return core::RandomRange(n); }

std::int32_t Director::PeriodSeconds() const {
  const game::GameController* gc = game::g_GameController;
  return PeriodSecondsOf(gc != nullptr ? gc->period_length : 0, game::GetGameTime());
}

bool Director::SeenAndClear(SequencePlayer& p) {
  const int bit = WaitableEventBit(p.awaited);
  if (bit < 0) return false;
  // The bit stays set until it is consumed here, so an event that came between two frames is not
  // lost. Without it the counter drops by one, which gives the wait its time limit.
  if (seen_ & (1u << bit)) {
    seen_ &= static_cast<std::uint8_t>(~(1u << bit));
    return true;
  }
  --p.counter;
  return false;
}

void Director::StepPlayer(SequencePlayer& p) {
  const std::uint32_t before = p.state;
  if (p.state == kPlayerStartPending)
    p.Start();
  else
    p.Step();
  if (p.state != before) {
    const char* name = p.sequence < kSequenceCount ? kSequenceNames[p.sequence] : "(none)";
    Trace("director: %s %s state %u", &p == &timed_ ? "timed" : (&p == &slot1_ ? "slot 1" : "slot 2"), name, p.state);
  }
  SwitchSlotsWhenDue(p);
}

void Director::SwitchSlotsWhenDue(SequencePlayer& stepped) {
  // A switch needs both a finished player and a parked event. Zeroing the old record's type marks
  // that slot empty, and without it the next finish would switch back to an event already shown.
  // The flag, the player and the record must change together.
  if (stepped.state != kPlayerIdle) return;
  const int other = OtherSlot();
  if (records_[other].type == 0) return;
  records_[slot2_current() ? 1 : 0].type = 0;
  flags_ ^= kFlagSlot2;
  current_player_ = slot2_current() ? &slot2_ : &slot1_;
  current_ = &records_[slot2_current() ? 1 : 0];
  Trace("director: switch to %s", slot2_current() ? "slot 2" : "slot 1");
}

void Director::Execute() {
  const bool idle_ran = (flags_ & kFlagIdleRuns) != 0;
  if (idle_ran) --idle_;
  // Waits on time come first, then waits on events, then runnable players, with the timed player
  // ahead of the slot in each group. Each group returns, so a waiting player also holds back a
  // runnable one.
  SequencePlayer* p = timed_.state == kPlayerWaitTime             ? &timed_
                      : current_player_->state == kPlayerWaitTime ? current_player_
                                                                  : nullptr;
  if (p != nullptr) {
    // The count drops before the test, so a counter of 3 resumes the player on the third frame.
    if (--p->counter < 1) {
      p->state = kPlayerRunning;
      StepPlayer(*p);
    }
    return;
  }
  p = (timed_.state & kPlayerWaitEvent)             ? &timed_
      : (current_player_->state & kPlayerWaitEvent) ? current_player_
                                                    : nullptr;
  if (p != nullptr) {
    if (SeenAndClear(*p) || p->counter <= 0) {
      p->state = kPlayerRunning;
      StepPlayer(*p);
    }
    return;
  }
  constexpr std::uint32_t kRunnable = kPlayerStartPending | kPlayerRunning;
  p = (timed_.state & kRunnable) ? &timed_ : (current_player_->state & kRunnable) ? current_player_ : nullptr;
  if (p == nullptr) {
    const core::GameSetup* setup = core::g_GameSetup;
    // The idle event needs every player to be at rest. Clearing kFlagIdleRuns after the post keeps
    // it from repeating each frame until an event starts the countdown again.
    if (setup != nullptr && setup->intro_flag == 1 && setup->idle_flag == 1 && idle_ran && idle_ <= 0 &&
        bus_ != nullptr) {
      bus_->Post(core::NewEventCopy(*bus_, core::GameEventRecord{}, core::kEvtDirectorIdle, kDirectorPriority));
      flags_ &= static_cast<std::uint8_t>(~kFlagIdleRuns);
    }
    return;
  }
  StepPlayer(*p);
}

}  // namespace present
