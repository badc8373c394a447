// leaguedb: the league data tool.
//   compile <src.tsv> <out.dat>   TSV with a header row -> complemented database file
//   dump <file>                   database file or save (by suffix) -> TSV on standard output
//   validate <dir>                reads every database file the way the game does and
//                                 checks the league's rules; exit 1 on any problem
//   generate --seed N <dir>       writes the default league's sources
//   gen-schedule --games N --seed S [--league L] <dir>
//                                 prints the season schedule of league L's 28 teams
//   new-season --games N --seed S <database-dir> <saves-dir> <name>
//                                 starts a season of league 0 and saves it by name
//   sim-game --away A --home H [--seed N] [game options] <database-dir>
//                                 quick-simulates one exhibition and prints its box score
//   sim-season --games N --series S [--seed N] [game options] [--progress] <database-dir>
//                                 quick-simulates a season of league 0 and its playoffs
//   team-colours <team_texts.tsv> [<out>]
//                                 the back-name colour of every team's four jerseys
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/random.h"
#include "league_files.h"

namespace {
constexpr const char* kUsage =
    "usage: leaguedb compile <src.tsv> <out.dat>\n"
    "       leaguedb dump <file.dat or save>\n"
    "       leaguedb validate <dir>\n"
    "       leaguedb generate --seed N <dir>\n"
    "       leaguedb gen-schedule --games N --seed S [--league L] <database-dir>\n"
    "       leaguedb new-season --games N --seed S <database-dir> <saves-dir> <name>\n"
    "       leaguedb sim-game --away A --home H [--seed N] [--period-minutes 5|10|15|20]\n"
    "                [--difficulty 0-2] [--penalties 0-2] [--fighting 0|1] [--injuries 0|1]\n"
    "                [--line-change 0|1] <database-dir>\n"
    "       leaguedb sim-season --games N --series 0|1|3|5|7 [--seed N] [the options of sim-game]\n"
    "                [--progress] <database-dir>\n"
    "       leaguedb team-colours <team_texts.tsv> [<out>]\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}
// gen-schedule's options in any order, then the database folder.
int GenScheduleCommand(int argc, char** argv) {
  long games = 0, league = 0;
  unsigned long seed = 0;
  bool haveSeed = false, haveGames = false;
  const char* dir = nullptr;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    char* end = nullptr;
    if ((arg == "--games" || arg == "--seed" || arg == "--league") && i + 1 < argc) {
      const char* value = argv[++i];
      errno = 0;
      if (arg == "--seed") {
        seed = std::strtoul(value, &end, 10);
        haveSeed = true;
      } else {
        (arg == "--games" ? games : league) = std::strtol(value, &end, 10);
      }
      if (errno != 0 || *end != '\0' || *value == '\0' || (*value == '-' && arg == "--seed") ||
          seed > 0xFFFFFFFFul)
        return Usage();
      haveGames = haveGames || arg == "--games";
    } else if (!dir && !arg.empty() && arg[0] != '-') {
      dir = argv[i];
    } else {
      return Usage();
    }
  }
  if (!dir || !haveGames || !haveSeed || league < 0 || league > 31 || games < -1000 || games > 1000) return Usage();
  return leaguedb::GenSchedule(static_cast<int>(games), static_cast<unsigned>(seed), static_cast<int>(league), dir);
}

// A whole decimal number in [low, high], or false.
bool ParseNumber(const char* text, long low, long high, long& out) {
  if (!text || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

// sim-game's options (and sim-season's) in any order, then the database folder.
int SimCommand(int argc, char** argv, bool season) {
  leaguedb::SimSeasonOptions so;
  leaguedb::SimGameOptions& o = so.game;
  o.seed = core::ReadPerfCounterLow();  // a fresh game unless a seed is asked for
  bool haveAway = false, haveHome = false, haveGames = false, haveSeries = false;
  const char* dir = nullptr;
  struct Option {
    const char* name;
    long low, high;
    int* value;
  };
  const Option options[] = {{"--away", 0, 255, &o.away},
                            {"--home", 0, 255, &o.home},
                            {"--period-minutes", 5, 20, &o.periodMinutes},
                            {"--difficulty", 0, 2, &o.difficulty},
                            {"--penalties", 0, 2, &o.penalties},
                            {"--fighting", 0, 1, &o.fighting},
                            {"--injuries", 0, 1, &o.injuries},
                            {"--line-change", 0, 1, &o.lineChange}};
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    long v = 0;
    if (arg == "--seed") {
      if (i + 1 >= argc || !ParseNumber(argv[++i], 0, 0xFFFFFFFFl, v)) return Usage();
      o.seed = static_cast<unsigned>(v);
      continue;
    }
    if (season && arg == "--progress") {
      so.progress = true;
      continue;
    }
    if (season && (arg == "--games" || arg == "--series")) {
      const bool games = arg == "--games";
      if (i + 1 >= argc || !ParseNumber(argv[++i], games ? 2 : 0, games ? 100 : 7, v)) return Usage();
      if (!games && v % 2 == 0 && v != 0) {
        std::fprintf(stderr, "--series takes 0 (no playoffs), 1, 3, 5 or 7\n");
        return Usage();
      }
      (games ? so.games : so.series) = static_cast<int>(v);
      (games ? haveGames : haveSeries) = true;
      continue;
    }
    const Option* match = nullptr;
    for (const Option& option : options)
      if (arg == option.name && !(season && (option.value == &o.away || option.value == &o.home))) match = &option;
    if (match) {
      if (i + 1 >= argc || !ParseNumber(argv[++i], match->low, match->high, v)) return Usage();
      *match->value = static_cast<int>(v);
      haveAway = haveAway || match->value == &o.away;
      haveHome = haveHome || match->value == &o.home;
    } else if (!dir && !arg.empty() && arg[0] != '-') {
      dir = argv[i];
    } else {
      return Usage();
    }
  }
  if (!dir || o.periodMinutes % 5 != 0) return Usage();
  if (season) {
    if (!haveGames || !haveSeries || so.games % 2 != 0) return Usage();
    return leaguedb::SimSeason(so, dir);
  }
  if (!haveAway || !haveHome) return Usage();
  return leaguedb::SimGame(o, dir);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "compile" && argc == 4) return leaguedb::Compile(argv[2], argv[3]);
  if (command == "dump" && argc == 3) return leaguedb::Dump(argv[2]);
  if (command == "validate" && argc == 3) return leaguedb::Validate(argv[2]);
  if (command == "generate" && argc == 5 && std::string(argv[2]) == "--seed")
    return leaguedb::Generate(static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)), argv[4]);
  if (command == "gen-schedule") return GenScheduleCommand(argc, argv);
  if (command == "sim-game") return SimCommand(argc, argv, false);
  if (command == "sim-season") return SimCommand(argc, argv, true);
  if (command == "team-colours" && (argc == 3 || argc == 4))
    return leaguedb::TeamColours(argv[2], argc == 4 ? argv[3] : "");
  if (command == "new-season" && argc == 9 && std::string(argv[2]) == "--games" && std::string(argv[4]) == "--seed") {
    char* end = nullptr;
    const long games = std::strtol(argv[3], &end, 10);
    if (*end != '\0' || games < 2 || games > 100) return Usage();
    const unsigned long seed = std::strtoul(argv[5], &end, 10);
    if (*end != '\0' || seed > 0xFFFFFFFFul) return Usage();
    return leaguedb::NewSeason(static_cast<int>(games), static_cast<unsigned>(seed), argv[6], argv[7], argv[8]);
  }
  return Usage();
}
