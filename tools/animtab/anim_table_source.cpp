/*
 * Converts an animation table between its text form, a list of records and the chunked art file,
 * and checks the records. ParseTable and ReadTableFile both fill TableEntry lists, and the place
 * stored in each entry lets CheckEntries report a problem the same way for either source. Parsing
 * settles form only: the column count, the name lengths and the i16 range. CheckEntries judges the
 * meaning afterwards. BuildTableFile and FormatTable write what they are given, so a caller that
 * wants a valid file runs CheckEntries first and stops on errors.
 */
#include "animtab/anim_table_source.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>

#include "core/byte_io.h"
#include "o3d/o3d_writer.h"
#include "textsrc/text_source.h"

namespace animtab {

namespace {

// The two names plus the nine numbers of Values; ParseTable relies on this when it reads columns[2
// + i].
constexpr std::size_t kColumns = 11;
constexpr std::uint16_t kRootChunkId = 0x0001;

// Pointers into f in the column order of the text, shared by the parser and the formatter so that
// both follow one order. kValueNames runs parallel to it, and FormatTable's headings follow the
// same order, so a new or moved field changes all of them and kColumns. The pointers hold only
// while f stays where it is.
std::array<std::int16_t*, 9> Values(game::AnimRecordFields& f) {
  return {&f.first, &f.last, &f.divisor, &f.event, &f.end, &f.blend, &f.cycle_start, &f.cycle_end, &f.cycle_wraps};
}

constexpr std::array<const char*, 9> kValueNames = {"first frame", "last frame", "divisor",
                                                    "event frame", "end frame", "blend flag",
                                                    "cycle start", "cycle end", "cycle wraps flag"};

// Names from a file may hold anything; the text shows them printable.
std::string Printable(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    // The casts keep bytes from 0x80 up from comparing as negative where char is signed. A space
    // or '#' left in a name would split the column or start a comment when the text is parsed
    // again.
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F || c == '#') c = '?';
  }
  // An empty name still has to fill its column, or the line would come out one short.
  return out.empty() ? "?" : out;
}

}  // namespace

// A bad line adds its messages and yields no entry, but parsing goes on, so one run shows the
// problems of the whole source. The result is complete only if errors gained nothing.
std::vector<TableEntry> ParseTable(std::string_view text, const std::string& file,
                                   std::vector<std::string>& errors) {
  std::vector<TableEntry> entries;
  int line_number = 0;
  for (std::string_view line : textsrc::SplitLines(text)) {
    // Counted before any line is skipped, so blank and comment lines still advance it.
    ++line_number;
    const std::string where = file + ":" + std::to_string(line_number);
    const std::size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string_view> columns = textsrc::SplitList(line);
    if (columns.empty()) continue;
    if (columns.size() != kColumns) {
      errors.push_back(where + ": expected " + std::to_string(kColumns) +
                       " columns (action clip first last divisor event end blend cycle-start cycle-end wraps), found " +
                       std::to_string(columns.size()));
      continue;
    }
    TableEntry entry;
    entry.where = where;
    bool ok = true;
    const std::string_view action = columns[0];
    const std::string_view clip = columns[1];
    // With >= the longest name accepted is one byte shorter than its field, the limit the message
    // prints.
    if (action.size() >= game::kAnimActionNameField) {
      errors.push_back(where + ": action name '" + std::string(action) + "' is longer than " +
                       std::to_string(game::kAnimActionNameField - 1) + " bytes");
      ok = false;
    }
    if (clip.size() >= game::kAnimClipNameField) {
      errors.push_back(where + ": clip name '" + std::string(clip) + "' is longer than " +
                       std::to_string(game::kAnimClipNameField - 1) + " bytes");
      ok = false;
    }
    entry.fields.action_name = action;
    entry.fields.clip_name = clip;
    // These point into entry itself, so entry may be moved only after the last value is stored.
    const auto values = Values(entry.fields);
    for (std::size_t i = 0; i < values.size(); ++i) {
      std::int64_t v = 0;
      // The range makes the cast below lossless. A bad value skips only itself, so the remaining
      // columns of the line are still tried.
      if (!textsrc::ParseSigned(columns[2 + i], -32768, 32767, &v)) {
        errors.push_back(where + ": " + kValueNames[i] + " '" + std::string(columns[2 + i]) +
                         "' is not a number from -32768 to 32767");
        ok = false;
        continue;
      }
      *values[i] = static_cast<std::int16_t>(v);
    }
    if (ok) entries.push_back(std::move(entry));
  }
  return entries;
}

namespace {

// The handlers act on some clips at their event frame (a shot releases the puck, a
// goalie's move or signal takes its step): no cross-fade may swallow that frame and
// it must come before the clip ends. Others act when the clip ends (a pass ends the
// after-pass request, a save settles), so those clips must end.
enum class ActsAt { kEventFrame, kEnd };
// An inclusive range of action codes and the moment its clips act; what ends up in messages as "a
// shot record".
struct HandlerRule {
  const char* what;
  int first;
  int last;
  ActsAt acts_at;
};
// Codes are compared as numbers, so a row covers whatever lies between its two ends, and a code
// renumbered into a range comes under its rule. An action found in no row gets no check from this
// table.
constexpr HandlerRule kHandlerRules[] = {
    {"shot", game::AC_SHOT_BACKHAND, game::AC_SHOT_WRIST, ActsAt::kEventFrame},
    {"pass", game::AC_PASS_BACKHAND, game::AC_PASS_FOREHAND_UP, ActsAt::kEnd},
    {"goalie move", game::AC_CHECK_POKE_GOALIE, game::AC_CHECK_POKE_GOALIE, ActsAt::kEventFrame},
    {"goalie move", game::AC_CHECKED_BACK_GOALIE, game::AC_CHECKED_BACK_GOALIE, ActsAt::kEventFrame},
    {"goalie move", game::AC_LATERAL_LEFT_RIGHT_GOALIE, game::AC_LATERAL_RIGHT_LEFT_GOALIE, ActsAt::kEventFrame},
    {"goalie move", game::AC_PUSH_OUT_OF_CREASE_GOALIE, game::AC_PUSH_OUT_OF_CREASE_GOALIE, ActsAt::kEventFrame},
    {"goalie signal", game::AC_SIGNAL_ICING_GOALIE, game::AC_SIGNAL_ICING_RECOVER_GOALIE, ActsAt::kEventFrame},
    {"goalie signal", game::AC_SLAM_STICK_GOALIE, game::AC_SLAM_STICK_GOALIE, ActsAt::kEventFrame},
    {"goalie signal", game::AC_TRANS_DOWN_TO_STAND_GOALIE, game::AC_TRANS_DOWN_TO_STAND_GOALIE, ActsAt::kEventFrame},
    {"goalie signal", game::AC_TRANS_STAND_TO_DOWN_GOALIE, game::AC_TRANS_STAND_TO_DOWN_GOALIE, ActsAt::kEventFrame},
    {"save", game::AC_SAVE_BUTTERFLY, game::AC_SAVE_STANDING_TRAP, ActsAt::kEnd},
    {"goalie recovery", game::AC_SMOTHER_RECOVER_GOALIE, game::AC_SMOTHER_RECOVER_GOALIE, ActsAt::kEnd},
    {"goalie stance", game::AC_TRANS_CROUCH_TO_SKATE, game::AC_TRANS_CROUCH_TO_SKATE, ActsAt::kEnd},
    {"goalie stance", game::AC_TRANS_SKATE_TO_CROUCH, game::AC_TRANS_SKATE_TO_CROUCH, ActsAt::kEnd},
};

}  // namespace

// Each entry is judged alone, and a failed check does not stop the later ones, so one record can
// give several messages. Repeated or absent actions pass unnoticed here; MissingCodes finds the
// absent ones.
void CheckEntries(const std::vector<TableEntry>& entries, std::vector<std::string>& errors) {
  for (const TableEntry& e : entries) {
    const game::AnimRecordFields& f = e.fields;
    auto fail = [&](const std::string& what) { errors.push_back(e.where + ": " + what); };
    if (game::ActionCodeFromName(f.action_name) == game::AC_NONE) {
      fail("unknown action '" + Printable(f.action_name) + "'");
    }
    if (game::AnimClipIndexFromName(f.clip_name) == game::kAnimClipNone) {
      fail("unknown clip '" + Printable(f.clip_name) + "'");
    }
    if (f.first < 0 || f.last < 0) fail("frames must not be negative");
    if (f.divisor < 0) fail("divisor " + std::to_string(f.divisor) + " is negative (0 plays once, d > 0 loops)");
    // A clip may run backwards, with first above last, so the bounds are sorted: first 40 and last
    // 10 give 10-40, and event frame 25 passes. Both ends count as inside.
    const int lo = std::min(f.first, f.last);
    const int hi = std::max(f.first, f.last);
    auto in_clip = [&](int frame, const char* what) {
      if (frame < lo || frame > hi) {
        fail(std::string(what) + " " + std::to_string(frame) + " is outside the clip's frames " +
             std::to_string(lo) + "-" + std::to_string(hi));
      }
    };
    in_clip(f.event, "event frame");
    in_clip(f.end, "end frame");
    if (f.blend < 0) fail("blend flag " + std::to_string(f.blend) + " is negative");
    // Without the blend flag the cycle frames may hold any value. A negative flag is reported
    // above and still has its cycle frames checked.
    if (f.blend != 0) {
      in_clip(f.cycle_start, "cycle start");
      in_clip(f.cycle_end, "cycle end");
    }
    if (f.cycle_wraps != 0 && f.cycle_wraps != 1) fail("cycle wraps flag must be 0 or 1");
    const int code = game::ActionCodeFromName(f.action_name);
    for (const HandlerRule& rule : kHandlerRules) {
      if (code < rule.first || code > rule.last) continue;
      const std::string what = std::string("a ") + rule.what + " record";
      if (rule.acts_at == ActsAt::kEventFrame) {
        if (f.blend != 0) fail(what + " acts at its event frame and must not blend");
        // Strictly before the last frame in the direction of play: a clip from 10 to 40 accepts 39
        // and refuses 40, one from 40 to 10 accepts 11 and refuses 10. A clip of a single frame
        // cannot satisfy both this and in_clip.
        const bool before_end = f.first <= f.last ? f.event < f.last : f.event > f.last;
        if (!before_end) fail(what + "'s event frame " + std::to_string(f.event) + " must come before its end");
      } else if (f.divisor != 0) {
        fail(what + " waits for its end and must play once (divisor 0)");
      }
    }
    // The climbs over the boards and the faceoff stances that lead to the next stance
    // act when they end, so they must end too.
    const bool chained = code == game::AC_FACEOFF_BACK_SWEEP || code == game::AC_FACEOFF_DROP_STICK_ON_KNEES ||
                         code == game::AC_FACEOFF_FIDGIT || code == game::AC_FACEOFF_KNEES_TO_SECONDARY ||
                         code == game::AC_FACEOFF_PRE_READY_TO_DRAW || code == game::AC_FACEOFF_SECONDARY_TO_KNEES;
    // A numeric range, unlike the stances listed one by one above, so a code placed between these
    // two comes under the rule as well.
    const bool climb = code >= game::AC_CLIMB_OFF_ICE && code <= game::AC_CLIMB_ONTO_ICE_FROM_HIT;
    if ((chained || climb) && f.divisor != 0) {
      fail("a climb or faceoff stance record leads on at its end and must play once (divisor 0)");
    }
  }
}

std::vector<int> MissingCodes(const std::vector<TableEntry>& entries) {
  std::array<bool, game::kActionCodeCount> seen{};
  for (const TableEntry& e : entries) {
    const int code = game::ActionCodeFromName(e.fields.action_name);
    // The bounds test protects the index. Several records for one action just set the same flag
    // again.
    if (code >= 0 && code < game::kActionCodeCount) seen[static_cast<std::size_t>(code)] = true;
  }
  std::vector<int> missing;
  // Starts at 1 because code 0 is not an action that needs a record; the result comes out in
  // ascending order.
  for (int code = 1; code < game::kActionCodeCount; ++code) {
    if (!seen[static_cast<std::size_t>(code)]) missing.push_back(code);
  }
  return missing;
}

// The records are gathered in their own buffer, in the order of entries, and become the body of
// the inner chunk. The first EndChunk closes the table chunk and the second the root. An empty
// list still gives a table chunk, with no records in it.
std::vector<std::uint8_t> BuildTableFile(const std::vector<TableEntry>& entries) {
  core::ByteWriter records;
  for (const TableEntry& e : entries) game::WriteAnimRecord(records, e.fields);
  o3d::ChunkWriter w;
  w.BeginChunk(kRootChunkId);
  w.BeginChunk(static_cast<std::uint16_t>(game::kAnimTableChunkId));
  w.Bytes(records.bytes().data(), records.bytes().size());
  w.EndChunk();
  w.EndChunk();
  return w.Take();
}

bool ReadTableFile(const std::vector<std::uint8_t>& image, const std::string& file,
                   std::vector<TableEntry>& entries, std::string& error) {
  std::vector<std::span<const std::uint8_t>> chunks;
  if (game::FindAnimTableChunks(image, chunks) != game::kAnimLoadHandled) {
    error = file + ": not an art file, or its chunks are broken";
    return false;
  }
  // Cleared only once the container is accepted, so after a failure entries still holds what the
  // caller passed in.
  entries.clear();
  for (std::span<const std::uint8_t> chunk : chunks) {
    for (game::AnimRecordFields& fields : game::ReadAnimRecords(chunk)) {
      // The size is read before the entry is added, and counting runs on across chunks: after a
      // first chunk of 3 records, the next one starts at record 4.
      entries.push_back({std::move(fields), file + ": record " + std::to_string(entries.size() + 1)});
    }
  }
  return true;
}

std::string FormatTable(const std::vector<TableEntry>& entries) {
  char heading[256];
  // The heading begins with '#', so ParseTable drops it. Its widths match those of the record
  // lines below and have to change with them.
  std::snprintf(heading, sizeof heading, "%-32s %-12s", "# action", "clip");
  std::string out = heading;
  for (const char* column : {"first", "last", "div", "event", "end", "blend", "c-beg", "c-end", "wraps"}) {
    std::snprintf(heading, sizeof heading, " %6s", column);
    out += heading;
  }
  out += '\n';
  for (const TableEntry& e : entries) {
    // A copy, because Values needs a record it may modify and the entries are const.
    game::AnimRecordFields f = e.fields;
    char line[256];
    std::snprintf(line, sizeof line, "%-32s %-12s", Printable(f.action_name).c_str(), Printable(f.clip_name).c_str());
    out += line;
    for (const std::int16_t* v : Values(f)) {
      // An i16 takes at most six characters, as in -32768, so the columns stay aligned, and the
      // leading space keeps full-width values apart.
      std::snprintf(line, sizeof line, " %6d", static_cast<int>(*v));
      out += line;
    }
    out += '\n';
  }
  return out;
}

}  // namespace animtab
