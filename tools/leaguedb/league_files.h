#pragma once
// What the data tool knows of the league's files: the layout behind each file name,
// its text header, and reading and writing through the game's own DbFile.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "league/db_file.h"
#include "league/league.h"

namespace leaguedb {

// Resolves every league name to <dir>/<base name>, so the tool works on any folder.
class FolderResolver : public league::PathResolver {
 public:
  explicit FolderResolver(std::string dir) : dir_(std::move(dir)) {}
  std::string Resolve(std::string_view name) const override;

 private:
  std::string dir_;
};

// The database file entry for a path such as "x/skaters.tsv" or "skaters.dat".
const league::DatabaseFile* FileForPath(std::string_view path);
// The header row of a layout: the names of its line fields joined by TAB.
std::string HeaderRow(const league::RecordLayout& layout);
// Splits text into lines (LF or CR LF).
std::vector<std::string_view> SplitLines(std::string_view text);
bool ReadText(const std::string& path, std::string& out);
bool WriteText(const std::string& path, std::string_view text);

int Compile(const std::string& src, const std::string& out);
int Dump(const std::string& file);
int Validate(const std::string& dir);
int Generate(unsigned seed, const std::string& dir);
// Prints the season schedule the game generates for league L's 28 teams (by
// ascending id) as sched.dat's TSV source.
int GenSchedule(int games, unsigned seed, int leagueId, const std::string& dir);
// Builds the league from the database folder, starts a regular season of league 0's
// 28 teams and writes it as <saves>/<name>_GCH_Season.
int NewSeason(int games, unsigned seed, const std::string& databaseDir, const std::string& savesDir,
              const std::string& name);

// The options of sim-game: the two clubs and the game options it plays with.
struct SimGameOptions {
  int away = -1, home = -1;
  unsigned seed = 0;
  int periodMinutes = 5;
  int difficulty = 1, penalties = 2, fighting = 1, injuries = 0, lineChange = 0;
};
// Builds the league from the database folder and quick-simulates one exhibition of
// the two clubs (the away team first), then prints its box score. The same seed prints
// the same bytes; nothing is written.
int SimGame(const SimGameOptions& options, const std::string& databaseDir);

// League 0's clubs in team-table order: the first 28 ids into list (the user mask,
// word 32, stays 0); returns how many the league has.
int League0Clubs(const league::League& league, std::array<std::int32_t, 33>& list);

// The options of sim-season: the season's games, the playoff series (0: none), the
// game options of sim-game, and whether the running scores go to stderr.
struct SimSeasonOptions {
  int games = 82;
  int series = 0;
  bool progress = false;
  SimGameOptions game;
};
// Through the database root: a new league, a regular season of league 0's 28 clubs
// played out, then the playoffs round by round; prints the standings, the rounds, the
// champion and the games simulated. The same seed prints the same bytes; the saves go
// to a private temporary folder removed on exit.
int SimSeason(const SimSeasonOptions& options, const std::string& databaseDir);

// Reads the teams' texts and writes, per team, its id and the back-name colours of its
// four jerseys (RRGGBB) to outPath, or to stdout when it is empty.
int TeamColours(const std::string& textsPath, const std::string& outPath);

}  // namespace leaguedb
