// The match cycle on the default data: a quick-simulated season match keeps every
// table, a played one frees the database and reads it again, an exhibition keeps a
// created player and a team can play itself.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/game_setup.h"
#include "league/league_manager.h"
#include "league/stats_recorder.h"
#include "recorder_fixture.h"
#include "league/synthetic_league.h"
#include "test_support.h"

namespace league {
namespace {

// Collects slot numbers in the order the league destroys them. Hook is static because it is handed
// over as a plain function with the object passed back as self; create calls are dropped, so the
// vector holds destructions alone.
struct Recorder {
  std::vector<int> destroyed;
  static void Hook(void* self, bool create, int n) {
    if (!create) static_cast<Recorder*>(self)->destroyed.push_back(n);
  }
};

// The 17 slots a played season match frees and a quick-simulated one keeps. The destruction order
// checked below is close to this list reversed but not equal to it: 15 goes before 37 and 36.
constexpr int kDatabaseSlots[] = {2, 7, 13, 17, 15, 36, 37, 20, 22, 24, 26, 29, 32, 33, 34, 38, 40};

// Member order matters: the resolver needs the scratch directory, the root needs the resolver, and
// m and l are references reached through root. Members are built in declaration order and
// destroyed in reverse, so moving root above dir or paths would hand it objects that do not exist
// yet.
class MatchCycle : public testing::Test {
 protected:
  // A fatal assertion failing here makes gtest skip the test body, so the tests can rely on
  // NewLeague having succeeded.
  void SetUp() override {
    ASSERT_EQ(m.NewLeague(), kDbOk);
    m.SetSeedSource(seeds);
  }
  // Starts the season with up to 28 teams, in table order, whose league id is 0; a team without a
  // league is passed over by the null test. The array has 33 entries and starts zeroed, so those
  // past the last team stay 0.
  void StartSeason() {
    std::array<std::int32_t, 33> list{};
    std::size_t n = 0;
    for (const TeamRecord& t : *l.Get<TeamTable>(slot::kTeams)) {
      const LeagueDef* d = l.GetTeamLeague(t.Get(TeamRecord::teamId));
      if (d && d->Get(LeagueDef::id) == 0 && n < 28) list[n++] = t.Get(TeamRecord::teamId);
    }
    ASSERT_EQ(m.StartSeason(0, 82, list, seeds), kDbOk);
  }
  league_test::ScratchDir dir;
  RootPathResolver paths{GLACIER_DATA_DIR, dir.str()};
  league_test::TestRoot root{paths};
  LeagueManager& m = root.manager();
  league_test::FixedSeed seeds{5};
  League& l = m.league();
  core::GameSetup setup;
};

TEST_F(MatchCycle, QuickSimulatedSeasonMatchKeepsEveryTable) {
  StartSeason();
  m.busy = true;
  const ScheduleRecord first = *l.Get<ScheduleTable>(slot::kSchedule)->GetRecord(0);
  const int away = first.Get(ScheduleRecord::awayTeam), home = first.Get(ScheduleRecord::homeTeam);
  // For a season game the last argument picks the path: false leaves the database slots in place,
  // true in the next test frees them.
  ASSERT_TRUE(m.SetupSeasonGame(away, home, 20, false));
  EXPECT_EQ(l.mode, LeagueMode::kSeasonMatchSetUp);
  for (int n : kDatabaseSlots) EXPECT_TRUE(l.Slot(n)) << n;
  EXPECT_GT(l.Slot(slot::kGameSkaters)->GetCount(), 36);
  EXPECT_EQ(l.Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0)->Get(GameHeader::homeTeam), home);
  // Accumulating moves the mode on from kSeasonMatchSetUp, which is why the second setup below is
  // refused although its arguments are the same.
  ASSERT_TRUE(m.AccumulateSeasonGame(setup));
  EXPECT_EQ(l.mode, LeagueMode::kAfterSeasonMatch);
  EXPECT_EQ(l.Get<ScheduleTable>(slot::kSchedule)->GetRecord(0)->Get(ScheduleRecord::played), 1);
  EXPECT_FALSE(m.SetupSeasonGame(away, home, 20, false));  // not in mode 6
}

TEST_F(MatchCycle, PlayedSeasonMatchFreesTheDatabaseAndReadsItAgain) {
  StartSeason();
  Recorder r;
  // Hooked after StartSeason, so slots destroyed while the season starts stay out of the list
  // compared below.
  l.SetSlotHook(&Recorder::Hook, &r);
  const ScheduleRecord first = *l.Get<ScheduleTable>(slot::kSchedule)->GetRecord(0);
  const int away = first.Get(ScheduleRecord::awayTeam), home = first.Get(ScheduleRecord::homeTeam);
  const int skaters = l.Slot(slot::kSkaters)->GetCount();
  // A refused setup must free nothing: a slot destroyed here would show up as an extra entry in
  // the list below.
  EXPECT_FALSE(m.SetupSeasonGame(away, home, 12, false));  // no such period length
  ASSERT_TRUE(m.SetupSeasonGame(away, home, 20, true));
  // Comparing whole vectors checks order and count together, so a slot freed twice or left out
  // fails as well.
  EXPECT_EQ(r.destroyed, (std::vector<int>{40, 38, 34, 33, 32, 29, 26, 24, 22, 20, 15, 37, 36, 17, 13, 7, 2}));
  for (int n : kDatabaseSlots) EXPECT_FALSE(l.Slot(n)) << n;
  const GameHeader& h = *l.Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0);
  EXPECT_NE(h.Get(GameHeader::awayGoalie), 0);
  // The header stores a code, not the length itself: 20 was passed in and 3 is kept.
  EXPECT_EQ(h.Get(GameHeader::periodLengthCode), 3);
  EXPECT_EQ(l.GetSeasonHeader()->Get(SeasonHeader::currentGame), 0);
  // A 1-0 home win.
  GoalLogEntry* g = l.Get<GoalLogTable>(slot::kGoalLog)->AppendZeroed();
  // One log row with side 1 is the whole result. No total is set by hand, so the home score of 1
  // found in the schedule has to come out of this log.
  g->Set(GoalLogEntry::side, 1);
  ASSERT_TRUE(m.AccumulateSeasonGame(setup));
  // r is a local, while the league belongs to the fixture and outlives the test body. Detaching
  // the hook keeps later slot destruction from writing through a dead pointer.
  l.SetSlotHook(nullptr, nullptr);
  EXPECT_EQ(l.mode, LeagueMode::kAfterSeasonMatch);
  EXPECT_EQ(l.Slot(slot::kSkaters)->GetCount(), skaters);
  // These slots exist again after the read but are empty, unlike the skater table, which returns
  // with its former count.
  for (int n : {20, 22, 24, 26, 17}) EXPECT_EQ(l.Slot(n)->GetCount(), 0) << n;
  EXPECT_GT(l.Slot(slot::kLocations)->GetCount(), 0);
  EXPECT_EQ(l.Get<ScheduleTable>(slot::kSchedule)->GetRecord(0)->Get(ScheduleRecord::homeGoals), 1);
  EXPECT_FALSE(l.Slot(slot::kCreatedSkaters));
}

TEST_F(MatchCycle, ExhibitionKeepsACreatedSkater) {
  const int t1 = l.Get<TeamTable>(slot::kTeams)->GetRecord(0)->Get(TeamRecord::teamId);
  const int t2 = l.Get<TeamTable>(slot::kTeams)->GetRecord(1)->Get(TeamRecord::teamId);
  SkaterRecord source{};
  source.SetText(SkaterRecord::lastName, "Made");
  SkaterRecord* made = l.AddSkater(source);
  ASSERT_TRUE(made);
  // The id is kept, not the pointer: setup frees the skater table, so made must not be used after
  // it.
  const int id = made->Get(SkaterRecord::playerId);
  // Room on the team for him: a dressed skater goes first if the team is full.
  if (l.CountDressedSkaters(t1) >= 27) {
    std::array<SkaterRecord*, 32> lineup{};
    l.ListLineupSkaters(lineup, t1);
    ASSERT_EQ(l.RemovePlayerFromTeam(t1, lineup[0]->Get(SkaterRecord::playerId), false), RosterStatus::kDone);
  }
  ASSERT_EQ(l.AddPlayerToTeam(t1, id, false, nullptr), RosterStatus::kDone);
  // Taken after AddSkater, so he is counted: with N skaters before him the count is N + 1, and his
  // index after the reload is N.
  const int skaters = l.Slot(slot::kSkaters)->GetCount();
  // A byte copy, four bytes to a row, that does not depend on the table's storage lasting through
  // the match. It is taken after the roster changes, so the comparison is with the line-ups the
  // match starts from.
  const std::vector<std::uint8_t> lines(l.Slot(20)->GetRecords(),
                                        l.Slot(20)->GetRecords() + l.Slot(20)->GetCount() * 4);
  ASSERT_TRUE(m.SetupExhibitionGame(t1, t2, 10, false));
  EXPECT_EQ(l.mode, LeagueMode::kExhibitionSetUp);
  EXPECT_FALSE(l.Slot(slot::kSkaters));
  EXPECT_TRUE(l.Get<GameSkaterTable>(slot::kGameSkaters)->FindByPlayer(id));
  for (const LineSlot& s : *l.Get<LineSlotTable>(slot::kSeasonSkaterLineSlots))
    EXPECT_LT(s.Get(LineSlot::lineSlot), 100);
  // The modes run kExhibitionSetUp, kAfterExhibition, kDatabaseLoaded: the reload brings the
  // tables back first, and after FinishExhibition the season line slots are gone.
  ASSERT_TRUE(m.ReloadAfterExhibition());
  EXPECT_EQ(l.mode, LeagueMode::kAfterExhibition);
  auto* all = l.Get<SkaterTable>(slot::kSkaters);
  ASSERT_EQ(all->GetCount(), skaters);
  EXPECT_EQ(all->GetRecord(skaters - 1)->Get(SkaterRecord::playerId), id);  // after the database skaters
  EXPECT_EQ(all->GetRecord(skaters - 1)->Text(SkaterRecord::lastName), "Made");
  const std::vector<std::uint8_t> after(l.Slot(20)->GetRecords(), l.Slot(20)->GetRecords() + l.Slot(20)->GetCount() * 4);
  EXPECT_EQ(after, lines);  // the line-ups came through the match
  // A table rebuilt with room for its present rows alone could pass the byte comparison; this asks
  // for the full capacity too.
  EXPECT_EQ(l.Slot(20)->GetCapacity(), capacity::kSkaterLineSlots);
  ASSERT_TRUE(m.FinishExhibition());
  EXPECT_EQ(l.mode, LeagueMode::kDatabaseLoaded);
  EXPECT_FALSE(l.Slot(slot::kSeasonSkaterLineSlots));
}

// With one team on both sides, lookups by team or player id could not tell the sides apart. The
// away side keeps the real team id and the home side plays as team 60.
TEST_F(MatchCycle, ExhibitionOfATeamAgainstItself) {
  const int t = l.Get<TeamTable>(slot::kTeams)->GetRecord(2)->Get(TeamRecord::teamId);
  ASSERT_TRUE(m.SetupExhibitionGame(t, t, 5, false));
  const GameHeader& h = *l.Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0);
  EXPECT_EQ(h.Get(GameHeader::awayTeam), t);
  EXPECT_EQ(h.Get(GameHeader::homeTeam), 60);
  EXPECT_EQ(l.Get<TeamGameStatsTable>(slot::kTeamGameStats)->GetSide(1)->Get(TeamGameStats::teamId), 60);
  EXPECT_NE(h.Get(GameHeader::homeGoalie), 0);
  EXPECT_EQ(l.CountDressedSkaters(60), l.CountDressedSkaters(t));
  // Both sides dress every player: the home side under substitute ids.
  std::array<GameStar, 64> home{};
  // The empty span asks for the count alone, so this compares numbers of players, not their ids.
  EXPECT_EQ(l.ListGameLineupPlayers(home, 60), l.ListGameLineupPlayers({}, t));
  EXPECT_TRUE(l.Get<GameSkaterTable>(slot::kGameSkaters)->FindByPlayer(3500));
  ASSERT_TRUE(m.ReloadAfterExhibition());
  ASSERT_TRUE(m.FinishExhibition());
}

// The user team's first game recorded from a stream of events: a 4-2 home win with a
// fight, an away minor the home side scores on, and a home skater out for five days,
// merged into the season.
TEST_F(MatchCycle, RecordedGameMergesIntoTheSeason) {
  StartSeason();
  const ScheduleRecord first = *l.Get<ScheduleTable>(slot::kSchedule)->GetRecord(0);
  const int away = first.Get(ScheduleRecord::awayTeam), home = first.Get(ScheduleRecord::homeTeam);
  ASSERT_TRUE(m.SetupSeasonGame(away, home, 20, false));
  int scorer = 0, other = 0, injured = 0;
  for (const GameSkater& e : *l.Get<GameSkaterTable>(slot::kGameSkaters)) {
    const int id = e.Get(GameSkater::playerId);
    // This test must come before the next one. On the first home row scorer is still 0, so the row
    // becomes the scorer; the second home row becomes injured. Swapped, one skater would fill both
    // parts.
    if (e.Get(GameSkater::home) && scorer && !injured) injured = id;
    if (e.Get(GameSkater::home) && !scorer) scorer = id;
    if (!e.Get(GameSkater::home) && !other) other = id;
  }
  ASSERT_NE(scorer, 0);
  ASSERT_NE(injured, 0);
  auto* special = l.Get<TeamSpecialTeamsTable>(slot::kSpecialTeams);
  ASSERT_TRUE(special->FindByTeam(home) && special->FindByTeam(away));
  // Copies, because the merge changes these rows in place and the checks at the end compare
  // differences.
  const TeamSpecialTeams homeBefore = *special->FindByTeam(home), awayBefore = *special->FindByTeam(away);
  const int injuriesBefore = l.Get<SeasonInjuryTable>(slot::kSeasonInjuries)->GetCount();
  l.Get<UserGameLineTable>(slot::kUserGameLines)->GetRecord(0)->SetText(UserGameLine::userName, "Me");
  setup.controller_slots[0].team_side = 0;  // the home team
  StatsRecorder recorder(nullptr);
  recorder.SetLeague(&l);
  using league_test::GoalSpec;
  std::vector<league_test::Event> events = {league_test::Shift(scorer, false, 2, 900, 3, 20, 0),
                                            league_test::Shift(other, false, 2, 800, 3, 20, 0),
                                            league_test::Fight(scorer, other, true, false)};
  // The away goals are sent after these four with periods 1 and 2, so the stream is not in period
  // order. No goal is later than period 3, in line with the overtime value of 0 expected below.
  const int periods[] = {1, 2, 3, 3};
  for (int i = 0; i < 4; ++i) {
    GoalSpec g;
    g.matchSide = 0;
    g.scorer = scorer;
    g.scorerController = 1;
    g.period = periods[i];
    if (i == 3) {
      // The away side's minor, the home power-play goal that ends it.
      events.push_back(league_test::Penalties({{other, 2}}, {}));
      g.strength = 1;
    }
    events.push_back(league_test::Goal(g));
    if (i == 3) {
      core::EventPayload<core::PowerPlayEndedEvent> ended;
      // Zero says the advantage was the home side's. The event follows the goal, which itself
      // follows the penalty.
      ended.Set(core::PowerPlayEndedEvent::kAwayHadAdvantage, 0);
      events.push_back(league_test::MakeEvent(core::PowerPlayEndedEvent::kType, ended));
    }
  }
  {
    core::EventPayload<core::InjuryEvent> hurt;
    // Home is 1 here, while the goals name the home side as match side 0.
    hurt.Set(core::InjuryEvent::kHomeFlag, 1);
    hurt.Set(core::InjuryEvent::kPlayerId, injured);
    hurt.Set(core::InjuryEvent::kLengthDays, 5);
    hurt.Set(core::InjuryEvent::kKind, 1);
    hurt.Set(core::InjuryEvent::kInjuryCode, 3);
    events.push_back(league_test::MakeEvent(core::InjuryEvent::kType, hurt));
  }
  for (int p : {1, 2}) {
    GoalSpec g;
    g.matchSide = 1;
    g.scorer = other;
    g.period = p;
    events.push_back(league_test::Goal(g));
  }
  for (const league_test::Event& e : events) recorder.OnGameEvent(e.View());
  // Match side 0 (home) is record 1.
  EXPECT_EQ(l.Get<TeamGameStatsTable>(slot::kTeamGameStats)->GetSide(1)->Get(TeamGameStats::goals), 4);
  ASSERT_TRUE(m.AccumulateSeasonGame(setup));
  EXPECT_EQ(l.mode, LeagueMode::kAfterSeasonMatch);
  const ScheduleRecord& r = *l.Get<ScheduleTable>(slot::kSchedule)->GetRecord(0);
  EXPECT_EQ(r.Get(ScheduleRecord::homeGoals), 4);
  EXPECT_EQ(r.Get(ScheduleRecord::awayGoals), 2);
  EXPECT_EQ(r.Get(ScheduleRecord::played), 1);
  EXPECT_EQ(r.Get(ScheduleRecord::overtime), 0);
  const SkaterSeasonLine& line = *l.Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines)->FindByPlayer(scorer);
  EXPECT_EQ(line.Get(SkaterSeasonLine::gamesPlayed), 1);
  EXPECT_EQ(line.Goals(), 4);
  // The scorer has all four home goals. In a 4-2 win the third is the one that passes the away
  // total, so he gets exactly one game winner.
  EXPECT_EQ(line.Get(SkaterSeasonLine::gameWinningGoals), 1);
  // The sum accepts a win, a loss or a draw, but the one fight must be counted once.
  EXPECT_EQ(line.Get(SkaterSeasonLine::fightsWon) + line.Get(SkaterSeasonLine::fightsLost) +
                line.Get(SkaterSeasonLine::fightsDrawn),
            1);
  EXPECT_EQ(line.Get(SkaterSeasonLine::powerPlayGoals), 1);
  EXPECT_EQ(l.Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines)->FindByPlayer(other)->Get(SkaterSeasonLine::minorPenalties),
            1);
  // Special teams: the home side's chance and goal at home, the away side's penalty
  // kill on the road.
  using T = TeamSpecialTeams;
  const TeamSpecialTeams& homeAfter = *special->FindByTeam(home);
  const TeamSpecialTeams& awayAfter = *special->FindByTeam(away);
  EXPECT_EQ(homeAfter.Get(T::homePowerPlayOpportunities) - homeBefore.Get(T::homePowerPlayOpportunities), 1);
  EXPECT_EQ(homeAfter.Get(T::homePowerPlayGoals) - homeBefore.Get(T::homePowerPlayGoals), 1);
  // The goal was scored at home, so the road column must not move.
  EXPECT_EQ(homeAfter.Get(T::roadPowerPlayGoals), homeBefore.Get(T::roadPowerPlayGoals));
  EXPECT_EQ(awayAfter.Get(T::roadTimesShortHanded) - awayBefore.Get(T::roadTimesShortHanded), 1);
  EXPECT_EQ(awayAfter.Get(T::roadPowerPlayGoalsAgainst) - awayBefore.Get(T::roadPowerPlayGoalsAgainst), 1);
  // The five-day injury enters the season's list on the game's day.
  auto* injuries = l.Get<SeasonInjuryTable>(slot::kSeasonInjuries);
  EXPECT_EQ(injuries->GetCount(), injuriesBefore + 1);
  const SeasonInjury* hurt = l.FindSeasonInjury(injured);
  ASSERT_TRUE(hurt);
  // The event's kLengthDays of 5 arrives as length and its kInjuryCode of 3 as extra. The event
  // sets no day, so that is compared with the schedule row.
  EXPECT_EQ(hurt->Get(SeasonInjury::length), 5);
  EXPECT_EQ(hurt->Get(SeasonInjury::day), r.Get(ScheduleRecord::day));
  EXPECT_EQ(hurt->Get(SeasonInjury::extra), 3);
  const TeamSeasonStats* standing = l.Get<TeamSeasonStatsTable>(slot::kStandings)->FindByTeam(home);
  ASSERT_TRUE(standing);
  EXPECT_EQ(standing->GamesPlayed(), 1);
  const UserProfile* me = l.Get<UserProfileTable>(slot::kUserProfiles)->FindByName("Me");
  ASSERT_TRUE(me);
  EXPECT_EQ(me->Word(0), 4);
  EXPECT_EQ(me->Word(12), 1);
  EXPECT_EQ(me->Word(20), 1);  // a home win
}

}  // namespace
}  // namespace league
