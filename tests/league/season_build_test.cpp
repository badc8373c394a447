// Building the league from the default database, starting a season, saving it,
// ending it and loading it back; refused saves and arguments that change nothing.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "league/league_log.h"
#include "league/league_manager.h"
#include "league/saves.h"
#include "league/schedule.h"
#include "league/standings.h"
#include "league/synthetic_league.h"
#include "platform/log.h"
#include "test_support.h"

namespace league {
namespace {

namespace fs = std::filesystem;

// Flattens slots 1 to slot::kCount and the league mode into one byte string, so that two snapshots
// compare with ==. A slot that exists gives the two low bytes of its record count, the low byte of
// its capacity and its live records; one that does not exist gives three 0xEE bytes instead.
// Memory past the record count is left out.
std::vector<std::uint8_t> AllBytes(League& l) {
  std::vector<std::uint8_t> b;
  for (int n = 1; n <= slot::kCount; ++n) {
    const RecordTable* t = l.Slot(n);
    b.push_back(t ? static_cast<std::uint8_t>(t->GetCount()) : 0xEE);
    b.push_back(t ? static_cast<std::uint8_t>(t->GetCount() >> 8) : 0xEE);
    b.push_back(t ? static_cast<std::uint8_t>(t->GetCapacity()) : 0xEE);
    if (t) b.insert(b.end(), t->GetRecords(), t->GetRecords() + t->GetCount() * t->GetRecordSize());
  }
  b.push_back(static_cast<std::uint8_t>(l.mode));
  return b;
}
// Gives the live records of one slot without count or capacity. A slot that does not exist and a
// table with no records both give an empty vector.
std::vector<std::uint8_t> SlotBytes(League& l, int n) {
  const RecordTable* t = l.Slot(n);
  if (!t) return {};
  return std::vector<std::uint8_t>(t->GetRecords(), t->GetRecords() + t->GetCount() * t->GetRecordSize());
}

// The 28 teams of league 0 in table order, then the user mask (team 0 a user team).
std::array<std::int32_t, 33> Clubs(League& l) {
  // Zero-filled, so entries 28 to 31 stay 0: the clubs fill 0 to 27 and the mask has entry 32 to
  // itself.
  std::array<std::int32_t, 33> list{};
  std::size_t n = 0;
  for (const TeamRecord& t : *l.Get<TeamTable>(slot::kTeams)) {
    const LeagueDef* d = l.GetTeamLeague(t.Get(TeamRecord::teamId));
    // A team without a league gives null and is skipped. The n < 28 bound keeps further teams of
    // league 0 from running on towards the mask entry.
    if (d && d->Get(LeagueDef::id) == 0 && n < 28) list[n++] = t.Get(TeamRecord::teamId);
  }
  list[32] = 1;
  return list;
}

// Notes the slot numbers in the order the league reports them, creations and destructions apart.
// The league holds a bare pointer to it as the hook's first argument, so it has to outlive the
// hook's registration.
struct Recorder {
  std::vector<int> created, destroyed;
  static void Hook(void* self, bool create, int n) {
    (create ? static_cast<Recorder*>(self)->created : static_cast<Recorder*>(self)->destroyed).push_back(n);
  }
};

class SeasonBuild : public testing::Test {
 protected:
  // The order of these members matters: the resolver takes its path from the scratch directory,
  // the root is built on the resolver, and m and l are references into the root. Destruction runs
  // the other way, so the directory goes last.
  league_test::ScratchDir dir;
  RootPathResolver paths{GLACIER_DATA_DIR, dir.str()};
  league_test::TestRoot root{paths};
  LeagueManager& m = root.manager();
  league_test::FixedSeed seeds{77};
  League& l = m.league();
};

TEST_F(SeasonBuild, NewLeagueStartAndEndCreateAndDestroyInTheirOrder) {
  Recorder r;
  l.SetSlotHook(&Recorder::Hook, &r);
  EXPECT_EQ(m.NewLeague(), kDbOk);
  EXPECT_EQ(l.mode, LeagueMode::kDatabaseLoaded);
  // The fixed slots come first, in this order, followed by one slot for each database file in the
  // order of kDatabaseFiles.
  std::vector<int> expected = {35, 31, 4, 9, 14, 5, 10, 16, 42, 45, 46, 47, 48, 43, 44, 30, 39, 41};
  for (const DatabaseFile& f : kDatabaseFiles) expected.push_back(f.slot);
  EXPECT_EQ(r.created, expected);
  // The mode is kDatabaseLoaded by now, so building the league a second time is refused.
  EXPECT_EQ(m.NewLeague(), kDbWrongMode);
  for (const DatabaseFile& f : kDatabaseFiles) EXPECT_GT(l.Slot(f.slot)->GetCount(), 0) << f.name;
  // With no competition running the header holds game type 4, and EndSeason has to bring the same
  // value back.
  EXPECT_EQ(l.GetSeasonHeader()->Get(SeasonHeader::gameType), 4);
  EXPECT_EQ(l.GetSeasonHeader()->TeamAt(31), 255);

  r.created.clear();
  const auto clubs = Clubs(l);
  ASSERT_EQ(m.StartSeason(0, 82, clubs, seeds), kDbOk);
  // Only the season's own slots are created here; the database slots from NewLeague stay in place.
  EXPECT_EQ(r.created, (std::vector<int>{25, 27, 21, 23, 18, 1, 6, 11, 12, 19, 28}));
  EXPECT_EQ(l.mode, LeagueMode::kSeason);
  // 28 teams with 82 games each, two teams to a game: 28 * 82 / 2 = 1148.
  EXPECT_EQ(l.Slot(slot::kSchedule)->GetCount(), 1148);  // sched.dat
  // Zero goes with a schedule read from the file. The tests that have one generated expect a value
  // other than zero, which is how the two cases are told apart when the game counts agree.
  EXPECT_EQ(l.GetSeasonHeader()->Get(SeasonHeader::scheduleValue), 0);
  EXPECT_EQ(l.GetSeasonHeader()->Get(SeasonHeader::userTeamMask), 1);
  EXPECT_EQ(l.Slot(slot::kStandings)->GetCount(), 28);

  ASSERT_EQ(m.EndSeason(), kDbOk);
  // Exactly the creation order of StartSeason reversed.
  EXPECT_EQ(r.destroyed, (std::vector<int>{28, 19, 12, 11, 6, 1, 18, 23, 21, 27, 25}));
  EXPECT_EQ(l.mode, LeagueMode::kDatabaseLoaded);
  EXPECT_EQ(l.GetSeasonHeader()->Get(SeasonHeader::gameType), 4);
  // The recorder is a local and dies before the fixture's league does, so the hook must be taken
  // off first or later slot events would write into a dead object.
  l.SetSlotHook(nullptr, nullptr);
}

TEST_F(SeasonBuild, RefusedArgumentsChangeNothing) {
  ASSERT_EQ(m.NewLeague(), kDbOk);
  // One snapshot serves for all the refusals below: the single comparison at the end fails if even
  // one of them left a trace.
  const auto before = AllBytes(l);
  auto clubs = Clubs(l);
  EXPECT_EQ(m.StartSeason(5, 82, clubs, seeds), kDbBadArguments);
  EXPECT_EQ(m.StartSeason(1, 9, clubs, seeds), kDbBadArguments);
  EXPECT_EQ(m.StartSeason(0, 102, clubs, seeds), kDbBadArguments);
  // 81 lies between 80 and 82, which other tests start without trouble, so a check of the range
  // alone would not refuse it.
  EXPECT_EQ(m.StartSeason(0, 81, clubs, seeds), kDbBadArguments);
  // The other 27 clubs stay valid, so this one entry is the only reason for the refusal.
  clubs[5] = 59;
  EXPECT_EQ(m.StartSeason(0, 82, clubs, seeds), kDbBadArguments);
  EXPECT_EQ(AllBytes(l), before);
}

TEST_F(SeasonBuild, AGeneratedSeasonAndAHeadToHeadOfATeamAgainstItself) {
  ASSERT_EQ(m.NewLeague(), kDbOk);
  ASSERT_EQ(m.StartSeason(0, 80, Clubs(l), seeds), kDbOk);
  // sched.dat serves the 82-game season; at 80 games the schedule is generated, and its length has
  // to match ScheduleLength.
  EXPECT_EQ(l.Slot(slot::kSchedule)->GetCount(), ScheduleLength(0, 80));
  EXPECT_NE(l.GetSeasonHeader()->Get(SeasonHeader::scheduleValue), 0);
  ASSERT_EQ(m.EndSeason(), kDbOk);
  std::array<std::int32_t, 33> same{};
  // The same club stands on both sides. The remaining entries stay 0, and a series reads only the
  // first two.
  same[0] = same[1] = Clubs(l)[3];
  // Bits 0 and 1 set: both sides are user teams.
  same[32] = 3;
  ASSERT_EQ(m.StartSeason(3, 3, same, seeds), kDbOk);
  // The second side has been given team id 60 in the header, so that each side can own its slots
  // and players.
  EXPECT_EQ(l.GetSeasonHeader()->TeamAt(1), 60);
  EXPECT_EQ(l.CountDressedSkaters(60), l.CountDressedSkaters(same[0]));
  EXPECT_EQ(l.Slot(slot::kSchedule)->GetCount(), 3);
  // SaveSeason takes the bare name and adds a suffix by competition, _GCH_Head2Head here and
  // _GCH_Season for a regular season. LoadSeason wants the full file name.
  ASSERT_EQ(SaveSeason(l, m.db(), "Self"), kDbOk);
  ASSERT_EQ(m.EndSeason(), kDbOk);
  ASSERT_EQ(m.LoadSeason("Self_GCH_Head2Head"), kDbOk);
  EXPECT_EQ(l.CountDressedSkaters(60), l.CountDressedSkaters(same[0]));
  // The line slots of team 60 name duplicated players that are not in the database files, so each
  // must be found again in the skater table after the load.
  for (const LineSlot& s : *l.Get<LineSlotTable>(slot::kSeasonSkaterLineSlots))
    if (s.Get(LineSlot::teamId) == 60) {
      EXPECT_TRUE(l.Get<SkaterTable>(slot::kSkaters)->FindByPlayer(s.Get(LineSlot::playerId)));
    }
}

TEST_F(SeasonBuild, MissingDefaultScheduleIsGeneratedAndLogged) {
  const fs::path data = dir.path() / "data";
  // Only the files of kDatabaseFiles are copied, which leaves this data directory without the
  // default schedule.
  fs::create_directories(data / "database");
  for (const DatabaseFile& f : kDatabaseFiles)
    fs::copy_file(fs::path(GLACIER_DATA_DIR) / "database" / f.name, data / "database" / f.name);
  RootPathResolver copy(data.string(), dir.str());
  league_test::TestRoot otherRoot{copy};
  LeagueManager& other = otherRoot.manager();
  ASSERT_EQ(other.NewLeague(), kDbOk);
  std::vector<std::string> logged;
  LogSink old = SetLogSink([&](std::string_view line) { logged.emplace_back(line); });
  const int status = other.StartSeason(0, 82, Clubs(other.league()), seeds);
  // The old sink goes back before the first ASSERT. A failed ASSERT returns at once and would
  // leave a sink that refers to the destroyed vector.
  SetLogSink(std::move(old));
  ASSERT_EQ(status, kDbOk);
  EXPECT_EQ(logged.size(), 1u);
  // The count equals that of the file's schedule, so it is the value in the header that shows this
  // one was generated.
  EXPECT_EQ(other.league().Slot(slot::kSchedule)->GetCount(), 1148);
  EXPECT_NE(other.league().GetSeasonHeader()->Get(SeasonHeader::scheduleValue), 0);
}

TEST_F(SeasonBuild, SaveEndLoadGivesTheSameSeason) {
  ASSERT_EQ(m.NewLeague(), kDbOk);
  ASSERT_EQ(m.StartSeason(0, 82, Clubs(l), seeds), kDbOk);
  // Some results, a season line and an injury.
  auto* schedule = l.Get<ScheduleTable>(slot::kSchedule);
  // Day and teams are passed back unchanged; only the result varies. Game 7, for instance, gets 7
  // % 5 = 2 and 21 % 4 = 1, with the i % 7 flag set.
  for (int i = 0; i < 30; ++i) {
    ScheduleRecord* g = schedule->GetRecord(i);
    g->Fill(g->Get(ScheduleRecord::day), g->Get(ScheduleRecord::awayTeam), g->Get(ScheduleRecord::homeTeam), i % 5,
            (i * 3) % 4, 0, 0, 0, i % 7 == 0, 1, 1);
  }
  l.Get<SkaterSeasonLineTable>(slot::kSkaterSeasonLines)->GetRecord(3)->Set(SkaterSeasonLine::evenGoals, 9);
  SeasonInjury* injury = l.Get<SeasonInjuryTable>(slot::kSeasonInjuries)->AppendZeroed();
  injury->Set(SeasonInjury::playerId, l.Get<SkaterTable>(slot::kSkaters)->GetRecord(0)->Get(SkaterRecord::playerId));
  injury->Set(SeasonInjury::length, 5);
  // Rebuilt from the results just filled in, so the saved standings hold real figures and a load
  // that merely reset them would be noticed.
  BuildStandings(l, *l.Get<TeamSeasonStatsTable>(slot::kStandings), *schedule,
                 *l.Get<SeasonHeaderTable>(slot::kSeasonHeader));
  ASSERT_EQ(SaveSeason(l, m.db(), "Mid"), kDbOk);
  const int keep[] = {slot::kStandings, slot::kSkaterSeasonLines, slot::kGoalieSeasonLines, slot::kSeasonInjuries,
                      slot::kSchedule, slot::kSpecialTeams, slot::kSeasonSkaterLineSlots};
  std::vector<std::vector<std::uint8_t>> before;
  // Taken after the save, so the comparison is with the tables as SaveSeason left them.
  for (int n : keep) before.push_back(SlotBytes(l, n));
  ASSERT_EQ(m.EndSeason(), kDbOk);
  ASSERT_EQ(m.LoadSeason("Mid_GCH_Season"), kDbOk);
  EXPECT_EQ(l.mode, LeagueMode::kSeason);
  for (std::size_t i = 0; i < std::size(keep); ++i) EXPECT_EQ(SlotBytes(l, keep[i]), before[i]) << keep[i];
  EXPECT_EQ(l.GetSeasonHeader()->Text(SeasonHeader::saveName), "Mid");
}

// The saved season edited; each edit is refused with the league as it was, in mode 1.
TEST_F(SeasonBuild, RefusedSavesLeaveTheLeagueAsItWas) {
  ASSERT_EQ(m.NewLeague(), kDbOk);
  ASSERT_EQ(m.StartSeason(0, 82, Clubs(l), seeds), kDbOk);
  ASSERT_EQ(SaveSeason(l, m.db(), "Good"), kDbOk);
  ASSERT_EQ(m.EndSeason(), kDbOk);
  // The baseline is the league after EndSeason, with the database loaded and no season; each
  // refused load has to come back to exactly this.
  const auto before = AllBytes(l);
  const std::string bytes = league_test::ReadFile(dir.path() / "saves" / "Good_GCH_Season");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t nl = bytes.find('\n', at);
    // Each line keeps its newline, so joining the lines unchanged gives the file's bytes again.
    // The file is expected to end in a newline.
    lines.push_back(bytes.substr(at, nl + 1 - at));
    at = nl + 1;
  }
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += x;
    return s;
  };
  // Field `field` of line `row` replaced.
  auto edited = [&](std::size_t row, std::size_t field, const std::string& value) {
    std::vector<std::string> copy = lines;
    // The last two bytes are the plain "\r\n"; only the text before them is complemented. The same
    // function decodes here and encodes again below.
    const std::string body = league_test::Complemented(copy[row].substr(0, copy[row].size() - 2));
    std::vector<std::string> fields;
    std::size_t p = 0;
    // Takes the fields that end in a tab; the last one has none and is added after the loop.
    for (std::size_t q; (q = body.find('\t', p)) != std::string::npos; p = q + 1) fields.push_back(body.substr(p, q - p));
    fields.push_back(body.substr(p));
    fields[field] = value;
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i) joined += (i ? "\t" : "") + fields[i];
    copy[row] = league_test::Complemented(joined) + "\r\n";
    return join(copy);
  };
  const fs::path bad = dir.path() / "saves" / "Bad_GCH_Season";
  auto refused = [&](const std::string& content, const std::string& what) {
    league_test::WriteFile(bad, content);
    // A new capture for each call, so the count of one below covers this load alone.
    platform::LogCapture log;
    EXPECT_NE(m.LoadSeason("Bad_GCH_Season"), kDbOk) << what;
    EXPECT_EQ(AllBytes(l), before) << what;
    // One line names the file and why.
    EXPECT_EQ(log.CountContaining("Bad_GCH_Season not loaded: "), 1) << what << "\n" << log.Text();
  };
  refused(edited(0, 2, "5"), "game type 5");
  // Only the game type is changed, so the 82 games of the season stay behind as a length no
  // playoff can have.
  refused(edited(0, 2, "1") , "a playoff of the season's length");
  refused(edited(0, 3, "102"), "a season of 102 games");
  refused(edited(0, 9, "59"), "a team-list entry naming no team");
  std::vector<std::string> two = lines;
  two.insert(two.begin() + 1, lines[0]);
  refused(join(two), "two header records");
  std::vector<std::string> none(lines.begin() + 1, lines.end());
  refused(join(none), "no header record");
  // A schedule longer than the season: one record more.
  std::vector<std::string> longer = lines;
  // The last record is repeated just before the closing line, giving 1149 games where the season
  // allows 1148.
  longer.insert(longer.end() - 1, lines[lines.size() - 2]);
  refused(join(longer), "a schedule over its length");
  // Cut at every section boundary.
  std::string prefix;
  for (const std::string& line : lines) {
    prefix += line;
    // The cast is needed because char may be signed, and 0xBB would then be negative and never
    // match. The size test leaves out the complete file, which is a valid save.
    if (static_cast<unsigned char>(line[0]) == 0xBB && prefix.size() < bytes.size()) refused(prefix, "cut");
  }
  refused(bytes + std::string(1000, 'x'), "1,000 bytes after the last section");
  refused(bytes + lines[1], "a record line after the last section");
  EXPECT_EQ(l.mode, LeagueMode::kDatabaseLoaded);
  // The untouched save still loads, so the refusals came from the edits and did not block a later
  // load.
  EXPECT_EQ(m.LoadSeason("Good_GCH_Season"), kDbOk);
}

TEST_F(SeasonBuild, TheDataToolSavesASeasonTheLeagueLoads) {
  const fs::path out = dir.path() / "tool.txt";
  // The tool runs as a separate process and writes into the fixture's own saves directory, where
  // LoadSeason looks. The quotes keep paths with spaces whole, and both output streams go to a
  // file that is shown if the command fails.
  const std::string command = std::string(GLACIER_LEAGUEDB) + " new-season --games 82 --seed 9 '" +
                              (fs::path(GLACIER_DATA_DIR) / "database").string() + "' '" +
                              (dir.path() / "saves").string() + "' Tool > '" + out.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << league_test::ReadFile(out);
  ASSERT_EQ(m.NewLeague(), kDbOk);
  ASSERT_EQ(m.LoadSeason("Tool_GCH_Season"), kDbOk);
  EXPECT_EQ(l.Slot(slot::kSchedule)->GetCount(), 1148);
  EXPECT_EQ(l.Slot(slot::kStandings)->GetCount(), 28);
}

TEST_F(SeasonBuild, PlayoffsFromAFinishedSeason) {
  ASSERT_EQ(m.NewLeague(), kDbOk);
  ASSERT_EQ(m.StartSeason(0, 82, Clubs(l), seeds), kDbOk);
  auto* schedule = l.Get<ScheduleTable>(slot::kSchedule);
  // All games get a result this time, since the playoffs start from a finished season. Game 5, for
  // instance, gets 5 % 4 = 1 and 35 % 5 = 0.
  for (int i = 0; i < schedule->GetCount(); ++i) {
    ScheduleRecord* g = schedule->GetRecord(i);
    g->Fill(g->Get(ScheduleRecord::day), g->Get(ScheduleRecord::awayTeam), g->Get(ScheduleRecord::homeTeam), i % 4,
            (i * 7) % 5, 0, 0, 0, 0, 1, 1);
  }
  BuildStandings(l, *l.Get<TeamSeasonStatsTable>(slot::kStandings), *schedule,
                 *l.Get<SeasonHeaderTable>(slot::kSeasonHeader));
  auto* injuries = l.Get<SeasonInjuryTable>(slot::kSeasonInjuries);
  const int player = l.Get<SkaterTable>(slot::kSkaters)->GetRecord(0)->Get(SkaterRecord::playerId);
  for (const auto& [day, length] : std::vector<std::pair<int, int>>{{250, 10}, {200, 10}}) {
    SeasonInjury* x = injuries->AppendZeroed();
    x->Set(SeasonInjury::playerId, player);
    x->Set(SeasonInjury::day, day);
    x->Set(SeasonInjury::length, length);
  }
  // A conference of seven: nothing changes.
  {
    auto* teams = l.Get<TeamTable>(slot::kTeams);
    // Conferences are compared by address, so this pointer stands for the conference of the first
    // club. The loop below looks for a division of league 0 that belongs to another one.
    const ConferenceDef* first = l.GetTeamConference(Clubs(l)[0]);
    std::vector<int> moved;
    int other = -1;
    for (const TeamRecord& t : *teams) {
      const ConferenceDef* c = l.GetTeamConference(t.Get(TeamRecord::teamId));
      if (c && c != first && other < 0 && l.GetTeamLeague(t.Get(TeamRecord::teamId))->Get(LeagueDef::id) == 0)
        other = t.Get(TeamRecord::divisionId);
    }
    ASSERT_GE(other, 0);
    std::vector<std::pair<TeamRecord*, int>> saved;
    for (TeamRecord& t : *teams)
      if (l.GetTeamConference(t.Get(TeamRecord::teamId)) == first && saved.size() < 7) {
        // The pointers point into the team table and are used again to put the divisions back.
        // That works because the refused StartPlayoffs leaves the table alone.
        saved.emplace_back(&t, t.Get(TeamRecord::divisionId));
        t.Set(TeamRecord::divisionId, other);
      }
    // Taken after the teams were moved, so it is the altered league that has to come through the
    // refusal unchanged.
    const auto before = AllBytes(l);
    EXPECT_FALSE(m.StartPlayoffs(7));
    EXPECT_EQ(AllBytes(l), before);
    for (auto& [t, d] : saved) t->Set(TeamRecord::divisionId, d);
  }
  EXPECT_FALSE(m.StartPlayoffs(4));
  ASSERT_TRUE(m.StartPlayoffs(7));
  const SeasonHeader& h = *l.GetSeasonHeader();
  EXPECT_EQ(h.Get(SeasonHeader::gameType), 1);
  EXPECT_EQ(h.Get(SeasonHeader::seriesLength), 7);
  EXPECT_EQ(l.Slot(slot::kStandings)->GetCount(), 16);
  EXPECT_EQ(l.Slot(slot::kTeams)->GetCount(), 16);
  // Sixteen teams make eight first-round series, each scheduled at its full seven games: 56.
  EXPECT_EQ(l.Slot(slot::kSchedule)->GetCount(), 8 * 7);
  std::vector<int> kept;
  for (const SeasonInjury& x : *injuries) kept.push_back(x.Get(SeasonInjury::length));
  // Pruning to sixteen teams may remove the player, so the injuries are checked only if he is
  // still there. Of his two injuries of length 10, one is then left, cut down to 5.
  if (l.Get<SkaterTable>(slot::kSkaters)->FindByPlayer(player)) {
    EXPECT_EQ(kept, (std::vector<int>{5}));
  }
}

}  // namespace
}  // namespace league
