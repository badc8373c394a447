/*
 * Translates a text description of cameras, zones and grids into three binary images, and
 * translates the images back. For building, a Builder reads the text line by line into lists in
 * source order, resolves links between records once everything is known, and then writes the
 * images; the first error stops it with the path and line. Dumping and checking go the other way:
 * they load the images through present::CameraDatabase with the log captured and walk its records.
 * The field readers and DumpRecord are two halves of one format, so a field added to one needs its
 * counterpart in the other.
 */
#include "camdb/camera_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <span>
#include <sstream>

#include "core/byte_io.h"
#include "opal3d/names.h"
#include "platform/log.h"
#include "present/camera_database.h"
#include "present/camera_modes.h"
#include "textsrc/text_source.h"

namespace camdb {

using present::CameraRecord;

namespace {

// ReadCameraFiles and WriteCameraFiles pair these by position with the records, index and grids
// images.
constexpr const char* kFileNames[3] = {"database.two", "database.lus", "database.mad"};

// ---- numbers ------------------------------------------------------------------------

bool ParseReal(std::string_view token, double* out) {
  // Must be refused first: strtod reads nothing from "" and stops at its end, which the test below
  // would accept as 0.
  if (token.empty()) return false;
  // A string_view need not end in a null character, which strtod requires, hence the copy.
  const std::string text(token);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Text after the number makes the token invalid, as do infinity and NaN, which strtod would
  // accept.
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Camera units (or any plain 16.16 value) -> 16.16.
bool ParseUnits(std::string_view token, std::int32_t* out) {
  // The bound keeps the scaled value inside 32 bits: 32768 x 65536 is 2^31, one more than int32
  // holds. For example, 1.5 becomes 98304.
  double v = 0;
  if (!ParseReal(token, &v) || std::fabs(v) >= 32768.0) return false;
  *out = static_cast<std::int32_t>(std::llround(v * 65536.0));
  return true;
}

// Degrees -> 16-bit angle (65536 a turn); within (-360, 360).
bool ParseDegrees(std::string_view token, std::int32_t* out) {
  // A quarter turn is 16384, and -90 gives -16384. The sign is kept here; ParseAngle16 is the
  // reader that wraps it.
  double v = 0;
  if (!ParseReal(token, &v) || std::fabs(v) >= 360.0) return false;
  *out = static_cast<std::int32_t>(std::llround(v * 65536.0 / 360.0));
  return true;
}

// Degrees for a 16-bit field: a negative angle wraps.
bool ParseAngle16(std::string_view token, std::uint16_t* out) {
  // Keeps the low 16 bits: -90 degrees is -16384, stored as 49152, which is the same direction as
  // 270 degrees.
  std::int32_t v = 0;
  if (!ParseDegrees(token, &v)) return false;
  *out = static_cast<std::uint16_t>(v & 0xFFFF);
  return true;
}

bool ParseUInt(std::string_view token, std::uint64_t max, std::uint64_t* out) {
  return textsrc::ParseNumber(token, max, out);
}

// The shortest decimal that reads back to the same fixed value.
std::string ShortestReal(double value, std::int64_t expect, double scale) {
  // Adds one decimal at a time until reading the text back gives the stored integer. For 98304 in
  // camera units the value is 1.5: "2" reads back as 131072 and is rejected, "1.5" fits. This lets
  // a dumped value be rebuilt without drift.
  for (int digits = 0; digits <= 10; ++digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    if (std::llround(std::strtod(text, nullptr) * scale) == expect) return text;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.12f", value);
  return text;
}
// The scales here must stay the inverse of those in ParseUnits and ParseDegrees, or dumped numbers
// would not read back to the same integers.
std::string Units(std::int32_t v) { return ShortestReal(v / 65536.0, v, 65536.0); }
std::string Degrees(std::int32_t v) { return ShortestReal(v * 360.0 / 65536.0, v, 65536.0 / 360.0); }

// Empty parts are kept: "1,,2" gives three parts and "" gives one. Callers depend on this, as
// their counts and number readers then refuse a missing value. The views point into text, which
// must outlive them.
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

// "a..b" or "a" (then b = a).
bool SplitRange(std::string_view text, std::string_view* a, std::string_view* b) {
  const std::size_t at = text.find("..");
  if (at == std::string_view::npos) {
    *a = *b = text;
  } else {
    *a = text.substr(0, at);
    *b = text.substr(at + 2);
  }
  // "5.." and "..5" are refused here; an open range has no meaning in this format.
  return !a->empty() && !b->empty();
}

// ---- the source's records -------------------------------------------------------------

struct SourceRecord {
  // Kept for errors that show up only in Link, when the line itself has long been read.
  int line = 0;
  CameraRecord rec;
  // Path links as written in the source. Link turns next and alt into record ids, since the id of
  // a node further down is not known while reading. Other kinds leave the three empty.
  std::string label, next, alt;
};

struct SourceGrid {
  int line = 0;
  present::CameraGrid grid;
};

// One word of a record line. has_value separates a bare word from key=, and used records that a
// reader asked for it, which is how unknown fields are found.
struct Field {
  std::string key, value;
  bool has_value = false;
  bool used = false;
};

// Holds the state of one build. The lists are not cleared by Run, so a Builder serves a single
// source. Their order is meaningful: a record's position gives its id and index entry, a grid's
// position its slot.
class Builder {
 public:
  Builder(const std::string& path) : path_(path) {}
  bool Run(const std::string& text, CameraFiles* files, std::string* error);

 private:
  // Returns false so that callers can both record the error and pass the failure on in one
  // statement.
  bool Fail(int line, const std::string& message) {
    error_ = path_ + ":" + std::to_string(line) + ": " + message;
    return false;
  }
  bool ParseRecordLine(int line, std::uint32_t key, const std::vector<std::string_view>& words);
  bool ParseZone(int line, const std::vector<std::string_view>& words);
  bool ParseCell(int line, const std::vector<std::string_view>& words);
  bool Link();
  void Write(CameraFiles* files) const;

  std::string path_;
  std::string error_;
  std::vector<SourceRecord> records_;
  std::vector<SourceGrid> grids_;
};

// Record fields: key=value words, or bare words for flags.
class Fields {
 public:
  // Starts at the word after the role and kind, or after the zone number. A word is cut at its
  // first '='; without one, substr takes the whole word as the key.
  explicit Fields(const std::vector<std::string_view>& words, std::size_t first) {
    for (std::size_t i = first; i < words.size(); ++i) {
      Field f;
      const std::size_t eq = words[i].find('=');
      f.key = std::string(words[i].substr(0, eq));
      if (eq != std::string_view::npos) {
        f.value = std::string(words[i].substr(eq + 1));
        f.has_value = true;
      }
      fields_.push_back(f);
    }
  }
  // Gives the first field of that name and marks it as taken. A repeated field, such as a second
  // zones=, is never marked and so is reported as unknown by the caller's Unused check.
  Field* Get(const char* key) {
    for (Field& f : fields_) {
      if (f.key == key) {
        f.used = true;
        return &f;
      }
    }
    return nullptr;
  }
  // Presence alone counts, and asking marks the word as used.
  bool Flag(const char* key) { return Get(key) != nullptr; }
  // The first field not taken, or null.
  const Field* Unused() const {
    // Meaningful only after the readers have asked for the fields they know. What is left then
    // does not belong to this role and kind.
    for (const Field& f : fields_) {
      if (!f.used) return &f;
    }
    return nullptr;
  }
  const std::vector<Field>& all() const { return fields_; }

 private:
  std::vector<Field> fields_;
};

// Each reader returns false with a message naming the field.
bool Bad(const Field& f, const char* what, std::string* message) {
  *message = "bad " + f.key + "=" + f.value + " (" + what + ")";
  return false;
}

// Sets the rule the readers below share: an absent field is no error and leaves the output as it
// was, so the record's own default stands.
bool ReadUInt(Fields& fields, const char* key, std::uint64_t max, std::uint64_t* out, std::string* message) {
  Field* f = fields.Get(key);
  if (f == nullptr) return true;
  if (!f->has_value || !ParseUInt(f->value, max, out))
    return Bad(*f, ("a number 0 to " + std::to_string(max)).c_str(), message);
  return true;
}

template <typename T>
bool ReadInt(Fields& fields, const char* key, T* out, std::string* message,
             std::uint64_t max = std::numeric_limits<T>::max()) {
  // Starts from the present value, so that an absent field writes the same value back. The limit
  // defaults to the largest value of T, which makes the cast below lossless: 256 for an 8-bit
  // field is refused, not cut to 0.
  std::uint64_t v = *out;
  if (!ReadUInt(fields, key, max, &v, message)) return false;
  *out = static_cast<T>(v);
  return true;
}

bool ReadSigned16(Fields& fields, const char* key, std::int16_t* out, std::string* message) {
  Field* f = fields.Get(key);
  if (f == nullptr) return true;
  std::int64_t v = 0;
  // The stored field is signed, but the source accepts no negative duration.
  if (!f->has_value || !textsrc::ParseSigned(f->value, 0, 32767, &v)) return Bad(*f, "frames, 0 to 32767", message);
  *out = static_cast<std::int16_t>(v);
  return true;
}

bool ReadTriple(Fields& fields, const char* key, std::int32_t out[3], std::string* message) {
  Field* f = fields.Get(key);
  if (f == nullptr) return true;
  const auto parts = Split(f->value, ',');
  // Also catches the bare word without a value, since splitting "" gives one part.
  if (parts.size() != 3) return Bad(*f, "x,y,z in camera units", message);
  for (int i = 0; i < 3; ++i) {
    // Components are stored as they are read, so a bad third one leaves the first two changed.
    // That does no harm because the caller drops the record on failure.
    if (!ParseUnits(parts[i], &out[i])) return Bad(*f, "x,y,z in camera units", message);
  }
  return true;
}

bool ReadZones(Fields& fields, std::uint32_t* mask, std::string* message) {
  Field* f = fields.Get("zones");
  if (f == nullptr) return true;
  // Each number sets its bit: zones=0,3 gives 1 | 8, that is 9. Naming a zone twice changes
  // nothing.
  for (std::string_view part : Split(f->value, ',')) {
    std::uint64_t n = 0;
    if (!ParseUInt(part, 31, &n)) return Bad(*f, "zone numbers 0 to 31, comma separated", message);
    *mask |= 1u << n;
  }
  return true;
}

// A 16-bit angle range in degrees (a..b, or one value for both).
bool ReadAngleRange(Fields& fields, const char* key, std::uint16_t* lo, std::uint16_t* hi, std::string* message) {
  Field* f = fields.Get(key);
  if (f == nullptr) return true;
  std::string_view a, b;
  // Both ends wrap to 16 bits and their order is not checked, so a range may run through zero:
  // 10..-10 is stored as 1820 and 63716.
  if (!SplitRange(f->value, &a, &b) || !ParseAngle16(a, lo) || !ParseAngle16(b, hi)) {
    return Bad(*f, "degrees, a..b", message);
  }
  return true;
}

// A 32-bit range (a..b) read by `parse`.
bool ReadRange32(Fields& fields, const char* key, bool (*parse)(std::string_view, std::int32_t*), std::int32_t* lo,
                 std::int32_t* hi, std::string* message) {
  Field* f = fields.Get(key);
  if (f == nullptr) return true;
  std::string_view a, b;
  // The parser passed in decides the unit, camera units or degrees. Angles stay signed here, and a
  // may be larger than b; a caller that needs an order has to test it, as the manual orbit does
  // for its radius.
  if (!SplitRange(f->value, &a, &b) || !parse(a, lo) || !parse(b, hi)) return Bad(*f, "a..b", message);
  return true;
}

bool ReadOne32(Fields& fields, const char* key, bool (*parse)(std::string_view, std::int32_t*), std::int32_t* out,
               std::string* message) {
  Field* f = fields.Get(key);
  if (f == nullptr) return true;
  if (!f->has_value || !parse(f->value, out)) return Bad(*f, "a number", message);
  return true;
}

// Takes the fields that every camera kind may carry. It runs before the reader of the kind, which
// adds to the same set of used fields.
bool ReadCommon(Fields& fields, CameraRecord& rec, std::string* message) {
  if (Field* f = fields.Get("window")) {
    const auto parts = Split(f->value, ',');
    std::uint64_t w = 0, h = 0;
    if (parts.size() != 2 || !ParseUInt(parts[0], 255, &w) || !ParseUInt(parts[1], 255, &h)) {
      return Bad(*f, "half width,half height in 510ths, 0 to 255", message);
    }
    rec.half_width = static_cast<std::uint8_t>(w);
    rec.half_height = static_cast<std::uint8_t>(h);
  }
  if (fields.Flag("hidden")) rec.flags |= present::kFlagLinkedOnly;
  if (fields.Flag("scoreboard")) rec.flags |= present::kFlagScoreboard;
  if (fields.Flag("scene")) rec.flags |= present::kFlagScene;
  if (fields.Flag("restart")) rec.flags |= present::kFlagRestartBoth;
  if (Field* f = fields.Get("lock")) {
    // The position in this table is what gets stored, in bits 8 and 9 of the flags: lock=0 is
    // entry 2 and adds 0x200. DumpRecord has the same table and must keep the same order. The
    // comparison is by text, so "45.0" is refused.
    static const char* kAngles[4] = {"90", "45", "0", "315"};
    int choice = -1;
    for (int i = 0; i < 4; ++i) {
      if (f->value == kAngles[i]) choice = i;
    }
    if (choice < 0) return Bad(*f, "90, 45, 0 or 315", message);
    rec.flags |= present::kFlagLockOctant | static_cast<std::uint16_t>(choice << 8);
  }
  return true;
}

// A field left out gives the start values set here, or those of the record. Fields limited to one
// role are asked for only in that role; in the other they stay unused and ParseRecordLine refuses
// them.
bool ReadFixedFields(Fields& fields, bool eye, present::FixedCameraRecord& c, std::string* message) {
  std::int32_t fov_a = 0, fov_b = 0;
  std::int32_t pos[3] = {};
  // follow is a percentage, so it is held to 100 although its type could take more.
  if (!ReadSigned16(fields, "duration", &c.duration, message) || !ReadInt(fields, "priority", &c.priority, message) ||
      !ReadInt(fields, "follow", &c.follow, message, 100)) {
    return false;
  }
  // The shared range reader works on 32-bit values, so the pair is read into locals and narrowed
  // to the record's 16-bit fields afterwards.
  if (!ReadRange32(fields, "fov", &ParseDegrees, &fov_a, &fov_b, message)) return false;
  c.fov_start = static_cast<std::uint16_t>(fov_a);
  c.fov_end = static_cast<std::uint16_t>(fov_b);
  if (!ReadTriple(fields, "at", pos, message)) return false;
  std::copy(pos, pos + 3, c.position);
  if (!ReadInt(fields, "subject", &c.subject, message) || !ReadZones(fields, &c.zones, message)) return false;
  if (eye && (!ReadAngleRange(fields, "polar", &c.limits[0], &c.limits[1], message) ||
              !ReadAngleRange(fields, "azimuth", &c.limits[2], &c.limits[3], message))) {
    return false;
  }
  if (fields.Flag("keep-following")) c.options |= 1;
  // Only a target can hold this bit. DumpRecord applies the same condition when it writes the
  // word.
  if (!eye && fields.Flag("aim-fixed")) c.options |= 2;
  return true;
}

// label, next and alt are not read here: they are names, which the record cannot store, and
// ParseRecordLine puts them into the SourceRecord.
bool ReadPathFields(Fields& fields, present::PathNodeRecord& c, std::string* message) {
  std::int32_t fov_a = 0, fov_b = 0;
  if (!ReadSigned16(fields, "duration", &c.duration, message) || !ReadInt(fields, "priority", &c.priority, message) ||
      !ReadInt(fields, "tangent", &c.tangent_scale, message) || !ReadZones(fields, &c.zones, message) ||
      !ReadRange32(fields, "fov", &ParseDegrees, &fov_a, &fov_b, message) ||
      !ReadTriple(fields, "at", c.position, message)) {
    return false;
  }
  c.fov_start = static_cast<std::uint16_t>(fov_a);
  c.fov_end = static_cast<std::uint16_t>(fov_b);
  return true;
}

// Checks the fields one by one. Whether the named grids exist and have the camera's size is left
// to Link, because a grid may be defined later in the source.
bool ReadGridFields(Fields& fields, bool eye, present::GridCameraRecord& c, std::string* message) {
  if (!ReadZones(fields, &c.zones, message) || !ReadInt(fields, "subject", &c.subject, message) ||
      !ReadInt(fields, "duration", &c.duration, message) || !ReadInt(fields, "priority", &c.priority, message) ||
      !ReadRange32(fields, "zoom", &ParseUnits, &c.zoom_near, &c.zoom_far, message)) {
    return false;
  }
  if (Field* f = fields.Get("size")) {
    const auto parts = Split(f->value, ',');
    std::uint64_t cols = 0, rows = 0;
    if (parts.size() != 2 || !ParseUInt(parts[0], 255, &cols) || !ParseUInt(parts[1], 255, &rows)) {
      return Bad(*f, "columns,rows", message);
    }
    c.columns = static_cast<std::uint8_t>(cols);
    c.rows = static_cast<std::uint8_t>(rows);
  }
  // The four ids come together and in this order; 0 means that no grid is named for that place.
  // The upper limit is the same as for a grid's own id.
  if (Field* f = fields.Get("grids")) {
    const auto parts = Split(f->value, ',');
    std::uint64_t ids[4] = {};
    if (parts.size() != 4) return Bad(*f, "fallback,end0,end1,loose grid ids", message);
    for (int i = 0; i < 4; ++i) {
      if (!ParseUInt(parts[i], 0xFFFFFFFEu, &ids[i])) return Bad(*f, "fallback,end0,end1,loose grid ids", message);
    }
    c.grid_fallback = static_cast<std::uint32_t>(ids[0]);
    c.grid_end0 = static_cast<std::uint32_t>(ids[1]);
    c.grid_end1 = static_cast<std::uint32_t>(ids[2]);
    c.grid_loose = static_cast<std::uint32_t>(ids[3]);
  }
  if (eye && (!ReadAngleRange(fields, "polar", &c.limits[0], &c.limits[1], message) ||
              !ReadAngleRange(fields, "azimuth", &c.limits[2], &c.limits[3], message))) {
    return false;
  }
  return true;
}

// The record's numbered words hold different things for the two sorts of orbit. In a manual one
// word8 is the polar angle and word12 the azimuth; otherwise word8 and word12 are the two ends of
// the radius. The branches here and in DumpRecord must assign them alike.
bool ReadOrbitFields(Fields& fields, bool eye, present::OrbitCameraRecord& c, std::string* message) {
  if (!ReadTriple(fields, "centre", c.centre, message) || !ReadZones(fields, &c.zones, message) ||
      !ReadInt(fields, "subject", &c.subject, message) || !ReadSigned16(fields, "duration", &c.duration, message) ||
      !ReadInt(fields, "priority", &c.priority, message)) {
    return false;
  }
  if (fields.Flag("heading")) c.options |= 1;
  // For a target the word manual is not asked for, so it remains unused and is refused as an
  // unknown field.
  if (eye && fields.Flag("manual")) {
    c.options |= 2;
    std::int32_t steps[3] = {};
    if (!ReadOne32(fields, "polar", &ParseDegrees, &c.word8, message) ||
        !ReadOne32(fields, "azimuth", &ParseDegrees, &c.word12, message) ||
        !ReadOne32(fields, "radius", &ParseUnits, &c.word16, message) ||
        !ReadRange32(fields, "radius-range", &ParseUnits, &c.radius_min, &c.radius_max, message) ||
        !ReadRange32(fields, "polar-range", &ParseDegrees, &c.polar_min, &c.polar_max, message) ||
        !ReadOne32(fields, "fov", &ParseDegrees, &c.fov_start, message)) {
      return false;
    }
    if (Field* f = fields.Get("steps")) {
      const auto parts = Split(f->value, ',');
      if (parts.size() != 3 || !ParseDegrees(parts[0], &steps[0]) || !ParseDegrees(parts[1], &steps[1]) ||
          !ParseUnits(parts[2], &steps[2])) {
        return Bad(*f, "polar degrees,azimuth degrees,radius units per frame", message);
      }
    }
    // Without steps= these are 0.
    c.word24 = steps[0];
    c.word28 = steps[1];
    c.word32 = steps[2];
    // Equal bounds are refused too, so the range has a width above zero.
    if (c.radius_max <= c.radius_min) {
      *message = "the manual orbit's radius-range maximum must be above its minimum";
      return false;
    }
    return true;
  }
  std::int32_t fov_a = 0, fov_b = 0;
  if (!ReadRange32(fields, "radius", &ParseUnits, &c.word8, &c.word12, message) ||
      !ReadRange32(fields, "azimuth", &ParseDegrees, &c.word16, &c.azimuth_end, message) ||
      !ReadRange32(fields, "polar", &ParseDegrees, &c.word24, &c.word28, message) ||
      !ReadRange32(fields, "fov", &ParseDegrees, &fov_a, &fov_b, message)) {
    return false;
  }
  // The field of view of this sort of orbit is split: its start has a field of its own, while its
  // end shares word32, which in a manual orbit is the radius step.
  c.fov_start = fov_a;
  c.word32 = fov_b;
  return true;
}

// Reads one camera record in a fixed order: common fields, fields of the kind, leftovers, then the
// limits on number. The record joins the list only when all of that has passed.
bool Builder::ParseRecordLine(int line, std::uint32_t key, const std::vector<std::string_view>& words) {
  // words: eye|target KIND fields...
  if (words.size() < 2) return Fail(line, "a record needs a role and a kind: eye|target fixed|path|grid|orbit");
  // Run lets only eye and target lines through to here, so anything that is not eye is a target.
  const bool eye = words[0] == "eye";
  SourceRecord src;
  src.line = line;
  CameraRecord& rec = src.rec;
  rec.key = key;
  if (eye) rec.flags |= present::kFlagEye;
  Fields fields(words, 2);
  std::string message;
  bool ok = ReadCommon(fields, rec, &message);
  const std::string_view kind = words[1];
  // Each branch tests ok first. If the common fields were bad, the whole chain is skipped, the
  // unknown-kind branch included, and the reader's own message is reported below.
  if (ok && kind == "fixed") {
    rec.flags |= present::kRecordFixed;
    ok = ReadFixedFields(fields, eye, rec.fixed, &message);
  } else if (ok && kind == "path") {
    rec.flags |= present::kRecordPath;
    ok = ReadPathFields(fields, rec.path, &message);
    if (Field* f = fields.Get("label")) src.label = f->value;
    if (Field* f = fields.Get("next")) src.next = f->value;
    if (Field* f = fields.Get("alt")) src.alt = f->value;
  } else if (ok && kind == "grid") {
    rec.flags |= present::kRecordGrid;
    ok = ReadGridFields(fields, eye, rec.grid, &message);
  } else if (ok && kind == "orbit") {
    rec.flags |= present::kRecordOrbit;
    ok = ReadOrbitFields(fields, eye, rec.orbit, &message);
  } else if (ok) {
    return Fail(line, "unknown camera kind " + std::string(kind) + " (fixed, path, grid or orbit)");
  }
  if (!ok) return Fail(line, message);
  // Has to come after the last read, because a field counts as known only once some reader has
  // asked for it. This catches misspelt and repeated fields as well as those of another kind or
  // role.
  if (const Field* f = fields.Unused()) {
    return Fail(line, "unknown field " + f->key + " for " + std::string(words[0]) + " " + std::string(kind));
  }
  // The index image has a fixed number of entries, and zones use them up as cameras do.
  if (records_.size() >= present::kIndexEntries) return Fail(line, "more than 520 records");
  // A mode list keeps 32 records: a 33rd offered record of a role would be lost.
  if ((rec.flags & present::kFlagLinkedOnly) == 0) {
    int same = 0;
    // Counts the earlier records of the same mode and role. Hidden ones are left out, as the new
    // record is when it is hidden, and zones are skipped because they belong to no mode.
    for (const SourceRecord& other : records_) {
      same += other.rec.key == key && other.rec.is_eye() == eye && other.rec.type() != present::kRecordZone &&
              (other.rec.flags & present::kFlagLinkedOnly) == 0;
    }
    // same does not include the record being added, so 32 found means that this one is the 33rd.
    if (same >= static_cast<int>(present::kModeListSize)) {
      return Fail(line, "a 33rd " + std::string(words[0]) + " record in this mode; a mode offers at most 32");
    }
  }
  records_.push_back(src);
  return true;
}

// A zone is stored among the camera records and so takes an id and an index entry of its own. Its
// key stays at the default, as zones stand outside the modes.
bool Builder::ParseZone(int line, const std::vector<std::string_view>& words) {
  std::uint64_t number = 0;
  if (words.size() < 2 || !ParseUInt(words[1], 31, &number))
    return Fail(line, "zone NUMBER (0 to 31) centre=x,y,z size=x,y,z");
  SourceRecord src;
  src.line = line;
  src.rec.flags = present::kRecordZone;
  src.rec.zone.number = static_cast<std::uint8_t>(number);
  Fields fields(words, 2);
  std::string message;
  if (!ReadTriple(fields, "centre", src.rec.zone.centre, &message) ||
      !ReadTriple(fields, "size", src.rec.zone.size, &message)) {
    return Fail(line, message);
  }
  if (const Field* f = fields.Unused()) return Fail(line, "unknown field " + f->key + " for a zone");
  if (records_.size() >= present::kIndexEntries) return Fail(line, "more than 520 records");
  records_.push_back(src);
  return true;
}

// Adds a cell to the grid opened last. Run calls this only inside a grid block, so the list is not
// empty.
bool Builder::ParseCell(int line, const std::vector<std::string_view>& words) {
  present::CameraGrid& grid = grids_.back().grid;
  std::int32_t x = 0, y = 0, z = 0, fov = 0;
  std::uint64_t follow = 0, w = 0, h = 0;
  // The word count is tested first and guards the indexing after it. The two window halves stop at
  // 15 because they share one byte.
  if (words.size() != 7 || !ParseUnits(words[0], &x) || !ParseUnits(words[1], &y) || !ParseUnits(words[2], &z) ||
      !ParseDegrees(words[3], &fov) || fov < 0 || !ParseUInt(words[4], 100, &follow) || !ParseUInt(words[5], 15, &w) ||
      !ParseUInt(words[6], 15, &h)) {
    return Fail(
        line, "a cell is: x y z (camera units) fov (degrees) follow (percent) half-width half-height (30ths, 0 to 15)");
  }
  // Tested before adding: a 2 x 2 grid takes four cells and refuses the fifth. Too few cells are
  // noticed at the grid's end line.
  if (grid.cells.size() >= std::size_t{grid.columns} * grid.rows) {
    return Fail(line, "grid " + std::to_string(grid.id) + " has more than its " + std::to_string(grid.columns) + " x " +
                          std::to_string(grid.rows) + " cells");
  }
  present::GridCell cell;
  cell.x = x;
  cell.y = y;
  cell.z = z;
  cell.fov = static_cast<std::uint16_t>(fov);
  cell.follow = static_cast<std::uint8_t>(follow);
  // Width in the low four bits, height in the high four: 5 and 3 give 5 + 48 = 53. DumpCameraFiles
  // takes them apart the same way.
  cell.window = static_cast<std::uint8_t>(w | (h << 4));
  grid.cells.push_back(cell);
  return true;
}

// Goes through the text with one state, the open block. Inside a grid a line is a cell, inside a
// mode a record, and outside both it must open a block or define a zone. files is written only
// after the whole source has passed.
bool Builder::Run(const std::string& text, CameraFiles* files, std::string* error) {
  enum class Block { kNone, kMode, kGrid } block = Block::kNone;
  std::uint32_t key = 0;
  int line_number = 0;
  int block_line = 0;
  bool ok = true;
  for (std::string_view raw : textsrc::SplitLines(text)) {
    ++line_number;
    const std::size_t hash = raw.find('#');
    // A '#' starts a comment anywhere in a line; without one, find gives npos and the line is kept
    // whole. Lines left empty are skipped but were already counted, so messages carry the right
    // number.
    const std::string_view line = textsrc::Trim(raw.substr(0, hash));
    if (line.empty()) continue;
    const std::vector<std::string_view> words = textsrc::SplitWords(line);
    // Looked at before the block branches, since inside a grid the word would otherwise be read as
    // a cell.
    if (words[0] == "end") {
      if (block == Block::kNone) ok = Fail(line_number, "end without a mode or grid");
      if (ok && block == Block::kGrid) {
        const present::CameraGrid& g = grids_.back().grid;
        // ParseCell has refused surplus cells, so a difference here means that some are missing.
        if (g.cells.size() != std::size_t{g.columns} * g.rows) {
          ok = Fail(line_number, "grid " + std::to_string(g.id) + " has " + std::to_string(g.cells.size()) +
                                     " cells, its size needs " + std::to_string(g.columns * g.rows));
        }
      }
      block = Block::kNone;
    } else if (block == Block::kGrid) {
      ok = ParseCell(line_number, words);
    } else if (block == Block::kMode) {
      if (words[0] != "eye" && words[0] != "target") {
        ok = Fail(line_number, "a mode holds eye and target records, not " + std::string(words[0]));
      } else {
        ok = ParseRecordLine(line_number, key, words);
      }
    } else if (words[0] == "mode") {
      std::uint64_t hashed = 0;
      if (words.size() != 2) {
        ok = Fail(line_number, "mode NAME");
      } else if (words[1].starts_with("0x") && ParseUInt(words[1], 0xFFFFFFFFu, &hashed)) {
        // A number is taken as the key itself. The dump writes this form for keys whose name it
        // does not know, and reading it back must not hash it again.
        key = static_cast<std::uint32_t>(hashed);
      } else {
        key = opal3d::NameHash(std::string(words[1]).c_str());
      }
      block = Block::kMode;
      // Remembered so that a block without an end is reported at its opening line, not at the end
      // of the text.
      block_line = line_number;
    } else if (words[0] == "grid") {
      std::uint64_t id = 0, cols = 0, rows = 0;
      // Words that do not have the right shape give an empty list, and the size test below then
      // produces the general message.
      const std::vector<std::string_view> size = words.size() == 3 && words[2].starts_with("size=")
                                                     ? Split(words[2].substr(5), ',')
                                                     : std::vector<std::string_view>{};
      // Id 0 is refused because it stands for no grid, both in a camera's grid ids and in the
      // unused slots of the grid image.
      if (words.size() != 3 || !ParseUInt(words[1], 0xFFFFFFFEu, &id) || id == 0 || size.size() != 2 ||
          !ParseUInt(size[0], 255, &cols) || !ParseUInt(size[1], 255, &rows)) {
        ok = Fail(line_number, "grid ID size=COLUMNS,ROWS (an id from 1)");
      } else if (cols < 2 || rows < 2) {
        ok = Fail(line_number, "grid " + std::to_string(id) + " is " + std::to_string(cols) + " x " +
                                   std::to_string(rows) + "; a grid needs at least 2 x 2");
      } else if (grids_.size() >= present::kGridSlots) {
        ok = Fail(line_number, "more than 25 grids");
      } else if (std::any_of(grids_.begin(), grids_.end(), [&](const SourceGrid& g) { return g.grid.id == id; })) {
        ok = Fail(line_number, "grid " + std::to_string(id) + " is defined twice");
      } else {
        SourceGrid g;
        g.line = line_number;
        g.grid.id = static_cast<std::uint32_t>(id);
        g.grid.columns = static_cast<std::uint8_t>(cols);
        g.grid.rows = static_cast<std::uint8_t>(rows);
        grids_.push_back(g);
        block = Block::kGrid;
        block_line = line_number;
      }
    } else if (words[0] == "zone") {
      ok = ParseZone(line_number, words);
    } else {
      ok = Fail(line_number, "unknown line " + std::string(words[0]) + " (zone, grid or mode)");
    }
    if (!ok) break;
  }
  if (ok && block != Block::kNone) ok = Fail(block_line, "this block has no end");
  // Comes after the last line, which lets records name path labels and grids that are defined
  // further down.
  if (ok) ok = Link();
  if (!ok) {
    *error = error_;
    return false;
  }
  Write(files);
  return true;
}

// Records get ids 1, 2, ... in source order; path links by label become ids, and grid
// cameras must name defined grids of their own size.
bool Builder::Link() {
  // Maps a label to the position of its record. Other kinds than path refuse label=, so a link
  // found here leads to a path node.
  std::map<std::string, std::size_t> labels;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    // Counting starts at 1 because a link of 0 means none. This loop runs to its end before links
    // are resolved, so that a link to a later record finds its id already set.
    records_[i].rec.id = static_cast<std::uint32_t>(i + 1);
    if (records_[i].label.empty()) continue;
    // emplace leaves the first entry in place and reports false for a second use of the label.
    if (!labels.emplace(records_[i].label, i).second) {
      return Fail(records_[i].line, "label " + records_[i].label + " is used twice");
    }
  }
  for (SourceRecord& src : records_) {
    CameraRecord& rec = src.rec;
    if (rec.type() == present::kRecordPath) {
      // Handles both links with one body: each pair joins the name from the source to the field
      // that takes the id. With nodes a and b as records 4 and 5, next=b in a stores 5.
      for (auto [name, id] : {std::pair{&src.next, &rec.path.next}, std::pair{&src.alt, &rec.path.alternative}}) {
        if (name->empty()) continue;
        const auto it = labels.find(*name);
        if (it == labels.end()) return Fail(src.line, "no path node is labelled " + *name);
        *id = records_[it->second].rec.id;
      }
    }
    if (rec.type() == present::kRecordGrid) {
      const present::GridCameraRecord& g = rec.grid;
      for (std::uint32_t id : {g.grid_fallback, g.grid_end0, g.grid_end1, g.grid_loose}) {
        if (id == 0) continue;
        const auto it =
            std::find_if(grids_.begin(), grids_.end(), [&](const SourceGrid& s) { return s.grid.id == id; });
        if (it == grids_.end()) return Fail(src.line, "no grid " + std::to_string(id));
        // The camera carries its own columns and rows, so a grid of another size would not fit the
        // cells it expects.
        if (it->grid.columns != g.columns || it->grid.rows != g.rows) {
          return Fail(src.line, "grid " + std::to_string(id) + " is " + std::to_string(it->grid.columns) + " x " +
                                    std::to_string(it->grid.rows) + ", the camera says size=" +
                                    std::to_string(g.columns) + "," + std::to_string(g.rows));
        }
      }
    }
  }
  return true;
}

// Writes the body of a record; its key and id go into the index image instead. The order and width
// of the fields are the file layout the game's loader reads, so moving one breaks existing
// databases. All kinds begin with the same four bytes: flags and the window's two halves.
void WriteRecord(core::ByteWriter& w, const CameraRecord& rec) {
  w.U16(rec.flags);
  w.U8(rec.half_width);
  w.U8(rec.half_height);
  switch (rec.type()) {
    case present::kRecordFixed: {
      const present::FixedCameraRecord& c = rec.fixed;
      w.Zeros(4);
      w.I16(c.duration);
      w.U8(c.priority);
      w.U8(c.follow);
      w.U16(c.fov_start);
      w.U16(c.fov_end);
      for (std::int32_t v : c.position) w.I32(v);
      w.U32(c.subject);
      w.U32(c.zones);
      for (std::uint16_t v : c.limits) w.U16(v);
      w.U8(c.options);
      break;
    }
    case present::kRecordPath: {
      const present::PathNodeRecord& c = rec.path;
      w.Zeros(4);
      w.I16(c.duration);
      w.U16(c.fov_start);
      w.U16(c.fov_end);
      w.U8(c.priority);
      w.U8(c.tangent_scale);
      w.U32(c.zones);
      w.U32(c.next);
      w.U32(c.alternative);
      for (std::int32_t v : c.position) w.I32(v);
      break;
    }
    case present::kRecordGrid: {
      const present::GridCameraRecord& c = rec.grid;
      w.Zeros(4);
      w.U32(c.zones);
      w.U32(c.subject);
      w.U16(c.duration);
      w.U8(c.priority);
      w.U8(c.columns);
      w.U8(c.rows);
      // Fills up after three single bytes, so that the grid ids start at a multiple of four,
      // offset 24 of the record.
      w.Zeros(3);
      w.U32(c.grid_fallback);
      w.U32(c.grid_end0);
      w.U32(c.grid_end1);
      w.U32(c.grid_loose);
      w.I32(c.zoom_near);
      w.I32(c.zoom_far);
      for (std::uint16_t v : c.limits) w.U16(v);
      break;
    }
    case present::kRecordOrbit: {
      const present::OrbitCameraRecord& c = rec.orbit;
      w.Zeros(4);
      // Fifteen 32-bit values in file order, which is not the order in which the source names
      // them.
      for (std::int32_t v :
           {c.word8, c.word12, c.word16, c.azimuth_end, c.word24, c.word28, c.word32, c.fov_start, c.radius_min,
            c.radius_max, c.polar_min, c.polar_max, c.centre[0], c.centre[1], c.centre[2]}) {
        w.I32(v);
      }
      w.U32(c.zones);
      w.U32(c.subject);
      w.I16(c.duration);
      w.U8(c.priority);
      w.U8(c.options);
      break;
    }
    case present::kRecordZone: {
      const present::ZoneRecord& c = rec.zone;
      w.U8(c.number);
      // Brings the centre to offset 8, after the four common bytes, the number and this padding.
      w.Zeros(3);
      for (std::int32_t v : c.centre) w.I32(v);
      for (std::int32_t v : c.size) w.I32(v);
      break;
    }
    default:
      break;
  }
}

// Produces the three images from lists that Link has completed. It checks nothing itself and
// relies on the limits enforced while parsing.
void Builder::Write(CameraFiles* files) const {
  core::ByteWriter two;
  std::vector<std::uint32_t> offsets;
  for (const SourceRecord& src : records_) {
    while (two.size() % 4 != 0) two.U8(0);
    // Taken after the padding, so records start at multiples of four. A fixed record is 45 bytes
    // long; if it is the first, three zero bytes follow and the second record starts at 48.
    offsets.push_back(static_cast<std::uint32_t>(two.size()));
    WriteRecord(two, src.rec);
  }
  files->records = two.bytes();
  core::ByteWriter lus;
  // The index is three arrays one after the other, keys, ids and offsets, and not a list of
  // triples. Entry i of each belongs to record i.
  for (int array = 0; array < 3; ++array) {
    for (std::size_t i = 0; i < present::kIndexEntries; ++i) {
      // The arrays have a fixed length, and places beyond the last record are marked as empty in
      // all three.
      if (i >= records_.size()) {
        lus.U32(present::kNoEntry);
        continue;
      }
      const CameraRecord& rec = records_[i].rec;
      lus.U32(array == 0 ? rec.key : array == 1 ? rec.id : offsets[i]);
    }
  }
  files->index = lus.bytes();
  core::ByteWriter mad;
  // Ids, columns and rows are also separate arrays over the full number of slots, with 0 where no
  // grid is defined.
  for (std::size_t slot = 0; slot < present::kGridSlots; ++slot)
    mad.U32(slot < grids_.size() ? grids_[slot].grid.id : 0);
  for (std::size_t slot = 0; slot < present::kGridSlots; ++slot)
    mad.U8(slot < grids_.size() ? grids_[slot].grid.columns : 0);
  for (std::size_t slot = 0; slot < present::kGridSlots; ++slot)
    mad.U8(slot < grids_.size() ? grids_[slot].grid.rows : 0);
  // With 25 slots the tables take 100 + 25 + 25 = 150 bytes; these two bring the first cell to
  // 152, a multiple of four.
  mad.Zeros(2);
  // Cells follow without counts, 16 bytes each. A reader finds a grid only by adding up the sizes
  // of the slots before it, so this order must match the tables above.
  for (const SourceGrid& g : grids_) {
    for (const present::GridCell& cell : g.grid.cells) {
      mad.I32(cell.x);
      mad.I32(cell.y);
      mad.I32(cell.z);
      mad.U16(cell.fov);
      mad.U8(cell.follow);
      mad.U8(cell.window);
    }
  }
  files->grids = mad.bytes();
}

// ---- dump ---------------------------------------------------------------------------

std::string ModeName(std::uint32_t key) {
  // A hash cannot be turned back into a name, so the known names are hashed and compared. A key
  // that matches none is printed in hexadecimal, a form the mode line accepts.
  for (const char* name : present::kNamedModes) {
    if (opal3d::NameHash(name) == key) return name;
  }
  if (opal3d::NameHash(present::kGamePlayMode) == key) return present::kGamePlayMode;
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", key);
  return text;
}

std::string Triple(const std::int32_t v[3]) { return Units(v[0]) + "," + Units(v[1]) + "," + Units(v[2]); }
// Compares the printed texts and writes equal ends once, which SplitRange reads back as the same
// value for both.
std::string Range(const std::string& a, const std::string& b) { return a == b ? a : a + ".." + b; }
std::string Angle16(std::uint16_t v) { return Degrees(v); }

std::string ZoneList(std::uint32_t mask) {
  std::string text;
  for (int n = 0; n < 32; ++n) {
    // The inverse of ReadZones: mask 9 gives "0,3".
    if ((mask >> n) & 1) text += (text.empty() ? "" : ",") + std::to_string(n);
  }
  return text;
}

void Put(std::ostringstream& out, const char* key, const std::string& value) { out << ' ' << key << '=' << value; }

// Writes one record as a source line, using the words its reader accepts. linked holds the ids
// that some path node points to, and only those nodes get a label.
void DumpRecord(std::ostringstream& out, const CameraRecord& rec, const std::set<std::uint32_t>& linked) {
  const bool eye = rec.is_eye();
  out << "  " << (eye ? "eye" : "target");
  // Indexed by the record's type. The blank entry is not reached, because the caller writes zones
  // itself and refuses types outside the four kinds.
  static const char* kKinds[] = {"fixed", "path", "grid", "", "orbit"};
  out << ' ' << kKinds[rec.type()];
  if (rec.half_width != 0 || rec.half_height != 0) {
    Put(out, "window", std::to_string(rec.half_width) + "," + std::to_string(rec.half_height));
  }
  if (rec.flags & present::kFlagLinkedOnly) out << " hidden";
  if (rec.flags & present::kFlagScoreboard) out << " scoreboard";
  if (rec.flags & present::kFlagScene) out << " scene";
  if (rec.flags & present::kFlagRestartBoth) out << " restart";
  if (rec.flags & present::kFlagLockOctant) {
    static const char* kAngles[4] = {"90", "45", "0", "315"};
    // Bits 8 and 9 are the table position that ReadCommon stored.
    Put(out, "lock", kAngles[(rec.flags >> 8) & 3]);
  }
  // Leaves out zeros to keep the line short. That reads back correctly as long as a new record
  // starts with zero in these fields; the two helpers below rest on the same condition.
  auto num = [&](const char* key, std::int64_t v) {
    if (v != 0) Put(out, key, std::to_string(v));
  };
  auto zones = [&](std::uint32_t mask) {
    if (mask != 0) Put(out, "zones", ZoneList(mask));
  };
  auto triple = [&](const char* key, const std::int32_t v[3]) {
    if (v[0] != 0 || v[1] != 0 || v[2] != 0) Put(out, key, Triple(v));
  };
  auto limits = [&](const std::uint16_t l[4]) {
    // A target's line may not carry polar or azimuth limits, since its readers would refuse them.
    if (!eye) return;
    if (l[0] != 0 || l[1] != 0) Put(out, "polar", Angle16(l[0]) + ".." + Angle16(l[1]));
    if (l[2] != 0 || l[3] != 0) Put(out, "azimuth", Angle16(l[2]) + ".." + Angle16(l[3]));
  };
  switch (rec.type()) {
    case present::kRecordFixed: {
      const present::FixedCameraRecord& c = rec.fixed;
      num("duration", c.duration);
      num("priority", c.priority);
      num("follow", c.follow);
      if (c.fov_start != 0 || c.fov_end != 0) Put(out, "fov", Range(Degrees(c.fov_start), Degrees(c.fov_end)));
      triple("at", c.position);
      num("subject", c.subject);
      zones(c.zones);
      limits(c.limits);
      if (c.options & 1) out << " keep-following";
      if (!eye && (c.options & 2)) out << " aim-fixed";
      break;
    }
    case present::kRecordPath: {
      const present::PathNodeRecord& c = rec.path;
      // Labels are made from the ids: a link to record 7 is written next=n7, and record 7 gets
      // label=n7. They stay consistent even if a rebuild numbers the records differently.
      if (linked.count(rec.id)) Put(out, "label", "n" + std::to_string(rec.id));
      num("duration", c.duration);
      num("priority", c.priority);
      num("tangent", c.tangent_scale);
      zones(c.zones);
      if (c.fov_start != 0 || c.fov_end != 0) Put(out, "fov", Range(Degrees(c.fov_start), Degrees(c.fov_end)));
      triple("at", c.position);
      if (c.next != 0) Put(out, "next", "n" + std::to_string(c.next));
      if (c.alternative != 0) Put(out, "alt", "n" + std::to_string(c.alternative));
      break;
    }
    case present::kRecordGrid: {
      const present::GridCameraRecord& c = rec.grid;
      zones(c.zones);
      num("subject", c.subject);
      num("duration", c.duration);
      num("priority", c.priority);
      // Size and grids are written even when zero, unlike most other fields here.
      Put(out, "size", std::to_string(c.columns) + "," + std::to_string(c.rows));
      Put(out, "grids",
          std::to_string(c.grid_fallback) + "," + std::to_string(c.grid_end0) + "," + std::to_string(c.grid_end1) +
              "," + std::to_string(c.grid_loose));
      if (c.zoom_near != 0 || c.zoom_far != 0) Put(out, "zoom", Range(Units(c.zoom_near), Units(c.zoom_far)));
      limits(c.limits);
      break;
    }
    case present::kRecordOrbit: {
      const present::OrbitCameraRecord& c = rec.orbit;
      triple("centre", c.centre);
      zones(c.zones);
      num("subject", c.subject);
      num("duration", c.duration);
      num("priority", c.priority);
      if (c.options & 1) out << " heading";
      // Must make the same choice as ReadOrbitFields, because it decides what the numbered words
      // mean. Without the manual bit, word8 is printed as a radius and not as a polar angle.
      if (eye && (c.options & 2)) {
        out << " manual";
        Put(out, "polar", Degrees(c.word8));
        Put(out, "azimuth", Degrees(c.word12));
        Put(out, "radius", Units(c.word16));
        Put(out, "steps", Degrees(c.word24) + "," + Degrees(c.word28) + "," + Units(c.word32));
        Put(out, "radius-range", Units(c.radius_min) + ".." + Units(c.radius_max));
        Put(out, "polar-range", Degrees(c.polar_min) + ".." + Degrees(c.polar_max));
        // A manual orbit has a single field of view, where the other sort has a range.
        if (c.fov_start != 0) Put(out, "fov", Degrees(c.fov_start));
      } else {
        Put(out, "radius", Range(Units(c.word8), Units(c.word12)));
        Put(out, "azimuth", Range(Degrees(c.word16), Degrees(c.azimuth_end)));
        Put(out, "polar", Range(Degrees(c.word24), Degrees(c.word28)));
        Put(out, "fov", Range(Degrees(c.fov_start), Degrees(c.word32)));
      }
      break;
    }
    default:
      break;
  }
  out << '\n';
}

}  // namespace

// path is not opened here; it only goes in front of the line number in error messages.
bool BuildCameraFiles(const std::string& text, const std::string& path, CameraFiles* files, std::string* error) {
  Builder builder(path);
  return builder.Run(text, files, error);
}

bool DumpCameraFiles(const CameraFiles& files, std::string* source, std::string* error) {
  // Created before the load, since the loader reports its problems through the log and this is how
  // they are noticed.
  platform::LogCapture capture;
  present::CameraDatabase db;
  const std::span<const std::uint8_t> two(files.records), lus(files.index), mad(files.grids);
  db.LoadImages(&two, &lus, &mad);
  // One logged line is enough to refuse the dump, because a source made from a partly loaded
  // database would lose data without saying so.
  if (capture.Text().size() != 0) {
    *error = "the files do not load cleanly: " + capture.Text();
    return false;
  }
  std::ostringstream out;
  out << "# Camera database (camdb dump)\n";
  // Grids come first as blocks of their own. The parser would take them anywhere, as it looks up
  // grid ids only at the end.
  for (const present::CameraGrid& g : db.grids()) {
    out << "grid " << g.id << " size=" << int{g.columns} << ',' << int{g.rows} << '\n';
    for (const present::GridCell& c : g.cells) {
      out << "  " << Units(c.x) << ' ' << Units(c.y) << ' ' << Units(c.z) << ' ' << Degrees(c.fov) << ' '
          << int{c.follow} << ' ' << (c.window & 15) << ' ' << (c.window >> 4) << '\n';
    }
    out << "end\n";
  }
  // Collected in a pass of its own, because a link may point backwards to a record that would
  // already have been printed without its label.
  std::set<std::uint32_t> linked;
  for (std::size_t i = 0; i < present::kIndexEntries; ++i) {
    const CameraRecord* rec = db.GetRecord(i);
    if (rec != nullptr && rec->type() == present::kRecordPath) {
      if (rec->path.next != 0) linked.insert(rec->path.next);
      if (rec->path.alternative != 0) linked.insert(rec->path.alternative);
    }
  }
  // Records are written in index order so that their sequence survives a rebuild. A mode whose
  // records are not next to each other appears as several blocks, which the parser accepts.
  bool in_mode = false;
  std::uint32_t key = 0;
  for (std::size_t i = 0; i < present::kIndexEntries; ++i) {
    const CameraRecord* rec = db.GetRecord(i);
    if (rec == nullptr) continue;
    const std::uint8_t type = rec->type();
    if (type == present::kRecordZone) {
      // The parser takes zone lines only outside a block, so an open mode is closed first. A
      // following record of the same mode opens it again.
      if (in_mode) out << "end\n";
      in_mode = false;
      const present::ZoneRecord& z = rec->zone;
      out << "zone " << int{z.number} << " centre=" << Triple(z.centre) << " size=" << Triple(z.size) << '\n';
      continue;
    }
    // Tested before DumpRecord, which uses the type as an index into its table of names.
    if (type != present::kRecordFixed && type != present::kRecordPath && type != present::kRecordGrid &&
        type != present::kRecordOrbit) {
      *error =
          "record " + std::to_string(rec->id) + " has type " + std::to_string(type) + ", which the source cannot hold";
      return false;
    }
    // in_mode is tested as well as the key, because key starts at 0 and keeps its old value after
    // a zone.
    if (!in_mode || rec->key != key) {
      if (in_mode) out << "end\n";
      key = rec->key;
      in_mode = true;
      out << "mode " << ModeName(key) << '\n';
    }
    DumpRecord(out, *rec, linked);
  }
  if (in_mode) out << "end\n";
  *source = out.str();
  return true;
}

// The files are read in turn and the first that cannot be read ends the call; images read before
// it stay filled in files.
bool ReadCameraFiles(const std::string& dir, CameraFiles* files, std::string* error) {
  std::vector<std::uint8_t>* targets[3] = {&files->records, &files->index, &files->grids};
  for (int i = 0; i < 3; ++i) {
    std::string text;
    if (!textsrc::ReadFile((std::filesystem::path(dir) / kFileNames[i]).string(), &text, error)) return false;
    targets[i]->assign(text.begin(), text.end());
  }
  return true;
}

bool WriteCameraFiles(const std::string& dir, const CameraFiles& files, std::string* error) {
  std::error_code ec;
  // The result is not looked at: if the folder cannot be made, writing the first file fails and
  // gives the message.
  std::filesystem::create_directories(dir, ec);
  const std::vector<std::uint8_t>* sources[3] = {&files.records, &files.index, &files.grids};
  for (int i = 0; i < 3; ++i) {
    // Each file is replaced as a whole, but the three are written one after another. A failure at
    // the second leaves the first one new and the others as they were.
    if (!textsrc::WriteFileAtomically((std::filesystem::path(dir) / kFileNames[i]).string(), *sources[i], error)) {
      return false;
    }
  }
  return true;
}

// Prints its findings to out and returns false if the loader logged something or a path link is
// broken. It goes on after a fault, so one run lists them all.
bool CheckCameraFiles(const CameraFiles& files, std::ostream& out) {
  platform::LogCapture capture;
  present::CameraDatabase db;
  const std::span<const std::uint8_t> two(files.records), lus(files.index), mad(files.grids);
  db.LoadImages(&two, &lus, &mad);
  // Judged right after the load; the captured text itself is printed at the end of the report.
  bool ok = capture.Text().empty();
  std::vector<std::uint32_t> keys;
  int path_faults = 0;
  for (std::size_t i = 0; i < present::kIndexEntries; ++i) {
    const CameraRecord* rec = db.GetRecord(i);
    if (rec == nullptr) continue;
    // Collects each mode's key once, in the order of first appearance, which is also the order of
    // the report. Zones are left out as they belong to no mode.
    if (rec->type() != present::kRecordZone && std::find(keys.begin(), keys.end(), rec->key) == keys.end()) {
      keys.push_back(rec->key);
    }
    if (rec->type() == present::kRecordPath) {
      for (std::uint32_t link : {rec->path.next, rec->path.alternative}) {
        // A link of 0 means none and is not looked up. Otherwise the target must exist and be a
        // path node itself; a link to a camera of another kind counts as a fault too.
        const CameraRecord* to = link != 0 ? db.FindRecord(link) : nullptr;
        if (link != 0 && (to == nullptr || to->type() != present::kRecordPath)) {
          out << "record " << rec->id << ": its path link " << link << " is no path node\n";
          ++path_faults;
        }
      }
    }
  }
  for (std::uint32_t key : keys) {
    present::CameraRecordList eyes, targets;
    // The second argument picks the role, 0 for eyes and 1 for targets. Asking the database for
    // the lists, and not counting records here, shows what a mode really offers.
    db.CollectRecords(key, 0, eyes);
    db.CollectRecords(key, 1, targets);
    out << "mode " << ModeName(key) << ": " << eyes.count << " eye, " << targets.count << " target\n";
  }
  out << "zones:";
  // Lists the zone numbers for which the database has a record; a gap is not treated as a problem.
  for (std::uint32_t n = 0; n < present::kZones; ++n) {
    if (db.Zone(n) != nullptr) out << ' ' << n;
  }
  out << "\ngrids:";
  for (const present::CameraGrid& g : db.grids())
    out << ' ' << g.id << " (" << int{g.columns} << 'x' << int{g.rows} << ')';
  out << '\n';
  if (!capture.Text().empty()) out << capture.Text();
  return ok && path_faults == 0;
}

}  // namespace camdb
