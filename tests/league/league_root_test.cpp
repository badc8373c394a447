// The database root across a played match, the manager's entry points by mode, and
// the season moved on by the quick simulator, all over the default database.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "core/clock.h"
#include "core/random.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/saves.h"
#include "league/standings.h"
#include "recorder_fixture.h"
#include "test_support.h"

namespace league {
namespace {

// League 0's 28 clubs, then a user mask of 0.
std::array<std::int32_t, 33> Clubs(const League& l) {
  // The braces zero all 33 entries, so the ones behind the 28 clubs stay empty and the last, the
  // user mask, names no user team.
  std::array<std::int32_t, 33> list{};
  l.ListLeagueTeamIds(std::span<std::int32_t>(list).first(28), 0);
  return list;
}

std::vector<std::uint8_t> TableBytes(const RecordTable* t) {
  // A slot without a table compares as an empty vector. Otherwise only the counted records are
  // copied, not the whole capacity.
  if (!t) return {};
  const auto* p = t->GetRecords();
  return std::vector<std::uint8_t>(p, p + static_cast<std::size_t>(t->GetCount() * t->GetRecordSize()));
}

// Counts the progress callbacks.
struct ProgressCount {
  int calls = 0;
  // Static so that it can be passed as a plain function pointer; the counter it belongs to arrives
  // through context.
  static void Callback(void* context, int, int, int, int) { ++static_cast<ProgressCount*>(context)->calls; }
};

// A clock that moves 40 ms every time it is read, so every simulated step may report.
struct TickingClock {
  static std::uint64_t Now() {
    // The static value outlives each TickingClock, so the time never goes back when a second one
    // is made.
    static std::uint64_t now = 0;
    return now += 40;
  }
  TickingClock() { core::MsClock::SetSource(&Now); }
  // The source is taken out again here, so later tests do not run on the ticking clock.
  ~TickingClock() { core::MsClock::SetSource(nullptr); }
};

struct RandomGuard {
  // Done in a destructor so that the random state is also restored when an ASSERT leaves the test
  // early.
  ~RandomGuard() { core::RestoreRandomStartState(); }
};

// ---- The root across a played match ----

TEST(LeagueRoot, ThePlayedMatchCycleKeepsTheLeagueAndMakesTheRestAgain) {
  // Saves go to this scratch folder, while the default database is read from the data folder.
  league_test::ScratchDir dir;
  RootPathResolver paths{GLACIER_DATA_DIR, dir.str()};
  FixedSeed seeds{3};
  league_test::FakeBus bus;
  core::GameSetup setup;
  LeagueDatabase root(paths, &bus, seeds);
  RandomGuard random;

  // Start-up.
  root.Create(setup, nullptr);
  ASSERT_NE(root.GetManager(), nullptr);
  // The one listener is the recorder. The count is checked again after the match to show that
  // Create does not attach it twice.
  EXPECT_EQ(bus.ListenerCount(), 1u);
  League* league = root.GetLeague();
  StatsRecorder* recorder = root.GetRecorder();
  DbFile* db = root.GetDbFile();
  EXPECT_EQ(root.GetManager()->Step(0), kDbOk);
  EXPECT_EQ(league->mode, LeagueMode::kDatabaseLoaded);
  // The scratch folder has no user statistics yet. The file first appears when SaveUsers runs
  // after the match.
  EXPECT_EQ(root.GetManager()->LoadUsers("UsersStats_GCH_User"), kDbCannotOpen);
  ProgressCount progress;
  // Registered with the root and not with the simulator, because the simulator is about to be
  // released and a new one must receive the same callback.
  root.SetProgressCallback(&ProgressCount::Callback, &progress);

  // The match starts: the database tables and the simulator go, then the manager.
  ASSERT_TRUE(root.GetManager()->SetupGame(5, 7, 20, false));
  EXPECT_EQ(league->mode, LeagueMode::kExhibitionSetUp);
  for (int n : {slot::kSkaters, slot::kGoalies, slot::kTeams, slot::kLeagues}) EXPECT_EQ(league->Slot(n), nullptr) << n;
  // The simulator goes because busy is false. With busy set, as in a quick-simulated game, it
  // would stay.
  EXPECT_EQ(root.GetSimulator(), nullptr);
  root.ReleaseManager();
  EXPECT_EQ(root.GetManager(), nullptr);

  // The match: a goal through the bus.
  league_test::GoalSpec goal;
  // The scorer is taken from the game's own skaters, so the goal belongs to a player of this
  // match.
  goal.scorer = league->Get<GameSkaterTable>(slot::kGameSkaters)->GetRecord(0)->Get(GameSkater::playerId);
  bus.Deliver(league_test::Goal(goal));
  auto* stats = league->Get<TeamGameStatsTable>(slot::kTeamGameStats);
  // Both sides are added up, so the check does not depend on which team the scorer plays for.
  EXPECT_EQ(stats->GetSide(0)->Get(TeamGameStats::goals) + stats->GetSide(1)->Get(TeamGameStats::goals), 1);

  // The match ends.
  root.Create(setup, nullptr);
  ASSERT_NE(root.GetManager(), nullptr);
  // Create keeps the league, the recorder and the file object that lived through the match, and
  // makes only the manager and the simulator again.
  EXPECT_EQ(root.GetLeague(), league);
  EXPECT_EQ(root.GetRecorder(), recorder);
  EXPECT_EQ(root.GetDbFile(), db);
  EXPECT_EQ(bus.ListenerCount(), 1u) << "the recorder is attached once";
  EXPECT_FALSE(root.GetManager()->busy);
  ASSERT_NE(root.GetSimulator(), nullptr);
  EXPECT_EQ(root.GetSimulator()->progressCallback(), &ProgressCount::Callback);
  EXPECT_EQ(root.GetManager()->simulator, root.GetSimulator());
  // Argument 0 keeps the results: the league goes to kAfterExhibition and waits there until
  // FinishAfterGame. Argument 1 would go straight back to the loaded database.
  root.GetManager()->AfterGame(0);
  EXPECT_EQ(league->mode, LeagueMode::kAfterExhibition);
  EXPECT_EQ(stats->GetSide(0)->Get(TeamGameStats::goals) + stats->GetSide(1)->Get(TeamGameStats::goals), 1)
      << "the results stay for the front end";
  EXPECT_EQ(root.GetManager()->SaveUsers(kUsersStatsName), kDbOk);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "saves" / "UsersStats_GCH_User"));
  root.GetManager()->FinishAfterGame();
  EXPECT_EQ(league->mode, LeagueMode::kDatabaseLoaded);
  // SetupGame had emptied this slot, so a table here means the database has been loaded again.
  EXPECT_NE(league->Slot(slot::kSkaters), nullptr);

  // A second Create changes nothing.
  LeagueManager* manager = root.GetManager();
  // Both addresses are kept to show that Create leaves a living manager and simulator in place.
  GameSimulator* simulator = root.GetSimulator();
  root.Create(setup, nullptr);
  EXPECT_EQ(root.GetManager(), manager);
  EXPECT_EQ(root.GetSimulator(), simulator);
  EXPECT_EQ(bus.ListenerCount(), 1u);

  // Shutdown during a match releases the rest; twice is harmless.
  root.ReleaseManager();
  // The manager is already gone here, so Destroy has to cope with a half-released root. It also
  // takes the recorder off the bus.
  root.Destroy();
  EXPECT_EQ(root.GetLeague(), nullptr);
  EXPECT_EQ(root.GetRecorder(), nullptr);
  EXPECT_EQ(root.GetSimulator(), nullptr);
  EXPECT_EQ(root.GetDbFile(), nullptr);
  EXPECT_EQ(bus.ListenerCount(), 0u);
  root.Destroy();
}

TEST(LeagueRoot, TheSavesFolderIsMadeUnderTheWritableRoot) {
  // Two separate folders, so that the resolved path shows which root was chosen.
  league_test::ScratchDir data, writable;
  RootPathResolver paths{data.str(), writable.str() + "/w"};
  std::filesystem::create_directories(writable.path() / "w");
  ASSERT_TRUE(EnsureSavesFolder(paths));
  EXPECT_TRUE(std::filesystem::is_directory(writable.path() / "w" / "saves"));
  // The backslash is turned into the platform's separator. Names under saves go to the writable
  // root and names under database to the data root, and neither file has to exist.
  EXPECT_EQ(paths.Resolve("saves\\UsersStats_GCH_User"),
            (writable.path() / "w" / "saves" / "UsersStats_GCH_User").string());
  EXPECT_EQ(paths.Resolve("database\\teams.dat"), (data.path() / "database" / "teams.dat").string());
}

// ---- The entry points by mode ----

TEST(LeagueManager, EveryEntryPointDoesItsModesOperationAndNothingElse) {
  RootPathResolver paths{GLACIER_DATA_DIR};
  league_test::TestRoot root{paths};
  LeagueManager& m = root.manager();
  using O = ManagerOp;
  // Where each operation leaves the league.
  const std::map<O, int> target = {{O::kNewLeague, 1},
                                   {O::kStartSeason, 2},
                                   {O::kStartPlayoffs, 2},
                                   {O::kEndSeason, 1},
                                   {O::kLoadSeason, 2},
                                   {O::kSetupExhibition, 3},
                                   {O::kSetupSeasonGame, 4},
                                   {O::kReloadAndFinishExhibition, 1},
                                   {O::kFinishExhibition, 1},
                                   {O::kReloadAndAccumulateUsers, 5},
                                   {O::kAccumulateSeasonGame, 6},
                                   {O::kReloadSeasonToSeason, 2},
                                   {O::kBackToSeason, 2}};
  // Stands in for the manager's operations: it notes which one was asked for and moves the league
  // to that operation's target mode, so the table can be checked without loading or playing
  // anything.
  struct Hook {
    const std::map<O, int>* target;
    std::vector<O> called;
    static int Run(void* context, LeagueManager& manager, O op) {
      auto* self = static_cast<Hook*>(context);
      self->called.push_back(op);
      // An operation missing from target makes at() throw, so an unexpected one cannot pass
      // unnoticed.
      manager.league().mode = static_cast<LeagueMode>(self->target->at(op));
      return kDbOk;
    }
  } hook{&target, {}};
  m.SetOpHookForTest(&Hook::Run, &hook);
  // The hook never looks at the team list, so zeros will do.
  const std::array<std::int32_t, 33> list{};
  struct Row {
    const char* entry;
    // The columns are: empty, database loaded, season, exhibition set up, season game set up,
    // after an exhibition, after a season game.
    std::array<O, 7> ops;  // by mode 0 to 6
  };
  // Marks the combinations in which the call must reach no operation and leave the mode alone.
  constexpr O _ = O::kNone;
  const Row rows[] = {
      {"NextPhase", {O::kNewLeague, _, O::kEndSeason, O::kReloadAndFinishExhibition, _, O::kFinishExhibition, _}},
      {"StartPhase", {_, O::kStartSeason, O::kStartPlayoffs, _, _, _, _}},
      {"LoadSeasonSave", {_, O::kLoadSeason, _, _, _, _, _}},
      {"SetupGame", {_, O::kSetupExhibition, O::kSetupSeasonGame, _, _, _, _}},
      {"AfterGame(0)", {_, _, _, O::kReloadAndAccumulateUsers, O::kAccumulateSeasonGame, _, _}},
      {"AfterGame(1)", {_, _, _, O::kReloadAndFinishExhibition, O::kReloadSeasonToSeason, _, _}},
      {"FinishAfterGame", {_, _, _, _, _, O::kFinishExhibition, O::kBackToSeason}},
      {"FinishSeasonGame", {_, _, _, _, O::kReloadSeasonToSeason, _, O::kBackToSeason}},
  };
  for (const Row& r : rows)
    for (int mode = 0; mode < 7; ++mode) {
      SCOPED_TRACE(std::string(r.entry) + " in mode " + std::to_string(mode));
      hook.called.clear();
      // The mode is written directly, so each pair of entry and mode is tried without playing
      // through the ones before it.
      m.league().mode = static_cast<LeagueMode>(mode);
      const std::string entry = r.entry;
      // Step's first argument picks the row: 0 is the NextPhase row and 1 the StartPhase row,
      // which also takes the kind, the number of games and the teams.
      if (entry == "NextPhase") m.Step(0);
      if (entry == "StartPhase") m.Step(1, 0, 82, list);
      if (entry == "LoadSeasonSave") m.LoadSeasonSave("x_GCH_Season");
      if (entry == "SetupGame") m.SetupGame(5, 7, 20, false);
      if (entry == "AfterGame(0)") m.AfterGame(0);
      if (entry == "AfterGame(1)") m.AfterGame(1);
      if (entry == "FinishAfterGame") m.FinishAfterGame();
      if (entry == "FinishSeasonGame") m.FinishSeasonGame();
      const O want = r.ops[static_cast<std::size_t>(mode)];
      if (want == _) {
        EXPECT_TRUE(hook.called.empty());
        EXPECT_EQ(static_cast<int>(m.league().mode), mode);
      } else {
        // Exactly one operation per call. The ASSERT also protects the access to called[0] below.
        ASSERT_EQ(hook.called.size(), 1u);
        EXPECT_EQ(hook.called[0], want);
        EXPECT_EQ(static_cast<int>(m.league().mode), target.at(want));
      }
      // Mode 0 is left once and never entered again.
      if (mode != 0) {
        EXPECT_NE(m.league().mode, LeagueMode::kEmpty);
      }
    }
}

TEST(LeagueManager, SetupGameRecordsTheNearestPeriodLengthAndRefusesBadTeamLists) {
  league_test::ScratchDir dir;
  RootPathResolver paths{GLACIER_DATA_DIR, dir.str()};
  league_test::TestRoot root{paths};
  LeagueManager& m = root.manager();
  ASSERT_EQ(m.Step(0), kDbOk);
  m.busy = true;  // the database stays for the next set-up
  // The code changes between 7 and 8 minutes, and 2 and 25 show that very short and very long
  // periods still get a code.
  for (auto [minutes, code] : {std::pair{2, 0}, {7, 0}, {8, 1}, {13, 2}, {25, 3}}) {
    SCOPED_TRACE(minutes);
    ASSERT_TRUE(m.SetupGame(5, 7, minutes, false));
    EXPECT_EQ(m.league().Get<GameHeaderTable>(slot::kGameHeader)->GetRecord(0)->Get(GameHeader::periodLengthCode),
              code);
    // Drops the exhibition and returns to the loaded database, the mode from which the next round
    // can set up another.
    m.AfterGame(1);
    ASSERT_EQ(m.league().mode, LeagueMode::kDatabaseLoaded);
  }
  EXPECT_NE(root.root.GetSimulator(), nullptr) << "a quick-simulated set-up keeps the simulator";
  // The league has no team 99, so the set-up is refused and the mode stays as it was.
  EXPECT_FALSE(m.SetupGame(5, 99, 20, false));
  EXPECT_EQ(m.league().mode, LeagueMode::kDatabaseLoaded);

  // A team list that is short or names a team the league lacks changes nothing.
  std::array<std::int32_t, 33> list = Clubs(m.league());
  // The list needs all 33 entries, the last being the user mask, so 32 are refused before any team
  // is looked up.
  EXPECT_EQ(m.Step(1, 0, 14, std::span<const std::int32_t>(list).first(32)), kDbBadArguments);
  // One unknown id among valid ones is enough to refuse the whole list.
  list[3] = 99;
  EXPECT_EQ(m.Step(1, 0, 14, list), kDbBadArguments);
  EXPECT_EQ(m.league().mode, LeagueMode::kDatabaseLoaded);
  // No schedule table exists, so the refusal came before anything of the season was built.
  EXPECT_EQ(m.league().Slot(slot::kSchedule), nullptr);
}

// ---- Season progression ----

// The default league with a generated 14-game season of league 0's 28 clubs; the
// simulator and the manager draw from a fixed seed sequence.
class SeasonProgression : public testing::Test {
 protected:
  void SetUp() override {
    // The database has to be loaded first, because Clubs reads the team ids from it. The second
    // Step then builds the 14-game season.
    ASSERT_EQ(m().Step(0), kDbOk);
    clubs = Clubs(l());
    ASSERT_EQ(m().Step(1, 0, 14, clubs), kDbOk);
  }
  // Fetched from the root on every call and not kept, since ReleaseManager and Create replace the
  // manager within a test.
  LeagueManager& m() { return *root.root.GetManager(); }
  League& l() { return *root.root.GetLeague(); }
  ScheduleTable& Schedule() { return *l().Get<ScheduleTable>(slot::kSchedule); }
  SeasonHeader& Header() { return *l().GetSeasonHeader(); }
  // Gives the team's position in the season header, or -1 when it does not take part.
  int IndexOf(int team) {
    for (int i = 0; i < 32; ++i)
      if (Header().TeamAt(i) == team) return i;
    return -1;
  }
  void SetUsers(std::initializer_list<int> teams) {
    std::uint32_t mask = 0;
    // The bit is the team's position in the header, not its id: positions 0 and 3 give 1 + 8 = 9.
    // The teams must belong to the season, since -1 cannot be used as a shift.
    for (int t : teams) mask |= 1u << IndexOf(t);
    // Replaces the earlier mask, so an empty list leaves the season without user teams.
    Header().Set(SeasonHeader::userTeamMask, static_cast<std::int32_t>(mask));
  }
  int Played() {
    int n = 0;
    // played is 0 or 1, so the sum is the number of games played.
    for (const ScheduleRecord& r : Schedule()) n += r.Get(ScheduleRecord::played);
    return n;
  }

  // The order of these members matters: paths uses dir, and root uses paths and seeds, so each
  // must be built before the next and destroyed after it.
  league_test::ScratchDir dir;
  RootPathResolver paths{GLACIER_DATA_DIR, dir.str()};
  SeedSequence seeds{61};
  league_test::TestRoot root{paths, seeds};
  std::array<std::int32_t, 33> clubs{};
  RandomGuard random;
};

TEST_F(SeasonProgression, AdvanceStopsAfterTheUserTeamsFirstGameDay) {
  const int user = clubs[0];
  SetUsers({user});
  // Stays -1 until the user team's first game in schedule order is found; later games no longer
  // change it.
  int firstDay = -1;
  for (const ScheduleRecord& r : Schedule())
    if (firstDay < 0 && (r.Get(ScheduleRecord::awayTeam) == user || r.Get(ScheduleRecord::homeTeam) == user))
      firstDay = r.Get(ScheduleRecord::day);
  std::array<ScheduleRecord*, 32> found{};
  // The result is the number of user games on the day reached, and the span receives pointers to
  // their schedule records.
  ASSERT_EQ(m().AdvanceToNextUserGame(found, 5, false), 1);
  EXPECT_EQ(found[0]->Get(ScheduleRecord::day), firstDay);
  for (const ScheduleRecord& r : Schedule()) {
    const int day = r.Get(ScheduleRecord::day);
    const bool userGame = &r == found[0];
    // The other games of the user team's day are simulated too. Only the user's own game is left
    // to be played.
    EXPECT_EQ(r.Get(ScheduleRecord::played), day <= firstDay && !userGame) << "day " << day;
  }
  EXPECT_FALSE(m().busy);
  // The standings count what was played.
  int games = 0;
  // Each game counts once for either team, so the sum is twice the number of games played.
  for (const TeamSeasonStats& s : *l().Get<TeamSeasonStatsTable>(slot::kStandings)) games += s.GamesPlayed();
  EXPECT_EQ(games, 2 * Played());
}

TEST_F(SeasonProgression, AShortSpanTakesWhatFitsAndTheCallCountsEveryUserGame) {
  // The first day of at least five games; its first five games get a user team each.
  std::array<ScheduleRecord*, 32> day{};
  int d = 0, n = 0;
  // n keeps the number of games on the day found and is used again at the end. If no day had five
  // games, d would reach 255 and the ASSERT would stop the test.
  for (; d < 255; ++d)
    if ((n = Schedule().ListDay(day, d)) >= 5) break;
  ASSERT_LT(d, 255);
  SetUsers({day[0]->Get(ScheduleRecord::awayTeam), day[1]->Get(ScheduleRecord::awayTeam),
            day[2]->Get(ScheduleRecord::homeTeam), day[3]->Get(ScheduleRecord::awayTeam),
            day[4]->Get(ScheduleRecord::homeTeam)});
  // The days before are taken as played, so that day d holds their next games.
  int before = 0;
  for (ScheduleRecord& r : Schedule())
    if (r.Get(ScheduleRecord::day) < d) {
      r.Set(ScheduleRecord::played, 1);
      ++before;
    }
  // Three places, of which only two are passed on; the third shows whether anything is written
  // past the span.
  std::array<ScheduleRecord*, 3> found{};
  // The result counts all five user games even though just two pointers fit, so a caller must not
  // read as many entries as the result says.
  EXPECT_EQ(m().AdvanceToNextUserGame(std::span<ScheduleRecord*>(found).first(2), 5, false), 5);
  EXPECT_EQ(found[0], day[0]);
  EXPECT_EQ(found[1], day[1]);
  EXPECT_EQ(found[2], nullptr) << "nothing is written past the span";
  // Day d has n games. The five user games wait, and the other n - 5 are simulated.
  EXPECT_EQ(Played(), before + n - 5);
}

TEST_F(SeasonProgression, SimulateToDayPlaysTheDaysAndTheRestWhenNoUserGameIsLeft) {
  SetUsers({clubs[0]});
  int upToDay3 = 0;
  // Days count from 0 and day 3 itself is included. User games are counted too, because
  // SimulateToDay plays them, unlike AdvanceToNextUserGame.
  for (const ScheduleRecord& r : Schedule()) upToDay3 += r.Get(ScheduleRecord::day) <= 3;
  EXPECT_EQ(m().SimulateToDay(3, 5, false), upToDay3);
  EXPECT_EQ(Played(), upToDay3);
  // Without a user team the rest of the schedule is played out at once.
  SetUsers({});
  // Day 4 is no limit here: with no user game left, every remaining game is played and counted in
  // the result.
  EXPECT_EQ(m().SimulateToDay(4, 5, false), Schedule().GetCount() - upToDay3);
  EXPECT_EQ(Played(), Schedule().GetCount());
  // 28 clubs with 14 games each, two clubs to a game, make 196 games.
  EXPECT_EQ(Schedule().GetCount(), 14 * 28 / 2);
  // The standings are those a fresh build gives.
  auto* standings = l().Get<TeamSeasonStatsTable>(slot::kStandings);
  // The bytes are copied first because BuildStandings writes into the same table. Equal bytes show
  // that the standings kept up during the simulation match a full count of the schedule.
  const std::vector<std::uint8_t> kept = TableBytes(standings);
  BuildStandings(l(), *standings, Schedule(), *l().Get<SeasonHeaderTable>(slot::kSeasonHeader));
  EXPECT_EQ(TableBytes(standings), kept);
  for (const TeamSeasonStats& s : *standings) EXPECT_EQ(s.GamesPlayed(), 14);
  // Every game has been played, so another call finds nothing and returns 0.
  EXPECT_EQ(m().SimulateToDay(255, 5, false), 0);
}

TEST_F(SeasonProgression, RegenerateScheduleLeavesASeasonAndAHeadToHeadSeriesAlone) {
  const std::vector<std::uint8_t> season = TableBytes(&Schedule());
  EXPECT_EQ(m().RegenerateSchedule(), 0);
  EXPECT_EQ(TableBytes(&Schedule()), season);
  ASSERT_EQ(m().Step(0), kDbOk);  // end of season
  std::array<std::int32_t, 33> pair{};
  // Only the first two entries name clubs; the zeros behind them are unused places and an empty
  // user mask.
  pair[0] = clubs[0];
  pair[1] = clubs[1];
  ASSERT_EQ(m().Step(1, 3, 7, pair), kDbOk);
  // Simulated before the copy is taken, so the results already recorded are part of what must stay
  // the same.
  m().SimulateToDay(0, 5, false);
  const std::vector<std::uint8_t> series = TableBytes(&Schedule());
  EXPECT_EQ(m().RegenerateSchedule(), 0);
  EXPECT_EQ(TableBytes(&Schedule()), series);
}

TEST_F(SeasonProgression, SimulateGameWithoutASetUpChangesNothing) {
  // Mode 0: a root whose league was never built.
  {
    // No Step has been called on this root, so its league is still in mode 0 and the call returns
    // 0 without touching it.
    league_test::TestRoot fresh{paths, seeds};
    EXPECT_EQ(fresh.manager().SimulateGame(5, 7, 5, false), 0);
    EXPECT_EQ(fresh.root.GetLeague()->mode, LeagueMode::kEmpty);
    EXPECT_FALSE(fresh.manager().busy);
  }
  // Mode 3: an exhibition already set up.
  ASSERT_EQ(m().Step(0), kDbOk);
  m().busy = true;
  ASSERT_TRUE(m().SetupGame(5, 7, 5, false));
  // busy was set only to keep the database during the set-up. It is cleared so that the last check
  // shows what SimulateGame itself leaves.
  m().busy = false;
  // Taken before the refused call, to prove that the game already set up is not overwritten.
  const std::vector<std::uint8_t> tables = league_test::GameTableBytes(l());
  EXPECT_EQ(m().SimulateGame(5, 7, 5, false), 0);
  EXPECT_EQ(l().mode, LeagueMode::kExhibitionSetUp);
  EXPECT_EQ(league_test::GameTableBytes(l()), tables);
  EXPECT_FALSE(m().busy);
}

TEST_F(SeasonProgression, BestOfThreePlayoffsGrowRoundByRoundToAChampion) {
  // The season has to be played out first; the next Step, called in season mode, then starts
  // playoffs with three games to a series.
  m().SimulateToDay(255, 5, false);
  ASSERT_EQ(m().Step(1, 0, 3), kDbOk);
  // The schedule keeps the earlier rounds: 8 series, then 4, 2 and 1 more, at three games each,
  // give 24, 36, 42 and 45 records.
  const int counts[4] = {8 * 3, 12 * 3, 14 * 3, 15 * 3};
  int notNeeded = 0;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(Schedule().GetCount(), counts[round]);
    m().SimulateToDay(255, 5, false);
    for (const ScheduleRecord& r : Schedule()) {
      // A game no longer needed is never simulated.
      EXPECT_FALSE(r.Get(ScheduleRecord::played) && r.Get(ScheduleRecord::notNeeded));
      // Together with the check above, exactly one of the two flags is set: a series won 2-0
      // leaves its third game unplayed and marked as not needed.
      EXPECT_TRUE(r.Get(ScheduleRecord::played) || r.Get(ScheduleRecord::notNeeded));
    }
    // The next round can be drawn only when this one is decided. After the last round the call is
    // tested on its own below.
    if (round < 3) {
      EXPECT_GT(m().RegenerateSchedule(), 0);
    }
  }
  for (const ScheduleRecord& r : Schedule()) notNeeded += r.Get(ScheduleRecord::notNeeded);
  // At least one of the 15 series must have ended after two games, otherwise the not-needed path
  // was never tried.
  EXPECT_GT(notNeeded, 0);
  EXPECT_EQ(m().RegenerateSchedule(), 0) << "the bracket is complete";
  std::array<SeriesEntry, kMaxSeries> series{};
  ASSERT_EQ(l().BuildPlayoffSeries(series), kMaxSeries);
  // Series 14 is the last one. Elements 3 and 7 are the wins of its two sides, and the champion
  // has the 2 that settle a best of three.
  EXPECT_EQ(std::max(series[14][3], series[14][7]), 2);
}

TEST_F(SeasonProgression, TheRootsProgressCallbackOutlivesAPlayedMatch) {
  ProgressCount progress;
  root.root.SetProgressCallback(&ProgressCount::Callback, &progress);
  std::array<ScheduleRecord*, 32> day0{};
  Schedule().ListDay(day0, 0);
  // The pair comes from the schedule's day 0, so the set-up is for a game this season really has.
  const int away = day0[0]->Get(ScheduleRecord::awayTeam), home = day0[0]->Get(ScheduleRecord::homeTeam);
  ASSERT_TRUE(m().SetupGame(away, home, 5, false));
  EXPECT_EQ(root.root.GetSimulator(), nullptr);
  // Goes through the same release and rebuild as a real match, so the simulator used below is a
  // new one that must have been given the root's callback.
  root.root.ReleaseManager();
  root.root.Create(root.setup, nullptr);
  // Argument 1 drops the match and takes the league back to the season, so the game on day 0 is
  // still open for the simulation below.
  m().AfterGame(1);
  ASSERT_EQ(l().mode, LeagueMode::kSeason);
  EXPECT_EQ(progress.calls, 0);
  // Installed only after the check for 0 calls. Reports depend on elapsed time, and a fast
  // simulation on the real clock might finish without making one.
  TickingClock clock;
  EXPECT_GT(m().SimulateToDay(0, 5, false), 0);
  EXPECT_GT(progress.calls, 0);
}

}  // namespace
}  // namespace league
