/*
 * Converts league data between tab-separated text and the game's own files, using DbFile for both
 * directions. Compile and Dump look up the record layout by file name, split the path into a
 * folder for FolderResolver and a base name for DbFile, then pass each line through one record
 * buffer with ParseFields and FormatFields. Compile uses that round trip as its check and writes
 * only once every row has survived it. Dump prints a database file as one table and hands saves,
 * known by their name suffix, to DumpSave, which reads their sections in a fixed order. Output for
 * standard output is built up in memory first, so a file that fails part way prints no rows.
 */
#include "league_files.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <span>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "core/game_setup.h"
#include "platform/log.h"

namespace leaguedb {

using league::DbFile;
using league::DbFileKind;

// Keeps only what follows the last slash or backslash, so folders inside a name are ignored: with
// dir_ "out", "a/b.dat" becomes "out/b.dat". A name that ends in a separator, or whose last part
// is "..", gives an empty string instead of a path.
std::string FolderResolver::Resolve(std::string_view name) const {
  std::string base(name);
  const std::size_t cut = base.find_last_of("/\\");
  if (cut != std::string::npos) base = base.substr(cut + 1);
  if (base.empty() || base == "..") return {};
  return dir_.empty() ? base : dir_ + "/" + base;
}

// Strips the folder and the last extension, then compares case-sensitively with the table names.
// Returns null when nothing matches; otherwise the pointer is to the table's own entry, so the
// caller must not free it.
const league::DatabaseFile* FileForPath(std::string_view path) {
  std::size_t cut = path.find_last_of("/\\");
  std::string_view base = cut == std::string_view::npos ? path : path.substr(cut + 1);
  const std::size_t dot = base.rfind('.');
  if (dot != std::string_view::npos) base = base.substr(0, dot);
  for (const league::DatabaseFile& f : league::kDatabaseFiles) {
    std::string_view name = f.name;
    // Drops the four characters of an extension such as ".dat", so "x/skaters.tsv" is reduced to
    // "skaters" and matches "skaters.dat".
    if (name.substr(0, name.size() - 4) == base) return &f;
  }
  // The schedule has its own entry outside the table and is matched on the first five characters
  // of its name.
  if (std::string_view(league::kScheduleFile.name).substr(0, 5) == base) return &league::kScheduleFile;
  return nullptr;
}

std::string HeaderRow(const league::RecordLayout& layout) {
  std::string row;
  for (const league::FieldDesc& f : layout.fields) {
    if (f.line == 0) break;
    if (!row.empty()) row += '\t';
    row += f.name;
  }
  return row;
}

// The views point into text, so the caller must keep it alive and unchanged. A final newline adds
// no extra line: "a\r\nb\n" gives "a" and "b", while "a\n\n" gives "a" and an empty line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

bool ReadText(const std::string& path, std::string& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  std::fclose(f);
  return true;
}

bool WriteText(const std::string& path, std::string_view text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose stands first so that the file is closed even after a short write. It also flushes
  // buffered bytes, so its failure counts as a failed write.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

namespace {
// The folder and base name of a path given on the command line.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const std::size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) return {".", path};
  // The root needs its own case: "/x.dat" would otherwise yield an empty folder, which
  // FolderResolver takes as the current one.
  return {cut == 0 ? "/" : path.substr(0, cut), path.substr(cut + 1)};
}
}  // namespace

// Returns 0 on success and 1 on any failure, with the reason on stderr.
int Compile(const std::string& src, const std::string& out) {
  const league::DatabaseFile* file = FileForPath(src);
  if (!file) {
    std::fprintf(stderr, "%s: not a league database source\n", src.c_str());
    return 1;
  }
  const league::RecordLayout& layout = *league::LayoutForTableId(file->tableId);
  std::string text;
  if (!ReadText(src, text)) {
    std::fprintf(stderr, "%s: cannot read\n", src.c_str());
    return 1;
  }
  std::vector<std::string_view> rows = SplitLines(text);
  // Drops one blank line at the end; blank lines elsewhere stay and are checked as rows.
  if (!rows.empty() && rows.back().empty()) rows.pop_back();
  // The names must match the layout exactly and in order, because ParseFields is given the layout
  // and never sees the header.
  if (rows.empty() || rows[0] != HeaderRow(layout)) {
    std::fprintf(stderr, "%s: the header row must be:\n%s\n", src.c_str(), HeaderRow(layout).c_str());
    return 1;
  }
  const auto [outDir, outName] = SplitPath(out);
  FolderResolver resolver(outDir);
  DbFile db(resolver);
  // Every row is checked before anything is written: a failed compile leaves the old
  // output as it was.
  std::vector<std::string> header;
  // Splits the header into names, used only to say which field was refused.
  for (std::string_view h = rows[0];;) {
    const std::size_t tab = h.find('\t');
    header.emplace_back(h.substr(0, tab));
    if (tab == std::string_view::npos) break;
    h.remove_prefix(tab + 1);
  }
  std::vector<std::string> lines;
  std::vector<std::uint8_t> record(layout.size);
  int problems = 0;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // The buffer is shared by all rows, so it is cleared to keep a short row from inheriting
    // values from the row before.
    std::fill(record.begin(), record.end(), 0);
    // Parses the row into the record and formats it back. A value the record cannot hold comes
    // back as different text, which is how it is caught without a range table here.
    db.SetLine(rows[i]);
    db.BeginParse();
    db.ParseFields(layout, record.data());
    db.BeginFormat();
    db.FormatFields(layout, record.data());
    std::string_view written = db.Line();
    // FormatFields leaves a separator after the last field, which the source row does not have.
    if (!written.empty()) written.remove_suffix(1);
    if (written != rows[i]) {
      // The first field whose text changed on the way through the record.
      std::size_t field = 0;
      // Steps through both texts field by field. If "7, 300" came back as "7, 44", field 0 agrees,
      // field 1 differs and header[1] is reported. The walk also stops when either text has no
      // further TAB.
      std::string_view given = rows[i], stored = written;
      for (;; ++field) {
        const std::size_t a = given.find('\t'), b = stored.find('\t');
        if (given.substr(0, a) != stored.substr(0, b) || a == std::string_view::npos || b == std::string_view::npos)
          break;
        given.remove_prefix(a + 1);
        stored.remove_prefix(b + 1);
      }
      const std::string name = field < header.size() ? header[field] : "beyond the last field";
      std::fprintf(stderr, "%s:%zu: field %s: the value or text does not fit:\n  given   %.*s\n  stored  %.*s\n",
                   src.c_str(), i + 1, name.c_str(), static_cast<int>(rows[i].size()), rows[i].data(),
                   static_cast<int>(written.size()), written.data());
      ++problems;
    }
    // Makes a copy, since the next pass puts another row into db.
    lines.emplace_back(written);
  }
  // Tested after the loop so that one run reports every bad row.
  if (problems) {
    std::fprintf(stderr, "%s: %d row(s) refused; %s left as it was\n", src.c_str(), problems, out.c_str());
    return 1;
  }
  if (db.OpenDbFile(0, 1, DbFileKind::kDatabase, outName) != league::kDbOk) {
    std::fprintf(stderr, "%s: cannot write\n", out.c_str());
    return 1;
  }
  for (const std::string& line : lines) {
    db.SetLine(line + "\t");  // WriteLine drops the separator the formatter leaves
    // Dump makes the same call after ReadLine to get the text back. The header row is not among
    // the lines, so the output holds records only.
    db.ComplementLine();
    db.WriteLine();
  }
  if (db.CloseDbFile() != league::kDbOk) {
    std::fprintf(stderr, "%s: cannot write\n", out.c_str());
    return 1;
  }
  return 0;
}

namespace {

// The sections of a save kind, found by the file name's suffix: slot and table id.
struct SaveSection {
  // Only printed in the section heading; the layout is chosen by tableId.
  int slot;
  int tableId;
  const char* what;
};
// The order is significant: DumpSave matches entries to sections purely by position in the file.
const SaveSection kRosterSections[] = {
    {20, 19, "skater line slots"}, {22, 19, "goalie line slots"}, {24, 20, "skater roster slots"},
    {26, 20, "goalie roster slots"}, {17, 13, "coaches"}, {2, 1, "created skaters"}, {7, 5, "created goalies"},
};
// Shared by the season, playoff, tournament and head-to-head saves.
const SaveSection kSeasonSections[] = {
    {31, 23, "season header"},     {25, 20, "skater roster slots"}, {27, 20, "goalie roster slots"},
    {21, 19, "skater line slots"}, {23, 19, "goalie line slots"},   {2, 1, "created skaters"},
    {7, 5, "created goalies"},     {18, 13, "coaches"},             {1, 0, "skater season lines"},
    {6, 4, "goalie season lines"}, {11, 8, "special teams"},        {19, 18, "season injuries"},
    {28, 21, "schedule"},
};
const SaveSection kUserSections[] = {{35, 39, "user profiles"}};

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  // Also keeps the index below from wrapping around when s is the shorter one.
  if (s.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const char a = s[s.size() - suffix.size() + i], b = suffix[i];
    if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(b))) return false;
  }
  return true;
}

// One decoded line as TSV; false when it is not database text.
bool DecodeLine(DbFile& db, const league::RecordLayout& layout, std::vector<std::uint8_t>& record, std::string& out) {
  // Expects db to hold a line just read and still complemented. A rejected line adds nothing to
  // out.
  std::fill(record.begin(), record.end(), 0);
  db.ComplementLine();
  for (char c : db.Line()) {
    const auto b = static_cast<unsigned char>(c);
    if (b != '\t' && (b < 0x20 || b > 0x7E)) return false;
  }
  db.BeginParse();
  db.ParseFields(layout, record.data());
  db.BeginFormat();
  db.FormatFields(layout, record.data());
  std::string_view line = db.Line();
  if (!line.empty()) line.remove_suffix(1);
  out.append(line);
  out += '\n';
  return true;
}

// The game options the settings words hold, by name: the rules block, the teams and
// the kind of game, the camera, language and volumes, then one row per controller slot.
std::string SettingsRecordText(std::span<const std::int32_t, league::kSettingsWords> words) {
  core::GameSetup g;
  core::ReadSettingsImage(words, g);
  std::array<std::uint8_t, core::kRulesBlockSize> rules{};
  core::PackRulesBlock(g, rules);
  // Indexed by byte position in the packed rules block, so the names must follow the order
  // PackRulesBlock writes.
  static constexpr const char* kRulesNames[core::kRulesBlockSize] = {
      "mode_of_play", "difficulty",   "spare",         "period_length", "offsides",      "2line_pass",
      "icing",        "injuries",     "penalties",     "fighting",      "spare",         "penalty_shots",
      "line_change",  "home_coaching", "away_coaching", "home_goalie",  "away_goalie"};
  std::string out = "# settings record\n";
  const auto row = [&out](const char* name, long long value) {
    out += std::string(name) + "\t" + std::to_string(value) + "\n";
  };
  for (std::size_t i = 0; i < rules.size(); ++i) row(kRulesNames[i], rules[i]);
  row("game_kind", g.game_kind);
  row("away_team", g.away_team);
  row("home_team", g.home_team);
  row("away_jersey", g.away_jersey);
  row("home_jersey", g.home_jersey);
  row("camera", g.camera);
  row("gamma_level", g.gamma_level.load());
  row("language", g.language);
  row("fe_fx_volume", g.fe_fx_volume);
  row("fe_music_volume", g.fe_music_volume);
  row("arena_fx_volume", g.arena_fx_volume);
  row("arena_music_volume", g.arena_music_volume);
  row("announcer_volume", g.announcer_volume);
  row("color_com_volume", g.color_com_volume);
  row("crowd_volume", g.crowd_volume);
  row("stereo", g.stereo);
  out += "# controller slots\nslot\tcontrol_style\tname\towner_id\tdevice\tteam_side\n";
  for (std::size_t k = 0; k < g.controller_slots.size(); ++k) {
    const core::ControllerSlot& c = g.controller_slots[k];
    std::string name = c.name;
    // TABs and newlines are replaced too, so a name cannot split its row.
    for (char& ch : name)
      if (!std::isprint(static_cast<unsigned char>(ch))) ch = '?';  // the name comes from a file
    out += std::to_string(k + 1) + "\t" + std::to_string(c.control_style) + "\t" + name + "\t" +
           std::to_string(c.owner_id) + "\t" + std::to_string(c.device) + "\t" + std::to_string(c.team_side) + "\n";
  }
  return out;
}

// With settings true, sections is ignored and a single settings line is read instead.
int DumpSave(const std::string& path, std::span<const SaveSection> sections, bool settings) {
  const auto [dir, name] = SplitPath(path);
  FolderResolver resolver(dir);
  DbFile db(resolver);
  if (db.OpenDbFile(0, 0, DbFileKind::kRosterSave, name) != league::kDbOk) {
    std::fprintf(stderr, "%s: cannot read\n", path.c_str());
    return 1;
  }
  std::string out;
  if (settings) {
    std::array<std::int32_t, league::kSettingsWords> words{};
    if (db.ReadSettings(words) != league::kDbOk) {
      std::fprintf(stderr, "%s: no settings line\n", path.c_str());
      return 1;
    }
    out = "# settings: " + std::to_string(words.size()) + " words\n";
    for (std::size_t i = 0; i < words.size(); ++i) out += (i ? "\t" : "") + std::to_string(words[i]);
    out += '\n';
    out += SettingsRecordText(words);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
  }
  int index = 0;
  for (const SaveSection& s : sections) {
    ++index;
    const league::RecordLayout& layout = *league::LayoutForTableId(s.tableId);
    std::vector<std::uint8_t> record(layout.size);
    // Rows are collected apart from out because the heading above them states their count.
    std::string rows;
    int count = 0;
    while (db.ReadLine() == league::kDbOk) {
      if (!DecodeLine(db, layout, record, rows)) {
        std::fprintf(stderr, "%s section %d: not database text\n", path.c_str(), index);
        return 1;
      }
      ++count;
    }
    // ReadLine stops the loop both at a section's end and when the data runs out; only the marker
    // tells a complete section from a truncated one.
    if (!db.EndedAtMarker()) {
      std::fprintf(stderr, "%s: cut before the end of section %d (%s)\n", path.c_str(), index, s.what);
      return 1;
    }
    out += "# section " + std::to_string(index) + ": slot " + std::to_string(s.slot) + " " + s.what + ", " +
           std::to_string(count) + " records\n";
    out += HeaderRow(layout) + "\n" + rows;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int Dump(const std::string& path) {
  const league::DatabaseFile* file = FileForPath(path);
  if (!file) {
    std::error_code regular;
    // The error_code overload reports a missing path as false instead of throwing.
    if (std::filesystem::is_regular_file(path, regular)) {
      const std::string name = SplitPath(path).second;
      if (EndsWithNoCase(name, "_GCH_Roster")) return DumpSave(path, kRosterSections, false);
      if (EndsWithNoCase(name, "_GCH_User")) return DumpSave(path, kUserSections, false);
      if (EndsWithNoCase(name, "_GCH_Settings")) return DumpSave(path, {}, true);
      // The suffix must end the whole name, so a save with an added extension is not recognised.
      for (const char* suffix : {"_GCH_Season", "_GCH_Playoff", "_GCH_Tournament", "_GCH_Head2Head"})
        if (EndsWithNoCase(name, suffix)) return DumpSave(path, kSeasonSections, false);
    }
    std::fprintf(stderr, "%s: not a league database file\n", path.c_str());
    return 1;
  }
  const league::RecordLayout& layout = *league::LayoutForTableId(file->tableId);
  const auto [dir, name] = SplitPath(path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    std::fprintf(stderr, "%s: not a regular file\n", path.c_str());
    return 1;
  }
  FolderResolver resolver(dir);
  DbFile db(resolver);
  if (db.OpenDbFile(0, 0, DbFileKind::kDatabase, name) != league::kDbOk) {
    std::fprintf(stderr, "%s: cannot read\n", path.c_str());
    return 1;
  }
  std::string out = HeaderRow(layout) + "\n";
  std::vector<std::uint8_t> record(layout.size);
  int lineNo = 0;
  while (db.ReadLine() == league::kDbOk) {
    // Counts records from 1. The printed text starts with a header, so record 1 appears on its
    // second line.
    ++lineNo;
    std::fill(record.begin(), record.end(), 0);
    db.ComplementLine();
    // Database text decodes to printable ASCII and TABs; anything else is not a database file.
    for (char c : db.Line()) {
      // Repeats DecodeLine's check here so that the message can give the line number and the
      // offending byte.
      const auto b = static_cast<unsigned char>(c);
      if (b != '\t' && (b < 0x20 || b > 0x7E)) {
        std::fprintf(stderr, "%s line %d: not database text (byte 0x%02X)\n", path.c_str(), lineNo, b);
        return 1;
      }
    }
    db.BeginParse();
    db.ParseFields(layout, record.data());
    db.BeginFormat();
    db.FormatFields(layout, record.data());
    std::string_view line = db.Line();
    if (!line.empty()) line.remove_suffix(1);
    out.append(line);
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace leaguedb
