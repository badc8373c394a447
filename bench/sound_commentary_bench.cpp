// The colour commentary's decisions on the default league: a section run through
// qSP_call with the commentary's questions answered by Decide, for a goal (section 20),
// a save (15) and the goalie and skater rank sections (52, 53), beside one
// League::SkaterRank walk of the same league.
// Goal: the skater section (up to nine rank questions) costs at most 12 walks, the
// others at most 1 walk each.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/data_files.h"
#include "core/event_catalogue.h"
#include "core/game_setup.h"
#include "core/qsp.h"
#include "league/league.h"
#include "league/league_database.h"
#include "league/match_start.h"
#include "league/path_resolver.h"
#include "league/record_table.h"
#include "sound/colour_commentary.h"

namespace {

// The default league with an exhibition of clubs 5 and 7 set up, the color.gam script
// loaded on a plain host and a context naming a skater and a goalie of the match.
struct Fixture {
  Fixture() : paths(core::DataFileLocator::DataRoot()), root(paths, nullptr, league::PerfCounterSeed()) {
    root.Create(setup, nullptr);
    std::string error;
    ok = league::SetupPlayedMatch(root, 5, 7, 20, true, error);
    if (!ok) return;
    league = root.GetLeague();
    // An exhibition keeps no season lines (nor the league's skater masters): each
    // dressed skater of the match gets one, so the rank questions walk them as a season
    // game's walk its lines, and the walk below is over the same lines.
    league::League& l = *root.GetLeague();
    auto* dressed = l.Get<league::GameSkaterTable>(league::slot::kGameSkaters);
    if (dressed && !l.Get<league::SkaterSeasonLineTable>(league::slot::kSkaterSeasonLines))
      l.CreateSlot(league::slot::kSkaterSeasonLines, league::SkaterSeasonLine::kTableId, dressed->GetCount());
    auto* season = l.Get<league::SkaterSeasonLineTable>(league::slot::kSkaterSeasonLines);
    if (dressed && season && season->GetCount() == 0) {
      for (const league::GameSkater& m : *dressed) {
        league::SkaterSeasonLine* line = season->AppendZeroed();
        if (!line) break;
        line->Set(league::SkaterSeasonLine::playerId, m.Get(league::GameSkater::playerId));
        line->Set(league::SkaterSeasonLine::gamesPlayed, 10);
      }
    }
    context.league = league;
    context.setup = &setup;
    context.game = {true, true, false, 3, 1, 0, 20, 20, 1, 30};
    // The first dressed skater and goalie of each side, by the match's game lines.
    auto* skaters = league->Get<league::SkaterGameLineTable>(league::slot::kSkaterGameLines);
    auto* goalies = league->Get<league::GoalieGameLineTable>(league::slot::kGoalieGameLines);
    skater = skaters && skaters->GetCount() ? skaters->GetRecord(0)->Get(league::SkaterGameLine::playerId) : 0;
    const int goalie =
        goalies && goalies->GetCount() ? goalies->GetRecord(0)->Get(league::GoalieGameLine::playerId) : 0;
    context.roster_ids[0][0] = skater;
    context.roster_ids[0][1] = goalie;
    context.param3 = 1;  // side 0's player byte: slot 1
    // A goal by the skater for the home side, and a save.
    const std::uint32_t words[] = {0x48, 3, 18, 30, 0, 0, 1, 0, 120, 1, static_cast<std::uint32_t>(skater)};
    for (std::size_t k = 0; k < std::size(words); ++k)
      for (int i = 0; i < 4; ++i) context.payload[k * 4 + i] = static_cast<std::uint8_t>(words[k] >> (8 * i));

    qSP_Callbacks host;
    host.MemAlloc = [](std::size_t n) { return std::malloc(n); };
    host.MemFree = [](void* p) { std::free(p); };
    std::string path;
    core::DataFileLocator::ResolvePath(sound::kColourScript, path);
    script_bytes = [&] {
      std::ifstream in(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    host.FileSize = [this](const char*) { return std::int64_t(script_bytes.size()); };
    host.FileLoadAt = [this](const char*, void* to, std::size_t capacity) {
      if (script_bytes.size() > capacity) return 0;
      std::memcpy(to, script_bytes.data(), script_bytes.size());
      return 1;
    };
    qSP_setup(host);
    // Remarks are collected and dropped: nothing speaks, so no remark is used up.
    qSP_sethandler(sound::kSpeechHandler, [](int, std::span<const std::uint8_t>) { return 0; });
    script = qSP_addscript(sound::kColourScript, [this](int, std::int32_t section, int condition, std::int32_t) {
      return static_cast<int>(sound::Decide(context, section, condition));
    });
    ok = script != 0 && skater != 0;
  }
  ~Fixture() { qSP_shutdown(); }

  core::GameSetup setup;
  league::RootPathResolver paths;
  league::LeagueDatabase root;
  const league::League* league = nullptr;
  sound::CommentaryContext context;
  std::string script_bytes;
  int script = 0;
  int skater = 0;
  bool ok = false;
};

Fixture& TheFixture() {
  static Fixture* f = [] {
    core::DataFileLocator::RecordProgramStart();
    return new Fixture();
  }();
  return *f;
}

void BM_SkaterRankWalk(benchmark::State& state) {
  Fixture& f = TheFixture();
  if (!f.ok) return state.SkipWithError("the default league or color.gam did not load");
  // A player with a season line: the rank walks every line of the league.
  auto* lines = f.league->Get<league::SkaterSeasonLineTable>(league::slot::kSkaterSeasonLines);
  if (!lines || lines->GetCount() == 0) return state.SkipWithError("the match has no skater season lines");
  const int player = lines->GetRecord(0)->Get(league::SkaterSeasonLine::playerId);
  for (auto _ : state) benchmark::DoNotOptimize(f.league->SkaterRank(player, 24));
  state.counters["lines"] = lines->GetCount();
}
BENCHMARK(BM_SkaterRankWalk);

void BM_Section(benchmark::State& state) {
  Fixture& f = TheFixture();
  if (!f.ok) return state.SkipWithError("the default league or color.gam did not load");
  const auto section = static_cast<std::int32_t>(state.range(0));
  f.context.type = section == 15 ? core::kEvtSave : core::kEvtColourTopic;
  for (auto _ : state) {
    f.context.ForgetLookups();  // as the commentary does before every call
    qSP_call(f.script, section, 0);
  }
}
BENCHMARK(BM_Section)->Arg(20)->Arg(15)->Arg(52)->Arg(53);

}  // namespace
