// Saves from outside: any bytes given as a roster save, the user-profile file or a
// season save either load (status 1) or leave every table of the league byte for
// byte as it was. Everything happens in memory: the league is the built default
// database, read once at start-up; each input is served to the file layer as the save
// it is loaded as, and nothing is written anywhere. One league serves every input:
// after a load that went through, it is put back to the default league.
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

#include "core/game_setup.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/saves.h"
#include "platform/log.h"

using namespace league;

namespace {

// A database root over `paths` with its league, file layer and manager made; the league
// itself is empty until the manager's NewLeague.
struct Root {
  explicit Root(const PathResolver& paths) : root(paths, nullptr, seeds) { root.Create(setup, nullptr); }
  LeagueManager& manager() { return *root.GetManager(); }

  FixedSeed seeds{7};
  core::GameSetup setup;
  LeagueDatabase root;
};

}  // namespace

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
    Root root(paths);
    LeagueManager& m = root.manager();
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
    FixedSeed seeds(7);
    failures += m.StartSeason(0, 82, Clubs(l), seeds) != kDbOk;
    failures += SaveSeason(l, m.db(), "Seed") != kDbOk;
  }
  {
    Root root(paths);
    LeagueManager& m = root.manager();
    m.NewLeague();
    std::array<std::int32_t, 33> pair{};
    pair[0] = Clubs(m.league())[1];
    pair[1] = Clubs(m.league())[2];
    pair[32] = 1;
    FixedSeed seeds(7);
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
      // One block copy: a byte-by-byte copy runs the coverage build's comparison hook
      // for every byte of a 80 KB save, three times an input.
      out.resize(input.size());
      if (!input.empty()) std::memcpy(out.data(), input.data(), input.size());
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
  static const std::unique_ptr<Root> root = [] {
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
    auto r = std::make_unique<Root>(Paths());
    LeagueManager* m = &r->manager();
    Serve(m->db());
    m->NewLeague();
    if (!m->league().Get<SkaterTable>(slot::kSkaters) ||
        m->league().Get<SkaterTable>(slot::kSkaters)->GetCount() == 0) {
      std::fprintf(stderr, "league_saves: no database under %s\n", GLACIER_FUZZ_DATA_DIR);
      std::abort();
    }
    return r;
  }();
  return root->manager().league();
}

// Puts `to` back to `from`'s tables and mode. A table of the same kind and size is
// reused and only the records it holds are copied (records past the count are
// zeroed, as in a table just made), so putting the league back costs about one pass
// over its records instead of building every table at full capacity.
void RestoreLeague(League& to, const League& from) {
  for (int n = 1; n <= slot::kCount; ++n) {
    const RecordTable* t = from.Slot(n);
    RecordTable* w = to.Slot(n);
    if (!t) {
      if (w) to.DestroySlot(n);
      continue;
    }
    const std::size_t size = static_cast<std::size_t>(t->GetRecordSize());
    if (!w || w->GetTableId() != t->GetTableId() || w->GetCapacity() != t->GetCapacity() ||
        w->GetRecordSize() != t->GetRecordSize()) {
      w = to.CreateSlot(n, t->GetTableId(), t->GetCapacity());
    } else if (w->GetCount() > t->GetCount()) {
      std::memset(w->GetRecords() + static_cast<std::size_t>(t->GetCount()) * size, 0,
                  static_cast<std::size_t>(w->GetCount() - t->GetCount()) * size);
    }
    std::memcpy(w->GetRecords(), t->GetRecords(), static_cast<std::size_t>(t->GetCount()) * size);
    w->SetCount(t->GetCount());
  }
  to.mode = from.mode;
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

// The same tables (present or absent, count and the bytes of every record held) and mode.
bool SameLeague(const League& a, const League& b) {
  if (a.mode != b.mode) return false;
  for (int n = 1; n <= slot::kCount; ++n) {
    const RecordTable* x = a.Slot(n);
    const RecordTable* y = b.Slot(n);
    if (!x || !y) {
      if (x != y) return false;
      continue;
    }
    if (x->GetCount() != y->GetCount()) return false;
    if (x->GetCount() == 0) continue;
    if (x->GetRecordSize() != y->GetRecordSize() ||
        std::memcmp(x->GetRecords(), y->GetRecords(),
                    static_cast<std::size_t>(x->GetCount()) * static_cast<std::size_t>(x->GetRecordSize())) != 0)
      return false;
  }
  return true;
}

// The one manager the inputs load into; it holds the default league between inputs.
LeagueManager& Working() {
  static const std::unique_ptr<Root> root = [] {
    auto r = std::make_unique<Root>(Paths());
    Serve(r->manager().db());
    RestoreLeague(r->manager().league(), Template());
    return r;
  }();
  return root->manager();
}

// One load: a refused load must leave every table as it was. While the league is still
// the default one (`pristine`) it is compared with the default league directly; after a
// load went through, with a snapshot taken before.
template <class Load>
void LoadOrKeep(League& l, bool& pristine, Load load) {
  std::vector<std::uint8_t> before;
  if (!pristine) before = AllBytes(l);
  if (load() == kDbOk) {
    pristine = false;
    return;
  }
  if (pristine ? !SameLeague(l, Template()) : AllBytes(l) != before) std::abort();
}

// Back to the default league when a load went through.
void PutBack(League& l, bool& pristine) {
  if (pristine) return;
  RestoreLeague(l, Template());
  if (!SameLeague(l, Template())) std::abort();
  pristine = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (platform::SetLogQuiet(true), true);
  (void)quiet;
  TheFiles().input = std::span<const std::uint8_t>(data, size);
  LeagueManager& m = Working();
  League& l = m.league();
  bool pristine = true;
  LoadOrKeep(l, pristine, [&] { return LoadRoster(l, m.db(), "In_GCH_Roster"); });
  LoadOrKeep(l, pristine, [&] { return LoadUsers(l, m.db(), "In_GCH_User"); });
  PutBack(l, pristine);
  LoadOrKeep(l, pristine, [&] { return m.LoadSeason("In_GCH_Season"); });
  PutBack(l, pristine);
  return 0;
}

#endif
