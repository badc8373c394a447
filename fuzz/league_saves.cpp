// Saves from outside: any bytes given as a roster save, the user-profile file or a
// season save either load (status 1) or leave every table of the league byte for
// byte as it was. Everything happens in memory: the league is the built default
// database, read once at start-up; each input is served to the file layer as the save
// it is loaded as, and nothing is written anywhere.
// Seeds: real saves of that league (a roster, the user profiles, a regular season and
// a head-to-head series), written at build time by this source built as a writer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "league/league_manager.h"
#include "league/saves.h"
#include "platform/log.h"

using namespace league;

#ifdef GLACIER_WRITE_SEEDS

namespace {

// The 28 clubs of league 0 and no user team.
std::array<std::int32_t, 33> Clubs(League& l) {
  std::array<std::int32_t, 33> list{};
  std::size_t n = 0;
  if (auto* teams = l.Get<TeamTable>(slot::kTeams))
    for (const TeamRecord& t : *teams) {
      const LeagueDef* d = l.GetTeamLeague(t.Get(TeamRecord::teamId));
      if (d && d->Get(LeagueDef::id) == 0 && n < 28) list[n++] = t.Get(TeamRecord::teamId);
    }
  return list;
}

class FixedSeed : public SeedSource {
 public:
  std::uint32_t Seed() override { return 7; }
};

}  // namespace


// league_saves_seeds DATA_DIR OUT_DIR: the seed saves in OUT_DIR/saves.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: league_saves_seeds DATA_DIR OUT_DIR\n");
    return 2;
  }
  const RootPathResolver paths(argv[1], argv[2]);
  if (!EnsureSavesFolder(paths)) return 1;
  int failures = 0;
  {
    LeagueManager m(paths);
    m.NewLeague();
    League& l = m.league();
    SkaterRecord made{};
    made.SetText(SkaterRecord::lastName, "Seed");
    if (SkaterRecord* s = l.AddSkater(made))
      l.AddPlayerToTeam(Clubs(l)[0], s->Get(SkaterRecord::playerId), false, nullptr);
    failures += SaveRoster(l, m.db(), "Seed") != kDbOk;
    auto* users = l.Get<UserProfileTable>(slot::kUserProfiles);
    for (const char* name : {"Ann", "Bo"}) {
      UserProfile* u = users->AppendZeroed();
      u->SetText(UserProfile::userName, name);
      u->SetWord(0, 12);
      u->SetRecentResult(0, 3);
    }
    failures += SaveUsers(l, m.db(), "Seed") != kDbOk;
    FixedSeed seeds;
    failures += m.StartSeason(0, 82, Clubs(l), seeds) != kDbOk;
    failures += SaveSeason(l, m.db(), "Seed") != kDbOk;
  }
  {
    LeagueManager m(paths);
    m.NewLeague();
    std::array<std::int32_t, 33> pair{};
    pair[0] = Clubs(m.league())[1];
    pair[1] = Clubs(m.league())[2];
    pair[32] = 1;
    FixedSeed seeds;
    failures += m.StartSeason(3, 7, pair, seeds) != kDbOk;
    failures += SaveSeason(m.league(), m.db(), "Seed") != kDbOk;
  }
  if (failures) std::fprintf(stderr, "league_saves_seeds: %d saves not written\n", failures);
  return failures ? 1 : 0;
}

#else

namespace {

// Serves the file layer from memory: the database files read at start-up, and the
// current input under every save name.
struct Files {
  std::map<std::string, std::vector<char> > database;
  std::span<const std::uint8_t> input;

  bool Read(const std::string& path, std::vector<char>& out, std::string* why) {
    if (path.find("/saves/") != std::string::npos) {
      out.assign(input.begin(), input.end());
      return true;
    }
    auto found = database.find(path);
    if (found == database.end()) {
      *why = "absent";
      return false;
    }
    out = found->second;
    return true;
  }
};

Files& TheFiles() {
  static Files files;
  return files;
}

void Serve(DbFile& db) {
  db.SetSourceFactory([](const std::string& path, std::vector<char>& out, std::string* why) {
    return TheFiles().Read(path, out, why);
  });
}

const RootPathResolver& Paths() {
  static const RootPathResolver paths("/fuzz-data", "/fuzz-saves");
  return paths;
}

// The default league, built once from the database files (read from disk here only).
const League& Template() {
  static const std::unique_ptr<LeagueManager> manager = [] {
    const RootPathResolver disk(GLACIER_FUZZ_DATA_DIR);
    for (const DatabaseFile& f : kDatabaseFiles) {
      const std::string name = std::string("database\\") + f.name;
      std::FILE* in = std::fopen(disk.Resolve(name).c_str(), "rb");
      if (!in) continue;
      std::vector<char>& bytes = TheFiles().database[Paths().Resolve(name)];
      char buffer[65536];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
      std::fclose(in);
    }
    auto m = std::make_unique<LeagueManager>(Paths());
    Serve(m->db());
    m->NewLeague();
    if (!m->league().Get<SkaterTable>(slot::kSkaters) ||
        m->league().Get<SkaterTable>(slot::kSkaters)->GetCount() == 0) {
      std::fprintf(stderr, "league_saves: no database under %s\n", GLACIER_FUZZ_DATA_DIR);
      std::abort();
    }
    return m;
  }();
  return manager->league();
}

// A manager holding a copy of the default league's tables.
std::unique_ptr<LeagueManager> FreshManager() {
  auto m = std::make_unique<LeagueManager>(Paths());
  Serve(m->db());
  const League& from = Template();
  League& to = m->league();
  for (int n = 1; n <= slot::kCount; ++n) {
    const RecordTable* t = from.Slot(n);
    if (!t) continue;
    RecordTable* copy = to.CreateSlot(n, t->GetTableId(), t->GetCapacity());
    std::memcpy(copy->GetRecords(), t->GetRecords(),
                static_cast<std::size_t>(t->GetCount()) * static_cast<std::size_t>(t->GetRecordSize()));
    copy->SetCount(t->GetCount());
  }
  to.mode = from.mode;
  return m;
}

// Every table's count and bytes, and the mode.
std::vector<std::uint8_t> AllBytes(const League& l) {
  std::vector<std::uint8_t> b;
  for (int n = 1; n <= slot::kCount; ++n) {
    const RecordTable* t = l.Slot(n);
    b.push_back(t ? static_cast<std::uint8_t>(t->GetCount()) : 0xEE);
    b.push_back(t ? static_cast<std::uint8_t>(t->GetCount() >> 8) : 0xEE);
    if (t) b.insert(b.end(), t->GetRecords(), t->GetRecords() + t->GetCount() * t->GetRecordSize());
  }
  b.push_back(static_cast<std::uint8_t>(l.mode));
  return b;
}

template <class Load>
void LoadOrKeep(League& l, Load load) {
  const std::vector<std::uint8_t> before = AllBytes(l);
  if (load() != kDbOk && AllBytes(l) != before) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (platform::SetLogQuiet(true), true);
  (void)quiet;
  TheFiles().input = std::span<const std::uint8_t>(data, size);
  {
    std::unique_ptr<LeagueManager> m = FreshManager();
    LoadOrKeep(m->league(), [&] { return LoadRoster(m->league(), m->db(), "In_GCH_Roster"); });
    LoadOrKeep(m->league(), [&] { return LoadUsers(m->league(), m->db(), "In_GCH_User"); });
  }
  {
    std::unique_ptr<LeagueManager> m = FreshManager();
    LoadOrKeep(m->league(), [&] { return m->LoadSeason("In_GCH_Season"); });
  }
  return 0;
}

#endif
