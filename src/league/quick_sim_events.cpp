// The events of a quick-simulated game: who is drawn for each decision and which
// payload words the statistics recorder reads. Side words are home flags (the second
// team writes 1); the minute is the simulator's step and the second 0.
#include <array>

#include "core/event_catalogue.h"
#include "core/random.h"
#include "league/game_simulator.h"

namespace league {

namespace {

using core::GoalEvent;

// Gives null for a negative index such as kNoPlayer and for one past the roster, so a failed pick
// or an empty position can be passed straight in.
const SimRosterEntry* Entry(const TeamSimulator& t, int index) {
  return index >= 0 && index < t.rosterCount ? &t.roster[static_cast<std::size_t>(index)] : nullptr;
}

std::int32_t GoalieWord(const SimRosterEntry& e) { return e.IsGoalie() ? 1 : 0; }

// The id of the team's goalie on the ice, -1 with the net empty.
std::int32_t GoalieIdOrNone(const TeamSimulator& t) {
  const SimRosterEntry* g = t.GoalieOnIce();
  return g ? g->PlayerId() : -1;
}

// The result lies between 25 and 99.
std::int32_t Distance() { return 25 + static_cast<std::int32_t>(QuickSimRange(75)); }

}  // namespace

// Breakaway, penalty shot and one-timer exclude one another, as each test looks at the flags set
// before it. A test that fails early draws no random number, so the order of the conditions shapes
// the random sequence. The call can also clear specialGoalChance, so it should run once per shot.
std::int32_t GameSimulator::DrawShotFlags(const TeamSimulator& shooter, bool goal) {
  std::int32_t flags = 0;
  // Bit 1 marks a shooter's side with fewer men and bit 2 one with more; at equal strength neither
  // is set.
  if (shooter.manpower < 0) flags |= 1;
  if (shooter.manpower > 0) flags |= 2;
  if (QuickSimRange(100) < 3) flags |= GoalEvent::kFlagBreakaway;
  if (specialGoalChance && !(flags & GoalEvent::kFlagBreakaway) && QuickSimRange(100) < 2)
    flags |= GoalEvent::kFlagPenaltyShot;
  // A goal is a one-timer 35 times in 100 and another shot 15 times.
  if (!(flags & (GoalEvent::kFlagBreakaway | GoalEvent::kFlagPenaltyShot)) && QuickSimRange(100) < (goal ? 35u : 15u))
    flags |= GoalEvent::kFlagOneTimer;
  if (!shooter.opponent->GoalieOnIce()) flags |= GoalEvent::kFlagEmptyNet;
  if (flags & GoalEvent::kFlagPenaltyShot) specialGoalChance = 0;  // one penalty shot a game at most
  return flags;
}

// Sends up to three events in order: the attempt for a breakaway or penalty shot, the goal, and
// the shot. Returns false, with nothing sent or changed, when no scorer can be picked.
bool GameSimulator::ScoreGoal(TeamSimulator& s) {
  using E = GoalEvent;
  TeamSimulator& d = *s.opponent;
  // 1. The scorer and up to two assistants, each a different player; fewer eligible
  // skaters give fewer assists.
  const int scorer = PickWeightedPlayer(s, &ScorerWeight);
  if (scorer < 0) return false;
  const std::uint32_t r = QuickSimRange(100);
  // Of 100 draws, 0-4 give no assist, 5-24 one and 25-99 two.
  const int wanted = r < 5 ? 0 : r < 25 ? 1 : 2;
  std::array<int, 3> chosen = {scorer, kNoPlayer, kNoPlayer};
  int assists = 0;
  while (assists < wanted) {
    // The span covers the scorer and the assistants found so far, so none of them can be picked
    // again and the unused kNoPlayer places stay out of it.
    const int a = PickWeightedPlayer(s, &ScorerWeight, std::span<const int>(chosen.data(), 1 + assists));
    if (a < 0) break;
    chosen[static_cast<std::size_t>(++assists)] = a;
  }
  // 2. Flags.
  const std::int32_t flags = DrawShotFlags(s, true);
  // Not null, since the pick above returned a player who is on the ice.
  const SimRosterEntry& who = *Entry(s, scorer);
  // 4. The attempt the recorder turns into a breakaway or penalty-shot goal.
  if (flags & E::kFlagBreakaway) {
    using B = core::BreakawayEvent;
    auto& p = NewEvent<B>(B::kType);
    p.Set(B::kHomeFlag, s.SideWord());
    p.Set(B::kPlayerId, who.PlayerId());
    HandOver();
  } else if (flags & E::kFlagPenaltyShot) {
    using P = core::PenaltyShotAwardedEvent;
    auto& p = NewEvent<P>(P::kType);
    p.Set(P::kHomeFlag, s.SideWord());
    p.Set(P::kPlayerId, who.PlayerId());
    HandOver();
  }
  // 6-7. The defending team: a minor ends early, and a team far behind may change
  // its goalie before the goal counts.
  PenaltyTimer* ending = nullptr;
  // Looks at the two minor timers and leaves the fight timer alone, so a major runs on. The one
  // with fewer steps left is taken; when both are equal, <= picks the second.
  for (PenaltyTimer& t : std::span(d.timers.data(), 2))
    if (t.index >= 0 && (!ending || t.steps <= ending->steps)) ending = &t;
  // The player is not released here. The next UpdateBox takes the timer from 0 to -1 and lets him
  // out then.
  if (ending) ending->steps = 0;
  const std::int32_t defendingGoalie = GoalieIdOrNone(d);
  // Runs before the goal is handed over, so the deficit it sees leaves this goal out. It swaps
  // line places only; the goalie on the ice stays there until the next shift is filled.
  d.MaybeChangeGoalie(step_);

  // 3. The goal's words.
  auto& p = NewEvent<E>(E::kType);
  p.Set(E::kFlags, flags);
  p.Set(E::kPeriod, period_);
  p.Set(E::kMinute, step_);
  p.Set(E::kSecond, 0);
  p.Set(E::kStrength, Strength());
  p.Set(E::kScorerHomeFlag, s.SideWord());
  p.Set(E::kScorerId, who.PlayerId());
  p.Set(E::kScorerIsGoalie, GoalieWord(who));
  const E::Word assistWords[2][3] = {{E::kAssist1Id, E::kAssist1IsGoalie, E::kAssist1Credited},
                                     {E::kAssist2Id, E::kAssist2IsGoalie, E::kAssist2Credited}};
  // Only these players get the credited word. The loop further down may put other skaters into the
  // same assist slots, but leaves that word alone.
  for (int k = 0; k < assists; ++k) {
    const SimRosterEntry& e = *Entry(s, chosen[static_cast<std::size_t>(k + 1)]);
    p.Set(assistWords[k][0], e.PlayerId());
    p.Set(assistWords[k][1], GoalieWord(e));
    p.Set(assistWords[k][2], 1);
  }
  // The scoring team's other players: a goalie in slot six, skaters in the next free
  // of slots two to six.
  struct Slot {
    E::Word id;
    int isGoalie;  // -1: the slot has no goalie word
  };
  const Slot slots[5] = {{E::kAssist1Id, E::kAssist1IsGoalie},
                         {E::kAssist2Id, E::kAssist2IsGoalie},
                         {E::kFourthId, -1},
                         {E::kFifthId, -1},
                         {E::kSixthId, E::kSixthIsGoalie}};
  // Starts behind the real assistants. With one assist the three other skaters of a full side go
  // to the second assist slot, the fourth and the fifth, and the goalie to the sixth.
  int nextSlot = assists;
  for (int pos = 0; pos < TeamSimulator::kPositions; ++pos) {
    const int i = s.onIce[static_cast<std::size_t>(pos)];
    const SimRosterEntry* e = Entry(s, i);
    if (!e || i == chosen[0] || i == chosen[1] || i == chosen[2]) continue;
    if (e->IsGoalie()) {
      p.Set(E::kSixthId, e->PlayerId());
      p.Set(E::kSixthIsGoalie, 1);
      continue;
    }
    while (nextSlot < 5 && p.Get(slots[nextSlot].id) != 0) ++nextSlot;
    // The loop above takes an id of 0 as a free slot, so it relies on a new payload starting with
    // zeroed ids. A player left without a slot is not listed.
    if (nextSlot >= 5) continue;
    p.Set(slots[nextSlot].id, e->PlayerId());
    // Goalies were dealt with above, so the player here is a skater and his goalie word is 0.
    if (slots[nextSlot].isGoalie >= 0) p.Set(static_cast<E::Word>(slots[nextSlot].isGoalie), 0);
    ++nextSlot;
  }
  // 5. The defending team's players: five skaters, then the goalie (or a sixth skater).
  int defender = 0;
  for (int pos = 0; pos < TeamSimulator::kPositions; ++pos) {
    const SimRosterEntry* e = d.OnIce(pos);
    if (!e) continue;
    // With the net empty a sixth skater lands here, and the goalie word tells the two cases apart.
    if (e->IsGoalie() || defender >= 5) {
      p.Set(E::kDefendingSixthId, e->PlayerId());
      p.Set(E::kDefendingSixthIsGoalie, GoalieWord(*e));
      continue;
    }
    // The id words are two apart, so the defender counted as 3 is written at the first word plus
    // 6.
    p.Set(static_cast<E::Word>(E::kDefenderFirstId + 2 * defender++), e->PlayerId());
  }
  HandOver();

  // 8. The scorer's shot.
  using S = core::ShotAttemptEvent;
  auto& shot = NewEvent<S>(core::kEvtSlapShot);
  // The goal's own flags are used again. A second DrawShotFlags could disagree with the goal and
  // might use up the penalty shot.
  shot.Set(S::kFlags, flags);
  shot.Set(S::kShooterHomeFlag, s.SideWord());
  shot.Set(S::kShooterId, who.PlayerId());
  shot.Set(S::kShooterIsGoalie, GoalieWord(who));
  shot.Set(S::kOpposingGoalieId, defendingGoalie);
  shot.Set(S::kStrength, Strength());
  shot.Set(S::kDistance, Distance());
  shot.Set(S::kOneTimer, (flags & E::kFlagOneTimer) ? 1 : 0);
  shot.Set(S::kOnTarget, 1);
  shot.Set(S::kPeriod, period_);
  shot.Set(S::kMinute, step_);
  shot.Set(S::kSecond, 0);
  HandOver();
  return true;
}

// Sends a shot that does not score: the attempt first, then a save if it was on target, or a
// shot-ended event if it missed. Goals come from ScoreGoal alone.
void TeamSimulator::MakeShot() {
  using S = core::ShotAttemptEvent;
  const int shooter = PickWeightedPlayer(*this, &ShotWeight);
  if (shooter < 0) return;
  // Sixty shots in 100 are on target. This is drawn before the flags and the distance, and
  // changing that order would change the random sequence.
  const bool onTarget = QuickSimRange(100) < 60;
  GameSimulator& g = *game;
  const std::int32_t flags = g.DrawShotFlags(*this, false);
  const std::int32_t distance = Distance();
  const SimRosterEntry& who = roster[static_cast<std::size_t>(shooter)];
  // Looked up once, so the attempt and the save or miss that follows name the same goalie. Null
  // means an empty net and is written as -1.
  const SimRosterEntry* goalie = opponent->GoalieOnIce();
  auto& p = g.NewEvent<S>(core::kEvtSlapShot);
  p.Set(S::kFlags, flags);
  p.Set(S::kShooterHomeFlag, SideWord());
  p.Set(S::kShooterId, who.PlayerId());
  p.Set(S::kShooterIsGoalie, who.IsGoalie() ? 1 : 0);
  p.Set(S::kOpposingGoalieId, goalie ? goalie->PlayerId() : -1);
  p.Set(S::kStrength, g.Strength());
  p.Set(S::kDistance, distance);
  p.Set(S::kOneTimer, (flags & core::GoalEvent::kFlagOneTimer) ? 1 : 0);
  p.Set(S::kOnTarget, onTarget ? 1 : 0);
  p.Set(S::kPeriod, g.period());
  p.Set(S::kMinute, g.step());
  p.Set(S::kSecond, 0);
  g.HandOver();
  if (onTarget) {
    if (!goalie) return;  // into the empty net: nothing more
    using V = core::SaveEvent;
    auto& save = g.NewEvent<V>(V::kType);
    save.Set(V::kGoalieHomeFlag, opponent->SideWord());
    save.Set(V::kGoalieId, goalie->PlayerId());
    save.Set(V::kShooterId, who.PlayerId());
    save.Set(V::kShooterIsGoalie, who.IsGoalie() ? 1 : 0);
    save.Set(V::kDistance, distance);
    save.Set(V::kStrength, g.Strength());
    save.Set(V::kPeriod, g.period());
    save.Set(V::kClockMinutes, g.step());
    save.Set(V::kClockSeconds, 0);
    g.HandOver();
    return;
  }
  using X = core::ShotEndedEvent;
  // Two misses in 100 hit the frame.
  const bool frame = QuickSimRange(100) < 2;
  // The other side gains the puck after 20 in 100 of the remaining misses. After a hit frame or a
  // penalty shot the draw is skipped and the answer is no.
  const bool gained = !frame && !(flags & core::GoalEvent::kFlagPenaltyShot) && QuickSimRange(100) < 20;
  auto& ended = g.NewEvent<X>(X::kType);
  ended.Set(X::kShooterHomeFlag, SideWord());
  ended.Set(X::kShooterId, who.PlayerId());
  ended.Set(X::kShooterIsGoalie, who.IsGoalie() ? 1 : 0);
  ended.Set(X::kOpposingGoalieId, goalie ? goalie->PlayerId() : -1);
  ended.Set(X::kManpower, g.Strength());
  ended.Set(X::kDistance, distance);
  ended.Set(X::kCounted, 1);
  ended.Set(X::kHitFrame, frame ? 1 : 0);
  ended.Set(X::kOtherSideGained, gained ? 1 : 0);
  ended.Set(X::kPeriod, g.period());
  ended.Set(X::kClockMinutes, g.step());
  ended.Set(X::kClockSeconds, 0);
  g.HandOver();
}

// Sends the attempt alone, with no shot or goal after it. If no skater on the ice has a breakaway
// weight, nothing is sent.
void TeamSimulator::MakeBreakaway() {
  using B = core::BreakawayEvent;
  const int player = PickWeightedPlayer(*this, &BreakawayWeight);
  if (player < 0) return;
  auto& p = game->NewEvent<B>(B::kType);
  p.Set(B::kHomeFlag, SideWord());
  p.Set(B::kPlayerId, roster[static_cast<std::size_t>(player)].PlayerId());
  game->HandOver();
}

// A checkedId other than 0 names the player to be hit, as PostInjury does for the injured man; 0
// draws one from the opponents on the ice with equal weights.
void TeamSimulator::MakeCheck(int checkedId) {
  using C = core::CheckEvent;
  const int checker = PickWeightedPlayer(*this, &CheckerWeight);
  if (checker < 0) return;
  int checked = kNoPlayer;
  if (checkedId != 0) {
    // The lookup wants to know the kind of player, so skaters are tried first and goalies second.
    checked = opponent->FindRosterIndex(checkedId, false);
    if (checked < 0) checked = opponent->FindRosterIndex(checkedId, true);
  } else {
    checked = PickWeightedPlayer(*opponent, &UniformSkaterWeight);
  }
  const SimRosterEntry* target = Entry(*opponent, checked);
  if (!target) return;
  const SimRosterEntry& who = roster[static_cast<std::size_t>(checker)];
  auto& p = game->NewEvent<C>(core::kEvtCheck3);
  p.Set(C::kCheckerHomeFlag, SideWord());
  p.Set(C::kCheckerId, who.PlayerId());
  p.Set(C::kCheckerIsGoalie, who.IsGoalie() ? 1 : 0);
  p.Set(C::kCheckedId, target->PlayerId());
  p.Set(C::kCheckedIsGoalie, target->IsGoalie() ? 1 : 0);
  p.Set(C::kQuickPeriod, game->period());
  p.Set(C::kQuickMinute, game->step());
  p.Set(C::kQuickSecond, 0);
  game->HandOver();
}

// Plays 0 to 2 face-offs between the first player found on the ice for each side, with the away
// side's result in x and the home side's in y.
void GameSimulator::SimulateFaceoffs() {
  using F = core::FaceoffEvent;
  // The lowest filled position takes the draw, so a side whose position 0 is empty sends the next
  // man.
  auto centre = [](const TeamSimulator& t) -> const SimRosterEntry* {
    for (int pos = 0; pos < TeamSimulator::kPositions; ++pos)
      if (const SimRosterEntry* e = t.OnIce(pos)) return e;
    return nullptr;
  };
  auto r1 = [](const SimRosterEntry& e) { return e.skater ? e.skater->Get(SkaterRecord::R1) : 0; };
  const int n = static_cast<int>(QuickSimRange(3));
  const SimRosterEntry* a = centre(*first_);
  const SimRosterEntry* b = centre(*second_);
  for (int k = 0; k < n; ++k) {
    // The rating is multiplied by 1, 2 or 3. A 70 with factor 2 makes 140 and loses to a home 60
    // with factor 3, which makes 180; equal results go to the home side.
    const int x = (static_cast<int>(QuickSimRange(3)) + 1) * (a ? r1(*a) : 0);
    const int y = (static_cast<int>(QuickSimRange(3)) + 1) * (b ? r1(*b) : 0);
    // Comes after both draws, so a face-off uses the same number of random values whether or not
    // it takes place.
    if (!a || !b) continue;  // a side with nobody on the ice takes no face-off
    auto& p = NewEvent<F>(F::kType);
    p.Set(F::kAwayCentreId, a->PlayerId());
    p.Set(F::kHomeCentreId, b->PlayerId());
    p.Set(F::kHomeWon, x <= y ? 1 : 0);
    p.Set(F::kPeriod, period_);
    p.Set(F::kMinute, step_);
    p.Set(F::kSecond, 0);
    HandOver();
  }
}

namespace {

// One penalty entry into the side's list (away for the first team, home for the
// second) with that side's count 1.
void WritePenaltyEntry(core::EventPayload<core::PenaltiesEvent>& p, const TeamSimulator& t, const SimRosterEntry& e,
                       int code) {
  using P = core::PenaltiesEvent;
  const int list = t.firstTeam ? 0 : 1;
  const std::size_t at = P::kListBytes[list];
  p.SetU16(at + P::kPlayerId, static_cast<std::uint16_t>(e.PlayerId()));
  p.SetU16(at + P::kController, 0);
  p.SetU16(at + P::kIsGoalie, e.IsGoalie() ? 1 : 0);
  p.SetU16(at + P::kCode, static_cast<std::uint16_t>(code));
  // The count is set and not raised, so an event has room for one entry per side; a second call
  // for the same side would overwrite the first.
  p.Set(list == 0 ? P::kAwayCountWord : P::kHomeCountWord, 1);
}

void SetPenaltyTime(core::EventPayload<core::PenaltiesEvent>& p, const GameSimulator& g) {
  using P = core::PenaltiesEvent;
  p.Set(P::kPeriod, g.period());
  p.Set(P::kMinutes, g.step());
  p.Set(P::kSeconds, 0);
}

}  // namespace

// Sends one minor against the team. With both minor timers running nobody more can be boxed, and
// the event goes out with the time but no player.
void GameSimulator::PostPenalty(TeamSimulator& team) {
  using P = core::PenaltiesEvent;
  constexpr int kMinorCode = 3;
  const bool full = team.timers[0].index >= 0 && team.timers[1].index >= 0;
  const int player = full ? kNoPlayer : PickWeightedPlayer(team, &PenaltyWeight);
  if (!full && player < 0) return;  // nobody on the ice can be penalised
  auto& p = NewEvent<P>(P::kType);
  if (!full) {
    // SendToBox sets the timer and the status but leaves onIce as it is, so the player keeps his
    // position until the shift ends.
    team.SendToBox(player, false);
    WritePenaltyEntry(p, team, *Entry(team, player), kMinorCode);
  }
  SetPenaltyTime(p, *this);
  HandOver();
}

// Both fighters are picked before anything changes, so a side with no willing fighter cancels the
// fight without a trace.
void GameSimulator::PostFight() {
  using F = core::FightEndEvent;
  using P = core::PenaltiesEvent;
  const int home = PickWeightedPlayer(*second_, &FightWeight);
  if (home < 0) return;
  const int away = PickWeightedPlayer(*first_, &FightWeight);
  if (away < 0) return;
  second_->SendToBox(home, true);
  first_->SendToBox(away, true);
  const SimRosterEntry& a = *Entry(*first_, away);
  const SimRosterEntry& b = *Entry(*second_, home);
  auto& fight = NewEvent<F>(F::kType);
  fight.Set(F::kPeriod, period_);
  fight.Set(F::kMinute, step_);
  fight.Set(F::kSecond, 0);
  fight.Set(F::kFirstId, a.PlayerId());
  fight.Set(F::kSecondId, b.PlayerId());
  fight.Set(F::kDecided, static_cast<std::int32_t>(QuickSimRange(2)));
  fight.Set(F::kSecondWon, static_cast<std::int32_t>(QuickSimRange(2)));
  HandOver();
  // One event carries both majors. That works because each side has its own list and count.
  auto& penalties = NewEvent<P>(P::kType);
  WritePenaltyEntry(penalties, *first_, a, P::kFirstMajorCode);
  WritePenaltyEntry(penalties, *second_, b, P::kFirstMajorCode);
  SetPenaltyTime(penalties, *this);
  HandOver();
}

void GameSimulator::PostInjury(TeamSimulator& team) {
  using I = core::InjuryEvent;
  const int player = PickWeightedPlayer(team, &InjuryWeight);
  if (player < 0) return;
  SimRosterEntry& e = team.roster[static_cast<std::size_t>(player)];
  team.injuredCount += 1;
  // The added bit keeps his status from equalling kSimAvailable again, which is what the line-up
  // code tests. He stays on the ice until the current shift ends.
  e.status |= kSimInjured;  // out for the rest of the game
  auto& p = NewEvent<I>(I::kType);
  p.Set(I::kHomeFlag, team.SideWord());
  p.Set(I::kPlayerId, e.PlayerId());
  p.Set(I::kInjuryCode, static_cast<std::int32_t>(QuickSimRange(47)));
  // One injury in four is of kind 3 with length 1; the others are of kind 1 with 0 to 20 days.
  if (QuickSimRange(100) >= 75) {
    p.Set(I::kKind, 3);
    p.Set(I::kLengthDays, 1);
  } else {
    p.Set(I::kKind, 1);
    p.Set(I::kLengthDays, static_cast<std::int32_t>(QuickSimRange(21)));
  }
  // The injury has to be handed over before MakeCheck starts an event of its own.
  HandOver();
  // The other team's player who caused it.
  team.opponent->MakeCheck(e.PlayerId());
}

void GameSimulator::PostPowerPlayEnded(bool firstHadAdvantage) {
  using P = core::PowerPlayEndedEvent;
  auto& p = NewEvent<P>(P::kType);
  p.Set(P::kAwayHadAdvantage, firstHadAdvantage ? 1 : 0);
  HandOver();
}

}  // namespace league
