#pragma once
// The user's files under "saves\": user profiles, roster saves, season saves and
// settings saves, and their listing. Every load reads each section into a table of
// its own, checks the lot and only then swaps it in, so a refused file changes
// nothing; every save goes through the file layer's temporary file and rename, so a
// failed write leaves the previous save as it was.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/game_setup.h"
#include "league/db_file.h"
#include "league/league.h"

namespace league {

inline constexpr std::string_view kSeasonSuffix = "_GCH_Season";
inline constexpr std::string_view kPlayoffSuffix = "_GCH_Playoff";
inline constexpr std::string_view kTournamentSuffix = "_GCH_Tournament";
inline constexpr std::string_view kHead2HeadSuffix = "_GCH_Head2Head";
inline constexpr std::string_view kRosterSuffix = "_GCH_Roster";
inline constexpr std::string_view kUserSuffix = "_GCH_User";
inline constexpr std::string_view kSettingsSuffix = "_GCH_Settings";
inline constexpr std::string_view kUsersStatsName = "UsersStats";
inline constexpr std::size_t kMaxSaveNameLength = 20;   // a name to save under
inline constexpr std::size_t kMaxListedNameLength = 35; // a file name in the listing

// The season-save suffix of a game type (0-3); empty for any other.
std::string_view SaveSuffixForGameType(int gameType);

// A save's file name that passed its check: a name to save under is 1-20 of
// [A-Za-z0-9_] followed by its suffix; a listed name to load is a plain name of at
// most 35 bytes (no '/', '\' or NUL, not "." or "..") ending in the suffix, compared
// without regard to case (an empty suffix accepts any).
class SaveName {
 public:
  static std::optional<SaveName> ForSave(std::string_view name, std::string_view suffix);
  static std::optional<SaveName> ForLoad(std::string_view fileName, std::string_view suffix);
  const std::string& FileName() const { return file_; }
  // The name the file layer resolves: "saves\" and the file name.
  std::string DbName() const { return "saves\\" + file_; }

 private:
  explicit SaveName(std::string file) : file_(std::move(file)) {}
  std::string file_;
};

// One entry of the listing (44 bytes in the listing screens' memory).
struct SaveEntry {
  std::array<char, 36> name{};  // zero-terminated, suffix included
  std::uint32_t size = 0;       // bytes, saturated
  std::uint32_t kind = 0;       // listing kind code
};
// Listing kinds: 0 head-to-head, 1 tournament, 2 playoff, 3 season, 4 roster, 5 user
// profiles, 6 settings; 8 the four season kinds (season, playoff, tournament,
// head-to-head); 7 or any other value every file (code 0). Only regular files are
// listed, never a name over 35 bytes or a ".tmp" leftover; each group is sorted
// without regard to case. Writes at most out.size() and returns how many it wrote.
int ListSaves(const PathResolver& paths, std::span<SaveEntry> out, int listingKind);
// Makes "saves" under the writable root (owner-only) when it is missing.
bool EnsureSavesFolder(const PathResolver& paths);

// The tables a roster or season save brings: its slot sections and its players.
struct SavedTables {
  const LineSlotTable* skaterLines = nullptr;
  const LineSlotTable* goalieLines = nullptr;
  const RosterSlotTable* skaterRoster = nullptr;
  const RosterSlotTable* goalieRoster = nullptr;
  const SkaterTable* skaters = nullptr;  // the file's players
  const GoalieTable* goalies = nullptr;
  bool duplicatesAllowed = false;  // a season of a team against itself
  bool team60Allowed = false;
};
// 1 when the tables keep the limits a loaded save must keep, else 11 with the first
// fault in `why`: created players flagged and in their id ranges (duplicates
// 3500-3599/3600-3649 where allowed), no id twice, slots naming existing teams, and
// every team with slots dressing 18-27 skaters and 2-3 goalies who exist in the
// league's database players or the file.
int CheckSavedTables(const League& league, const SavedTables& t, std::string* why = nullptr);

// Every refused load says so in one log line naming the file and the reason
// ("League save <file> not loaded: <reason>"); returns the status. A file that cannot
// be opened is logged by the file layer instead.
int RefuseLoad(std::string_view fileName, int status, std::string_view reason);
// Reads the save's next sections in order, numbered from `firstNumber` for the
// reason: 1, or the first section's failure (8 the file ends inside it, 11 it
// overflows) with the reason in `why`.
int ReadSaveSections(DbFile& db, std::span<const std::unique_ptr<RecordTable>> sections, int firstNumber,
                     std::string* why);

int WriteSettingsSave(DbFile& db, std::string_view name, std::span<const std::int32_t, kSettingsWords> words);
// The settings save of the game options record: its settings image, one line.
int WriteSettingsSave(DbFile& db, std::string_view name, const core::GameSetup& setup);
// fileName is a listed name (the shell passes "UsersStats_GCH_User"). A file that is
// there but cannot be read (damaged or cut short) is moved aside to the first free of
// "<file>.bad", ".bad1", ".bad2" ... before anything can write over it, and a notice
// for the player is kept (TakeDamagedSaveNotice).
int LoadUsers(League& league, DbFile& db, std::string_view fileName);
int SaveUsers(League& league, DbFile& db, std::string_view name);
// Moves a damaged save at `path` aside as above, logging where it went; the new path,
// or empty when it could not be moved (then it is logged why).
std::string MoveDamagedSaveAside(const std::string& path, std::string_view why);
// The file name a damaged save was moved to since the last call, for the front end to
// tell the player; empty when none was. Taking it clears it.
std::string TakeDamagedSaveNotice();
// Mode 1 only (else 12).
int SaveRoster(League& league, DbFile& db, std::string_view name);
int LoadRoster(League& league, DbFile& db, std::string_view fileName);
// The players, teams, coaches and slots of the database files again (every file read
// before any table changes); the created players are gone afterwards.
int ReloadDatabaseRosters(League& league, DbFile& db);
// A season in progress (game type 0-3): 13 sections.
int SaveSeason(League& league, DbFile& db, std::string_view name);

}  // namespace league
