/*
 * Runs one side of a quick-simulated game: it builds the dressed roster and line array from the
 * league tables, decides who is on the ice, rates the side and draws players by weight. The line
 * array, onIce and the penalty timers hold roster indexes, which have a meaning only between Setup
 * and ReleaseRoster. UpdateBox and ChooseUnits set the box count and situation that StartShift
 * uses to fill the positions; the ratings, step counts and weighted picks then read whoever is
 * there. A player may go on only while his status is exactly kSimAvailable, so an added injury or
 * penalty bit is enough to keep him off.
 */
#include "league/quick_sim_team.h"

#include <algorithm>
#include <string>

#include "core/random.h"
#include "league/game_simulator.h"
#include "league/league.h"
#include "league/league_log.h"

namespace league {

namespace {

// Where each group starts in the line array.
constexpr int kPowerPlayStart = 6, kPenaltyKillStart = 16, kForwardStart = 24, kDefenceStart = 36;
// These are place numbers, to be used with AtPlace, while the starts above are indexes into the
// line array.
constexpr int kCurrentGoaliePlace = 43, kBackupGoaliePlace = 44;

// The line-array index of each place 1-45.
constexpr std::array<std::uint8_t, 46> kPlaceIndex = [] {
  // Turns kSimPlaces round, from index-to-place into place-to-index. A place that kSimPlaces lacks
  // maps to index 0.
  std::array<std::uint8_t, 46> index{};
  for (std::uint8_t i = 0; i < kSimPlaces.size(); ++i) index[kSimPlaces[i]] = i;
  return index;
}();

bool IsGoaliePlace(int place) { return place == 6 || place >= kCurrentGoaliePlace; }

// Substitute lists by role (rows 0-9; 6 unused) and column: "line_change" 0, then even
// strength, power play and penalty kill. 0 ends a list.
using SubList = std::array<std::uint8_t, 5>;
// For role 3 on the penalty kill the places 28, 33 and 23 are tried in that order. A list of five
// has no closing 0 and ends with the array.
constexpr std::array<std::array<SubList, 4>, 10> kSubstitutes = {{
    /* 0 */ {{{8, 7, 9, 19, 20}, {8, 11, 14, 17}, {26, 31, 14, 17}, {8, 11, 14, 17}}},
    /* 1 */ {{{7, 8, 9, 19, 20}, {7, 10, 13, 16}, {25, 30, 13, 16}, {7, 10, 13, 16}}},
    /* 2 */ {{{9, 8, 7, 19, 20}, {9, 12, 15, 18}, {27, 32, 15, 18}, {9, 12, 15, 18}}},
    /* 3 */ {{{19, 20, 7, 8, 9}, {19, 21, 23}, {28, 33, 23}, {28, 33, 23}}},
    /* 4 */ {{{20, 19, 9, 8, 7}, {20, 22, 24}, {29, 34, 24}, {29, 34, 24}}},
    /* 5 */ {{{43, 44}, {43, 44}, {43, 44}, {43, 44}}},
    /* 6 */ {{{}, {}, {}, {}}},
    /* 7 */ {{{7, 8, 9, 19, 20}, {8, 11, 14, 17}, {25, 30, 13, 16}, {25, 30, 13, 16}}},
    /* 8 */ {{{9, 8, 7, 19, 20}, {9, 12, 15, 18}, {27, 32, 15, 18}, {27, 32, 15, 18}}},
    /* 9 */ {{{8, 7, 9, 19, 20}, {8, 11, 14, 17}, {27, 25, 32, 30}, {27, 25, 32, 30}}},
}};

// The scorer weight's factor by role 0-11.
constexpr std::array<int, 12> kRoleFactor = {8, 8, 8, 4, 4, 1, 5, 8, 8, 10, 4, 0};

template <class F>
int Clamp0(F v) {
  return v > 0 ? static_cast<int>(v) : 0;
}

// The skater record at a roster index, or null (a goalie, an unused index).
const SkaterRecord* Skater(const TeamSimulator& t, int i) {
  return i >= 0 && i < t.rosterCount ? t.roster[static_cast<std::size_t>(i)].skater : nullptr;
}

// x = average / reference * rate / n; its whole part, plus one with the chance of
// its fraction.
int DrawCount(int average, float reference, float rate, int steps) {
  // With the average at the reference, a rate of 10 and 8 steps, x is 1.25: the result is 1, or 2
  // in 25 cases of 100. Over many steps this keeps the rate although each step has a whole count.
  const float x = static_cast<float>(average) / reference * rate / static_cast<float>(steps);
  const std::int32_t count = TruncToInt(x);
  // A whole x draws no random number.
  if (x != static_cast<float>(count) &&
      TruncToInt((x - static_cast<float>(count)) * 100.0f) > static_cast<std::int32_t>(QuickSimRange(100)))
    return count + 1;
  return count;
}

}  // namespace

// An entry with neither record, as ReleaseRoster leaves it, has the id 0.
int SimRosterEntry::PlayerId() const {
  return skater ? skater->Get(SkaterRecord::playerId) : goalie ? goalie->Get(GoalieRecord::playerId) : 0;
}

// The opponent is not set here. It has to be linked before the ratings, shots, checks or goalie
// change run, because they follow it without a test.
TeamSimulator::TeamSimulator(GameSimulator& g, bool first) : firstTeam(first), game(&g) {
  onIce.fill(kNoPlayer);
  roles.fill(kRoleUnfilled);
  lines.fill(kNoPlace);
}

// Gives a roster index, or kNoPlace when nobody holds the place; check for that before using it on
// the roster. The place must lie in 0-45.
std::uint8_t TeamSimulator::AtPlace(int place) const { return lines[kPlaceIndex[static_cast<std::size_t>(place)]]; }
std::uint8_t& TeamSimulator::AtPlace(int place) { return lines[kPlaceIndex[static_cast<std::size_t>(place)]]; }

const SimRosterEntry* TeamSimulator::OnIce(int position) const {
  const int i = onIce[static_cast<std::size_t>(position)];
  return i >= 0 && i < rosterCount ? &roster[static_cast<std::size_t>(i)] : nullptr;
}

const SimRosterEntry* TeamSimulator::GoalieOnIce() const {
  // SubstituteFor can put a skater in the goalie position when no goalie is available, and the net
  // then counts as empty.
  const SimRosterEntry* e = OnIce(kGoaliePosition);
  return e && e->IsGoalie() ? e : nullptr;
}

int TeamSimulator::Goals() const {
  const TeamGameStats* s = game->Stats(firstTeam ? 0 : 1);
  return s ? s->Get(TeamGameStats::goals) : 0;
}

std::int32_t TeamSimulator::SideWord() const { return static_cast<std::int32_t>(core::HomeFlag(firstTeam ? 1 : 0)); }

int TeamSimulator::FindRosterIndex(int playerId, bool wantGoalie) const {
  for (int i = 0; i < rosterCount; ++i) {
    const SimRosterEntry& e = roster[static_cast<std::size_t>(i)];
    if (e.IsGoalie() == wantGoalie && e.PlayerId() == playerId) return i;
  }
  return kNoPlayer;
}

// Prepares the side for a game. The roster must be filled before the line array, which stores
// indexes into it, and the goalie choice needs the finished line array.
void TeamSimulator::Setup(const TeamRecord& record, int team) {
  League& league = game->league();
  const core::GameSetup& options = game->setup();
  lineChange_ = options.line_change != 0;
  // 1. The record, the team factor and every per-game field.
  teamRecord = &record;
  slotTeam = team;
  // Ranges with the tie-break value: 29 gives 0.92 and 0 gives 1.065.
  teamFactor = (92.0f + 0.5f * static_cast<float>(29 - record.Get(TeamRecord::tieBreakValue))) / 100.0f;
  manpower = 0;
  injuredCount = boxCount = 0;
  for (PenaltyTimer& t : timers) t = PenaltyTimer{};
  // Values of 4 and up mean even strength, 2-3 the penalty kill and 0-1 the power play;
  // ChooseUnits picks the value for later shifts.
  situation = 4;
  forwardLine = defencePair = penaltyKillUnit = powerPlayUnit = 0;
  disciplineRating = attackRating = fightRating = 0;
  shotCount = checkCount = breakawayCount = 0;
  goalieChanged = goalieChangeStep = 0;
  pressure = 0;

  // 2. The dressed players in line-up order, skaters then goalies. A line-up larger
  // than the roster keeps its first goalies (up to three) and as many skaters as fit.
  std::array<PlayerRef, 64> listed{};
  const int total = league.ListLineupPlayersUnsorted(listed, team);
  // The list call may report more players than the array holds, so the loops stop at its size
  // while total keeps the full number for the log.
  const int n = std::min<int>(total, static_cast<int>(listed.size()));
  int skaters = 0, goalies = 0;
  for (int i = 0; i < n; ++i) (listed[static_cast<std::size_t>(i)].IsGoalie() ? goalies : skaters)++;
  // Goalies get their places first; otherwise a long list of skaters could leave the side without
  // one.
  const int keepGoalies = std::min(goalies, 3);
  const int keepSkaters = std::min(skaters, kRosterSize - keepGoalies);
  if (total > kRosterSize) {
    const std::uint64_t bit = team >= 0 && team < 64 ? std::uint64_t{1} << team : 0;
    // One bit per team keeps the message to once per simulator. A team number outside 0-63 has no
    // bit and is logged each time.
    if (!(game->loggedTeams & bit)) {
      game->loggedTeams |= bit;
      LogLine("quick simulator: team " + std::to_string(team) + " dresses " + std::to_string(total) +
              " players; the game takes " + std::to_string(keepSkaters + keepGoalies));
    }
  }
  auto* gameLines = league.Get<SkaterGameLineTable>(slot::kSkaterGameLines);
  auto* seasonLines = league.Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines);
  rosterCount = 0;
  int takenSkaters = 0, takenGoalies = 0;
  for (int i = 0; i < n; ++i) {
    const PlayerRef& r = listed[static_cast<std::size_t>(i)];
    // The counters go up inside the test, also for players who are passed over, so the first ones
    // of each kind are kept.
    if (r.IsGoalie() ? takenGoalies++ >= keepGoalies : takenSkaters++ >= keepSkaters) continue;
    SimRosterEntry& e = roster[static_cast<std::size_t>(rosterCount++)];
    e = SimRosterEntry{};
    e.skater = r.skater;
    e.goalie = r.goalie;
    e.status = kSimAvailable;
    if (e.skater) {
      const int id = e.skater->Get(SkaterRecord::playerId);
      e.gameLine = gameLines ? gameLines->FindByPlayer(id) : nullptr;
      const SkaterSeasonLine* s = seasonLines ? seasonLines->FindByPlayer(id) : nullptr;
      e.seasonFights = s ? s->MajorPenalties() : 0;
    }
  }

  // 3. The line array.
  for (int k = 0; k < kPlaceCount; ++k) {
    const int place = kSimPlaces[static_cast<std::size_t>(k)];
    const LineSlot* s = league.FindLineSlot(team, place);
    // A missing line slot, or a player who is not dressed, leaves the place at kNoPlace and
    // StartShift looks for a substitute.
    const int i = s ? FindRosterIndex(s->Get(LineSlot::playerId), IsGoaliePlace(place)) : kNoPlayer;
    lines[static_cast<std::size_t>(k)] = i >= 0 ? static_cast<std::uint8_t>(i) : kNoPlace;
  }

  if (!lineChange_) {
    // 4. The one-line unit and its goalie play every step: they take the places of
    // forward line 1, defence pair 1 and the current goalie.
    constexpr std::array<std::array<int, 2>, 6> swaps = {{{2, 8}, {1, 7}, {3, 9}, {4, 19}, {5, 20}, {6, 43}}};
    // Swapping instead of copying keeps the replaced players in the array and avoids one player
    // holding two places.
    for (const auto& s : swaps) std::swap(AtPlace(s[0]), AtPlace(s[1]));
  } else {
    // 5. A computer team of a regular season picks its starting goalie by rating.
    const SeasonHeader* h = league.GetSeasonHeader();
    // The draw is made only for a computer team in game type 0, and 59 of its 100 values lead to a
    // choice by rating; otherwise the listed goalie starts.
    if (game->gameType() == 0 && !(h && h->IsUserTeam(team)) && QuickSimRange(100) > 40) {
      int weights[3] = {}, sum = 0;
      for (int g = 0; g < 3; ++g) {
        const std::uint8_t i = AtPlace(kCurrentGoaliePlace + g);
        // An empty place or a negative rating weighs 0, so it can't be chosen.
        if (i != kNoPlace && roster[i].goalie) weights[g] = std::max(roster[i].goalie->Get(GoalieRecord::G1), 0);
        sum += weights[g];
      }
      if (sum > 0) {
        // With weights 80, 60 and 20 a draw of 100 passes the first sum of 80 and stops at 140, so
        // the second goalie starts.
        const int r = static_cast<int>(QuickSimRange(static_cast<std::uint32_t>(sum)));
        int running = 0;
        for (int g = 0; g < 3; ++g) {
          running += weights[g];
          if (running > r) {
            // The goalie who loses the start takes the other's place and so remains a possible
            // substitute.
            if (g != 0) std::swap(AtPlace(kCurrentGoaliePlace), AtPlace(kCurrentGoaliePlace + g));
            break;
          }
        }
      }
    }
  }

  // 6-7. Nobody on the ice; injured skaters never go on.
  onIce.fill(kNoPlayer);
  roles.fill(kRoleUnfilled);
  for (int i = 0; i < rosterCount; ++i) {
    SimRosterEntry& e = roster[static_cast<std::size_t>(i)];
    // Only skaters are checked for an injury brought into the game.
    if (e.skater && league.IsPlayerInjured(e.PlayerId())) {
      e.status |= kSimInjured;
      ++injuredCount;
    }
  }
}

// Drops the pointers into the league's tables so that none outlives the game. The line array keeps
// its old indexes, so Setup must run before another shift.
void TeamSimulator::ReleaseRoster() {
  for (SimRosterEntry& e : roster) e = SimRosterEntry{};
  rosterCount = 0;
  onIce.fill(kNoPlayer);
  teamRecord = nullptr;
}

int TeamSimulator::LinePlaceForRole(std::uint32_t role) const {
  auto forward = [&](int line, int member) {
    return kSimPlaces[static_cast<std::size_t>(kForwardStart + 3 * line + member - 1)];
  };
  auto pair = [&](int member) {
    return kSimPlaces[static_cast<std::size_t>(kDefenceStart + 2 * defencePair + member - 1)];
  };
  auto kill = [&](int member) {
    return kSimPlaces[static_cast<std::size_t>(kPenaltyKillStart + 4 * penaltyKillUnit + member - 1)];
  };
  auto power = [&](int member) {
    return kSimPlaces[static_cast<std::size_t>(kPowerPlayStart + 5 * powerPlayUnit + member - 1)];
  };
  const int r = static_cast<int>(role);
  switch (role) {
    case 0:
    case 1:
    case 2:
      return situation > 1 ? forward(forwardLine, r + 1) : power(r + 1);
    case 3:
    case 4:
      // Roles 3 and 4 are members 1 and 2 of a defence pair, 3 and 4 of a penalty-kill unit and 4
      // and 5 of a power-play unit, hence the different offsets.
      if (situation > 3) return pair(r - 2);
      if (situation >= 2) return kill(r);
      return power(r + 1);
    case 5:
      return kCurrentGoaliePlace;
    case 7:
    case 8:
      if (!lineChange_) {
        const int place = forward(0, r == 7 ? 2 : 3);
        const std::uint8_t i = AtPlace(place);
        if (i != kNoPlace && roster[i].position != kNoPlace && roster[i].position > 2) return forward(0, 1);
        return place;
      }
      // Roles 7 and 8 are the two forwards left with one man in the box. At even strength they are
      // the outer members of the current line, since the other side is a man short too.
      if (situation > 3) return forward(forwardLine, r == 7 ? 1 : 3);
      if (situation <= 1) return power(r == 7 ? 2 : 3);
      return kill(r == 7 ? 1 : 2);
    case 9:
      if (!lineChange_) return forward(0, 1);
      // Role 9 is the last forward with two men in the box: the first penalty killer when
      // outnumbered, otherwise the first man of the current line.
      return manpower < 0 ? kill(1) : forward(forwardLine, 1);
    default:
      return 0;
  }
}

// Searches the list for the role and situation, then the whole roster for an available skater.
// Goalies are left out of that second search, so a missing goalie is replaced by a skater.
int TeamSimulator::SubstituteFor(std::uint32_t role) const {
  const int column = !lineChange_ ? 0 : situation >= 4 ? 1 : situation <= 1 ? 2 : 3;
  for (std::uint8_t place : kSubstitutes[role][static_cast<std::size_t>(column)]) {
    if (place == 0) break;
    const std::uint8_t i = AtPlace(place);
    // The status must equal kSimAvailable. A player already on the ice, boxed or injured has other
    // bits and is passed over.
    if (i != kNoPlace && roster[i].status == kSimAvailable) return i;
  }
  for (int i = 0; i < rosterCount; ++i)
    if (roster[static_cast<std::size_t>(i)].status == kSimAvailable && !roster[static_cast<std::size_t>(i)].IsGoalie())
      return i;
  return kNoPlayer;  // nobody left: the position stays empty and the team plays short
}

// Fills the positions from the roles and posts a shift start for each player. One man in the box
// leaves position 0 empty and two leave 0 and 1 empty, so the side has four or three skaters. Call
// EndShift before the next one, since this only overwrites onIce.
void TeamSimulator::StartShift() {
  roles[3] = 3;
  roles[4] = 4;
  roles[5] = 5;
  switch (boxCount) {
    case 0:
      roles[0] = 0, roles[1] = 1, roles[2] = 2;
      break;
    case 1:
      roles[0] = kRoleUnfilled, roles[1] = 7, roles[2] = 8;
      break;
    default:
      roles[0] = kRoleUnfilled, roles[1] = kRoleUnfilled, roles[2] = 9;
      break;
  }
  for (int p = 0; p < kPositions; ++p) {
    const std::uint32_t role = roles[static_cast<std::size_t>(p)];
    onIce[static_cast<std::size_t>(p)] = kNoPlayer;
    if (role == kRoleUnfilled) continue;
    int i = AtPlace(LinePlaceForRole(role));
    // The kNoPlace test must come first, because that value is no roster index.
    if (i == kNoPlace || roster[static_cast<std::size_t>(i)].status != kSimAvailable) i = SubstituteFor(role);
    if (i == kNoPlayer) continue;
    SimRosterEntry& e = roster[static_cast<std::size_t>(i)];
    // Set while the positions are still being filled, so a later position can't pick the same
    // player. Lower positions therefore have first choice.
    e.status = kSimOnIce;
    e.position = static_cast<std::uint8_t>(p);
    onIce[static_cast<std::size_t>(p)] = i;
    PostShift(e, 0);
  }
}

void TeamSimulator::EndShift() {
  for (int p = 0; p < kPositions; ++p) {
    const int i = onIce[static_cast<std::size_t>(p)];
    if (i < 0) continue;
    SimRosterEntry& e = roster[static_cast<std::size_t>(i)];
    // Posted before the entry is cleared, so the start and end events name the same player.
    PostShift(e, 1);
    // Only the on-ice bit goes. A penalty or injury picked up during the shift stays beside
    // kSimAvailable and keeps him off the next one.
    e.status = static_cast<std::uint8_t>((e.status & ~kSimOnIce) | kSimAvailable);
    e.position = kNoPlace;
    onIce[static_cast<std::size_t>(p)] = kNoPlayer;
  }
}

void TeamSimulator::PostShift(const SimRosterEntry& e, int kind) const {
  using E = core::ShiftChangeEvent;
  auto& p = game->NewEvent<E>(E::kType);
  p.Set(E::kPlayerId, e.PlayerId());
  p.Set(E::kIsGoalie, e.IsGoalie() ? 1 : 0);
  p.Set(E::kKind, kind);
  p.Set(E::kPeriod, game->period());
  p.Set(E::kMinute, game->step() + kind);  // a shift ends a minute after it started
  game->HandOver();
}

// Both sides must have started their shift, because the attack rating reads the opponents on the
// ice.
void TeamSimulator::ComputeRatings() {
  // Fight: the average fight weight over the filled positions; none while a fighter
  // of the team sits out his major.
  int fightSum = 0, filled = 0, disciplineSum = 0, skaters = 0, offenceSum = 0;
  for (int p = 0; p < kPositions; ++p) {
    const int i = onIce[static_cast<std::size_t>(p)];
    const SimRosterEntry* e = OnIce(p);
    if (!e) continue;
    // Goalies are counted here with a fight weight of 0 and so lower the fight average; the skater
    // averages leave them out.
    ++filled;
    fightSum += FightWeight(*this, i);
    if (!e->skater) continue;
    ++skaters;
    const SkaterRecord& s = *e->skater;
    disciplineSum += s.Get(SkaterRecord::D2);
    offenceSum += s.Get(SkaterRecord::D3) + s.Get(SkaterRecord::R1) + s.Get(SkaterRecord::R2) +
                  s.Get(SkaterRecord::R3) + s.Get(SkaterRecord::R5) + s.Get(SkaterRecord::R6) +
                  100 * s.Get(SkaterRecord::F3);
  }
  const int fightAverage = filled ? fightSum / filled : 0;
  fightRating = timers[kFightTimer].index >= 0
                    ? 0
                    : TruncToInt(static_cast<float>(fightAverage) / GameSimulator::kFightReference * 100.0f);
  const int discipline = skaters ? disciplineSum / skaters : 0;
  // The divisor is 1, 2 or 4 for none, one or two men in the box. An average at the reference
  // rates about 100, 50 or 25.
  disciplineRating = TruncToInt(static_cast<float>(discipline) / GameSimulator::kDisciplineReference /
                                static_cast<float>(1 << std::clamp(boxCount, 0, 2)) * 100.0f);
  // Attack: own offence against the opponent's defence, where a goalie counts five
  // times. Nobody to defend gives 0, not a division by zero.
  int defenceSum = 0, defenceCount = 0;
  for (int p = 0; p < kPositions; ++p) {
    const SimRosterEntry* e = opponent->OnIce(p);
    if (!e) continue;
    if (e->goalie) {
      // Five skaters at 60 and a goalie at 80 give (300 + 400) / 10 = 70.
      defenceSum += 5 * e->goalie->Get(GoalieRecord::G1);
      defenceCount += 5;
    } else {
      defenceSum += e->skater->Get(SkaterRecord::R10);
      defenceCount += 1;
    }
  }
  const int offence = skaters ? offenceSum / skaters : 0;
  const int defence = defenceCount ? defenceSum / defenceCount : 0;
  // With both averages at their references the rating is about 100 at equal strength, 110 with one
  // man more and 90 with one man less.
  attackRating = defence == 0 ? 0
                              : TruncToInt((static_cast<float>(offence) / GameSimulator::kOffenceReference) /
                                           (static_cast<float>(defence) / GameSimulator::kDefenceReference) *
                                           static_cast<float>(manpower + 10) * 0.1f * 100.0f);
}

void TeamSimulator::ComputeStepCounts(int stepsPerPeriod) {
  // Keeps DrawCount from dividing by zero.
  const int n = std::max(stepsPerPeriod, 1);
  int shots = 0, shooters = 0, checks = 0, breakaways = 0, skaters = 0;
  for (int p = 0; p < kPositions; ++p) {
    const SimRosterEntry* e = OnIce(p);
    if (!e || !e->skater) continue;
    const SkaterRecord& s = *e->skater;
    shots += s.Get(SkaterRecord::D3);
    ++shooters;
    // A skater standing in the goalie position adds to the shots but not to the checks or
    // breakaways.
    if (p >= kSkaterPositions) continue;
    checks += s.Get(SkaterRecord::D1) + s.Get(SkaterRecord::R4);
    breakaways += s.Get(SkaterRecord::R1) + s.Get(SkaterRecord::R2) + s.Get(SkaterRecord::R3);
    ++skaters;
  }
  // At the reference ratings a period brings about 10 shots, 6.7 checks and 0.67 breakaways,
  // spread over its steps.
  shotCount = DrawCount(shooters ? shots / shooters : 0, GameSimulator::kShotReference, 10.0f, n);
  checkCount = DrawCount(skaters ? checks / skaters : 0, GameSimulator::kCheckReference, 6.6666665f, n);
  breakawayCount = DrawCount(skaters ? breakaways / skaters : 0, GameSimulator::kBreakawayReference, 0.6666667f, n);
}

// Picks the units for the next shift and records them in situation, which must match manpower
// because the place and substitute lookups read situation.
void TeamSimulator::ChooseUnits() {
  if (manpower < 0) {
    penaltyKillUnit = QuickSimRange(100) < 60 ? 0 : 1;
    situation = 2 + penaltyKillUnit;
  } else if (manpower == 0) {
    const std::uint32_t r = QuickSimRange(100);
    forwardLine = r < 45 ? 0 : r < 80 ? 1 : r < 95 ? 2 : 3;
    const std::uint32_t r2 = QuickSimRange(100);
    // The pairs get 45, 35 and 20 in 100. Situation becomes 8 to 10, well clear of the power-play
    // and penalty-kill values.
    defencePair = r2 < 45 ? 0 : r2 >= 80 ? 2 : 1;
    situation = 8 + defencePair;
  } else {
    powerPlayUnit = QuickSimRange(100) < 60 ? 0 : 1;
    situation = powerPlayUnit;
  }
}

void TeamSimulator::UpdateBox() {
  // Counts the two minor timers only, so a fighter serving a major does not leave his side short.
  boxCount = (timers[0].index >= 0) + (timers[1].index >= 0);
  for (int k = 0; k < 3; ++k) {
    PenaltyTimer& t = timers[static_cast<std::size_t>(k)];
    if (t.index < 0) continue;
    // A timer set to 2 passes through 1 and 0 and releases on the third call; one that a goal has
    // set to 0 releases on the next.
    if (--t.steps >= 0) continue;
    // Back from the box; an injury picked up meanwhile still keeps him off.
    SimRosterEntry& e = roster[static_cast<std::size_t>(t.index)];
    e.status = static_cast<std::uint8_t>((e.status & ~(kSimMinor | kSimMajor)) | kSimAvailable);
    t = PenaltyTimer{};
    // Lowered at once, so a StartShift after this call gives the returning man's position a role
    // again.
    if (k < kFightTimer) --boxCount;
  }
}

void TeamSimulator::SendToBox(int index, bool major) {
  if (index < 0 || index >= rosterCount) return;
  SimRosterEntry& e = roster[static_cast<std::size_t>(index)];
  if (major) {
    // Uses the separate fight timer with five steps, outside the box count.
    timers[kFightTimer] = PenaltyTimer{index, 5};
    e.status |= kSimMajor;
    return;
  }
  // Falls to the second timer whenever the first is busy, even if that one is running too. The
  // caller must make sure one is free, as PostPenalty does.
  PenaltyTimer& t = timers[0].index < 0 ? timers[0] : timers[1];
  t = PenaltyTimer{index, 2};
  e.status |= kSimMinor;
}

// At most one change a game, and only when three to five goals behind. The swap shows on the ice
// once StartShift next reads the current goalie's place.
void TeamSimulator::MaybeChangeGoalie(int step) {
  if (goalieChanged) return;
  const int deficit = opponent->Goals() - Goals();
  if (deficit < 3 || deficit > 5) return;
  // The low five bits give 0-31, so the chance is 9 in 32 when three goals behind and 15 in 32
  // when five behind.
  if (static_cast<int>(QuickSimWord() & 31) >= 3 * deficit) return;
  std::swap(AtPlace(kCurrentGoaliePlace), AtPlace(kBackupGoaliePlace));
  goalieChanged = 1;
  goalieChangeStep = step;
}

// ---------------------------------------------------------------------------
// Weights: 0 for a goalie, never below 0.

int ScorerWeight(const TeamSimulator& t, int i) {
  const SkaterRecord* s = Skater(t, i);
  if (!s) return 0;
  const std::uint8_t position = t.roster[static_cast<std::size_t>(i)].position;
  // The factor follows the role at his position. A player off the ice has no valid position and is
  // treated as unfilled.
  const std::uint32_t role = position < TeamSimulator::kPositions ? t.roles[position] : kRoleUnfilled;
  const int factor = role < kRoleFactor.size() ? kRoleFactor[role] : 0;
  return Clamp0((s->Get(SkaterRecord::D3) + s->Get(SkaterRecord::R1) + s->Get(SkaterRecord::R2) +
                 s->Get(SkaterRecord::R3) + s->Get(SkaterRecord::R5) + s->Get(SkaterRecord::R6) +
                 100 * s->Get(SkaterRecord::F3)) *
                factor);
}

int ShotWeight(const TeamSimulator& t, int i) {
  const SkaterRecord* s = Skater(t, i);
  if (!s) return 0;
  int w = s->Get(SkaterRecord::D3);
  // Adds up to 19 on a power play, anew at each call. PickWeightedPlayer therefore asks once per
  // player and keeps the answer for its whole draw.
  if (t.manpower >= 1 && s->Get(SkaterRecord::F1)) w += static_cast<int>(QuickSimRange(20));
  return Clamp0(w);
}

int BreakawayWeight(const TeamSimulator& t, int i) {
  const SkaterRecord* s = Skater(t, i);
  if (!s) return 0;
  const int r2 = s->Get(SkaterRecord::R2);
  // Up to 60 gives no chance, 61-80 gives 10 and more than 80 gives 20.
  return r2 < 61 ? 0 : r2 <= 80 ? 10 : 20;
}

int CheckerWeight(const TeamSimulator& t, int i) {
  const SkaterRecord* s = Skater(t, i);
  // The sum has to pass 120 to count: D1 of 30 and R4 of 40 give 130 and a weight of 10.
  return s ? Clamp0(3 * s->Get(SkaterRecord::D1) + s->Get(SkaterRecord::R4) - 120) : 0;
}

int UniformSkaterWeight(const TeamSimulator& t, int i) { return Skater(t, i) ? 50 : 0; }

int PenaltyWeight(const TeamSimulator& t, int i) {
  const SkaterRecord* s = Skater(t, i);
  if (!s) return 0;
  // F2 adds 200 a point and F3 takes away 50, so they can outweigh the other ratings; a negative
  // sum becomes 0.
  return Clamp0(s->Get(SkaterRecord::D1) + 50 * (4 * s->Get(SkaterRecord::F2) - s->Get(SkaterRecord::F3)) +
                s->Get(SkaterRecord::D2) + s->Get(SkaterRecord::D4));
}

int FightWeight(const TeamSimulator& t, int i) {
  const SkaterRecord* s = Skater(t, i);
  if (!s) return 0;
  const SimRosterEntry& e = t.roster[static_cast<std::size_t>(i)];
  // A fight already on his line for this game, or more than 30 in the season, rules him out.
  if ((e.gameLine && e.gameLine->Fights() > 0) || e.seasonFights > 30) return 0;
  return Clamp0(100 * s->Get(SkaterRecord::F2) + s->Get(SkaterRecord::D4));
}

int InjuryWeight(const TeamSimulator& t, int i) {
  const SkaterRecord* s = Skater(t, i);
  // A higher value25 lowers the weight, which reaches 0 at 100.
  return s ? Clamp0(100 - s->Get(SkaterRecord::value25)) : 0;
}

// Draws a player in proportion to weight, then accepts him only if his weight reaches a random
// mark around the mean, which favours heavy weights further. Returns kNoPlayer when the weights
// add up to 0; rounds, if given, receives the number of draws.
int PickWeightedPlayer(const TeamSimulator& team, SimWeight weight, std::span<const int> exclude, int* rounds) {
  struct Pair {
    int index;
    int weight;
  };
  std::array<Pair, TeamSimulator::kSkaterPositions> pairs{};
  int sum = 0, count = 0, largest = 0, smallest = 0;
  for (int p = 0; p < TeamSimulator::kSkaterPositions; ++p) {
    const int i = team.onIce[static_cast<std::size_t>(p)];
    Pair& pair = pairs[static_cast<std::size_t>(p)];
    if (i < 0) {
      pair = {kNoPlayer, 0};
      continue;
    }
    const bool excluded = std::find(exclude.begin(), exclude.end(), i) != exclude.end();
    // An excluded player stays in the table with weight 0. He can't be drawn, but he still lowers
    // the mean and the smallest weight.
    pair = {i, excluded ? 0 : std::max(weight(team, i), 0)};
    sum += pair.weight;
    largest = count == 0 ? pair.weight : std::max(largest, pair.weight);
    smallest = count == 0 ? pair.weight : std::min(smallest, pair.weight);
    ++count;
  }
  if (rounds) *rounds = 0;
  if (sum <= 0) return kNoPlayer;  // nobody to draw
  // Sorts by falling weight, which decides who a given random value selects.
  for (int pass = 0; pass < TeamSimulator::kSkaterPositions; ++pass)
    for (std::size_t k = 0; k + 1 < pairs.size(); ++k)
      if (pairs[k].weight < pairs[k + 1].weight) std::swap(pairs[k], pairs[k + 1]);
  // A positive sum means that at least one position was filled, so count is not 0 here.
  const int mean = sum / count;
  for (;;) {
    if (rounds) ++*rounds;
    const int r = static_cast<int>(QuickSimRange(static_cast<std::uint32_t>(sum)));
    int running = 0;
    const Pair* drawn = nullptr;
    for (const Pair& pair : pairs) {
      if (pair.index < 0) continue;
      running += pair.weight;
      // With weights 80, 50 and 20 a draw of 100 stops at the running sum 130 and takes the 50. A
      // weight of 0 does not move the sum and is passed by.
      if (running > r) {
        drawn = &pair;
        break;
      }
    }
    if (!drawn) continue;
    const int sign = QuickSimRange(2) == 1 ? 1 : -1;
    const int spread = static_cast<int>(QuickSimRange(static_cast<std::uint32_t>(std::max(largest - smallest, 1))));
    // In that example the mean is 50, so a spread of 10 asks for 60 and rejects the 50, or asks
    // for 40 and accepts it. The heaviest player is at or above the mean and passes whenever the
    // sign is negative, so the loop can end from any set of weights.
    if (drawn->weight >= mean + sign * spread) return drawn->index;
  }
}

}  // namespace league
