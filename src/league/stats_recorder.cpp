/*
 * Turns the events of a running match into its statistics: counters per team, skater, goalie and
 * human user, plus the goal and injury logs. Attach subscribes Deliver to the event source; each
 * event then passes through OnGameEvent, which checks the payload size and picks one handler.
 * Handlers look their records up in the league's tables for every event and skip those that are
 * absent. What must survive between events is kept in those records, such as a shift's start, the
 * power-play-ended flag, and attempts booked as missed until a goal moves them to scored.
 */
#include "league/stats_recorder.h"

#include <algorithm>

#include "core/event_catalogue.h"
#include "core/play_state.h"

namespace league {

namespace {

using core::EventPayloadView;

template <class Entry>
EventPayloadView<Entry> View(const void* payload) {
  // OnGameEvent has checked the size before any handler runs.
  return *EventPayloadView<Entry>::From(payload, Entry::kSize);
}

// A null record is ignored, so handlers can pass a lookup's result straight in without testing it.
template <class R>
void Inc(R* record, typename R::Field field) {
  // A counter stops at the most its field holds: one more would wrap it to a small
  // number (a 5-bit count of 31 breakaways read 0 after the 32nd).
  if (!record) return;
  // The highest value is the field's mask plus its offset: 5 bits with offset 0 stop at 31, with
  // offset -10 at 21. The sum is made in 64 bits so that a wide mask cannot overflow it.
  const FieldDesc& f = R::Describe(field);
  if (static_cast<std::int64_t>(record->Get(field)) < static_cast<std::int64_t>(f.Mask()) + f.offset)
    record->Add(field, 1);
}
// A "not scored" counter moved to "scored": never below zero.
template <class R>
void Dec(R* record, typename R::Field field) {
  // If a goal is flagged as a breakaway but no attempt was counted before it, the missed counter
  // stays at 0 while the scored one still rises.
  if (record && record->Get(field) > 0) record->Add(field, -1);
}

// The man advantage as the scoring team sees it. It picks which goal and assist counters rise, and
// whether plus and minus are given at all.
enum class Situation { kEven, kPowerPlay, kShortHanded };

// Strength > 0: the home team has the man advantage; < 0: the away team has it.
Situation Classify(int strength, int scoringSide) {
  // Strength 1 with the away team (0) scoring fails this test and passes the next, so it is a
  // short-handed goal; strength -1 makes the same goal a power-play one. Strength 0 is even for
  // both sides.
  if ((strength > 0 && scoringSide == 1) || (strength < 0 && scoringSide == 0)) return Situation::kPowerPlay;
  if ((strength > 0 && scoringSide == 0) || (strength < 0 && scoringSide == 1)) return Situation::kShortHanded;
  return Situation::kEven;
}

}  // namespace

// Detaching first keeps a second Attach from leaving two subscriptions, which would count each
// event twice. Only pointers are kept, so the league and the source must outlive the subscription,
// and league_ is set before Subscribe so that the first event finds it.
void StatsRecorder::Attach(League& league, EventSource& bus) {
  Detach();
  league_ = &league;
  bus_ = &bus;
  bus_->Subscribe(&StatsRecorder::Deliver, this, kListenerPriority, kListenerMask);
}

// May be called repeatedly, since a null bus_ means there is nothing to undo. Unsubscribe is given
// the same function and context as Subscribe was. league_ keeps its value.
void StatsRecorder::Detach() {
  if (!bus_) return;
  bus_->Unsubscribe(&StatsRecorder::Deliver, this);
  bus_ = nullptr;
}

// The context is the this pointer handed over in Attach, so the recorder has to stay at the same
// address while it is subscribed.
int StatsRecorder::Deliver(void* context, const EventView& event) {
  return static_cast<StatsRecorder*>(context)->OnGameEvent(event);
}

// Returns 1 on every path, whether the event was counted, ignored or rejected.
int StatsRecorder::OnGameEvent(const EventView& event) {
  if (!league_) return 1;
  // An event type with size 0 passes without a payload check, so its handler must not read the
  // payload. For the rest a missing or short payload drops the event, while a longer one is
  // accepted.
  const std::size_t size = core::RecorderEventPayloadSize(event.type);
  if (size > 0 && (!event.payload || event.payloadSize < size)) return 1;
  const void* p = event.payload;
  if (core::IsNetClient()) {  // a network client keeps only the score
    if (event.type == core::kEvtGoal) OnGoalClient(p);
    return 1;
  }
  switch (event.type) {
    case core::kEvtSlapShot:
    case core::kEvtWristShot:
    case core::kEvtShotAttempt:
    case core::kEvtBackhandShot:
    case core::kEvtOneTimerShot: OnShotAttempt(p); break;
    case core::kEvtCheck1:
    case core::kEvtCheck2:
    case core::kEvtCheck3: OnCheck(p); break;
    case core::kEvtInjury: OnInjury(p); break;
    case core::kEvtPowerPlayEnded: OnPowerPlayEnded(p); break;
    case core::kEvtPenalties: OnPenalties(p); break;
    case core::kEvtGoal: OnGoal(p); break;
    case core::kEvtFightEnd: OnFightEnd(p); break;
    case core::kEvtSave: OnSave(p); break;
    case core::kEvtBreakaway: OnBreakaway(p); break;
    case core::kEvtFaceoff: OnFaceoff(p); break;
    // Period start and period end go to handlers that take no payload.
    case core::kEvtPeriodStart: OnPeriodStart(); break;
    case core::kEvtPeriodEnd: CopyTeamClocks(); break;
    case core::kEvtPenaltyShotAwarded: OnPenaltyShotAwarded(p); break;
    case core::kEvtShotEnded: OnShotEnded(p); break;
    case core::kEvtPassEnded: OnPassEnded(p); break;
    case core::kEvtShiftChange: OnShiftChange(p); break;
    default: break;
  }
  return 1;
}

// Side 1 is the home team and 0 the away team, as in the events' home flags. The result is null
// when the table is absent.
TeamGameStats* StatsRecorder::Team(int side) const {
  auto* t = league_->Get<TeamGameStatsTable>(slot::kTeamGameStats);
  return t ? t->GetSide(side) : nullptr;
}

// Player id 0 stands for nobody and is stopped here, so an empty slot in an event cannot match a
// record.
SkaterGameLine* StatsRecorder::SkaterLine(int player) const {
  auto* t = league_->Get<SkaterGameLineTable>(slot::kSkaterGameLines);
  return t && player != 0 ? t->FindByPlayer(player) : nullptr;
}

GoalieGameLine* StatsRecorder::GoalieLine(int player) const {
  auto* t = league_->Get<GoalieGameLineTable>(slot::kGoalieGameLines);
  return t && player != 0 ? t->FindByGoalie(player) : nullptr;
}

UserGameLine* StatsRecorder::UserLine(int controller) const {
  // Controller slots 1 to 10 name user lines 0 to 9; 0 is no human.
  auto* t = league_->Get<UserGameLineTable>(slot::kUserGameLines);
  // Controller 0 becomes index -1. Handlers do not filter it out, so they depend on GetRecord
  // answering null for it.
  return t ? t->GetRecord(controller - 1) : nullptr;
}

void StatsRecorder::OnShotAttempt(const void* payload) {
  using E = core::ShotAttemptEvent;
  const auto v = View<E>(payload);
  // Only one-timers are counted at the attempt, as missed until OnGoal moves them. Ordinary shots
  // are booked when they end in a save or a goal.
  if (!v.Get(E::kOneTimer)) return;
  Inc(Team(v.Get(E::kShooterHomeFlag)), TeamGameStats::oneTimersMissed);
  if (!v.Get(E::kShooterIsGoalie)) Inc(SkaterLine(v.Get(E::kShooterId)), SkaterGameLine::oneTimersMissed);
  Inc(UserLine(v.Get(E::kController)), UserGameLine::oneTimersMissed);
}

void StatsRecorder::OnCheck(const void* payload) {
  using E = core::CheckEvent;
  const auto v = View<E>(payload);
  // The team gets the hit even when a goalie or an unknown player made it; the skater and user
  // lines need a skater with a nonzero id.
  Inc(Team(v.Get(E::kCheckerHomeFlag)), TeamGameStats::hits);
  if (!v.Get(E::kCheckerIsGoalie) && v.Get(E::kCheckerId) != 0) {
    Inc(SkaterLine(v.Get(E::kCheckerId)), SkaterGameLine::hitsGiven);
    Inc(UserLine(v.Get(E::kCheckerController)), UserGameLine::hitsGiven);
  }
  if (!v.Get(E::kCheckedIsGoalie) && v.Get(E::kCheckedId) != 0) {
    Inc(SkaterLine(v.Get(E::kCheckedId)), SkaterGameLine::hitsTaken);
    Inc(UserLine(v.Get(E::kCheckedController)), UserGameLine::hitsTaken);
  }
}

// The payload holds one list per side, with side 0 first, and the two are counted independently.
// The count is compared as unsigned, so a negative one turns into a huge number and is cut to the
// maximum as well.
void StatsRecorder::OnPenalties(const void* payload) {
  using E = core::PenaltiesEvent;
  const auto v = View<E>(payload);
  for (int side = 0; side < 2; ++side) {
    // A count above three would read the other list and past the payload.
    const auto count = std::min<std::uint32_t>(static_cast<std::uint32_t>(v.U32At(E::kCountBytes[side])),
                                               static_cast<std::uint32_t>(E::kMaxEntries));
    for (std::uint32_t i = 0; i < count; ++i) {
      // Byte offset of the entry: the third entry (i = 2) of side 1 starts two entry lengths after
      // kListBytes[1].
      const std::size_t entry = E::kListBytes[side] + i * E::kEntryBytes;
      // A major is counted for the team alone. Fights reach the skater and user lines through
      // OnFightEnd instead.
      if (v.U16At(entry + E::kCode) >= E::kFirstMajorCode) {
        Inc(Team(side), TeamGameStats::majorPenalties);
        continue;
      }
      Inc(Team(side), TeamGameStats::minorPenalties);
      // A goalie's minor has no skater line to go to, but it still counts for the team and for the
      // human in control.
      if (!v.U16At(entry + E::kIsGoalie)) Inc(SkaterLine(v.U16At(entry + E::kPlayerId)), SkaterGameLine::minorPenalties);
      Inc(UserLine(v.U16At(entry + E::kController)), UserGameLine::minorPenalties);
    }
  }
}

void StatsRecorder::OnFightEnd(const void* payload) {
  using E = core::FightEndEvent;
  const auto v = View<E>(payload);
  const int first = v.Get(E::kFirstId), second = v.Get(E::kSecondId);
  const int firstController = v.Get(E::kFirstController), secondController = v.Get(E::kSecondController);
  // A draw is settled first, because kSecondWon is consulted only for a decided fight. Both
  // fighters then get a draw.
  if (!v.Get(E::kDecided)) {
    Inc(SkaterLine(first), SkaterGameLine::fightsDrawn);
    Inc(SkaterLine(second), SkaterGameLine::fightsDrawn);
    Inc(UserLine(firstController), UserGameLine::fightsDrawn);
    Inc(UserLine(secondController), UserGameLine::fightsDrawn);
    return;
  }
  const bool secondWon = v.Get(E::kSecondWon) != 0;
  Inc(SkaterLine(secondWon ? second : first), SkaterGameLine::fightsWon);
  Inc(UserLine(secondWon ? secondController : firstController), UserGameLine::fightsWon);
  Inc(SkaterLine(secondWon ? first : second), SkaterGameLine::fightsLost);
  Inc(UserLine(secondWon ? firstController : secondController), UserGameLine::fightsLost);
}

void StatsRecorder::OnFaceoff(const void* payload) {
  using E = core::FaceoffEvent;
  const auto v = View<E>(payload);
  // The winner's side doubles as the index into the arrays below, which hold the away centre at 0
  // and the home centre at 1. If home won, winner is 1 and loser 0, so ids[1] gets the win and
  // ids[0] the loss.
  const int winner = v.Get(E::kHomeWon) ? 1 : 0;
  const int ids[2] = {v.Get(E::kAwayCentreId), v.Get(E::kHomeCentreId)};
  const int controllers[2] = {v.Get(E::kAwayController), v.Get(E::kHomeController)};
  const int loser = 1 - winner;
  Inc(Team(winner), TeamGameStats::faceoffsWon);
  Inc(Team(loser), TeamGameStats::faceoffsLost);
  Inc(SkaterLine(ids[winner]), SkaterGameLine::faceoffsWon);
  Inc(SkaterLine(ids[loser]), SkaterGameLine::faceoffsLost);
  Inc(UserLine(controllers[winner]), UserGameLine::faceoffsWon);
  Inc(UserLine(controllers[loser]), UserGameLine::faceoffsLost);
}

// Books one shot on goal for the shooting team. OnGoal calls it for shots that scored and OnSave
// for those that were stopped, so a single shot must not reach it through both.
void StatsRecorder::CountShotOnGoal(TeamGameStats* team, int period, int minute, int second, bool powerPlay) {
  if (!team) return;
  switch (period) {
    case 1: Inc(team, TeamGameStats::period1Shots); break;
    case 2: Inc(team, TeamGameStats::period2Shots); break;
    case 3: Inc(team, TeamGameStats::period3Shots); break;
    // Every period beyond the third shares the overtime counter.
    default: Inc(team, TeamGameStats::overtimeShots); break;
  }
  // Overwritten by each shot, so these hold the time of the team's latest shot on goal.
  team->Set(TeamGameStats::lastShotPeriod, period);
  team->Set(TeamGameStats::lastShotMinute, minute);
  team->Set(TeamGameStats::lastShotSecond, second);
  if (!powerPlay) return;
  Inc(team, TeamGameStats::powerPlayShots);
  // OnPowerPlayEnded only raises this flag; the count is cleared here, at the first shot of the
  // next power play, so the last power play's figure stays readable until then. After 3 shots and
  // an end, the next such shot takes the count from 3 to 0 and then to 1.
  if (team->Get(TeamGameStats::powerPlayEnded)) {
    team->Set(TeamGameStats::powerPlayEnded, 0);
    team->Set(TeamGameStats::currentPowerPlayShots, 0);
  }
  Inc(team, TeamGameStats::currentPowerPlayShots);
}

// Books a goal in fixed steps: team, scorer, assistants, plus and minus, goalies, shot on goal,
// goal log. The situation is worked out once and reused, and each missing record is skipped by
// itself without stopping the other steps.
void StatsRecorder::OnGoal(const void* payload) {
  using E = core::GoalEvent;
  const auto v = View<E>(payload);
  const int side = v.Get(E::kScorerHomeFlag);
  const int strength = v.Get(E::kStrength);
  const int flags = v.Get(E::kFlags);
  const Situation situation = Classify(strength, side);
  TeamGameStats* team = Team(side);

  // 1-3: the scoring team.
  Inc(team, TeamGameStats::goals);
  if (situation == Situation::kPowerPlay) {
    Inc(team, TeamGameStats::powerPlayGoals);
    // A goal on a two-man advantage ends one of the two power plays.
    if ((strength == 2 && side == 1) || (strength == -2 && side == 0)) Inc(team, TeamGameStats::powerPlayOpportunities);
  } else if (situation == Situation::kShortHanded) {
    Inc(team, TeamGameStats::shortHandedGoals);
  }
  const bool penaltyShot = flags & E::kFlagPenaltyShot;
  // The penalty shot takes precedence, so a goal with both flags counts as a penalty shot and not
  // also as a breakaway. The one-timer flag is independent and can accompany either.
  const bool breakaway = !penaltyShot && (flags & E::kFlagBreakaway);
  const bool oneTimer = flags & E::kFlagOneTimer;
  // The attempt was booked as missed when the shot was awarded, so scoring moves it over: 0 scored
  // and 1 missed become 1 and 0. The breakaway and one-timer counters move the same way.
  if (penaltyShot) {
    Inc(team, TeamGameStats::penaltyShotGoals);
    Dec(team, TeamGameStats::penaltyShotsMissed);
  } else if (breakaway) {
    Inc(team, TeamGameStats::breakawayGoals);
    Dec(team, TeamGameStats::breakawaysMissed);
  }
  if (oneTimer) {
    Inc(team, TeamGameStats::oneTimerGoals);
    Dec(team, TeamGameStats::oneTimersMissed);
  }

  // 4: the scorer.
  const bool scorerIsGoalie = v.Get(E::kScorerIsGoalie) != 0;
  // For a goalie both pointers stay null; his goal is booked in his own line in step 7.
  SkaterGameLine* scorer = scorerIsGoalie ? nullptr : SkaterLine(v.Get(E::kScorerId));
  UserGameLine* scorerUser = scorerIsGoalie ? nullptr : UserLine(v.Get(E::kScorerController));
  if (!scorerIsGoalie) {
    // Exactly one of the three goal counters rises, the same one for the skater and for the user.
    switch (situation) {
      case Situation::kPowerPlay:
        Inc(scorer, SkaterGameLine::powerPlayGoals);
        Inc(scorerUser, UserGameLine::powerPlayGoals);
        break;
      case Situation::kShortHanded:
        Inc(scorer, SkaterGameLine::shortHandedGoals);
        Inc(scorerUser, UserGameLine::shortHandedGoals);
        break;
      case Situation::kEven:
        Inc(scorer, SkaterGameLine::evenGoals);
        Inc(scorerUser, UserGameLine::evenGoals);
        break;
    }
    if (penaltyShot) {
      Inc(scorer, SkaterGameLine::penaltyShotGoals);
      Dec(scorer, SkaterGameLine::penaltyShotsMissed);
      Inc(scorerUser, UserGameLine::penaltyShotGoals);
      Dec(scorerUser, UserGameLine::penaltyShotsMissed);
    } else if (breakaway) {
      Inc(scorer, SkaterGameLine::breakawayGoals);
      Dec(scorer, SkaterGameLine::breakawaysMissed);
      Inc(scorerUser, UserGameLine::breakawayGoals);
      Dec(scorerUser, UserGameLine::breakawaysMissed);
    }
    if (oneTimer) {
      Inc(scorer, SkaterGameLine::oneTimerGoals);
      Dec(scorer, SkaterGameLine::oneTimersMissed);
      Inc(scorerUser, UserGameLine::oneTimerGoals);
      Dec(scorerUser, UserGameLine::oneTimersMissed);
    }
  }

  // 5: the credited assistants.
  const E::Word assists[2][4] = {{E::kAssist1Id, E::kAssist1Controller, E::kAssist1IsGoalie, E::kAssist1Credited},
                                 {E::kAssist2Id, E::kAssist2Controller, E::kAssist2IsGoalie, E::kAssist2Credited}};
  for (const auto& a : assists) {
    // The flag at index 3 tells whether the assist is credited and the one at index 2 whether the
    // player is a goalie, who has no skater line.
    if (!v.Get(a[3]) || v.Get(a[2])) continue;
    SkaterGameLine* line = SkaterLine(v.Get(a[0]));
    UserGameLine* user = UserLine(v.Get(a[1]));
    switch (situation) {
      case Situation::kPowerPlay: Inc(line, SkaterGameLine::powerPlayAssists); Inc(user, UserGameLine::powerPlayAssists); break;
      case Situation::kShortHanded: Inc(line, SkaterGameLine::shortHandedAssists); Inc(user, UserGameLine::shortHandedAssists); break;
      case Situation::kEven: Inc(line, SkaterGameLine::evenAssists); Inc(user, UserGameLine::evenAssists); break;
    }
  }

  // 6: plus and minus, except on a power-play goal.
  if (situation != Situation::kPowerPlay) {
    struct OnIce {
      E::Word id, controller;
      int isGoalieWord;  // -1: never a goalie
    };
    // The scoring team's six places on the ice. The assist places are used whether or not an
    // assist was credited, because being on the ice is enough for a plus.
    const OnIce scoring[6] = {{E::kScorerId, E::kScorerController, E::kScorerIsGoalie},
                              {E::kAssist1Id, E::kAssist1Controller, E::kAssist1IsGoalie},
                              {E::kAssist2Id, E::kAssist2Controller, E::kAssist2IsGoalie},
                              {E::kFourthId, E::kFourthController, -1},
                              {E::kFifthId, E::kFifthController, -1},
                              {E::kSixthId, E::kSixthController, E::kSixthIsGoalie}};
    for (const OnIce& p : scoring) {
      // Id 0 marks an empty place, and goalies get no plus.
      if (v.Get(p.id) == 0 || (p.isGoalieWord >= 0 && v.Get(static_cast<E::Word>(p.isGoalieWord)))) continue;
      if (SkaterGameLine* line = SkaterLine(v.Get(p.id))) line->Add(SkaterGameLine::plusMinus, 1);
      if (UserGameLine* user = UserLine(v.Get(p.controller))) user->Add(UserGameLine::plusMinus, 1);
    }
    for (int i = 0; i < 6; ++i) {
      // The defenders' words lie in pairs, id then controller: for i = 2 the id is at
      // kDefenderFirstId + 4 and the controller one word later. A change to the event's word order
      // must keep this layout.
      const auto id = static_cast<E::Word>(E::kDefenderFirstId + 2 * i);
      const auto controller = static_cast<E::Word>(id + 1);
      // The sixth place is skipped only while a goalie holds it; a skater there takes a minus like
      // the others.
      if (i == 5 && v.Get(E::kDefendingSixthIsGoalie)) continue;
      if (v.Get(id) == 0) continue;
      // Uses Add directly, because Dec stops at zero and this figure has to go negative.
      if (SkaterGameLine* line = SkaterLine(v.Get(id))) line->Add(SkaterGameLine::plusMinus, -1);
      if (UserGameLine* user = UserLine(v.Get(controller))) user->Add(UserGameLine::plusMinus, -1);
    }
  }

  // 7: goalie lines.
  const bool defendingGoalie = v.Get(E::kDefendingSixthIsGoalie) != 0;
  // With no goalie in the sixth place, nobody is charged with the goal.
  if (defendingGoalie) Inc(GoalieLine(v.Get(E::kDefendingSixthId)), GoalieGameLine::goalsAgainst);
  // The scoring side's goalie may appear as scorer, as an assistant or in the sixth place. The
  // chain ends at the first match, so one goal raises goalsForInNet once at most.
  if (scorerIsGoalie) {
    GoalieGameLine* g = GoalieLine(v.Get(E::kScorerId));
    Inc(g, GoalieGameLine::goals);
    Inc(g, GoalieGameLine::goalsForInNet);
  } else if (v.Get(E::kAssist1IsGoalie)) {
    GoalieGameLine* g = GoalieLine(v.Get(E::kAssist1Id));
    Inc(g, GoalieGameLine::assists);
    Inc(g, GoalieGameLine::goalsForInNet);
  } else if (v.Get(E::kAssist2IsGoalie)) {
    GoalieGameLine* g = GoalieLine(v.Get(E::kAssist2Id));
    Inc(g, GoalieGameLine::assists);
    Inc(g, GoalieGameLine::goalsForInNet);
  } else if (v.Get(E::kSixthIsGoalie)) {
    Inc(GoalieLine(v.Get(E::kSixthId)), GoalieGameLine::goalsForInNet);
  }

  // 8-10: the shot on goal.
  CountShotOnGoal(team, v.Get(E::kPeriod), v.Get(E::kMinute), v.Get(E::kSecond), situation == Situation::kPowerPlay);
  // The scorer's own shot is added here since no save event books it; a goalie's goal counts as a
  // shot for the team only.
  if (!scorerIsGoalie) {
    Inc(scorer, SkaterGameLine::shots);
    Inc(scorerUser, UserGameLine::shots);
  }
  // Together with OnSave this gives the shots faced: nine saves and one goal make 10.
  if (defendingGoalie) Inc(GoalieLine(v.Get(E::kDefendingSixthId)), GoalieGameLine::shotsFaced);

  // 11: the goal log, entries starting zeroed.
  if (side != 0 && side != 1) return;
  auto* log = league_->Get<GoalLogTable>(slot::kGoalLog);
  GoalLogEntry* entry = log ? log->AppendZeroed() : nullptr;
  // Without a log entry the goal is merely not listed; the counters above already stand.
  if (!entry) return;
  entry->Set(GoalLogEntry::side, side);
  entry->Set(GoalLogEntry::scorerId, v.Get(E::kScorerId));
  entry->Set(GoalLogEntry::controller, v.Get(E::kScorerController) - 1);  // cut to 5 bits: none is 31
  // Stored from 0, with all overtime periods sharing the last value: period 1 gives 0, period 3
  // gives 2, and periods 4 and 5 both give 3.
  entry->Set(GoalLogEntry::periodBits, std::min(v.Get(E::kPeriod), 4) - 1);
  entry->Set(GoalLogEntry::minute, v.Get(E::kMinute));
  entry->Set(GoalLogEntry::second, v.Get(E::kSecond));
  entry->Set(GoalLogEntry::scorerIsGoalie, scorerIsGoalie ? 1 : 0);
  entry->Set(GoalLogEntry::scoringGoalieId,
             scorerIsGoalie ? v.Get(E::kScorerId) : v.Get(E::kSixthIsGoalie) ? v.Get(E::kSixthId) : 0);
  // 0 records that no goalie was in the defending net.
  entry->Set(GoalLogEntry::defendingGoalieId, defendingGoalie ? v.Get(E::kDefendingSixthId) : 0);
}

// The skater's goal goes to the even-strength counter whatever the strength was, so on a client
// that counter holds all his goals and cannot be read as a split by situation.
void StatsRecorder::OnGoalClient(const void* payload) {
  using E = core::GoalEvent;
  const auto v = View<E>(payload);
  Inc(Team(v.Get(E::kScorerHomeFlag)), TeamGameStats::goals);
  if (!v.Get(E::kScorerIsGoalie)) Inc(SkaterLine(v.Get(E::kScorerId)), SkaterGameLine::evenGoals);
}

void StatsRecorder::OnSave(const void* payload) {
  using E = core::SaveEvent;
  const auto v = View<E>(payload);
  const int goalieSide = v.Get(E::kGoalieHomeFlag);
  const int strength = v.Get(E::kStrength);
  // Strength is turned to the shooter's view: a save by the away goalie (0) at strength 1 means
  // the home team was shooting with the man advantage.
  const bool powerPlay = (goalieSide == 0 && strength > 0) || (goalieSide == 1 && strength < 0);
  // The shot belongs to the side opposite the goalie, 1 - goalieSide, which is a valid side only
  // for 0 and 1.
  if (goalieSide == 0 || goalieSide == 1)
    CountShotOnGoal(Team(1 - goalieSide), v.Get(E::kPeriod), v.Get(E::kClockMinutes), v.Get(E::kClockSeconds), powerPlay);
  if (!v.Get(E::kShooterIsGoalie)) {
    Inc(SkaterLine(v.Get(E::kShooterId)), SkaterGameLine::shots);
    Inc(UserLine(v.Get(E::kShooterController)), UserGameLine::shots);
  }
  Inc(GoalieLine(v.Get(E::kGoalieId)), GoalieGameLine::shotsFaced);
}

void StatsRecorder::OnBreakaway(const void* payload) {
  using E = core::BreakawayEvent;
  const auto v = View<E>(payload);
  // Booked as missed at once; if the breakaway scores, OnGoal moves it to the goals. The event
  // therefore has to arrive before its goal.
  Inc(Team(v.Get(E::kHomeFlag)), TeamGameStats::breakawaysMissed);
  Inc(SkaterLine(v.Get(E::kPlayerId)), SkaterGameLine::breakawaysMissed);
  Inc(UserLine(v.Get(E::kController)), UserGameLine::breakawaysMissed);
}

void StatsRecorder::OnPenaltyShotAwarded(const void* payload) {
  using E = core::PenaltyShotAwardedEvent;
  const auto v = View<E>(payload);
  // As with breakaways, the award counts as a miss until OnGoal moves it.
  Inc(Team(v.Get(E::kHomeFlag)), TeamGameStats::penaltyShotsMissed);
  Inc(SkaterLine(v.Get(E::kPlayerId)), SkaterGameLine::penaltyShotsMissed);
  Inc(UserLine(v.Get(E::kController)), UserGameLine::penaltyShotsMissed);
}

void StatsRecorder::OnPowerPlayEnded(const void* payload) {
  using E = core::PowerPlayEndedEvent;
  const int awayHad = View<E>(payload).Get(E::kAwayHadAdvantage);
  if (awayHad != 0 && awayHad != 1) return;
  // The flag names the side that had the advantage: 1 is the away team, side 0, and 0 is the home
  // team, side 1.
  TeamGameStats* team = Team(awayHad ? 0 : 1);
  Inc(team, TeamGameStats::powerPlayOpportunities);
  // Tells CountShotOnGoal to start a new count at the team's next power-play shot.
  if (team) team->Set(TeamGameStats::powerPlayEnded, 1);
}

void StatsRecorder::OnShotEnded(const void* payload) {
  using E = core::ShotEndedEvent;
  const auto v = View<E>(payload);
  const int side = v.Get(E::kShooterHomeFlag);
  if (v.Get(E::kHitFrame)) {
    Inc(Team(side), TeamGameStats::shotsOffFrame);
    if (!v.Get(E::kShooterIsGoalie)) {
      Inc(SkaterLine(v.Get(E::kShooterId)), SkaterGameLine::shotsOffFrame);
      Inc(UserLine(v.Get(E::kController)), UserGameLine::shotsOffFrame);
    }
  }
  // The block is credited to the defenders: a shot from side 1 raises side 0's counter. It is
  // tested apart from the frame hit, so one shot can count for both.
  if (v.Get(E::kOtherSideGained) && (side == 0 || side == 1)) Inc(Team(1 - side), TeamGameStats::shotsBlocked);
}

void StatsRecorder::OnPassEnded(const void* payload) {
  using E = core::PassEndedEvent;
  const auto v = View<E>(payload);
  if (TeamGameStats* team = Team(v.Get(E::kPasserHomeFlag))) {
    // Each pass raises exactly one counter, with an interception tested first. All three belong to
    // the passer's team, so passesIntercepted counts the passes it lost, not those it took.
    if (v.Get(E::kPickedOff)) {
      Inc(team, TeamGameStats::passesIntercepted);
      team->Set(TeamGameStats::lastInterceptionPeriod, v.Get(E::kPeriod));
      team->Set(TeamGameStats::lastInterceptionMinute, v.Get(E::kClockMinutes));
      team->Set(TeamGameStats::lastInterceptionSecond, v.Get(E::kClockSeconds));
    } else if (v.Get(E::kReached)) {
      Inc(team, TeamGameStats::passesCompleted);
    } else {
      Inc(team, TeamGameStats::passesNotCompleted);
    }
  }
  CopyTeamClocks();
}

// Both teams' attack-zone and possession times from the simulation's team clocks: at
// every pass's end and at every period's end, so the last figures of a match are those
// of its final whistle rather than of its last pass.
void StatsRecorder::CopyTeamClocks() {
  // The clock source is optional; without it, or before it has teams, the stored times keep their
  // last values.
  if (!clocks_ || !clocks_->HasTeams()) return;
  for (int side = 0; side < 2; ++side) {
    TeamGameStats* team = Team(side);
    if (!team) continue;
    // The clocks run in units of 1/65536 second: 8192000 is 125 seconds, stored as 2 minutes and 5
    // seconds. The figures are set rather than added, so copying them again does no harm.
    const std::int32_t zone = clocks_->AttackZoneClock(side) / 65536;
    const std::int32_t possession = clocks_->PossessionClock(side) / 65536;
    team->Set(TeamGameStats::attackZoneMinutes, zone / 60);
    team->Set(TeamGameStats::attackZoneSeconds, zone % 60);
    team->Set(TeamGameStats::possessionMinutes, possession / 60);
    team->Set(TeamGameStats::possessionSeconds, possession % 60);
  }
}

void StatsRecorder::OnShiftChange(const void* payload) {
  using E = core::ShiftChangeEvent;
  const auto v = View<E>(payload);
  const int kind = v.Get(E::kKind);
  const int period = v.Get(E::kPeriod), minute = v.Get(E::kMinute), second = v.Get(E::kSecond);
  if (!v.Get(E::kIsGoalie)) {
    SkaterGameLine* line = SkaterLine(v.Get(E::kPlayerId));
    if (!line) return;
    // Kind 0 stamps the start of a shift, kind 1 adds the time since that stamp, and kind 2
    // replaces the total with the event's own figure. Other kinds change no ice time.
    if (kind == 0) {
      line->Set(SkaterGameLine::shiftStartPeriod, period);
      line->Set(SkaterGameLine::shiftStartMinute, minute);
      line->Set(SkaterGameLine::shiftStartSecond, second);
    } else if (kind == 1) {
      // From a start at 2:50 to an end at 4:10 this is (4 - 2) * 60 + 10 - 50 = 80 seconds. The
      // stamp must have been set by an earlier kind 0 event.
      line->Add(SkaterGameLine::iceSeconds, (minute - line->Get(SkaterGameLine::shiftStartMinute)) * 60 + second -
                                                line->Get(SkaterGameLine::shiftStartSecond));
    } else if (kind == 2) {
      line->Set(SkaterGameLine::iceSeconds, v.Get(E::kSecondsOnIce));
    }
    return;
  }
  GoalieGameLine* line = GoalieLine(v.Get(E::kPlayerId));
  if (!line) return;
  auto* header = league_->Get<GameHeaderTable>(slot::kGameHeader);
  // Refreshed on every goalie event, whatever its kind: a length code of 0 gives 3 and a code of 4
  // gives 15. Without a game header the old value stays.
  if (const GameHeader* h = header ? header->GetRecord(0) : nullptr)
    line->Set(GoalieGameLine::regulationUnits, (h->Get(GameHeader::periodLengthCode) + 1) * 3);
  if (kind == 0) {
    line->Set(GoalieGameLine::shiftStartPeriod, period);
    line->Set(GoalieGameLine::shiftStartMinute, minute);
    line->Set(GoalieGameLine::shiftStartSecond, second);
  } else if (kind == 1) {
    line->Add(GoalieGameLine::secondsPlayed, (minute - line->Get(GoalieGameLine::shiftStartMinute)) * 60 -
                                                 line->Get(GoalieGameLine::shiftStartSecond) + second);
  } else if (kind == 2) {
    line->Set(GoalieGameLine::secondsPlayed, v.Get(E::kSecondsOnIce));
  }
}

void StatsRecorder::OnInjury(const void* payload) {
  using E = core::InjuryEvent;
  const auto v = View<E>(payload);
  Inc(Team(v.Get(E::kHomeFlag)), TeamGameStats::injuries);
  // The mask keeps the logged side to 0 or 1.
  AppendGameInjury(v.Get(E::kHomeFlag) & 1, v.Get(E::kPlayerId), v.Get(E::kInjuryCode), v.Get(E::kLengthDays),
                   v.Get(E::kKind));
}

void StatsRecorder::AppendGameInjury(int side, int player, int code, int length, int kind) {
  auto* log = league_->Get<GameInjuryTable>(slot::kGameInjuries);
  GameInjury* entry = log ? log->AppendZeroed() : nullptr;  // a full log drops the entry
  if (!entry) return;
  entry->Set(GameInjury::side, side);
  entry->Set(GameInjury::playerId, player);
  entry->Set(GameInjury::injuryCode, code);
  entry->Set(GameInjury::length, length);
  entry->Set(GameInjury::kind, kind);
}

// Advances the header's period by one per event, so each period must be announced exactly once. A
// network client returns before this point and does not advance it here.
void StatsRecorder::OnPeriodStart() {
  auto* header = league_->Get<GameHeaderTable>(slot::kGameHeader);
  if (GameHeader* h = header ? header->GetRecord(0) : nullptr) h->Add(GameHeader::period, 1);
}

}  // namespace league
