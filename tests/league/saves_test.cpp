// Saves under "saves\": names, listing, user profiles, roster saves, season saves,
// refused loads that change nothing and failed writes that keep the old file.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "league/saves.h"
#include "league/season_tables.h"
#include "league/synthetic_league.h"
#include "platform/log.h"
#include "test_support.h"

namespace league {
namespace {

namespace fs = std::filesystem;
using league_test::SyntheticLeague;

// Every byte of the listed slots, with their counts.
std::vector<std::uint8_t> Bytes(League& l, std::initializer_list<int> slots) {
  std::vector<std::uint8_t> b;
  for (int n : slots) {
    const RecordTable* t = l.Slot(n);
    b.push_back(t ? static_cast<std::uint8_t>(t->GetCount()) : 0xEE);
    b.push_back(t ? static_cast<std::uint8_t>(t->GetCount() >> 8) : 0xEE);
    if (t) b.insert(b.end(), t->GetRecords(), t->GetRecords() + t->GetCount() * t->GetRecordSize());
  }
  return b;
}
constexpr std::initializer_list<int> kRosterTables = {slot::kSkaters,         slot::kGoalies,
                                                      slot::kCoaches,         slot::kSkaterLineSlots,
                                                      slot::kGoalieLineSlots, slot::kSkaterRosterSlots,
                                                      slot::kGoalieRosterSlots, slot::kTeams};

// A database-mode league of 28 teams with coaches and two created skaters on team 0.
struct RosterLeague {
  SyntheticLeague s;
  League& l = s.league();
  explicit RosterLeague(league_test::LeagueShape shape = {}) : s({shape}) {
    s.AddRosters({20, 2, 0});
    auto* coaches = static_cast<CoachTable*>(l.CreateSlot(slot::kCoaches, CoachRecord::kTableId, capacity::kCoaches));
    for (int t : s.Teams()) coaches->AppendZeroed()->Set(CoachRecord::teamId, t);
    l.mode = LeagueMode::kDatabaseLoaded;
  }
  void AddCreated() {
    for (const char* name : {"Made", "Built"}) {
      SkaterRecord source{};
      source.SetText(SkaterRecord::lastName, name);
      source.Set(SkaterRecord::jerseyNumber, 50);
      SkaterRecord* r = l.AddSkater(source);
      ASSERT_TRUE(r);
      ASSERT_EQ(l.AddPlayerToTeam(0, r->Get(SkaterRecord::playerId), false, nullptr), RosterStatus::kDone);
    }
  }
};

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t nl = bytes.find('\n', at);
    lines.push_back(bytes.substr(at, nl == std::string::npos ? std::string::npos : nl + 1 - at));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return lines;
}
int EndMarkers(const std::string& bytes) {
  int n = 0;
  for (const std::string& line : Lines(bytes)) n += !line.empty() && static_cast<unsigned char>(line[0]) == 0xBB;
  return n;
}

TEST(Saves, NamesThatAreRefused) {
  for (const char* bad : {"../x", "a/b", "a\\b", "", ".", "..", "abcdefghijklmnopqrstu", "caf\xc3\xa9", "a b"})
    EXPECT_FALSE(SaveName::ForSave(bad, kRosterSuffix)) << bad;
  EXPECT_EQ(SaveName::ForSave("Team_1", kRosterSuffix)->FileName(), "Team_1_GCH_Roster");
  EXPECT_TRUE(SaveName::ForLoad("abc_gch_roster", kRosterSuffix));
  EXPECT_FALSE(SaveName::ForLoad("abc_GCH_Season", kRosterSuffix));
  EXPECT_FALSE(SaveName::ForLoad(std::string(36, 'a'), ""));

  league_test::ScratchDir dir;
  RootPathResolver paths(dir.str());
  DbFile db(paths);
  RosterLeague r;
  for (const char* bad : {"../x", "a/b", "", "..", "abcdefghijklmnopqrstu"}) {
    EXPECT_EQ(SaveRoster(r.l, db, bad), kDbBadArguments) << bad;
    EXPECT_EQ(LoadRoster(r.l, db, bad), kDbBadArguments) << bad;
  }
  EXPECT_TRUE(fs::is_empty(dir.path() / "saves"));
  EXPECT_EQ(db.DeleteSave(std::string(36, 'a')), kDbBadArguments);
}

TEST(Saves, ListingByKindSortedAndBounded) {
  league_test::ScratchDir dir;
  RootPathResolver paths(dir.str());
  const fs::path saves = dir.path() / "saves";
  for (const char* name : {"Gamma_GCH_Season", "beta_GCH_Season", "Alpha_GCH_Season", "old_GCH_Playoff",
                           "abc_gch_roster", "UsersStats_GCH_User", "x_GCH_Roster.tmp"})
    league_test::WriteFile(saves / name, "x");
  fs::create_directory(saves / "dir_GCH_Roster");
  fs::create_symlink(saves / "abc_gch_roster", saves / "link_GCH_Roster");
  league_test::WriteFile(saves / (std::string(36, 'n') + "_GCH_Roster"), "x");
  std::array<SaveEntry, 100> out{};
  ASSERT_EQ(ListSaves(paths, out, 4), 1);
  EXPECT_STREQ(out[0].name.data(), "abc_gch_roster");
  EXPECT_EQ(out[0].kind, 4u);
  EXPECT_EQ(out[0].size, 1u);
  ASSERT_EQ(ListSaves(paths, out, 8), 4);
  EXPECT_STREQ(out[0].name.data(), "Alpha_GCH_Season");
  EXPECT_STREQ(out[1].name.data(), "beta_GCH_Season");
  EXPECT_STREQ(out[2].name.data(), "Gamma_GCH_Season");
  EXPECT_STREQ(out[3].name.data(), "old_GCH_Playoff");
  EXPECT_EQ(out[3].kind, 2u);
  EXPECT_EQ(ListSaves(paths, out, 7), 6);
  EXPECT_EQ(out[0].kind, 0u);
  for (int i = 0; i < 120; ++i) league_test::WriteFile(saves / ("s" + std::to_string(i) + "_GCH_Season"), "y");
  EXPECT_EQ(ListSaves(paths, out, 7), 100);
  EXPECT_EQ(ListSaves(paths, std::span<SaveEntry>(out.data(), 3), 3), 3);
}

TEST(Saves, UserProfilesRoundTrip) {
  league_test::ScratchDir dir;
  RootPathResolver paths(dir.str());
  DbFile db(paths);
  League l;
  auto* users = static_cast<UserProfileTable*>(l.CreateSlot(slot::kUserProfiles, UserProfile::kTableId, 32));
  for (int i = 0; i < 32; ++i) {
    UserProfile* u = users->AppendZeroed();
    u->SetText(UserProfile::userName, "U" + std::to_string(i));
    u->Set(UserProfile::word0, -1000 * i - 7);
    u->Set(UserProfile::word65, 1 << 30);
    for (int k = 0; k < 10; ++k) u->SetRecentResult(k, (i + k) % 4);
  }
  const std::vector<std::uint8_t> before = Bytes(l, {slot::kUserProfiles});
  ASSERT_EQ(SaveUsers(l, db, kUsersStatsName), kDbOk);
  users->SetCount(3);
  ASSERT_EQ(LoadUsers(l, db, "UsersStats_GCH_User"), kDbOk);
  EXPECT_EQ(Bytes(l, {slot::kUserProfiles}), before);
  // A missing file or a cut one leaves the profiles as they are; a damaged file is
  // kept aside under a free name before anything can save over it, and the player is
  // to be told where.
  TakeDamagedSaveNotice();
  EXPECT_EQ(LoadUsers(l, db, "Nobody_GCH_User"), kDbCannotOpen);
  EXPECT_EQ(TakeDamagedSaveNotice(), "") << "a missing file is not a damaged one";
  const fs::path file = dir.path() / "saves" / "UsersStats_GCH_User";
  const std::string whole = league_test::ReadFile(file);
  const std::string cut = whole.substr(0, whole.size() - 4);
  league_test::WriteFile(file, cut);
  {
    platform::LogCapture log;
    EXPECT_EQ(LoadUsers(l, db, "UsersStats_GCH_User"), kDbEndOfData);
    EXPECT_EQ(log.CountContaining("UsersStats_GCH_User not loaded: the file ends inside section 1"), 1) << log.Text();
    EXPECT_EQ(log.CountContaining("UsersStats_GCH_User is damaged (the file ends inside section 1); kept as "), 1)
        << log.Text();
  }
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(league_test::ReadFile(file.string() + ".bad"), cut);
  EXPECT_EQ(Bytes(l, {slot::kUserProfiles}), before);
  league_test::WriteFile(file, whole + "junk");
  {
    platform::LogCapture log;
    EXPECT_NE(LoadUsers(l, db, "UsersStats_GCH_User"), kDbOk);
    EXPECT_EQ(log.CountContaining("UsersStats_GCH_User not loaded: bytes follow the last section"), 1) << log.Text();
  }
  EXPECT_EQ(league_test::ReadFile(file.string() + ".bad"), cut) << "an older damaged file is never replaced";
  EXPECT_EQ(league_test::ReadFile(file.string() + ".bad1"), whole + "junk");
  EXPECT_EQ(TakeDamagedSaveNotice(), "UsersStats_GCH_User.bad1");
  EXPECT_EQ(TakeDamagedSaveNotice(), "") << "the player is told once";
  // The next save writes a new file; the damaged ones stay.
  ASSERT_EQ(SaveUsers(l, db, kUsersStatsName), kDbOk);
  EXPECT_EQ(league_test::ReadFile(file), whole);
  EXPECT_EQ(league_test::ReadFile(file.string() + ".bad"), cut);
  EXPECT_EQ(Bytes(l, {slot::kUserProfiles}), before);
  league_test::WriteFile(file, whole + "\r\n");  // a blank line at the end is no data
  EXPECT_EQ(LoadUsers(l, db, "UsersStats_GCH_User"), kDbOk);
}

// Files may grow to `bytes` at most while it lives: a write beyond that fails as on a
// full disk (with "File too large"). The signal such a write raises is ignored meanwhile.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

TEST(Saves, AFailedWriteNamesTheSystemsReasonAndKeepsTheOldFile) {
  league_test::ScratchDir dir;
  RootPathResolver paths(dir.str());
  DbFile db(paths);
  League l;
  auto* users = static_cast<UserProfileTable*>(l.CreateSlot(slot::kUserProfiles, UserProfile::kTableId, 32));
  for (int i = 0; i < 20; ++i) users->AppendZeroed()->SetText(UserProfile::userName, "U" + std::to_string(i));
  ASSERT_EQ(SaveUsers(l, db, kUsersStatsName), kDbOk);
  const fs::path file = dir.path() / "saves" / "UsersStats_GCH_User";
  const std::string old = league_test::ReadFile(file);
  users->AppendZeroed()->SetText(UserProfile::userName, "one more");
  platform::LogCapture log;
  {
    FileSizeLimit full(64);
    EXPECT_EQ(SaveUsers(l, db, kUsersStatsName), kDbCannotWrite);
  }
  EXPECT_EQ(log.CountContaining("Cannot write league file " + file.string() + ": " + std::strerror(EFBIG)), 1)
      << log.Text();
  EXPECT_EQ(league_test::ReadFile(file), old);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path() / "saves")) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"UsersStats_GCH_User"}) << "no temporary file is left";
}

TEST(Saves, RosterSaveRoundTripAndItsSections) {
  league_test::ScratchDir dir;
  RootPathResolver paths(dir.str());
  DbFile db(paths);
  {
    RosterLeague bare;
    ASSERT_EQ(SaveRoster(bare.l, db, "Bare"), kDbOk);
    const std::string bytes = league_test::ReadFile(dir.path() / "saves" / "Bare_GCH_Roster");
    EXPECT_EQ(EndMarkers(bytes), 7);
    const std::vector<std::string> lines = Lines(bytes);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(lines[lines.size() - 1][0]), 0xBB);
    EXPECT_EQ(static_cast<unsigned char>(lines[lines.size() - 2][0]), 0xBB);
  }
  RosterLeague r;
  r.AddCreated();
  const std::vector<std::uint8_t> saved = Bytes(r.l, kRosterTables);
  ASSERT_EQ(SaveRoster(r.l, db, "Two"), kDbOk);
  // Change the line-ups and created players, then load: all back byte for byte.
  ASSERT_EQ(r.l.RemovePlayerFromTeam(0, 3650, false), RosterStatus::kDone);
  ASSERT_EQ(r.l.DeletePlayer(3651, false), RosterStatus::kDone);
  ASSERT_EQ(r.l.SetLineSlot(5, 2, SyntheticLeague::SkaterId(5, 0)), RosterStatus::kDone);
  ASSERT_NE(Bytes(r.l, kRosterTables), saved);
  ASSERT_EQ(LoadRoster(r.l, db, "Two_GCH_Roster"), kDbOk);
  EXPECT_EQ(Bytes(r.l, kRosterTables), saved);

  // Not in mode 1: nothing written or read.
  r.l.mode = LeagueMode::kSeason;
  EXPECT_EQ(SaveRoster(r.l, db, "Other"), kDbWrongMode);
  EXPECT_EQ(LoadRoster(r.l, db, "Two_GCH_Roster"), kDbWrongMode);
  EXPECT_FALSE(fs::exists(dir.path() / "saves" / "Other_GCH_Roster"));
}

// A roster save edited line by line: each edit must be refused with every table as
// it was.
TEST(Saves, RefusedRosterLoadsChangeNothing) {
  league_test::ScratchDir dir;
  RootPathResolver paths(dir.str());
  DbFile db(paths);
  RosterLeague r({1, 1, 3});  // three teams keep the file short enough to cut everywhere
  r.AddCreated();
  ASSERT_EQ(SaveRoster(r.l, db, "Good"), kDbOk);
  const fs::path good = dir.path() / "saves" / "Good_GCH_Roster";
  const std::string bytes = league_test::ReadFile(good);
  const std::vector<std::string> lines = Lines(bytes);
  const std::vector<std::uint8_t> before = Bytes(r.l, kRosterTables);
  const fs::path bad = dir.path() / "saves" / "Bad_GCH_Roster";
  auto refused = [&](const std::string& content, const char* what) {
    league_test::WriteFile(bad, content);
    platform::LogCapture log;
    EXPECT_NE(LoadRoster(r.l, db, "Bad_GCH_Roster"), kDbOk) << what;
    EXPECT_EQ(Bytes(r.l, kRosterTables), before) << what;
    // One line names the file and why.
    EXPECT_EQ(log.CountContaining("Bad_GCH_Roster not loaded: "), 1) << what << "\n" << log.Text();
  };
  refused(bytes + std::string(1000, 'x'), "1,000 bytes after the last section");
  // Cut after every line but the last.
  std::string prefix;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    prefix += lines[i];
    refused(prefix, "cut");
  }
  // An edited record line: complement, replace a field, complement back.
  auto edit = [&](std::vector<std::string>& copy, std::size_t section, std::size_t row, std::size_t field,
                  const std::string& value) {
    std::size_t at = 0;
    for (std::size_t s = 0; s < section; at++)
      if (static_cast<unsigned char>(lines[at][0]) == 0xBB) ++s;
    const std::string& raw = copy[at + row];
    const std::string body = league_test::Complemented(raw.substr(0, raw.size() - 2));
    std::vector<std::string> fields;
    std::size_t p = 0;
    for (std::size_t q; (q = body.find('\t', p)) != std::string::npos; p = q + 1) fields.push_back(body.substr(p, q - p));
    fields.push_back(body.substr(p));
    fields[field] = value;
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i) joined += (i ? "\t" : "") + fields[i];
    copy[at + row] = league_test::Complemented(joined) + "\r\n";
  };
  auto join = [](const std::vector<std::string>& copy) {
    std::string out;
    for (const std::string& l : copy) out += l;
    return out;
  };
  std::vector<std::string> copy = lines;
  edit(copy, 5, 0, 0, "1200");
  refused(join(copy), "a created skater with a database id");
  copy = lines;
  edit(copy, 2, 0, 0, "50");
  refused(join(copy), "a roster slot naming no team");
  // Team 1 at 17: three of its one-slot skaters (slots 12, 70, 71) move to team 2.
  copy = lines;
  int row = 0;
  for (const LineSlot& x : *r.l.Get<LineSlotTable>(slot::kSkaterLineSlots)) {
    const int n = x.Get(LineSlot::lineSlot);
    if (x.Get(LineSlot::teamId) == 1 && (n == 12 || n == 70 || n == 71)) edit(copy, 0, static_cast<std::size_t>(row), 0, "2");
    ++row;
  }
  refused(join(copy), "a team at 17 dressed skaters");
}

TEST(Saves, FailedWritesKeepTheOldSave) {
  league_test::ScratchDir dir;
  RootPathResolver paths(dir.str());
  DbFile db(paths);
  RosterLeague r;
  ASSERT_EQ(SaveRoster(r.l, db, "Keep"), kDbOk);
  const fs::path file = dir.path() / "saves" / "Keep_GCH_Roster";
  const std::string old = league_test::ReadFile(file);
  r.l.SetLineSlot(0, 2, SyntheticLeague::SkaterId(0, 0));
  for (int failAt : {1, 5, 200}) {
    int writes = 0;
    db.SetSinkFactory([&](const std::string& path) {
      struct Failing : DbSink {
        std::unique_ptr<DbSink> inner;
        int* writes;
        int failAt;
        bool Write(const std::uint8_t* d, std::size_t n) override { return ++*writes < failAt && inner->Write(d, n); }
        bool Close() override { return inner->Close(); }
      };
      auto f = std::make_unique<Failing>();
      f->inner = OpenFileSink(path);
      f->writes = &writes;
      f->failAt = failAt;
      return f;
    });
    EXPECT_EQ(SaveRoster(r.l, db, "Keep"), kDbCannotWrite) << failAt;
    EXPECT_EQ(league_test::ReadFile(file), old);
    EXPECT_FALSE(fs::exists(dir.path() / "saves" / "Keep_GCH_Roster.tmp"));
  }
  db.SetSinkFactory(nullptr);
  // A link planted at the temporary file is not written through.
  const fs::path target = dir.path() / "elsewhere";
  league_test::WriteFile(target, "untouched");
  fs::create_symlink(target, dir.path() / "saves" / "Keep_GCH_Roster.tmp");
  EXPECT_NE(SaveRoster(r.l, db, "Keep"), kDbOk);
  EXPECT_EQ(league_test::ReadFile(target), "untouched");
  EXPECT_EQ(league_test::ReadFile(file), old);
}

TEST(Saves, SeasonSaveHoldsThirteenSectionsInOrder) {
  league_test::ScratchDir dir;
  RootPathResolver paths(dir.str());
  DbFile db(paths);
  SyntheticLeague s;
  s.AddRosters({20, 2, 0});
  League& l = s.league();
  std::array<std::int32_t, 32> list{};
  for (int i = 0; i < 28; ++i) list[static_cast<std::size_t>(i)] = i;
  s.SetHeader(0, 82, list);
  s.SetSchedule({{0, 0, 1, 3, 2}, {1, 2, 3, 0, 0, false, 0, 0, false, false}});
  for (int n : {slot::kSeasonCoaches, slot::kSpecialTeams, slot::kSeasonInjuries}) {
    const int id = n == slot::kSeasonCoaches ? CoachRecord::kTableId
                   : n == slot::kSpecialTeams ? TeamSpecialTeams::kTableId
                                              : SeasonInjury::kTableId;
    l.CreateSlot(n, id, 46);
  }
  InitTeamSpecialTeams(*l.Get<TeamSpecialTeamsTable>(slot::kSpecialTeams), 0, list);
  s.AddSeasonLines();
  l.mode = LeagueMode::kSeason;
  ASSERT_EQ(SaveSeason(l, db, "Year1"), kDbOk);
  const std::string bytes = league_test::ReadFile(dir.path() / "saves" / "Year1_GCH_Season");
  EXPECT_EQ(EndMarkers(bytes), 13);
  EXPECT_EQ(l.GetSeasonHeader()->Text(SeasonHeader::saveName), "Year1");
  // The data tool reads it back section by section.
  const fs::path out = dir.path() / "dump.txt";
  const std::string command = std::string(GLACIER_LEAGUEDB) + " dump '" +
                              (dir.path() / "saves" / "Year1_GCH_Season").string() + "' > '" + out.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << league_test::ReadFile(out);
  const std::string dump = league_test::ReadFile(out);
  int headings = 0;
  for (std::size_t at = 0; (at = dump.find("# section ", at)) != std::string::npos; ++at) ++headings;
  EXPECT_EQ(headings, 13);
  EXPECT_NE(dump.find("# section 13: slot 28 schedule, 2 records"), std::string::npos);
  EXPECT_NE(dump.find("# section 11: slot 11 special teams, 28 records"), std::string::npos);
  l.GetSeasonHeader()->Set(SeasonHeader::gameType, 4);
  EXPECT_EQ(SaveSeason(l, db, "Year2"), kDbWrongMode);
}

TEST(Saves, SettingsSaveHoldsTheRecordsImageAndDumpsByName) {
  league_test::ScratchDir dir;
  RootPathResolver paths(dir.str());
  DbFile db(paths);
  core::GameSetup setup;
  setup.period_length = 20;
  setup.home_team = 12;
  setup.crowd_volume = 3 * core::kCrowdFactor;
  setup.controller_slots[2] = {2, "Ann\t\n", 7, 4, nullptr, core::kSideHome};
  char buffer[8] = {};
  setup.controller_slots[3].name_buffer = buffer;
  EXPECT_EQ(WriteSettingsSave(db, "../Mine", setup), kDbBadArguments);
  ASSERT_EQ(WriteSettingsSave(db, "Mine", setup), kDbOk);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "saves"), fs::directory_iterator()), 1);

  std::array<std::int32_t, kSettingsWords> want{};
  core::WriteSettingsImage(setup, want);
  std::array<std::int32_t, kSettingsWords> words{};
  ASSERT_EQ(db.OpenDbFile(0, 0, DbFileKind::kSettingsSave, "saves\\Mine_GCH_Settings"), kDbOk);
  ASSERT_EQ(db.ReadSettings(words), kDbOk);
  db.CloseDbFile();
  EXPECT_EQ(words, want);

  const fs::path out = dir.path() / "dump.txt";
  const std::string command = std::string(GLACIER_LEAGUEDB) + " dump '" +
                              (dir.path() / "saves" / "Mine_GCH_Settings").string() + "' > '" + out.string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << league_test::ReadFile(out);
  const std::string dump = league_test::ReadFile(out);
  for (const char* row : {"\nperiod_length\t20\n", "\nhome_team\t12\n", "\ncrowd_volume\t19659\n",
                          "\n3\t2\tAnn??\t7\t4\t0\n", "\n4\t1\t\t0\t19\t255\n"})
    EXPECT_NE(dump.find(row), std::string::npos) << row << dump;
}

TEST(Saves, ReloadingTheDatabaseRostersIsWholeOrAbsent) {
  league_test::ScratchDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data / "database");
  for (const DatabaseFile& f : kDatabaseFiles)
    fs::copy_file(fs::path(GLACIER_DATA_DIR) / "database" / f.name, data / "database" / f.name);
  RootPathResolver paths(data.string(), dir.str());
  DbFile db(paths);
  League l;
  ASSERT_EQ(ReloadDatabaseRosters(l, db), kDbOk);
  l.mode = LeagueMode::kDatabaseLoaded;
  const int skaters = l.Slot(slot::kSkaters)->GetCount();
  SkaterRecord source{};
  ASSERT_TRUE(l.AddSkater(source));
  const std::vector<std::uint8_t> before = Bytes(l, kRosterTables);
  fs::remove(data / "database" / "ls.dat");
  EXPECT_EQ(ReloadDatabaseRosters(l, db), kDbCannotOpen);
  EXPECT_EQ(Bytes(l, kRosterTables), before);
  fs::copy_file(fs::path(GLACIER_DATA_DIR) / "database" / "ls.dat", data / "database" / "ls.dat");
  ASSERT_EQ(ReloadDatabaseRosters(l, db), kDbOk);
  EXPECT_EQ(l.Slot(slot::kSkaters)->GetCount(), skaters);  // the created one is gone
}

}  // namespace
}  // namespace league
