/*
 * Turns game events into spoken remarks by way of a script. HandleEvent saves the event in
 * context_, maps it to a section and calls the script, which asks its questions through
 * DecideAndTrace and hands remarks to OnSpeechNode. RequestSpeech keeps one current and one
 * pending remark, and OnSpeechFinished moves the pending one up. A network client does not run the
 * script: it speaks the requests it was sent. SpeechCommentaryPlayer speaks one phrase at a time
 * on the commentary voice and polls for its end under g_SoundLock.
 */
#include "sound/colour_commentary.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <mutex>

#include "core/byte_io.h"
#include "core/event_catalogue.h"
#include "core/game_setup.h"
#include "core/play_state.h"
#include "core/qsp_host.h"
#include "core/runtime_rand.h"
#include "core/sound_lock.h"
#include "core/task_man.h"
#include "core/timer_wheel.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "league/league.h"
#include "league/record_table.h"
#include "net/net_game.h"
#include "platform/log.h"
#include "sound/announcer.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_tasks.h"

namespace sound {

// ---------------------------------------------------------------------------
// The request record.

std::optional<CommentaryRequest> CommentaryRequest::Read(std::span<const std::uint8_t> bytes) {
  // Longer input is accepted and only its first kSize bytes are read; shorter input is no request.
  if (bytes.size() < kSize) return std::nullopt;
  core::ByteReader in(bytes.first(kSize));
  CommentaryRequest r;
  r.phrase = in.U32();
  // A priority above the maximum is lowered here, so the rest of the code never meets one.
  r.priority = std::min<std::uint16_t>(in.U16(), kMaxPriority);
  // This field is not used but has to be read past to reach the topic at offset 8.
  in.U16();
  r.topic = in.U16();
  return r;
}

// The counterpart of Read: phrase in four bytes, then priority, a zero, topic and another zero in
// two bytes each. Change both together, since the server sends this form and clients read it back.
std::array<std::uint8_t, CommentaryRequest::kSize> CommentaryRequest::Bytes() const {
  std::array<std::uint8_t, kSize> bytes{};
  core::ByteWriter out{std::span<std::uint8_t>(bytes)};
  out.U32(phrase);
  out.U16(priority);
  out.U16(0);
  out.U16(topic);
  out.U16(0);
  return bytes;
}

// ---------------------------------------------------------------------------
// The script host.

ScriptHostCallbacks::ScriptHostCallbacks() : table_(core::CoreQspHost()) {
  table_.Print = nullptr;
  // The argument is ignored, so the script gets the whole draw and not one within a range.
  table_.Random = [](int) { return static_cast<int>(core::RuntimeRand::ThisThread().Next()); };
}

// ---------------------------------------------------------------------------
// The saved context.

std::uint16_t CommentaryContext::P16(std::size_t byte) const {
  // Both bytes have to lie inside the payload, otherwise the value is 0. The low byte comes first:
  // 0x34, 0x12 reads as 0x1234.
  if (byte + 1 >= kPayloadBytes) return 0;
  return static_cast<std::uint16_t>(payload[byte] | (payload[byte + 1] << 8));
}

// Leaves the payload alone; HandleEvent decides separately whether the saved one is replaced.
void CommentaryContext::SaveEvent(const core::GameEvent& event) {
  type = event.type;
  flags = event.flags;
  team = event.team;
  std::copy(std::begin(event.slots), std::end(event.slots), slots.begin());
  param3 = event.param3;
  param4 = event.param4;
  param5 = event.param5;
}

void CommentaryContext::SavePayload(const core::GameEvent& event) {
  // Cleared first, so bytes past the event's own payload, or all of them when it has none, read as
  // 0.
  payload.fill(0);
  const std::size_t n = event.payload ? std::min<std::size_t>(core::EventPayloadSize(event.type), kPayloadBytes) : 0;
  if (n != 0) std::memcpy(payload.data(), event.payload, n);
}

void CommentaryContext::SaveRosters() {
  for (int side = 0; side < 2; ++side) {
    // -1 marks a slot without a player; a missing team leaves its whole side that way.
    roster_ids[side].fill(-1);
    const game::Team* team = game::g_Teams[side];
    if (!team) continue;
    for (int i = 0; i < std::min<int>(team->roster_count, kCommentaryRosterSlots); ++i) {
      // The player's id is the low 12 bits of the record's first word.
      if (const game::TeamRosterEntry* e = team->roster[i]) roster_ids[side][i] = e->record.Word(0) & 0xFFF;
    }
  }
}

CommentaryGame CommentaryGame::Current() {
  CommentaryGame g;
  const game::GameController* gc = game::g_GameController;
  g.controller = gc != nullptr;
  // Without a controller this is false and the controller's numbers are 0, which sends the event
  // to StoppedSection.
  g.live = gc && gc->IsSituation(game::kSituationLivePlay);
  g.intermission = core::TaskMan::current_mode() == 0x10;
  g.period = game::g_PeriodNumber;
  g.adv = gc ? gc->manpower : 0;
  g.period_length = gc ? gc->period_length : 0;
  g.period_minutes = gc ? gc->period_minutes : 0;
  g.setup_minutes = core::g_GameSetup ? core::g_GameSetup->period_length : 0;
  g.clock_minutes = game::g_ClockMinutes;
  g.clock_seconds = game::g_ClockSeconds;
  return g;
}

// ---------------------------------------------------------------------------
// Events to sections.

namespace {

// The team bits of the roster slots a player holds; -1 when he has none.
int RosterTeam(const league::League& league, int id, bool goalie) {
  league::RosterSlot* slots[1] = {};
  const int n = goalie ? league.ListGoalieRosterSlots(slots, id) : league.ListSkaterRosterSlots(slots, id);
  return n > 0 && slots[0] ? slots[0]->Get(league::RosterSlot::teamId) : -1;
}

// The section for an event during live play, with the subject the script is called with; nullopt
// runs no section. Some cases look into the payload, so the context passed in has to hold the
// payload of this very event.
std::optional<SectionChoice> LiveSection(const CommentaryContext& c) {
  const auto plain = [](std::int32_t s) { return SectionChoice{s, 0}; };
  switch (c.type) {
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 46:
      return plain(13);
    case 11:
    case 12:
    case 13:
      return plain(16);
    case 48:
      return plain(36);
    case 90: {
      // Only a save against the other team: a shot at one's own goalie is no save to speak of.
      if (!c.league) return std::nullopt;
      const int goalie_team = RosterTeam(*c.league, c.Ps(2), true);
      const int shooter_team = RosterTeam(*c.league, c.Ps(3), c.P(4) != 0);
      // A player without a roster slot has no team to compare, so nothing is said then either.
      if (goalie_team < 0 || shooter_team < 0 || goalie_team == shooter_team) return std::nullopt;
      const int side = c.side();
      // param3 packs one slot per side: 0x0503 means slot 3 for side 0 and slot 5 for side 1.
      const std::uint32_t slot = side == 0 ? c.param3 & 0xFF : c.param3 >> 8;
      const std::int32_t id = slot < kCommentaryRosterSlots ? c.roster_ids[side][slot] : -1;
      // An empty or impossible slot becomes subject 0.
      return SectionChoice{15, std::max(id, 0)};
    }
    case 92:
      return plain(26);
    case 93:
      return plain(17);
    case 95:
      return plain(1);
    case 97:
      return plain(28);
    case 98:
      return plain(18);
    case 113:
      return plain(66);
    case 116: {
      const std::uint32_t code = c.P(2);
      if (code < 1 || code > 8) return std::nullopt;
      // Codes 1 to 8 give sections 5 to 12. Code 3, section 7, also names a team, and keeps
      // subject 0 when its statistics are missing.
      SectionChoice s{static_cast<std::int32_t>(4 + code), 0};
      if (code == 3 && c.league && c.P(0) <= 1) {
        auto* stats = c.league->Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats);
        const league::TeamGameStats* t = stats ? stats->GetSide(static_cast<int>(c.P(0))) : nullptr;
        if (t) s.subject = t->Get(league::TeamGameStats::teamId);
      }
      return s;
    }
    case 117:
      return plain(19);
    case 120:
      return plain(25);
    case 121:
      return plain(c.P(12) != 0 ? 85 : 14);
    case 215: {
      // The order counts: word 3 wins over word 9, and section 4 is left for when both are 0.
      if (c.P(3) != 0) return plain(3);
      if (c.P(9) != 0) {
        static constexpr std::int32_t kReached[] = {2, 87, 88};
        // One of three sections is drawn from the sound layer's generator, so that the same event
        // does not always run the same one.
        return SectionChoice{kReached[SoundRandomRange(3)], c.Ps(7)};
      }
      return plain(4);
    }
    case 217:
      return plain(86);
    case 218:
      return plain(78);
    case 219:
      return plain(81);
    default:
      return std::nullopt;
  }
}

// A slot out of range and an empty slot both give 0, never the -1 stored in the roster copy.
std::int32_t PlayerOfSlot(const CommentaryContext& c, std::uint32_t slot) {
  const int side = c.side();
  return slot < kCommentaryRosterSlots ? std::max(c.roster_ids[side][slot], 0) : 0;
}

// What a colour topic is about, as the number passed to the script: 0 for a topic without a
// subject and also when the data it needs is missing.
std::int32_t TopicSubject(const CommentaryContext& c, std::uint32_t topic) {
  const league::League* league = c.league;
  switch (topic) {
    case 20: {
      auto* log = league ? league->Get<league::GoalLogTable>(league::slot::kGoalLog) : nullptr;
      if (!log || log->GetCount() == 0) return 0;
      // The last record of the log is the latest goal.
      return log->GetRecord(log->GetCount() - 1)->Get(league::GoalLogEntry::scorerId);
    }
    case 43: {
      if (!c.setup) return 0;
      const int a = c.setup->home_team, b = c.setup->away_team;
      // The larger team number goes first, so a pairing has one number whoever is at home: teams 5
      // and 12 give 12 * 64 + 5 = 773 either way.
      return std::max(a, b) * 64 + std::min(a, b);
    }
    case 45: {
      const league::LocationRecord* l = league ? league->GetTeamLocation(-1) : nullptr;
      return l ? l->Get(league::LocationRecord::locationId) & 0x3F : 0;
    }
    case 47:
    case 49: {
      auto* t = league ? league->Get<league::GameHeaderTable>(league::slot::kGameHeader) : nullptr;
      if (!t || t->GetCount() == 0) return 0;
      // Topic 47 reads the record's first word and topic 49 its second. Each holds two 12-bit ids:
      // from 0x00123456 side 0 gets 0x123 and side 1 gets 0x456.
      const std::uint32_t w =
          league::LoadWord(reinterpret_cast<const std::uint8_t*>(t->GetRecord(0)) + (topic == 47 ? 0 : 4));
      return static_cast<std::int32_t>(c.side() == 0 ? (w >> 12) & 0xFFF : w & 0xFFF);
    }
    case 58:
      return PlayerOfSlot(c, c.slots[0]);
    case 59:
      return PlayerOfSlot(c, c.side() == 0 ? c.param3 & 0xFF : c.param3 >> 8);
    default:
      return 0;
  }
}

// Used whenever play is not live, and also when there is no game controller.
std::optional<SectionChoice> StoppedSection(const CommentaryContext& c) {
  const auto plain = [](std::int32_t s) { return SectionChoice{s, 0}; };
  switch (c.type) {
    case 59:
      return plain(37);
    case 60:
      return plain(42);
    case 62:
      return plain(39);
    case 64:
      return plain(41);
    case 65:
      return plain(40);
    case 75:
    case 76:
      return plain(38);
    case 91:
      return plain(72);
    case 92:
      return plain(26);
    case 103:
      return plain(70);
    case 104:
      return plain(71);
    case 105:
      return plain(69);
    case 108:
      // Only side 1 has a section here; the same event for side 0 says nothing.
      return (c.team & 1) != 0 ? std::optional(plain(33)) : std::nullopt;
    case 115:
      return plain(73);
    case core::kEvtColourTopic: {
      // Topics 20 to 59 are section numbers themselves, so the topic is passed on unchanged.
      if (c.param4 < 20 || c.param4 > 59) return std::nullopt;
      return SectionChoice{c.param4, TopicSubject(c, c.param4)};
    }
    case 220: {
      // At the full period length the clock has not started: the referee skates to the
      // opening faceoff, which the period's start has spoken of.
      if (c.game.clock_minutes == c.game.period_minutes && c.game.clock_seconds == 0) return std::nullopt;
      return plain(79);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<SectionChoice> MapEventToSection(const CommentaryContext& c) {
  std::optional<SectionChoice> choice = c.game.controller && c.game.live ? LiveSection(c) : StoppedSection(c);
  // Pause and resume overrule what either table chose. A resume during the intermission is left as
  // the table had it.
  if (c.type == core::kEvtPause) choice = SectionChoice{83, 0};
  if (c.type == core::kEvtResume && !c.game.intermission) choice = SectionChoice{84, 0};
  return choice;
}

// The sections the check expects to hold a remark. One added to the mapping has to be added here
// as well, or the check will not notice that it is silent.
std::span<const std::int32_t> CommentarySectionsRun() {
  static constexpr std::int32_t kSections[] = {
      1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
      28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54,
      55, 56, 57, 58, 59, 66, 69, 70, 71, 72, 73, 78, 79, 81, 83, 84, 85, 86, 87, 88,
  };
  return kSections;
}

// Walks the script's options and returns one line per fault; an empty list means none was found.
// Nothing is spoken or changed.
std::vector<std::string> CheckCommentaryScript(int script, const std::function<bool(std::uint32_t)>& has_phrase,
                                               const std::function<bool(int)>& is_box) {
  std::vector<std::string> faults;
  std::set<std::int32_t> with_remark;
  const auto visit = [&](std::int32_t section, std::span<const std::uint8_t> payload) {
    // A remark: the speech handler's option with a data word (not a text), then the
    // request's priority and topic as the handler reads them.
    if (payload.size() < 8 || payload[6] != kSpeechHandler || payload[7] != 0) return;
    // Noted before the size check, so a section whose remark is too short is reported for that and
    // not also as silent.
    with_remark.insert(section);
    const std::string where = "section " + std::to_string(section) + ": ";
    if (payload.size() < 8 + CommentaryRequest::kSize) {
      faults.push_back(where + "a remark of " + std::to_string(payload.size()) + " bytes");
      return;
    }
    // Read field by field because CommentaryRequest::Read lowers the priority, which would hide
    // the very fault looked for below.
    core::ByteReader in(payload.subspan(8, CommentaryRequest::kSize));
    const std::uint32_t phrase = in.U32();
    const std::uint16_t priority = in.U16();
    in.U16();
    const std::uint16_t topic = in.U16();
    if (phrase < 7000 || phrase > 7999 || !has_phrase(phrase))
      faults.push_back(where + "phrase " + std::to_string(phrase) + " is not in the commentary's archive");
    if (priority > CommentaryRequest::kMaxPriority)
      faults.push_back(where + "phrase " + std::to_string(phrase) + " has priority " + std::to_string(priority));
    // Topic 0 means that the remark introduces no box.
    if (topic != 0 && !is_box(topic))
      faults.push_back(where + "phrase " + std::to_string(phrase) + " introduces box " + std::to_string(topic) +
                       ", which is no info box");
  };
  if (!qSP_eachoption(script, visit)) return {"the commentary script is not loaded"};
  for (const std::int32_t section : CommentarySectionsRun())
    if (!with_remark.count(section)) faults.push_back("section " + std::to_string(section) + " says nothing");
  return faults;
}

// ---------------------------------------------------------------------------
// The commentary.

ColourCommentary* g_ColourCommentary = nullptr;

ColourCommentary::ColourCommentary() {
  std::lock_guard lock(core::g_SoundLock);
  pColourCommentary = this;
}

ColourCommentary::~ColourCommentary() {
  // Only a bus that is still the current one is used; after a change of buses the remembered
  // pointer may no longer be valid.
  if (bus_ && bus_ == core::g_EvtMan) bus_->Unsubscribe(&OnGameEvent);
  // The script's decision callback holds a pointer to this object, so the script must not outlive
  // it.
  if (script_ != 0) qSP_delscript(script_);
  std::lock_guard lock(core::g_SoundLock);
  if (pColourCommentary == this) pColourCommentary = nullptr;
}

void ColourCommentary::RegisterSpeechHandler() {
  qSP_sethandler(kSpeechHandler, nullptr);
  // The handler goes through the global and captures nothing, so once StopColourCommentary has
  // cleared the global it just answers 0.
  qSP_sethandler(kSpeechHandler, [](int, std::span<const std::uint8_t> payload) -> int {
    // The request is the data word and the handler's own bytes, from offset 8.
    if (!g_ColourCommentary || payload.size() < 8) return 0;
    const std::optional<CommentaryRequest> request = CommentaryRequest::Read(payload.subspan(8));
    return request ? static_cast<int>(g_ColourCommentary->OnSpeechNode(*request)) : 0;
  });
}

// May be called again: the old script is deleted and loaded anew. The result speaks of the script
// alone; the event subscription is made even if loading fails, and HandleEvent then skips the
// call.
bool ColourCommentary::Start(const char* script) {
  RegisterSpeechHandler();
  if (script_ != 0) qSP_delscript(script_);
  script_ = qSP_addscript(script, [this](int, std::int32_t section, int decision, std::int32_t) {
    return static_cast<int>(DecideAndTrace(section, decision));
  });
  if (script_ == 0) platform::LogF("colour commentary: the script %s does not load", script);
  // Once per bus: a bus made again (a new run of the game subsystems) hears it too.
  if (core::g_EvtMan && bus_ != core::g_EvtMan) {
    bus_ = core::g_EvtMan;
    bus_->Subscribe(&OnGameEvent, this, kCommentaryListenerPriority, core::kListenCommentary);
  }
  return script_ != 0;
}

// The answer comes from context_ as HandleEvent left it before calling the script, so that has to
// be complete by then.
std::uint32_t ColourCommentary::DecideAndTrace(std::int32_t section, std::int32_t condition) {
  const std::uint32_t yes = Decide(context_, section, condition);
  if (trace_.question) trace_.question(section, condition, yes != 0);
  return yes;
}

int ColourCommentary::OnGameEvent(void* self, core::GameEvent* event) {
  if (self && event) static_cast<ColourCommentary*>(self)->HandleEvent(*event);
  return 0;
}

void ColourCommentary::HandleEvent(const core::GameEvent& event) {
  // The saved event changes with every event; the saved payload only when a section
  // runs (and for penalties and goals). The mapping reads the event's own bounded copy.
  context_.SaveEvent(event);
  context_.game = CommentaryGame::Current();
  context_.setup = core::g_GameSetup;
  context_.league = league_;
  context_.ForgetLookups();
  context_.SaveRosters();
  // The new payload goes into a copy: context_ must keep the old one until it is known whether
  // this event replaces it.
  CommentaryContext now = context_;
  now.SavePayload(event);
  // Cleared for each event, so a topic found here afterwards belongs to this event's remark.
  last_topic_ = 0;

  if (core::CurrentNetRole() == core::NetRole::kClient) {
    net::NetGame* game = net::GetNetGame();
    if (game && game->commentary_pending) {
      // Cleared before speaking, so that one request from the server is spoken once, on the first
      // event after it arrives.
      game->commentary_pending = false;
      if (const auto request = CommentaryRequest::Read(game->commentary)) OnSpeechNode(*request);
    }
    return;
  }
  const std::optional<SectionChoice> choice = MapEventToSection(now);
  // These two payloads are kept even when no section runs, for questions asked by later sections.
  if (event.type == core::kEvtPenalties || event.type == core::kEvtGoal) context_.payload = now.payload;
  if (!choice) {
    if (trace_.section) trace_.section(event.type, -1, 0);
    return;
  }
  if (event.type == core::kEvtColourTopic) {
    // Assumes silence until OnSpeechNode clears it during the script call. A colour topic also
    // leaves the earlier payload in place.
    no_speech_ = true;
  } else {
    context_.payload = now.payload;
  }
  if (trace_.section) trace_.section(event.type, choice->section, choice->subject);
  if (script_ != 0) qSP_call(script_, choice->section, choice->subject);
  // The topic brought no remark, so its end is posted here; otherwise whoever waits for that event
  // would get none.
  if (event.type == core::kEvtColourTopic && no_speech_) {
    no_speech_ = false;
    if (core::g_EvtMan) core::g_EvtMan->Post(core::g_EvtMan->NewEvent(core::kEvtColourRemarkFinished));
  }
}

std::uint32_t ColourCommentary::OnSpeechNode(const CommentaryRequest& request) {
  // Noted before the test below, so the topic is known even with the commentary switched off.
  last_topic_ = request.topic;
  // Returning before no_speech_ is cleared lets HandleEvent still post the end of a colour topic.
  if (!core::g_GameSetup || core::g_GameSetup->color_com_on == 0) return 0;
  if (context_.type == core::kEvtColourTopic) no_speech_ = false;
  if (trace_.remark) trace_.remark(request);
  // The server passes the request on and then speaks it itself as well.
  if (core::CurrentNetRole() == core::NetRole::kServer) {
    if (net::NetGame* game = net::GetNetGame()) {
      const auto bytes = request.Bytes();
      std::uint8_t raw[CommentaryRequest::kSize];
      std::copy(bytes.begin(), bytes.end(), raw);
      game->Command(31, net::NetCommandArg::Commentary(raw));
    }
  }
  return RequestSpeech(request);
}

// Starts the remark when idle; otherwise decides by priority whether it waits, cuts the current
// one off or is dropped. Returns 1 when it was started or stored.
std::uint8_t ColourCommentary::RequestSpeech(const CommentaryRequest& request) {
  if (!busy_) {
    current_ = request;
    // The play priority is the same for every remark; the request's own counts only for the
    // decisions below.
    const std::uint8_t started = StartSpeech(request.phrase, kRemarkPlayPriority);
    // A dropped remark has reported its end already; busy only while one speaks.
    busy_ = started == 1;
    return started;
  }
  const std::uint16_t p = request.priority;
  std::uint8_t result = 0;
  // Priority 0 never waits. There is one waiting place, and a newcomer of equal or higher priority
  // takes it: a waiting 2 gives way to another 2 but not to a 1.
  if (p != 0 && (!pending_ || p >= pending_request_.priority)) {
    pending_request_ = request;
    pending_ = true;
    result = 1;
  }
  // Priority 4 cuts off any remark, and 3 any but a 4. The request is stored above first, so that
  // it is in place when the stopped remark reports its end.
  if (p == 4 || (p == 3 && current_.priority <= 3)) StopSpeech();
  return result;
}

void ColourCommentary::OnSpeechFinished() {
  if (core::g_EvtMan) core::g_EvtMan->Post(core::g_EvtMan->NewEvent(core::kEvtColourRemarkFinished));
  if (pending_) {
    current_ = pending_request_;
    // Cleared before the start, because a dropped remark reports its end from within StartSpeech,
    // and the same request would then be started again.
    pending_ = false;
    busy_ = StartSpeech(current_.phrase, kRemarkPlayPriority) == 1;
  } else {
    busy_ = false;
  }
}

std::uint8_t ColourCommentary::StartSpeech(std::uint32_t phrase, std::uint32_t priority) {
  return DispatchSoundEvent(77, phrase, priority) == 1 ? 1 : 0;
}

void ColourCommentary::StopSpeech() { DispatchSoundEvent(78); }

// Only forgets: it neither stops the voice nor posts an end for the remark that was current.
void ColourCommentary::ResetSpeechState() {
  busy_ = false;
  current_ = {};
  pending_ = false;
  pending_request_ = {};
  last_topic_ = 0;
  no_speech_ = false;
}

ColourCommentary* StartColourCommentary() {
  // Assigned before Start, because the speech handler finds the commentary through this global. A
  // second call reloads the script.
  if (!g_ColourCommentary) g_ColourCommentary = new ColourCommentary();
  g_ColourCommentary->Start();
  return g_ColourCommentary;
}

void StopColourCommentary() {
  delete g_ColourCommentary;
  g_ColourCommentary = nullptr;
}

// ---------------------------------------------------------------------------
// The commentary player.

SpeechCommentaryPlayer::~SpeechCommentaryPlayer() { CancelTimer(); }

// Speaks one phrase in place of a less important one. Without a player or voice it still becomes
// busy and polls, so the end is reported all the same.
void SpeechCommentaryPlayer::Play(std::uint32_t phrase, std::uint32_t priority) {
  std::lock_guard lock(core::g_SoundLock);
  // Only a strictly higher priority gets through; Ended leaves -1, so after it even priority 0
  // plays.
  if (static_cast<std::int32_t>(priority) <= priority_) return;
  if (busy_) {
    // Stop reports the old phrase's end before the new one is set up. It also clears interrupted_,
    // which is why that is set only afterwards.
    Stop();
    interrupted_ = true;
  }
  slot_ = tympan::PhraseSlot{};
  // Ids past the archive's 16-bit range name no phrase: the slot speaks nothing.
  slot_.id = phrase <= 0xFFFF ? static_cast<std::uint16_t>(phrase) : 0;
  busy_ = true;
  platform::LogF("colour commentary: phrase %u at sound clock %d", phrase, g_SoundClock);
  if (g_lpVivEdaz && voice_) {
    g_lpVivEdaz->SetVoiceVolume(volume_, 0, voice_);
    g_lpVivEdaz->PlayPhrases(&slot_, voice_);
  }
  if (poll_) core::g_MainTimerWheel.Cancel(poll_);
  poll_ = core::g_MainTimerWheel.ScheduleArg(&PollTask, kPollFirst, reinterpret_cast<std::uintptr_t>(this));
  priority_ = static_cast<std::int32_t>(priority);
}

std::int32_t SpeechCommentaryPlayer::PollTask(core::TimerNode* node) {
  std::lock_guard lock(core::g_SoundLock);
  auto* self = reinterpret_cast<SpeechCommentaryPlayer*>(node->arg1);
  if (g_lpVivEdaz && self->voice_ && self->voice_->busy) return kPollEvery;
  // Cleared before Ended, whose callback may start another phrase and store a new timer here.
  self->poll_ = nullptr;
  self->Ended();
  return -1;
}

// The state is reset before the callback runs, since a Play made from there would be refused
// against the old priority.
void SpeechCommentaryPlayer::Ended() {
  busy_ = false;
  interrupted_ = false;
  priority_ = -1;
  if (finished_) finished_(7);
}

// Reports an end even when nothing was playing, unlike the announcer's Stop, which reports none.
void SpeechCommentaryPlayer::Stop() {
  std::lock_guard lock(core::g_SoundLock);
  if (busy_ && g_lpVivEdaz && voice_) g_lpVivEdaz->StopVoice(voice_);
  CancelTimer();
  Ended();
}

void SpeechCommentaryPlayer::CancelTimer() {
  // Locks for itself because the destructor calls it without the lock.
  std::lock_guard lock(core::g_SoundLock);
  if (poll_) core::g_MainTimerWheel.Cancel(poll_);
  poll_ = nullptr;
}

void SpeechCommentaryPlayer::SetVolume(std::uint16_t volume) {
  std::lock_guard lock(core::g_SoundLock);
  volume_ = volume;
  // While idle the value is only stored, and the next Play passes it on.
  if (busy_ && g_lpVivEdaz && voice_) g_lpVivEdaz->SetVoiceVolume(volume, 0, voice_);
}

namespace {
// The player made by LoadCommentary; one installed from elsewhere is never deleted here.
SpeechCommentaryPlayer* g_own_commentary = nullptr;
}

void LoadCommentary(bool load) {
  std::lock_guard lock(core::g_SoundLock);
  if (load) {
    if (pCommentary) return;
    g_own_commentary = new SpeechCommentaryPlayer();
    g_own_commentary->SetVoice(g_lpComVoice);
    if (core::g_GameSetup) g_own_commentary->SetVolume(core::g_GameSetup->color_com_volume);
    g_own_commentary->SetFinishedCallback(&SoundComponentFinished);
    pCommentary = g_own_commentary;
    return;
  }
  if (!g_own_commentary) return;
  // Both globals are cleared before the stop, so that a callback run by it does not find a player
  // about to be deleted.
  if (pCommentary == g_own_commentary) pCommentary = nullptr;
  SpeechCommentaryPlayer* player = g_own_commentary;
  g_own_commentary = nullptr;
  // The stop reports the remark's end, so the commentary is idle afterwards.
  player->Stop();
  delete player;
}

}  // namespace sound
