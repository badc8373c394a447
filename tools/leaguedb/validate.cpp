// Reads a database folder through the game's own reader and checks the rules the
// game relies on. Prints "name count/capacity" per file, then one line per problem.
#include <algorithm>
#include <cstdio>
#include <cstdarg>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "league_files.h"

namespace leaguedb {
namespace {

using namespace league;

// The 46 team ids of the front end's fixed team table.
constexpr int kFrontEndTeamIds[46] = {0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 15, 16, 17,
                                      18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                                      34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47};

// The most divisions league 0 holds, and the most teams a division of it holds.
constexpr int kLeague0Divisions = 6, kLeague0DivisionTeams = 5;

// Slots 6, 43 to 45 and 115 to 117 belong to goalies and all others to skaters. CheckSlots uses
// this to hold each line file to its own kind: slot 44 is right in lg.dat and a problem in ls.dat.
bool IsGoalieLineSlot(int s) { return s == 6 || (s >= 43 && s <= 45) || (s >= 115 && s <= 117); }

// Loads the tables into one League, then runs the checks over them and collects the problems for a
// single report. Meant for one Run per object, because the id sets and the problem list are filled
// as it goes and never cleared.
class Validator {
 public:
  // The resolver is built from the member dir_ because the parameter has been moved from by then.
  // This relies on dir_ being declared before resolver_.
  explicit Validator(std::string dir) : dir_(std::move(dir)), resolver_(dir_) {}

  // The order matters: CheckPlayers and CheckTeams fill the id sets that the slot, structure,
  // history, schedule and count checks look things up in. Run earlier, those would report valid
  // ids as unknown or find no teams to check.
  int Run() {
    LoadAll();
    // Loaded even when another file is missing, so that the printed list still covers it.
    const bool haveSchedule = LoadSchedule();
    // With a whole file absent, the cross-checks would report every reference into it, so only the
    // problems found so far are printed. A file that opens but reads badly does not stop the
    // checks.
    if (!loadedAll_) return Report();
    CheckFieldsFit();
    CheckPlayers();
    CheckTeams();
    CheckSlots();
    CheckStructure();
    CheckHistory();
    // A missing or partly read schedule skips this check alone.
    if (haveSchedule) CheckSchedule();
    CheckCounts();
    return Report();
  }

 private:
  // The format attribute lets the compiler check the arguments; its indices are 2 and 3 because
  // the hidden this pointer counts as 1.
  void Problem(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Messages are cut at 511 characters, so a very long field value cannot overrun the buffer.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    problems_.push_back(buffer);
  }
  // The result becomes the exit status: 0 without problems, otherwise 1.
  int Report() {
    for (const std::string& p : problems_) std::printf("%s\n", p.c_str());
    return problems_.empty() ? 0 : 1;
  }

  void LoadAll() {
    for (const DatabaseFile& f : kDatabaseFiles) {
      const std::string path = dir_ + "/" + f.name;
      // The slot is created before the file is looked for, so the league has a table for it even
      // when the file is missing.
      RecordTable* table = league_.CreateSlot(f.slot, f.tableId, f.capacity);
      if (!std::filesystem::exists(path)) {
        std::printf("%s missing\n", f.name);
        Problem("%s: missing", f.name);
        loadedAll_ = false;
        continue;
      }
      // A FIFO or device would block or never end: only regular files are read.
      if (!std::filesystem::is_regular_file(path)) {
        std::printf("%s refused\n", f.name);
        Problem("%s: not a regular file", f.name);
        loadedAll_ = false;
        continue;
      }
      // Comes after the regular-file test because it reads the whole file, and before the real
      // read so that its messages stand ahead of any read status.
      CheckRawLines(f.name, path);
      DbFile db(resolver_);
      // Opened by the game's name for it; the resolver maps the "database\" prefix to the folder.
      int status = db.OpenDbFile(0, 0, DbFileKind::kDatabase, std::string("database\\") + f.name);
      if (status == kDbOk) {
        // The two history files have readers of their own, which add consecutive lines of a player
        // into one record. The casts rely on the slot number deciding the table's class.
        if (f.slot == slot::kSkaterHistory)
          status = db.ReadHistoryLines(*static_cast<SkaterHistoryTable*>(table));
        else if (f.slot == slot::kGoalieHistory)
          status = db.ReadGoalieHistoryLines(*static_cast<GoalieHistoryTable*>(table));
        else
          status = db.ReadTable(*table);
        // Closed only when the open succeeded, whatever the read returned.
        db.CloseDbFile();
      }
      // Printed after a failed read too, so the count shows how many records were taken in.
      std::printf("%s %d/%d\n", f.name, table->GetCount(), table->GetCapacity());
      // A full table has its own message, since the remedy is fewer records and not a repaired
      // file.
      if (status == kDbTableFull) Problem("%s: more records than the capacity %d", f.name, f.capacity);
      else if (status != kDbOk) Problem("%s: cannot be read (status %d)", f.name, status);
    }
  }

  // "sched.dat" is read by the season start, not with the other files.
  bool LoadSchedule() {
    const DatabaseFile& f = kScheduleFile;
    RecordTable* table = league_.CreateSlot(f.slot, f.tableId, f.capacity);
    if (!std::filesystem::exists(dir_ + "/" + f.name)) {
      std::printf("%s missing\n", f.name);
      Problem("%s: missing (the 82-game season is read from it)", f.name);
      // Leaves loadedAll_ alone: the other files can be checked without a schedule.
      return false;
    }
    DbFile db(resolver_);
    int status = db.OpenDbFile(0, 0, DbFileKind::kDatabase, std::string("database\\") + f.name);
    if (status == kDbOk) {
      status = db.ReadTable(*table);
      db.CloseDbFile();
    }
    std::printf("%s %d/%d\n", f.name, table->GetCount(), table->GetCapacity());
    if (status == kDbTableFull) Problem("%s: more records than the capacity %d", f.name, f.capacity);
    else if (status != kDbOk) Problem("%s: cannot be read (status %d)", f.name, status);
    // Only a complete read counts, because a partial one would make CheckSchedule report missing
    // games for many teams.
    return status == kDbOk;
  }

  // The default season: league-0 teams only, sorted by day, nobody twice a day, 82
  // games per team (41 at home), no result filled in and every game needed.
  void CheckSchedule() {
    // Taken from teams_, so CheckTeams must have run; the league is found through the loaded
    // structure tables.
    std::set<int> clubs;
    for (int team : teams_) {
      const LeagueDef* l = league_.GetTeamLeague(team);
      if (l && l->Get(LeagueDef::id) == 0) clubs.insert(team);
    }
    std::map<int, int> games, home;
    std::set<std::pair<int, int>> playing;  // (day, team)
    // Days are compared from 0, so a first game on day 0 is in order.
    int previousDay = 0, index = 0;
    for (const ScheduleRecord& r : *league_.Get<ScheduleTable>(slot::kSchedule)) {
      const int line = ++index;
      const int day = r.Get(ScheduleRecord::day);
      if (day < previousDay)
        Problem("sched.dat line %d: day %d comes after day %d (the games must be sorted by day)", line, day,
                previousDay);
      // Each day is compared with the one just before it, not with the highest so far: days 1, 5,
      // 3, 4 give one problem, at the 3.
      previousDay = day;
      for (int team : {r.Get(ScheduleRecord::awayTeam), r.Get(ScheduleRecord::homeTeam)}) {
        if (!clubs.count(team)) Problem("sched.dat line %d: team %d is not a team of league 0", line, team);
        // The insert fails when the pair is already there. A team listed against itself is caught
        // the same way, as its second insert on that day fails.
        if (!playing.insert({day, team}).second)
          Problem("sched.dat line %d: team %d plays twice on day %d", line, team, day);
        // Counted for unknown teams too, but the totals below are tested only for the clubs of
        // league 0.
        ++games[team];
      }
      ++home[r.Get(ScheduleRecord::homeTeam)];
      // One message covers all the result fields, however many of them are set.
      if (r.Get(ScheduleRecord::awayGoals) || r.Get(ScheduleRecord::homeGoals) ||
          r.GetRaw(ScheduleRecord::leadAfterPeriod1) || r.GetRaw(ScheduleRecord::leadAfterPeriod2) ||
          r.Get(ScheduleRecord::homeScoredFirst) || r.Get(ScheduleRecord::overtime) || r.Get(ScheduleRecord::played))
        Problem("sched.dat line %d: a result is filled in (a new season's games are unplayed)", line);
      if (r.Get(ScheduleRecord::notNeeded)) Problem("sched.dat line %d: the game is marked not needed", line);
    }
    // Walks the clubs and not the counted games, so a club absent from the schedule is reported
    // with 0. The home count is looked at only when the total is right, which saves a second
    // message for the same fault.
    for (int team : clubs) {
      if (games[team] != 82) Problem("sched.dat: team %d plays %d games (82)", team, games[team]);
      else if (home[team] != 41) Problem("sched.dat: team %d plays %d games at home (41)", team, home[team]);
    }
  }

  // What the reader would pass over quietly: lines too long for its buffer, lines that do
  // not decode to database text (an uncomplemented or foreign file), records after an end
  // marker, and a last line cut off before its line end.
  void CheckRawLines(const char* name, const std::string& path) {
    std::string bytes;
    if (!ReadText(path, bytes)) return;
    std::string_view rest = bytes;
    int lineNo = 0, markerLine = 0;
    // Set by the first bad record, which ends the scan: a file in the wrong encoding would
    // otherwise give a message for nearly every line. A missing line end does not set it.
    bool reported = false;
    while (!rest.empty() && !reported) {
      ++lineNo;
      const std::size_t nl = rest.find('\n');
      // Without a newline find gives npos, and the line is then all that remains.
      std::string_view line = rest.substr(0, nl);
      rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
      if (nl == std::string_view::npos) Problem("%s line %d: no line end (the file is cut short)", name, lineNo);
      // Both LF and CRLF endings are accepted, and the carriage return does not count towards the
      // length.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // Empty lines are passed over but still counted, so the reported numbers match a text
      // editor's.
      if (line.empty()) continue;
      // The marker is recognised by its raw byte, before any complementing. The first one's
      // position is kept; further markers are not a problem in themselves.
      if (static_cast<unsigned char>(line[0]) == 0xBB) {
        if (!markerLine) markerLine = lineNo;
        continue;
      }
      // Tested before length and content, so a line after the marker is reported for its position
      // alone.
      if (markerLine) {
        Problem("%s line %d: a record after the end marker of line %d", name, lineNo, markerLine);
        reported = true;
      } else if (line.size() > 2047) {
        // Measured without the line end: 2047 bytes pass and 2048 do not.
        Problem("%s line %d: %zu bytes, longer than the 2047 a line may hold", name, lineNo, line.size());
        reported = true;
      } else {
        for (char c : line) {
          // The file stores each byte complemented. A stored 0xBE becomes 0x41, "A", and passes,
          // while a plain "A" becomes 0xBE and fails, which is how an uncomplemented file shows
          // itself.
          const auto b = static_cast<unsigned char>(~static_cast<unsigned char>(c));
          // Tabs are let through because they separate the fields.
          if (b != '\t' && (b < 0x20 || b > 0x7E)) {
            Problem("%s line %d: not database text", name, lineNo);
            reported = true;
            break;
          }
        }
      }
    }
  }

  // The tables the league cannot do without: one coach per team, and history, pairs and
  // rivalries that are not empty.
  void CheckCounts() {
    std::map<int, int> coaches;
    for (const CoachRecord& c : *league_.Get<CoachTable>(slot::kCoaches)) ++coaches[c.Get(CoachRecord::teamId)];
    // Walks the teams and not the counts, so a team without a coach is found with 0.
    for (int team : teams_)
      if (coaches[team] != 1) Problem("coach.dat: team %d has %d coaches (one)", team, coaches[team]);
    for (const DatabaseFile& f : kDatabaseFiles) {
      const std::string_view name = f.name;
      if ((name == "tls.dat" || name == "hth.dat" || name == "riv.dat" || name == "shls.dat" || name == "ghls.dat") &&
          league_.Slot(f.slot)->GetCount() == 0)
        Problem("%s: holds no records", f.name);
    }
  }

  // Every line must read back as written: numbers inside their fields (ratings 40 to
  // 103 and so on) and texts that fit and hold printable ASCII only.
  void CheckFieldsFit() {
    // Works from the lines of the files rather than the loaded tables, where a value that did not
    // fit has already been altered.
    for (const DatabaseFile& f : kDatabaseFiles) {
      const RecordLayout& layout = *LayoutForTableId(f.tableId);
      DbFile in(resolver_);
      // Never opened: only its line buffer is used, so that formatting a field does not overwrite
      // the line being parsed.
      DbFile out(resolver_);
      if (in.OpenDbFile(0, 0, DbFileKind::kDatabase, std::string("database\\") + f.name) != kDbOk) continue;
      std::vector<std::uint8_t> record(layout.size);
      int lineNo = 0;
      while (in.ReadLine() == kDbOk) {
        ++lineNo;
        in.ComplementLine();
        // The tokens are copies, taken before the parser runs over the line, and serve as the
        // original to compare with.
        std::vector<std::string> tokens;
        std::string_view rest = in.Line();
        for (;;) {
          const std::size_t tab = rest.find('\t');
          tokens.emplace_back(rest.substr(0, tab));
          // The text after the last tab is a token as well, even when empty: a line ending in a
          // tab gives one empty token at the end.
          if (tab == std::string_view::npos) break;
          rest.remove_prefix(tab + 1);
        }
        // Cleared for each line, so that nothing of the previous record is left in fields this one
        // does not set.
        std::fill(record.begin(), record.end(), 0);
        in.BeginParse();
        in.ParseFields(layout, record.data());
        for (std::size_t i = 0; i < layout.lineCount; ++i) {
          const FieldDesc& field = layout.fields[i];
          // A line with too few fields is compared as if the missing ones were empty.
          const std::string given = i < tokens.size() ? tokens[i] : std::string();
          if (field.IsText()) {
            // One message per field is enough, so the loop stops at the first bad byte.
            for (char c : given)
              if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
                Problem("%s line %d: %s holds a byte that is not printable ASCII", f.name, lineNo, field.name);
                break;
              }
            // Text that was cut on storing no longer equals the token. One byte of the width is
            // not available for text, so a width of 16 holds 15 characters.
            if (GetText(record.data(), field) != given)
              Problem("%s line %d: %s \"%s\" is longer than %d characters", f.name, lineNo, field.name,
                      given.c_str(), field.width - 1);
            continue;
          }
          // The one field formatted back through the game's own formatter.
          FieldDesc asLine = field;
          asLine.line = 1;
          const RecordLayout one{layout.tableId, layout.size, layout.kindName,
                                 std::span<const FieldDesc>(&asLine, 1), 1};
          out.BeginFormat();
          out.FormatFields(one, record.data());
          std::string_view stored = out.Line();
          // The formatter ends the field with one extra character, which the token does not have.
          if (!stored.empty()) stored.remove_suffix(1);
          // The comparison is between texts and not numbers, so a value that wrapped is caught,
          // and so is a spelling the formatter would not produce.
          if (stored != given)
            Problem("%s line %d: %s = %s does not fit (%d to %d)", f.name, lineNo, field.name, given.c_str(),
                    field.MinValue(), field.MaxValue());
        }
      }
      in.CloseDbFile();
    }
  }

  // Fills skaters_ and goalies_. Rejected ids are entered too, so later checks do not report the
  // same player again as unknown.
  void CheckPlayers() {
    for (const SkaterRecord& s : *league_.Get<SkaterTable>(slot::kSkaters)) {
      const int id = s.Get(SkaterRecord::playerId);
      // 3499 is the last id accepted and 3500 the first refused.
      if (id <= 0 || id >= 3500) Problem("skaters.dat: player id %d is outside 1 to 3499", id);
      if (!skaters_.insert(id).second) Problem("skaters.dat: player id %d is used twice", id);
      const int pos = s.Get(SkaterRecord::position);
      if (pos < 1 || pos > 5) Problem("skaters.dat: player %d has position %d (skaters are 1 to 5)", id, pos);
      // Created players and duplicates are carried across a match and into saves; a
      // database player flagged as either would come back twice.
      if (s.Get(SkaterRecord::created)) Problem("skaters.dat: player %d is marked as created", id);
      if (s.Get(SkaterRecord::flag46)) Problem("skaters.dat: player %d is marked as a duplicate", id);
    }
    // Goalies come second because each id is also looked up in the complete set of skaters: the
    // two kinds share one range of ids.
    for (const GoalieRecord& g : *league_.Get<GoalieTable>(slot::kGoalies)) {
      const int id = g.Get(GoalieRecord::playerId);
      if (id <= 0 || id >= 3500) Problem("goalies.dat: goalie id %d is outside 1 to 3499", id);
      if (!goalies_.insert(id).second) Problem("goalies.dat: goalie id %d is used twice", id);
      if (skaters_.count(id)) Problem("goalies.dat: goalie id %d is also a skater id", id);
      if (g.Get(GoalieRecord::created)) Problem("goalies.dat: goalie %d is marked as created", id);
      if (g.Get(GoalieRecord::flag46)) Problem("goalies.dat: goalie %d is marked as a duplicate", id);
    }
  }

  // Fills teams_ and compares it with the fixed table in both directions: ids the front end does
  // not know, and ids it expects but the file lacks.
  void CheckTeams() {
    std::set<int> expected(std::begin(kFrontEndTeamIds), std::end(kFrontEndTeamIds));
    for (const TeamRecord& t : *league_.Get<TeamTable>(slot::kTeams)) {
      const int id = t.Get(TeamRecord::teamId);
      if (!teams_.insert(id).second) Problem("teams.dat: team id %d is used twice", id);
      if (!expected.count(id)) Problem("teams.dat: team id %d is not one of the front end's 46 ids", id);
      // The team selection shows the value as the team's rating.
      if (t.Get(TeamRecord::tieBreakValue) == 0) Problem("teams.dat: team %d has rating 0 (1 to 31)", id);
    }
    for (int id : expected)
      if (!teams_.count(id)) Problem("teams.dat: the front end's team id %d is missing", id);
  }

  // Reads both rosters first and then both line files, since each line slot is checked against the
  // roster pairs.
  void CheckSlots() {
    struct TeamCount {
      // Jerseys are kept per team and not per file, so a goalie in rg.dat wearing a skater's
      // number from rs.dat is reported. The dressed sets hold ids, so a player on several lines
      // counts once.
      std::set<int> skatersDressed, goaliesDressed, jerseys;
    };
    std::map<int, TeamCount> perTeam;
    std::set<std::pair<int, int>> skaterRoster, goalieRoster;
    auto roster = [&](int slotNo, const char* name, bool goalie) {
      for (const RosterSlot& r : *league_.Get<RosterSlotTable>(slotNo)) {
        const int team = r.Get(RosterSlot::teamId), player = r.Get(RosterSlot::playerId);
        const int jersey = r.Get(RosterSlot::jerseyNumber);
        if (!teams_.count(team)) Problem("%s: roster slot names team %d, which does not exist", name, team);
        // The pair is still recorded below for an unknown player, so his line slots do not bring a
        // second complaint about the roster.
        if (!(goalie ? goalies_ : skaters_).count(player))
          Problem("%s: team %d lists %s %d, who does not exist", name, team, goalie ? "goalie" : "skater", player);
        (goalie ? goalieRoster : skaterRoster).insert({team, player});
        if (!perTeam[team].jerseys.insert(jersey).second)
          Problem("%s: team %d uses jersey %d twice", name, team, jersey);
      }
    };
    roster(slot::kSkaterRosterSlots, "rs.dat", false);
    roster(slot::kGoalieRosterSlots, "rg.dat", true);

    auto lineUp = [&](int slotNo, const char* name, bool goalie) {
      // Starts empty for each file, so the order is checked within ls.dat and lg.dat separately.
      std::map<int, int> lastSlot;
      for (const LineSlot& l : *league_.Get<LineSlotTable>(slotNo)) {
        const int team = l.Get(LineSlot::teamId), s = l.Get(LineSlot::lineSlot), player = l.Get(LineSlot::playerId);
        if (!teams_.count(team)) Problem("%s: line slot names team %d, which does not exist", name, team);
        auto last = lastSlot.find(team);
        // Slots must rise strictly within a team: 1, 3, 3 is reported at the second 3. Lines of
        // different teams may be interleaved.
        if (last != lastSlot.end() && s <= last->second)
          Problem("%s: team %d line slot %d follows slot %d (slots must ascend)", name, team, s, last->second);
        lastSlot[team] = s;
        if (goalie != IsGoalieLineSlot(s))
          Problem("%s: team %d slot %d is not a %s slot", name, team, s, goalie ? "goalie" : "skater");
        const bool isGoalie = goalies_.count(player) != 0;
        const bool isSkater = skaters_.count(player) != 0;
        // Reports only a player known to be of the other kind. An id that belongs to nobody falls
        // through to the roster check, which words it better.
        if (goalie ? !isGoalie && isSkater : isGoalie) {
          Problem("%s: team %d slot %d holds %s %d", name, team, s, isGoalie ? "goalie" : "skater", player);
          // A player of the wrong kind is neither checked against the roster nor counted as
          // dressed.
          continue;
        }
        if (!(goalie ? goalieRoster : skaterRoster).count({team, player}))
          Problem("%s: team %d slot %d names player %d, who has no roster slot on the team", name, team, s, player);
        // Only slots below 100 count towards the dressed players, so goalie slots 115 to 117 add
        // nobody here.
        if (s < 100) (goalie ? perTeam[team].goaliesDressed : perTeam[team].skatersDressed).insert(player);
      }
    };
    lineUp(slot::kSkaterLineSlots, "ls.dat", false);
    lineUp(slot::kGoalieLineSlots, "lg.dat", true);

    // Walks all teams, so one without any line slots is reported with 0 skaters and 0 goalies.
    for (int team : teams_) {
      const TeamCount& c = perTeam[team];
      const int sk = static_cast<int>(c.skatersDressed.size()), gk = static_cast<int>(c.goaliesDressed.size());
      if (sk < 18 || sk > 27) Problem("ls.dat: team %d dresses %d skaters (18 to 27)", team, sk);
      if (gk < 2 || gk > 3) Problem("lg.dat: team %d dresses %d goalies (2 to 3)", team, gk);
    }
  }

  // Checks the tree from the top down, as each level's ids must be complete before the level below
  // can refer to them.
  void CheckStructure() {
    std::set<int> leagues, divisions;
    std::map<int, int> confParent, divParent;
    for (const LeagueDef& l : *league_.Get<LeagueDefTable>(slot::kLeagues)) leagues.insert(l.Get(LeagueDef::id));
    for (const ConferenceDef& c : *league_.Get<ConferenceTable>(slot::kConferences)) {
      // The parent is recorded even when it does not exist, so divisions under this conference are
      // not reported as well.
      confParent[c.Get(ConferenceDef::id)] = c.Get(ConferenceDef::parentId);
      if (!leagues.count(c.Get(ConferenceDef::parentId)))
        Problem("conf.dat: conference %d names league %d, which does not exist", c.Get(ConferenceDef::id),
                c.Get(ConferenceDef::parentId));
    }
    for (const DivisionDef& d : *league_.Get<DivisionTable>(slot::kDivisions)) {
      divParent[d.Get(DivisionDef::id)] = d.Get(DivisionDef::parentId);
      if (!confParent.count(d.Get(DivisionDef::parentId)))
        Problem("div.dat: division %d names conference %d, which does not exist", d.Get(DivisionDef::id),
                d.Get(DivisionDef::parentId));
    }
    std::set<int> locations;
    for (const LocationRecord& l : *league_.Get<LocationTable>(slot::kLocations))
      locations.insert(l.Get(LocationRecord::locationId));
    std::map<int, int> confTeams;
    std::map<int, std::set<int>> confDivisions;
    for (const TeamRecord& t : *league_.Get<TeamTable>(slot::kTeams)) {
      const int id = t.Get(TeamRecord::teamId), div = t.Get(TeamRecord::divisionId);
      auto parent = divParent.find(div);
      // A team in an unknown division has no conference and adds to none of the counts below.
      if (parent == divParent.end()) {
        Problem("teams.dat: team %d names division %d, which does not exist", id, div);
      } else {
        // The value found is the division's conference id. Only divisions that hold a team enter
        // confDivisions.
        ++confTeams[parent->second];
        confDivisions[parent->second].insert(div);
      }
      if (!locations.count(t.Get(TeamRecord::locationId)))
        Problem("teams.dat: team %d names arena %d, which does not exist", id, t.Get(TeamRecord::locationId));
    }
    // The front end's season set-up shows league 0 as a grid of six divisions of five
    // teams: a seventh division, or a sixth team in one, would not show.
    std::map<int, int> divTeams;
    int leagueDivisions = 0, line = 0;
    for (const DivisionDef& d : *league_.Get<DivisionTable>(slot::kDivisions)) {
      ++line;
      const auto conf = confParent.find(d.Get(DivisionDef::parentId));
      // Divisions of other leagues, and those whose conference is unknown, are not part of the
      // grid; the latter were reported above.
      if (conf == confParent.end() || conf->second != 0) continue;
      // Counted before comparing, so the first six pass and the seventh and each later one get a
      // message with their own line.
      if (++leagueDivisions > kLeague0Divisions)
        Problem("div.dat line %d: division %d is division %d of league 0 (at most %d)", line, d.Get(DivisionDef::id),
                leagueDivisions, kLeague0Divisions);
    }
    line = 0;
    for (const TeamRecord& t : *league_.Get<TeamTable>(slot::kTeams)) {
      ++line;
      const int div = t.Get(TeamRecord::divisionId);
      const auto parent = divParent.find(div);
      if (parent == divParent.end()) continue;
      const auto conf = confParent.find(parent->second);
      if (conf == confParent.end() || conf->second != 0) continue;
      // The sixth team in file order is the first reported, as its count of 6 exceeds 5.
      if (++divTeams[div] > kLeague0DivisionTeams)
        Problem("teams.dat line %d: team %d is team %d of division %d of league 0 (at most %d)", line,
                t.Get(TeamRecord::teamId), divTeams[div], div, kLeague0DivisionTeams);
    }
    // The playoff and tournament draws take eight teams from each of conferences 0 to 3.
    for (int conf = 0; conf < 4; ++conf) {
      // Looking up a conference without teams gives 0, so one that does not exist is reported here
      // too.
      if (confTeams[conf] < 8) Problem("conf.dat: conference %d has %d teams (at least 8)", conf, confTeams[conf]);
      if (confDivisions[conf].size() > 3)
        Problem("conf.dat: conference %d has %zu divisions (at most 3)", conf, confDivisions[conf].size());
    }
    for (const CoachRecord& c : *league_.Get<CoachTable>(slot::kCoaches))
      if (!teams_.count(c.Get(CoachRecord::teamId)))
        Problem("coach.dat: coach of team %d, which does not exist", c.Get(CoachRecord::teamId));
    for (const TeamHistoryLine& h : *league_.Get<TeamHistoryTable>(slot::kTeamHistory))
      if (!teams_.count(h.Get(TeamHistoryLine::teamId)))
        Problem("tls.dat: history of team %d, which does not exist", h.Get(TeamHistoryLine::teamId));
    // Generic because the two tables have different record types; the caller passes the two team
    // fields to read from each record.
    auto pairs = [&](auto* table, const char* name, auto fieldA, auto fieldB) {
      for (const auto& r : *table)
        for (int team : {r.Get(fieldA), r.Get(fieldB)})
          if (!teams_.count(team)) Problem("%s: pair names team %d, which does not exist", name, team);
    };
    pairs(league_.Get<HeadToHeadTable>(slot::kHeadToHead), "hth.dat", HeadToHeadRecord::teamA, HeadToHeadRecord::teamB);
    pairs(league_.Get<RivalryTable>(slot::kRivalries), "riv.dat", RivalryRecord::teamA, RivalryRecord::teamB);
  }

  // History lines must stand together per player (the reader adds consecutive lines)
  // and their sums must fit the fields (the reader wraps them).
  template <class Line>
  void CheckHistoryFile(const char* name, const std::set<int>& players) {
    const RecordLayout& layout = Line::kLayout;
    DbFile in(resolver_);
    // Nothing is reported here, since LoadAll has already given the open status for this file.
    if (in.OpenDbFile(0, 0, DbFileKind::kDatabase, std::string("database\\") + name) != kDbOk) return;
    // Summed in a wider type than the fields, so a total that would wrap in the record is seen at
    // its true size.
    std::map<int, std::vector<long long>> sums;
    std::set<int> finished;
    int previous = -1;
    Line line;
    while (in.ReadLine() == kDbOk) {
      // The same record is reused for each line and must be cleared before parsing.
      std::fill(std::begin(line.bytes), std::end(line.bytes), std::uint8_t{0});
      in.ComplementLine();
      in.BeginParse();
      in.ParseFields(layout, line.bytes);
      // Field 0 is the player id in both history layouts, which is why the sums start at field 1.
      const int id = GetField(line.bytes, layout.fields[0]);
      if (id != previous) {
        // A player is finished once another id follows. With ids 7, 7, 9, 7 the 9 closes player 7,
        // and the last line is reported as split.
        if (finished.count(id)) Problem("%s: the lines of player %d are split", name, id);
        if (previous >= 0) finished.insert(previous);
        previous = id;
      }
      if (!players.count(id)) Problem("%s: player %d does not exist", name, id);
      auto& s = sums[id];
      s.resize(layout.lineCount, 0);
      for (std::size_t i = 1; i < layout.lineCount; ++i) s[i] += GetField(line.bytes, layout.fields[i]);
    }
    // Tested only after the whole file is read, because the limits apply to a player's total and
    // not to a single line.
    for (const auto& [id, s] : sums)
      for (std::size_t i = 1; i < layout.lineCount; ++i)
        if (s[i] < layout.fields[i].MinValue() || s[i] > layout.fields[i].MaxValue())
          Problem("%s: the %s of player %d add up to %lld, outside %d to %d", name, layout.fields[i].name, id, s[i],
                  layout.fields[i].MinValue(), layout.fields[i].MaxValue());
  }
  void CheckHistory() {
    // Each file is checked against its own kind of player, so a skater's history in ghls.dat is
    // reported as unknown.
    CheckHistoryFile<SkaterHistoryLine>("shls.dat", skaters_);
    CheckHistoryFile<GoalieHistoryLine>("ghls.dat", goalies_);
  }

  std::string dir_;
  FolderResolver resolver_;
  League league_;
  // Cleared only by LoadAll, for a file that is missing or not a regular file.
  bool loadedAll_ = true;
  // Shared by the checks: filled by CheckPlayers and CheckTeams and only looked up afterwards.
  std::set<int> skaters_, goalies_, teams_;
  std::vector<std::string> problems_;
};

}  // namespace

// A new Validator for each call, so no ids or problems carry over from an earlier folder.
int Validate(const std::string& dir) { return Validator(dir).Run(); }

}  // namespace leaguedb
