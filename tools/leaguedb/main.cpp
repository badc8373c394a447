// leaguedb: the league data tool.
//   compile <src.tsv> <out.dat>   TSV with a header row -> complemented database file
//   dump <file.dat>               database file -> TSV on standard output
//   validate <dir>                reads every database file the way the game does and
//                                 checks the league's rules; exit 1 on any problem
//   generate --seed N <dir>       writes the default league's sources
#include <cstdio>
#include <cstdlib>
#include <string>

#include "league_files.h"

namespace {
constexpr const char* kUsage =
    "usage: leaguedb compile <src.tsv> <out.dat>\n"
    "       leaguedb dump <file.dat>\n"
    "       leaguedb validate <dir>\n"
    "       leaguedb generate --seed N <dir>\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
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
  return Usage();
}
