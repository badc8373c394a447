// Saves from outside: any bytes given as a roster save, the user-profile file or a
// season save either load (status 1) or leave every table of the league byte for
// byte as it was.
// Seeds: saves written by the league tests, or by leaguedb new-season.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "league/league_manager.h"
#include "league/saves.h"
#include "platform/log.h"

namespace {

using namespace league;

const std::filesystem::path& Folder() {
  static const std::filesystem::path dir = [] {
    std::random_device rd;
    auto p = std::filesystem::temp_directory_path() / ("glacier_fuzz_saves_" + std::to_string(rd()));
    std::filesystem::create_directories(p / "saves");
    std::filesystem::create_directories(p / "database");
    return p;
  }();
  return dir;
}

std::vector<std::uint8_t> AllBytes(League& l) {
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

void Write(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(Folder() / "saves" / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A league without database files (every table empty) and two teams of league 0.
void Prepare(LeagueManager& m) {
  m.NewLeague();
  League& l = m.league();
  for (int id : {0, 1}) l.Get<TeamTable>(slot::kTeams)->AppendZeroed()->Set(TeamRecord::teamId, id);
}

void Check(bool ok, std::vector<std::uint8_t>& before, League& l) {
  if (!ok && AllBytes(l) != before) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (platform::SetLogQuiet(true), true);
  (void)quiet;
  RootPathResolver paths(Folder().string());
  {
    LeagueManager m(paths);
    Prepare(m);
    Write("In_GCH_Roster", data, size);
    std::vector<std::uint8_t> before = AllBytes(m.league());
    Check(LoadRoster(m.league(), m.db(), "In_GCH_Roster") == kDbOk, before, m.league());
    Write("In_GCH_User", data, size);
    before = AllBytes(m.league());
    Check(LoadUsers(m.league(), m.db(), "In_GCH_User") == kDbOk, before, m.league());
  }
  {
    LeagueManager m(paths);
    Prepare(m);
    Write("In_GCH_Season", data, size);
    std::vector<std::uint8_t> before = AllBytes(m.league());
    Check(m.LoadSeason("In_GCH_Season") == kDbOk, before, m.league());
  }
  return 0;
}
