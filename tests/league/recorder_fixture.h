/*
 * Builds the input for tests of the statistics recorder and lets them see what it wrote.
 * CreateGameTables fills a league with empty game lines, the builder functions turn plain
 * arguments into events with the byte layout of the core payload classes, and FakeBus hands such
 * an event to the subscribed callbacks. GameTableBytes takes a snapshot of the same tables, so two
 * calls around a delivery show whether it changed anything. The tables have to be created before a
 * snapshot, because its slots are read without a test for null.
 */
#pragma once
// A league holding one match's game tables (away skaters 101-120 and goalies 2001-2002,
// home skaters 201-220 and goalies 2101-2102), a fake event bus that delivers in
// listener priority order, and builders of the recorder's event payloads.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/event_catalogue.h"
#include "league/stats_recorder.h"

namespace league_test {

using namespace league;

inline void CreateGameTables(League& league) {
  // A count of 1 makes the header record exist, so that period and length can be set at the end;
  // the goal log and the injuries start with no records.
  league.CreateSlot(slot::kGameHeader, 28, 1)->SetCount(1);
  league.CreateSlot(slot::kGoalLog, 29, capacity::kGoalLog);
  league.CreateSlot(slot::kGameInjuries, 37, capacity::kGameInjuries);
  auto* skaters = static_cast<SkaterGameLineTable*>(league.CreateSlot(slot::kSkaterGameLines, 14, 54));
  auto* goalies = static_cast<GoalieGameLineTable*>(league.CreateSlot(slot::kGoalieGameLines, 15, 6));
  auto* teams = static_cast<TeamGameStatsTable*>(league.CreateSlot(slot::kTeamGameStats, 16, 2));
  league.CreateSlot(slot::kUserGameLines, 17, 12)->SetCount(12);
  teams->SetCount(2);
  teams->GetRecord(0)->Set(TeamGameStats::teamId, 4);
  teams->GetRecord(1)->Set(TeamGameStats::teamId, 9);
  for (int base : {100, 200})
    for (int i = 1; i <= 20; ++i) skaters->Append()->Set(SkaterGameLine::playerId, base + i);
  for (int id : {2001, 2002, 2101, 2102}) goalies->Append()->Set(GoalieGameLine::playerId, id);
  league.Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0)->Set(GameHeader::period, 1);
  league.Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0)->Set(GameHeader::periodLengthCode, 3);
}

inline std::vector<std::uint8_t> GameTableBytes(League& league) {
  std::vector<std::uint8_t> bytes;
  for (int n = slot::kGameHeader; n <= slot::kUserGameLines; ++n) {
    const RecordTable* t = league.Slot(n);
    // The count is stored before the records, so a row added or dropped shows up even if its bytes
    // are zero. Bytes behind the last record are left out.
    bytes.push_back(static_cast<std::uint8_t>(t->GetCount()));
    bytes.insert(bytes.end(), t->GetRecords(), t->GetRecords() + t->GetCount() * t->GetRecordSize());
  }
  return bytes;
}

// An event carrying its own payload bytes.
struct Event {
  int type = 0;
  std::vector<std::uint8_t> payload;
  // The view points into payload and owns nothing: it holds only while this event lives and its
  // payload is unchanged. Without bytes the pointer is null and the size 0.
  EventView View() const { return {type, payload.empty() ? nullptr : payload.data(), payload.size()}; }
};
template <class Entry>
Event MakeEvent(int type, const core::EventPayload<Entry>& p) {
  return {type, std::vector<std::uint8_t>(p.data(), p.data() + p.size())};
}

// The bus: listeners by descending priority, later ones before earlier of equal priority.
class FakeBus : public EventSource {
 public:
  void Subscribe(Callback cb, void* context, std::uint8_t priority, std::uint32_t mask) override {
    // The new listener goes in front of the first one whose priority is not higher. With 9 and 5
    // subscribed, another 5 lands between them and is called before the older 5.
    auto at = std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.priority <= priority; });
    listeners_.insert(at, {cb, context, priority, mask});
  }
  void Unsubscribe(Callback cb, void* context) override {
    // Callback and context must both match, and one call removes one subscription; with no match
    // nothing happens.
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [&](const Listener& l) { return l.callback == cb && l.context == context; });
    if (it != listeners_.end()) listeners_.erase(it);
  }
  // A listener is called when its mask shares a bit with eventMask. Callbacks must not subscribe
  // or unsubscribe meanwhile, as that would change the vector being walked.
  void Deliver(const Event& e, std::uint32_t eventMask = 512) {
    for (const Listener& l : listeners_)
      if (l.mask & eventMask) l.callback(l.context, e.View());
  }
  std::size_t ListenerCount() const { return listeners_.size(); }
  std::uint8_t FirstPriority() const { return listeners_.empty() ? 0 : listeners_.front().priority; }

 private:
  struct Listener {
    Callback callback;
    void* context;
    std::uint8_t priority;
    std::uint32_t mask;
  };
  std::vector<Listener> listeners_;
};

// Builders of the payloads the posters fill, in match sides (0 home, 1 away).
struct GoalSpec {
  int matchSide = 0;  // the scoring side
  int scorer = 0, scorerController = 0;
  bool scorerIsGoalie = false;
  int assist1 = 0, assist2 = 0;
  int strength = 0, flags = 0, period = 1, minute = 0, second = 0;
  int ownGoalie = 0;        // the scoring team's goalie on the ice (slot six)
  int defendingGoalie = 0;  // 0: empty net
  std::vector<int> onIce;   // the scoring team's fourth and fifth players
  std::vector<int> defenders;
};
inline Event Goal(const GoalSpec& g) {
  using E = core::GoalEvent;
  core::EventPayload<E> p;
  p.Set(E::kFlags, g.flags);
  p.Set(E::kPeriod, g.period);
  p.Set(E::kMinute, g.minute);
  p.Set(E::kSecond, g.second);
  p.Set(E::kStrength, g.strength);
  p.Set(E::kScorerHomeFlag, core::HomeFlag(g.matchSide));
  p.Set(E::kScorerId, g.scorer);
  p.Set(E::kScorerController, g.scorerController);
  p.Set(E::kScorerIsGoalie, g.scorerIsGoalie ? 1 : 0);
  p.Set(E::kAssist1Id, g.assist1);
  // An id of 0 means no assist, so the credited flag follows from the id.
  p.Set(E::kAssist1Credited, g.assist1 ? 1 : 0);
  p.Set(E::kAssist2Id, g.assist2);
  p.Set(E::kAssist2Credited, g.assist2 ? 1 : 0);
  // The first entry becomes the fourth player and the second the fifth; further ones are ignored.
  if (g.onIce.size() > 0) p.Set(E::kFourthId, g.onIce[0]);
  if (g.onIce.size() > 1) p.Set(E::kFifthId, g.onIce[1]);
  if (g.ownGoalie) {
    p.Set(E::kSixthId, g.ownGoalie);
    p.Set(E::kSixthIsGoalie, 1);
  }
  // Defender ids lie two words apart: i = 3 writes to kDefenderFirstId + 6. At most six are taken.
  for (std::size_t i = 0; i < g.defenders.size() && i < 6; ++i)
    p.Set(static_cast<E::Word>(E::kDefenderFirstId + 2 * static_cast<int>(i)), g.defenders[i]);
  if (g.defendingGoalie) {
    p.Set(E::kDefendingSixthId, g.defendingGoalie);
    p.Set(E::kDefendingSixthIsGoalie, 1);
  }
  return MakeEvent(E::kType, p);
}

inline Event Faceoff(int awayCentre, int homeCentre, bool homeWon) {
  using E = core::FaceoffEvent;
  core::EventPayload<E> p;
  p.Set(E::kAwayCentreId, awayCentre);
  p.Set(E::kHomeCentreId, homeCentre);
  p.Set(E::kHomeWon, homeWon ? 1 : 0);
  return MakeEvent(E::kType, p);
}

inline Event Fight(int first, int second, bool decided, bool secondWon) {
  using E = core::FightEndEvent;
  core::EventPayload<E> p;
  p.Set(E::kFirstId, first);
  p.Set(E::kSecondId, second);
  p.Set(E::kDecided, decided ? 1 : 0);
  p.Set(E::kSecondWon, secondWon ? 1 : 0);
  return MakeEvent(E::kType, p);
}

inline Event Pass(int passerMatchSide, bool pickedOff, bool reached, int period = 1, int minute = 0, int second = 0) {
  using E = core::PassEndedEvent;
  core::EventPayload<E> p;
  p.Set(E::kPasserHomeFlag, core::HomeFlag(passerMatchSide));
  p.Set(E::kPickedOff, pickedOff ? 1 : 0);
  p.Set(E::kReached, reached ? 1 : 0);
  p.Set(E::kPeriod, period);
  p.Set(E::kClockMinutes, minute);
  p.Set(E::kClockSeconds, second);
  return MakeEvent(E::kType, p);
}

inline Event Check(int checkerMatchSide, int checker, int checked, int checkerController = 0) {
  using E = core::CheckEvent;
  core::EventPayload<E> p;
  p.Set(E::kCheckerHomeFlag, core::HomeFlag(checkerMatchSide));
  p.Set(E::kCheckerId, checker);
  p.Set(E::kCheckerController, checkerController);
  p.Set(E::kCheckedId, checked);
  return MakeEvent(11, p);
}

// The side is the goalie's, not the shooter's, so a save by the home goalie is passed as 0 with an
// away shooter.
inline Event Save(int goalieMatchSide, int goalie, int shooter, int strength = 0, int period = 1, int minute = 0,
                  int second = 0) {
  using E = core::SaveEvent;
  core::EventPayload<E> p;
  p.Set(E::kGoalieHomeFlag, core::HomeFlag(goalieMatchSide));
  p.Set(E::kGoalieId, goalie);
  p.Set(E::kShooterId, shooter);
  p.Set(E::kStrength, strength);
  p.Set(E::kPeriod, period);
  p.Set(E::kClockMinutes, minute);
  p.Set(E::kClockSeconds, second);
  return MakeEvent(E::kType, p);
}

// The type comes from the caller, so the same payload can be sent as different events.
inline Event ShotAttempt(int type, int shooterMatchSide, int shooter, bool oneTimer) {
  using E = core::ShotAttemptEvent;
  core::EventPayload<E> p;
  p.Set(E::kShooterHomeFlag, core::HomeFlag(shooterMatchSide));
  p.Set(E::kShooterId, shooter);
  p.Set(E::kOneTimer, oneTimer ? 1 : 0);
  return MakeEvent(type, p);
}

inline Event Shift(int player, bool goalie, int kind, int seconds, int period, int minute, int second) {
  using E = core::ShiftChangeEvent;
  core::EventPayload<E> p;
  p.Set(E::kPlayerId, player);
  p.Set(E::kIsGoalie, goalie ? 1 : 0);
  p.Set(E::kKind, kind);
  p.Set(E::kSecondsOnIce, seconds);
  p.Set(E::kPeriod, period);
  p.Set(E::kMinute, minute);
  p.Set(E::kSecond, second);
  return MakeEvent(E::kType, p);
}

// Penalties: per side (0 away, 1 home) a list of (player, code) and a claimed count.
inline Event Penalties(const std::vector<std::pair<int, int>>& away, const std::vector<std::pair<int, int>>& home,
                       int awayCount = -1, int homeCount = -1) {
  using E = core::PenaltiesEvent;
  core::EventPayload<E> p;
  // The order is away, then home, the reverse of the match sides the other builders take.
  const std::vector<std::pair<int, int>>* lists[2] = {&away, &home};
  for (int side = 0; side < 2; ++side) {
    for (std::size_t i = 0; i < lists[side]->size() && i < 3; ++i) {
      // Offsets are in bytes: entry i starts i * kEntryBytes after the start of the side's list,
      // and player and code are 16-bit values inside it.
      const std::size_t entry = E::kListBytes[side] + i * E::kEntryBytes;
      p.SetU16(entry + E::kPlayerId, static_cast<std::uint16_t>((*lists[side])[i].first));
      p.SetU16(entry + E::kCode, static_cast<std::uint16_t>((*lists[side])[i].second));
    }
  }
  // A negative count means the real length of the list; 0 or more is written as given, so a test
  // can claim 5 penalties over an empty list. A list of four writes three entries but counts 4.
  p.SetU32At(E::kCountBytes[0], awayCount >= 0 ? awayCount : static_cast<int>(away.size()));
  p.SetU32At(E::kCountBytes[1], homeCount >= 0 ? homeCount : static_cast<int>(home.size()));
  return MakeEvent(E::kType, p);
}

}  // namespace league_test
