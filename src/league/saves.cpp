// User profiles, roster saves, season saves and settings saves under "saves\".
#include "league/saves.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "league/season_tables.h"
#include "platform/log.h"

namespace league {

// Game types and listing kinds number the competitions in opposite order: a season is type 0 here
// but kind 3 in ListSaves, a head-to-head type 3 but kind 0. The empty view for other types is
// what makes SaveSeason refuse with kDbWrongMode.
std::string_view SaveSuffixForGameType(int gameType) {
  switch (gameType) {
    case 0: return kSeasonSuffix;
    case 1: return kPlayoffSuffix;
    case 2: return kTournamentSuffix;
    case 3: return kHead2HeadSuffix;
    default: return {};
  }
}

namespace {

// Folds ASCII letters alone, whatever the locale; other bytes compare as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  // This test must come first: the sizes are unsigned, so a shorter name would wrap the
  // subtraction below.
  if (s.size() < suffix.size()) return false;
  const std::string_view tail = s.substr(s.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (Lower(tail[i]) != Lower(suffix[i])) return false;
  return true;
}

// The explicit length 3 puts the NUL into the search set, which a view made from the bare literal
// would drop. The length limit also serves ListSaves, whose 36-byte name field needs room for a
// terminating zero.
bool IsPlainListedName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxListedNameLength && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace

// The character check covers the name alone; the suffix is appended as given. The limits fit
// together: 20 characters plus the 15 of "_GCH_Tournament", the longest suffix, make 35, the most
// a listed name may have.
std::optional<SaveName> SaveName::ForSave(std::string_view name, std::string_view suffix) {
  if (name.empty() || name.size() > kMaxSaveNameLength) return std::nullopt;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return std::nullopt;
  return SaveName(std::string(name) + std::string(suffix));
}

// Keeps the letter case it is given, because the name must open the very file that was listed.
std::optional<SaveName> SaveName::ForLoad(std::string_view fileName, std::string_view suffix) {
  if (!IsPlainListedName(fileName) || !EndsWithNoCase(fileName, suffix)) return std::nullopt;
  return SaveName(std::string(fileName));
}

bool EnsureSavesFolder(const PathResolver& paths) {
  const std::string dir = paths.Resolve("saves");
  if (dir.empty()) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  if (!std::filesystem::create_directories(dir, ec)) return false;
  // Reached for a folder made here; one that was already there keeps its permissions. A failure to
  // set them leaves the result true, since the folder exists by then.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  return true;
}

// Works in three steps: collect the folder's file names, sort them once, then walk the sorted list
// once per group. That gives group order first and name order within a group.
int ListSaves(const PathResolver& paths, std::span<SaveEntry> out, int listingKind) {
  struct Group {
    std::string_view suffix;  // empty: every file
    std::uint32_t code;
  };
  std::vector<Group> groups;
  switch (listingKind) {
    case 0: groups = {{kHead2HeadSuffix, 0}}; break;
    case 1: groups = {{kTournamentSuffix, 1}}; break;
    case 2: groups = {{kPlayoffSuffix, 2}}; break;
    case 3: groups = {{kSeasonSuffix, 3}}; break;
    case 4: groups = {{kRosterSuffix, 4}}; break;
    case 5: groups = {{kUserSuffix, 5}}; break;
    case 6: groups = {{kSettingsSuffix, 6}}; break;
    // A mixed listing keeps each group's own code, so a caller can tell a season entry (3) from a
    // tournament entry (1).
    case 8: groups = {{kSeasonSuffix, 3}, {kPlayoffSuffix, 2}, {kTournamentSuffix, 1}, {kHead2HeadSuffix, 0}}; break;
    // The empty suffix lets every collected file through. Code 0 is also the head-to-head code, so
    // in this listing it says nothing about the file's type.
    default: groups = {{{}, 0}}; break;
  }
  const std::string dir = paths.Resolve("saves");
  std::error_code ec;
  struct Found {
    std::string name;
    std::uint32_t size;
  };
  std::vector<Found> files;
  if (!dir.empty())
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      // A separate error code per file: trouble with one file must not end the scan, which stops
      // as soon as `ec` is set.
      std::error_code e2;
      // symlink_status looks at the entry itself, so a link is skipped even when it leads to a
      // regular file.
      if (it->symlink_status(e2).type() != std::filesystem::file_type::regular) continue;
      const std::string name = it->path().filename().string();
      if (!IsPlainListedName(name) || EndsWithNoCase(name, ".tmp")) continue;
      // A size that cannot be read is listed as 0, and one past 32 bits as 4294967295 rather than
      // its low bits, so a 5 GB file does not look like a 1 GB one.
      const std::uintmax_t size = it->file_size(e2);
      files.push_back({name, static_cast<std::uint32_t>(std::min<std::uintmax_t>(
                                 e2 ? 0 : size, std::numeric_limits<std::uint32_t>::max()))});
    }
  // Names equal but for case, such as "Cup" and "cup", fall through to a plain byte comparison, so
  // the result does not depend on the order in which the folder was read.
  std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) {
    const auto less = [](char x, char y) { return Lower(x) < Lower(y); };
    if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), less)) return true;
    if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(), a.name.end(), less)) return false;
    return a.name < b.name;
  });
  std::size_t n = 0;
  for (const Group& g : groups)
    for (const Found& f : files) {
      // Tested before each write, so an empty span gives 0 and a full one drops the rest; in
      // listing 8 the head-to-head saves are the first to be cut.
      if (n >= out.size()) return static_cast<int>(n);
      if (!g.suffix.empty() && !EndsWithNoCase(f.name, g.suffix)) continue;
      SaveEntry& e = out[n++];
      // The reset zeroes the name field, and with at most 35 bytes copied into 36 the last byte
      // stays zero as the terminator.
      e = SaveEntry{};
      std::memcpy(e.name.data(), f.name.data(), f.name.size());
      e.size = f.size;
      e.kind = g.code;
    }
  return static_cast<int>(n);
}

namespace {

// Keeps nine characters at most: "Champions1" is stored as "Champions". Without a season header
// nothing is stored.
void StoreSaveName(League& league, std::string_view name) {
  if (SeasonHeader* h = league.GetSeasonHeader()) h->SetText(SeasonHeader::saveName, name.substr(0, 9));
}

// The cast is not checked at run time: T must be the table type that was built for that section.
template <class T>
T* As(const std::unique_ptr<RecordTable>& t) {
  return static_cast<T*>(t.get());
}

}  // namespace

// Changes neither the league nor the loaded tables, which lets LoadRoster call it before its first
// swap. It settles which ids the file may use, then who may stand in a line, then counts each
// team's dressed players.
int CheckSavedTables(const League& league, const SavedTables& t, std::string* why) {
  // Every fault gives the same status; the text in `why`, if the caller wants it, tells them
  // apart.
  const auto refuse = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return kDbTableFull;
  };
  // The player tables may be null and are then skipped, but the four slot tables are dereferenced
  // below without another test.
  if (!t.skaterLines || !t.goalieLines || !t.skaterRoster || !t.goalieRoster)
    return refuse("a slot section is missing");
  // The file's players: flagged, in range and each id once. Player ids are 12 bits
  // wide and team ids 6, so each question below is one bit.
  using PlayerBits = std::bitset<4096>;
  PlayerBits ids;
  const auto* dbSkaters = league.Get<SkaterTable>(slot::kSkaters);
  const auto* dbGoalies = league.Get<GoalieTable>(slot::kGoalies);
  // Accepts an id in one of two ways: the created flag with the id in lo..hi, or flag46 with the
  // id in dupLo..dupHi when duplicates are allowed. A created skater 3650 passes the first time
  // and is refused the second, as its bit is set by then. One set serves skaters and goalies.
  auto fileOk = [&](int id, bool created, bool duplicate, int lo, int hi, int dupLo, int dupHi) {
    const bool asCreated = created && id >= lo && id <= hi;
    const bool asDuplicate = t.duplicatesAllowed && duplicate && id >= dupLo && id <= dupHi;
    if (!(asCreated || asDuplicate) || ids.test(static_cast<std::size_t>(id))) return false;
    ids.set(static_cast<std::size_t>(id));
    return true;
  };
  const auto badPlayer = [&](const char* kind, int id) {
    return refuse(std::string(kind) + " " + std::to_string(id) +
                  " is not a created player of its range, or is listed twice");
  };
  if (t.skaters)
    for (const SkaterRecord& s : *t.skaters)
      if (!fileOk(s.Get(SkaterRecord::playerId), s.Get(SkaterRecord::created), s.Get(SkaterRecord::flag46), 3650, 3799,
                  3500, 3599))
        return badPlayer("skater", s.Get(SkaterRecord::playerId));
  if (t.goalies)
    for (const GoalieRecord& g : *t.goalies)
      if (!fileOk(g.Get(GoalieRecord::playerId), g.Get(GoalieRecord::created), g.Get(GoalieRecord::flag46), 3900, 3949,
                  3600, 3649))
        return badPlayer("goalie", g.Get(GoalieRecord::playerId));
  // A database player with a file player's id would be named twice.
  if (dbSkaters)
    for (const SkaterRecord& s : *dbSkaters)
      if (!s.Get(SkaterRecord::created) && !s.Get(SkaterRecord::flag46) &&
          ids.test(static_cast<std::size_t>(s.Get(SkaterRecord::playerId))))
        return badPlayer("skater", s.Get(SkaterRecord::playerId));
  // Records in memory that carry either flag are passed over, as in the skater loop: LoadRoster
  // removes the created ones before it appends the file's players, so an id shared with them is no
  // clash.
  if (dbGoalies)
    for (const GoalieRecord& g : *dbGoalies)
      if (!g.Get(GoalieRecord::created) && !g.Get(GoalieRecord::flag46) &&
          ids.test(static_cast<std::size_t>(g.Get(GoalieRecord::playerId))))
        return badPlayer("goalie", g.Get(GoalieRecord::playerId));

  // Who may stand in a line: a file player, or a database player that the file's
  // players do not replace (the first record of an id decides, as a look-up finds it).
  struct Dressable {
    // `listed` holds the file's ids, `plain` the database ids whose first record carries neither
    // flag. An id in either set may dress.
    PlayerBits listed, plain;
  } skaterOk, goalieOk;
  const auto markFile = [](auto* table, auto idField, Dressable& d) {
    if (table)
      for (const auto& r : *table) d.listed.set(static_cast<std::size_t>(r.Get(idField)));
  };
  const auto markDatabase = [](auto* table, auto idField, auto createdField, auto flagField, Dressable& d) {
    if (!table) return;
    // Remembers every id met, flagged or not. If a created record 3700 comes before a plain record
    // 3700, the plain one is skipped and the id stays out of `plain`.
    PlayerBits first;
    for (const auto& r : *table) {
      const auto id = static_cast<std::size_t>(r.Get(idField));
      if (first.test(id)) continue;
      first.set(id);
      if (!r.Get(createdField) && !r.Get(flagField)) d.plain.set(id);
    }
  };
  markFile(t.skaters, SkaterRecord::playerId, skaterOk);
  markFile(t.goalies, GoalieRecord::playerId, goalieOk);
  markDatabase(dbSkaters, SkaterRecord::playerId, SkaterRecord::created, SkaterRecord::flag46, skaterOk);
  markDatabase(dbGoalies, GoalieRecord::playerId, GoalieRecord::created, GoalieRecord::flag46, goalieOk);
  std::bitset<64> teamIds;
  if (const auto* teams = league.Get<TeamTable>(slot::kTeams))
    for (const TeamRecord& team : *teams) teamIds.set(static_cast<std::size_t>(team.Get(TeamRecord::teamId)));
  // Team 60 then passes without a record in the team table.
  if (t.team60Allowed) teamIds.set(60);
  const auto badTeam = [&](int team) {
    return refuse("a slot names team " + std::to_string(team) + ", which does not exist");
  };
  for (const RosterSlotTable* r : {t.skaterRoster, t.goalieRoster})
    for (const RosterSlot& s : *r)
      if (!teamIds.test(static_cast<std::size_t>(s.Get(RosterSlot::teamId)))) return badTeam(s.Get(RosterSlot::teamId));
  // Each team's dressed players: line slots below 100 naming a player who may stand
  // there, each player counted once per team.
  std::bitset<64> withLines;
  // The first index is the `goalie` bool of the loops below: 0 for skaters, 1 for goalies.
  std::array<std::array<int, 64>, 2> dressed{};
  for (bool goalie : {false, true}) {
    const Dressable& ok = goalie ? goalieOk : skaterOk;
    std::vector<PlayerBits> seen(64);
    for (const LineSlot& s : *(goalie ? t.goalieLines : t.skaterLines)) {
      const auto team = static_cast<std::size_t>(s.Get(LineSlot::teamId));
      if (!teamIds.test(team)) return badTeam(s.Get(LineSlot::teamId));
      // Marked before the player is judged, so a team whose slots all fail the next test still has
      // lines; it ends with 0 dressed and is refused.
      withLines.set(team);
      const auto p = static_cast<std::size_t>(s.Get(LineSlot::playerId));
      // When slots 3, 17 and 104 name the same skater of a team, slot 3 counts, 17 finds the bit
      // set and 104 is out of range: one dressed player, not three. Such slots are skipped, not
      // refused.
      if (s.Get(LineSlot::lineSlot) >= 100 || seen[team].test(p) || !(ok.listed.test(p) || ok.plain.test(p))) continue;
      seen[team].set(p);
      ++dressed[goalie][team];
    }
  }
  // A team without a line slot in either table is not judged. For the others the limits include
  // both ends: 18 and 27 skaters pass, 17 and 28 do not.
  for (std::size_t team = 0; team < withLines.size(); ++team) {
    if (!withLines.test(team)) continue;
    for (bool goalie : {false, true}) {
      const int n = dressed[goalie][team];
      const bool ok = goalie ? n >= 2 && n <= 3 : n >= 18 && n <= 27;
      if (!ok)
        return refuse("team " + std::to_string(team) + " dresses " + std::to_string(n) +
                      (goalie ? " goalies, not 2 to 3" : " skaters, not 18 to 27"));
    }
  }
  return kDbOk;
}

int RefuseLoad(std::string_view fileName, int status, std::string_view reason) {
  // A view need not end in a zero, so each is printed with its length.
  platform::LogF("League save %.*s not loaded: %.*s", static_cast<int>(fileName.size()), fileName.data(),
                 static_cast<int>(reason.size()), reason.data());
  return status;
}

// Stops at the first section that fails and leaves the file open; closing it is up to the caller.
// `why` must not be null and is written for the two statuses below; another failure leaves it as
// it was.
int ReadSaveSections(DbFile& db, std::span<const std::unique_ptr<RecordTable>> sections, int firstNumber,
                     std::string* why) {
  int number = firstNumber;
  for (const std::unique_ptr<RecordTable>& t : sections) {
    const int status = db.ReadSection(*t);
    if (status == kDbEndOfData) *why = "the file ends inside section " + std::to_string(number);
    if (status == kDbTableFull)
      *why = "section " + std::to_string(number) + " holds more than " + std::to_string(t->GetCapacity()) + " records";
    if (status != kDbOk) return status;
    ++number;
  }
  return kDbOk;
}

int WriteSettingsSave(DbFile& db, std::string_view name, std::span<const std::int32_t, kSettingsWords> words) {
  const std::optional<SaveName> file = SaveName::ForSave(name, kSettingsSuffix);
  if (!file) return kDbBadArguments;
  int status = db.OpenDbFile(0, 1, DbFileKind::kSettingsSave, file->DbName());
  if (status != kDbOk) return status;
  status = db.WriteSettings(words);
  // The file is closed even after a failed write, and the first failure is the one reported. A
  // close that fails after a good write fails the save too.
  const int closed = db.CloseDbFile();
  return status != kDbOk ? status : closed;
}

// The overload below hands its image on as a span of exactly kSettingsWords, so a change in the
// image's length has to stop the build here.
static_assert(core::kSettingsImageWords == static_cast<std::size_t>(kSettingsWords));

int WriteSettingsSave(DbFile& db, std::string_view name, const core::GameSetup& setup) {
  std::array<std::int32_t, kSettingsWords> words{};
  core::WriteSettingsImage(setup, words);
  return WriteSettingsSave(db, name, words);
}

namespace {

std::mutex g_notice_lock;
// Holds one name: a second damaged save before the notice is taken replaces the first. Both
// functions that touch it hold g_notice_lock.
std::string g_damaged_notice;

}  // namespace

std::string MoveDamagedSaveAside(const std::string& path, std::string_view why) {
  constexpr int kMaxBadFiles = 1000;
  std::error_code ec;
  for (int n = 0; n < kMaxBadFiles; ++n) {
    // Tries ".bad", then ".bad1" up to ".bad999".
    const std::string bad = path + (n == 0 ? std::string(".bad") : ".bad" + std::to_string(n));
    // Taken names are skipped because a rename can replace an existing file, which would destroy
    // an earlier damaged copy. symlink_status counts a link as taken even when its target is gone.
    if (std::filesystem::exists(std::filesystem::symlink_status(bad, ec))) continue;
    std::filesystem::rename(path, bad, ec);
    // A failed rename ends the attempt; a higher number is tried only when a name is taken.
    if (ec) {
      platform::LogF("League save %s is damaged (%.*s) and cannot be moved aside: %s", path.c_str(),
                     static_cast<int>(why.size()), why.data(), ec.message().c_str());
      return {};
    }
    platform::LogF("League save %s is damaged (%.*s); kept as %s", path.c_str(), static_cast<int>(why.size()),
                   why.data(), bad.c_str());
    // Reached once the file has moved. The notice gets the bare file name, the caller the full
    // path.
    const std::string name = std::filesystem::path(bad).filename().string();
    std::lock_guard lock(g_notice_lock);
    g_damaged_notice = name;
    return bad;
  }
  platform::LogF("League save %s is damaged (%.*s) and stays where it is: .bad to .bad%d all exist", path.c_str(),
                 static_cast<int>(why.size()), why.data(), kMaxBadFiles - 1);
  return {};
}

std::string TakeDamagedSaveNotice() {
  std::lock_guard lock(g_notice_lock);
  // Reading and clearing happen under one lock, so a notice set by another thread cannot be lost
  // between them.
  return std::exchange(g_damaged_notice, std::string());
}

int LoadUsers(League& league, DbFile& db, std::string_view fileName) {
  const std::optional<SaveName> file = SaveName::ForLoad(fileName, kUserSuffix);
  if (!file) return RefuseLoad(fileName, kDbBadArguments, "not a user profiles file name");
  int status = db.OpenDbFile(0, 0, DbFileKind::kUserProfiles, file->DbName());
  if (status != kDbOk) return status;  // the file layer logged why
  std::unique_ptr<RecordTable> users[1] = {NewTableForId(UserProfile::kTableId, capacity::kUserProfiles)};
  std::string why;
  status = ReadSaveSections(db, users, 1, &why);
  // Asked while the file is still open, and only when the section was read whole.
  const bool trailing = status == kDbOk && !db.AtEndOfData();
  // Closed before `damaged` can rename it, which some systems refuse for an open file.
  db.CloseDbFile();
  // A damaged file is refused and moved aside, so the next save cannot write over it.
  const auto damaged = [&](int refused, const std::string& reason) {
    RefuseLoad(fileName, refused, reason);
    // LastPath is relied on to name this file: nothing else has been opened on `db` in between.
    MoveDamagedSaveAside(db.LastPath(), reason);
    return refused;
  };
  if (status != kDbOk) return damaged(status, why);
  if (trailing) return damaged(kDbTableFull, "bytes follow the last section");
  for (const UserProfile& u : *As<UserProfileTable>(users[0])) {
    const FieldDesc& f = UserProfile::Describe(UserProfile::userName);
    // The search stays within the field's width. A name that fills its field without a zero would
    // send a reader of C text past the end.
    if (!std::memchr(u.bytes + f.at, 0, f.width)) return damaged(kDbTableFull, "a user name has no end");
  }
  // The league's table changes at this last step alone; every refusal above leaves it in place.
  league.SetSlot(slot::kUserProfiles, std::move(users[0]));
  return kDbOk;
}

int SaveUsers(League& league, DbFile& db, std::string_view name) {
  const std::optional<SaveName> file = SaveName::ForSave(name, kUserSuffix);
  const RecordTable* users = league.Slot(slot::kUserProfiles);
  if (!file) return kDbBadArguments;
  if (!users) return kDbAbsent;
  int status = db.OpenDbFile(0, 1, DbFileKind::kUserProfiles, file->DbName());
  if (status != kDbOk) return status;
  status = db.WriteTable(*users);
  const int closed = db.CloseDbFile();
  return status != kDbOk ? status : closed;
}

namespace {

// This is the order of the first five sections in a roster file. SaveRoster writes by it and
// LoadRoster puts its sections 0 to 4 back by it, so both must change together, and files already
// saved would no longer fit.
constexpr int kRosterSlots[] = {slot::kSkaterLineSlots, slot::kGoalieLineSlots, slot::kSkaterRosterSlots,
                                slot::kGoalieRosterSlots, slot::kCoaches};

}  // namespace

int SaveRoster(League& league, DbFile& db, std::string_view name) {
  if (league.mode != LeagueMode::kDatabaseLoaded) return kDbWrongMode;
  const std::optional<SaveName> file = SaveName::ForSave(name, kRosterSuffix);
  if (!file) return kDbBadArguments;
  auto* skaters = league.Get<SkaterTable>(slot::kSkaters);
  auto* goalies = league.Get<GoalieTable>(slot::kGoalies);
  // All tables are looked for before the file is opened, so a missing one cannot leave a
  // half-written save.
  for (int n : kRosterSlots)
    if (!league.Slot(n)) return kDbAbsent;
  if (!skaters || !goalies) return kDbAbsent;
  int status = db.OpenDbFile(0, 1, DbFileKind::kRosterSave, file->DbName());
  if (status != kDbOk) return status;
  // After a failure the remaining writes are skipped, but control still reaches the close.
  for (int n : kRosterSlots)
    if (status == kDbOk) status = db.WriteTable(*league.Slot(n));
  if (status == kDbOk) status = db.WriteCreatedSkaters(*skaters);
  if (status == kDbOk) status = db.WriteCreatedGoalies(*goalies);
  const int closed = db.CloseDbFile();
  if (status == kDbOk) status = closed;
  // Stored once the file is complete. SaveSeason has to do this the other way round, since the
  // header is one of its sections.
  if (status == kDbOk) StoreSaveName(league, name);
  return status;
}

int LoadRoster(League& league, DbFile& db, std::string_view fileName) {
  if (league.mode != LeagueMode::kDatabaseLoaded)
    return RefuseLoad(fileName, kDbWrongMode, "a roster loads only between competitions");
  const std::optional<SaveName> file = SaveName::ForLoad(fileName, kRosterSuffix);
  if (!file) return RefuseLoad(fileName, kDbBadArguments, "not a roster save name");
  auto* skaters = league.Get<SkaterTable>(slot::kSkaters);
  auto* goalies = league.Get<GoalieTable>(slot::kGoalies);
  if (!skaters || !goalies) return RefuseLoad(fileName, kDbAbsent, "the league has no players loaded");
  int status = db.OpenDbFile(0, 0, DbFileKind::kRosterSave, file->DbName());
  if (status != kDbOk) return status;  // the file layer logged why
  // Phase 1: every section into a table of its own.
  std::unique_ptr<RecordTable> sections[7] = {
      NewTableForId(LineSlot::kTableId, capacity::kSkaterLineSlots),
      NewTableForId(LineSlot::kTableId, capacity::kGoalieLineSlots),
      NewTableForId(RosterSlot::kTableId, capacity::kSkaterRosterSlots),
      NewTableForId(RosterSlot::kTableId, capacity::kGoalieRosterSlots),
      NewTableForId(CoachRecord::kTableId, capacity::kCoaches),
      NewTableForId(SkaterRecord::kTableId, capacity::kCreatedSkaters),
      NewTableForId(GoalieRecord::kTableId, capacity::kCreatedGoalies),
  };
  std::string why;
  status = ReadSaveSections(db, sections, 1, &why);
  const bool trailing = status == kDbOk && !db.AtEndOfData();
  db.CloseDbFile();
  if (status != kDbOk) return RefuseLoad(fileName, status, why);
  if (trailing) return RefuseLoad(fileName, kDbTableFull, "bytes follow the last section");
  // Section 4, the coaches, is not checked. Both permissions keep their false default, so a player
  // in the duplicate id ranges is refused.
  SavedTables saved;
  saved.skaterLines = As<LineSlotTable>(sections[0]);
  saved.goalieLines = As<LineSlotTable>(sections[1]);
  saved.skaterRoster = As<RosterSlotTable>(sections[2]);
  saved.goalieRoster = As<RosterSlotTable>(sections[3]);
  saved.skaters = As<SkaterTable>(sections[5]);
  saved.goalies = As<GoalieTable>(sections[6]);
  status = CheckSavedTables(league, saved, &why);
  if (status != kDbOk) return RefuseLoad(fileName, status, why);
  // Counts the players who will stay, as the created ones are about to make room. Of 1000 records
  // with 30 created, 970 stay; 40 from the file then need 1010 places.
  const auto countDatabase = [](const auto& table, auto createdField) {
    int n = 0;
    for (const auto& r : table) n += r.Get(createdField) ? 0 : 1;
    return n;
  };
  if (countDatabase(*skaters, SkaterRecord::created) + sections[5]->GetCount() > skaters->GetCapacity() ||
      countDatabase(*goalies, GoalieRecord::created) + sections[6]->GetCount() > goalies->GetCapacity())
    return RefuseLoad(fileName, kDbTableFull, "its players do not fit beside the database's");
  // Phase 2: nothing below can fail.
  for (int i = 0; i < 5; ++i) league.SetSlot(kRosterSlots[i], std::move(sections[i]));
  // Must run before the appends: the file's players carry the created flag too and would go with
  // the old ones. The capacity check above is why Append's result is used untested.
  RemoveCreatedSkaters(*skaters);
  RemoveCreatedGoalies(*goalies);
  for (const SkaterRecord& s : *As<SkaterTable>(sections[5])) *skaters->Append() = s;
  for (const GoalieRecord& g : *As<GoalieTable>(sections[6])) *goalies->Append() = g;
  StoreSaveName(league, fileName);
  return kDbOk;
}

int ReloadDatabaseRosters(League& league, DbFile& db) {
  constexpr int kSlots[] = {slot::kSkaters,         slot::kGoalies,         slot::kTeams,
                            slot::kCoaches,         slot::kSkaterLineSlots, slot::kGoalieLineSlots,
                            slot::kSkaterRosterSlots, slot::kGoalieRosterSlots};
  // Holds the new tables until all eight files are read; an early return drops them and the league
  // keeps its own.
  std::vector<std::pair<int, std::unique_ptr<RecordTable>>> read;
  for (int n : kSlots) {
    // kDatabaseFiles must have an entry for each slot in kSlots, since `f` is used below without a
    // null test.
    const DatabaseFile* f = nullptr;
    for (const DatabaseFile& d : kDatabaseFiles)
      if (d.slot == n) f = &d;
    std::unique_ptr<RecordTable> t =
        NewTableForId(f->tableId, n == slot::kTeams ? capacity::kTeamsInMemory : f->capacity);
    int status = db.OpenDbFile(0, 0, DbFileKind::kDatabase, std::string("database\\") + f->name);
    if (status != kDbOk) return status;
    status = db.ReadTable(*t);
    // Closed before the status is looked at, so a failed read does not leave the file open.
    db.CloseDbFile();
    if (status != kDbOk) return status;
    read.emplace_back(n, std::move(t));
  }
  for (auto& [n, t] : read) league.SetSlot(n, std::move(t));
  return kDbOk;
}

int SaveSeason(League& league, DbFile& db, std::string_view name) {
  SeasonHeader* h = league.GetSeasonHeader();
  // A missing header and a game type outside 0-3 both end as an empty suffix, and so as the wrong
  // mode.
  const std::string_view suffix = h ? SaveSuffixForGameType(h->Get(SeasonHeader::gameType)) : std::string_view();
  if (suffix.empty()) return kDbWrongMode;
  const std::optional<SaveName> file = SaveName::ForSave(name, suffix);
  if (!file) return kDbBadArguments;
  // Sections follow this order: these five, the created skaters and goalies, then the six of
  // kAfter, 13 in all.
  constexpr int kBefore[] = {slot::kSeasonHeader, slot::kSeasonSkaterRosterSlots, slot::kSeasonGoalieRosterSlots,
                             slot::kSeasonSkaterLineSlots, slot::kSeasonGoalieLineSlots};
  constexpr int kAfter[] = {slot::kSeasonCoaches, slot::kSkaterSeasonLines, slot::kGoalieSeasonLines,
                            slot::kSpecialTeams, slot::kSeasonInjuries, slot::kSchedule};
  auto* skaters = league.Get<SkaterTable>(slot::kSkaters);
  auto* goalies = league.Get<GoalieTable>(slot::kGoalies);
  for (int n : kBefore)
    if (!league.Slot(n)) return kDbAbsent;
  for (int n : kAfter)
    if (!league.Slot(n)) return kDbAbsent;
  if (!skaters || !goalies) return kDbAbsent;
  // The name is stored first, so the saved header carries it; a failed save puts the
  // old one back.
  const std::string oldName(h->Text(SeasonHeader::saveName));
  // The old name had to be copied first, because this call overwrites the header's text.
  StoreSaveName(league, name);
  int status = db.OpenDbFile(0, 1, DbFileKind::kSeasonSave, file->DbName());
  if (status == kDbOk) {
    for (int n : kBefore)
      if (status == kDbOk) status = db.WriteTable(*league.Slot(n));
    if (status == kDbOk) status = db.WriteCreatedSkaters(*skaters);
    if (status == kDbOk) status = db.WriteCreatedGoalies(*goalies);
    for (int n : kAfter)
      if (status == kDbOk) status = db.WriteTable(*league.Slot(n));
    const int closed = db.CloseDbFile();
    if (status == kDbOk) status = closed;
  }
  // Covers a failed open, write or close alike.
  if (status != kDbOk) h->SetText(SeasonHeader::saveName, oldName);
  return status;
}

}  // namespace league
