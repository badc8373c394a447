// A play-script situation without a match: the table the tests, the fuzz target and
// pscc run give the machine.
#include <charconv>
#include <cstdlib>

#include "game/play_script.h"

namespace game {

namespace {

// The standard rink: side boards at 4900, bands at 0, 2800 (blue line), 6000, 8600
// (goal line) and 10000; the middle lane is a third of the width, 600 wide in the
// end bands.
constexpr std::int16_t kBandEdges[9] = {-10000, -8600, -6000, -2800, 0, 2800, 6000, 8600, 10000};
constexpr std::int16_t kHalfWidth = 4900;
// Integer division cuts 9800 / 3 to 3266 and halves it to 1633, so this lane runs from -1633 to
// 1633.
constexpr std::int16_t kMiddleHalf = (2 * kHalfWidth) / 3 / 2;
// Measured from the centre line like kMiddleHalf: the middle lane of bands 0 and 7 runs from -600
// to 600.
constexpr std::int16_t kMouthHalf = 600;

// Reads a decimal or 0x number with an optional minus; "-0x10" gives -16. The whole text has to be
// used up, and out is written only on success.
bool ParseInt(std::string_view text, long long& out) {
  if (text.empty()) return false;
  const char* first = text.data();
  const char* last = first + text.size();
  int base = 10;
  bool negative = false;
  if (*first == '-') {
    negative = true;
    ++first;
  }
  // A bare "0x" is too short for this branch, so it is read as decimal and fails at the x.
  if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
    base = 16;
    first += 2;
  }
  unsigned long long value = 0;
  const auto [end, ec] = std::from_chars(first, last, value, base);
  // "12a" stops early and leaves end short of last. The limit of 2^40 keeps the cast to signed and
  // the negation below in range.
  if (ec != std::errc() || end != last || value > (1ull << 40)) return false;
  out = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
  return true;
}

// Both bounds are inclusive. A number outside them is already in out when false comes back, so
// only the return value tells whether it was accepted.
bool ParseRange(std::string_view text, long long low, long long high, long long& out) {
  return ParseInt(text, out) && out >= low && out <= high;
}

// Whole units "X,Y" as a 16.16 point.
bool ParsePoint(std::string_view text, RinkVector& out) {
  // The split is at the first comma; "1,2,3" leaves "2,3" for y, which ParseInt refuses.
  const auto comma = text.find(',');
  long long x = 0, y = 0;
  // 20000 whole units fit the 16.16 format, whose whole part ends at 32767.
  if (comma == std::string_view::npos || !ParseRange(text.substr(0, comma), -20000, 20000, x) ||
      !ParseRange(text.substr(comma + 1), -20000, 20000, y)) {
    return false;
  }
  out = {ToFixed(static_cast<std::int32_t>(x)), ToFixed(static_cast<std::int32_t>(y))};
  return true;
}

// A name is tried first and a negative answer from find means there is none. The bounds apply to
// numbers only: a name that is found is taken as it is.
bool ParseNamed(std::string_view text, int (*find)(std::string_view), long long low, long long high, long long& out) {
  const int named = find(text);
  if (named >= 0) {
    out = named;
    return true;
  }
  return ParseRange(text, low, high, out);
}

}  // namespace

// Zones count across the three lanes, then band by band along y. Zone 10 is band 3, lane 1: x =
// (-1633 + 1633) / 2 = 0 and y = (-2800 + 0) / 2 = -1400. Zone 0 lies in an end band, so x =
// (-4900 - 600) / 2 = -2750 and y = -9300. A zone out of range gives the default point.
RinkVector StandardZoneCentre(int zone) {
  if (zone < 0 || zone >= kPlayScriptZones) return {};
  const int band = zone / 3;
  const int lane = zone % 3;
  const std::int16_t w = band == 0 || band == 7 ? kMouthHalf : kMiddleHalf;
  const std::int16_t lanes[4] = {static_cast<std::int16_t>(-kHalfWidth), static_cast<std::int16_t>(-w), w, kHalfWidth};
  const std::int32_t x = (lanes[lane] + lanes[lane + 1]) / 2;
  const std::int32_t y = (kBandEdges[band] + kBandEdges[band + 1]) / 2;
  return {ToFixed(x), ToFixed(y)};
}

// This text repeats by hand the keys that SetPlayScriptSituation compares, so a key added or
// renamed there has to be changed here too.
const char* PlayScriptSituationKeys() {
  return "zone=Z puck=X,Y possession=loose|own|opp carrier=0|1 carrier_role=R carrier_goalie=0|1 puck_free=0|1\n"
         "role=R pos=X,Y target=X,Y home=X,Y timer0=N resume=N sequence=N behaviour=B scripted=N\n"
         "roughness=N accuracy=N control=N fatigue=N scoring=N end=0|1 manpower=N on_ice=N\n"
         "s0..s6=N flagged=R mates_away=MASK behind=0|1 own_pulled=0|1 opp_pulled=0|1 abs_manpower=N seed=N\n"
         "(positions in whole units; zones, roles and behaviours by number or name; scripted=-1 for none)";
}

// Applies one "key=value" assignment, split at the first '='. The branch for the key leaves its
// verdict in ok, and a bad value is reported once at the end; an unknown key returns at once with
// its own message. error may be null.
bool SetPlayScriptSituation(PlayScriptSituation& s, const std::string& assignment, std::string* error) {
  const auto eq = assignment.find('=');
  // Without an '=' the key is empty, matches no branch and ends as an unknown key. Both views
  // point into assignment, which outlives them.
  const std::string_view key = std::string_view(assignment).substr(0, eq == std::string::npos ? 0 : eq);
  const std::string_view value =
      eq == std::string::npos ? std::string_view() : std::string_view(assignment).substr(eq + 1);
  long long v = 0;
  bool ok = true;
  const auto flag = [&](bool& field) {
    ok = ParseRange(value, 0, 1, v);
    field = v != 0;
  };
  const auto number = [&](int& field, long long low, long long high) {
    ok = ParseRange(value, low, high, v);
    field = static_cast<int>(v);
  };
  if (key == "zone") {
    ok = ParseNamed(value, FindPlayScriptZone, 0, 23, v);
    s.zone = static_cast<int>(v);
  } else if (key == "puck") {
    ok = ParsePoint(value, s.puck);
    // PuckPosition now answers with this point instead of the centre of the zone. s.zone is not
    // adjusted to it, so a test that needs both to agree sets both.
    s.puck_set = true;
  } else if (key == "possession") {
    if (value == "loose" || value == "0") {
      s.possession = PlayScriptPossession::kNobody;
    } else if (value == "own" || value == "1") {
      s.possession = PlayScriptPossession::kOwnTeam;
    } else if (value == "opp" || value == "2") {
      s.possession = PlayScriptPossession::kOpponents;
    } else {
      ok = false;
    }
  } else if (key == "carrier") {
    flag(s.carrier);
  } else if (key == "carrier_role") {
    // Unlike role, this accepts -1 for no carrier, the answer on which the machine's carrier-role
    // test fails.
    ok = ParseNamed(value, FindPlayScriptRole, -1, 11, v);
    s.carrier_role = static_cast<int>(v);
  } else if (key == "carrier_goalie") {
    flag(s.carrier_goalie);
  } else if (key == "puck_free") {
    flag(s.puck_free);
  } else if (key == "role") {
    ok = ParseNamed(value, FindPlayScriptRole, 0, 11, v);
    s.role = static_cast<int>(v);
  } else if (key == "pos") {
    ok = ParsePoint(value, s.position);
  } else if (key == "target") {
    ok = ParsePoint(value, s.target);
  } else if (key == "home") {
    ok = ParsePoint(value, s.home);
  } else if (key == "timer0") {
    ok = ParseRange(value, 0, 32767, v);
    s.timer0 = static_cast<std::int16_t>(v);
  } else if (key == "resume") {
    ok = ParseRange(value, 0, 65535, v);
    s.resume = static_cast<std::uint16_t>(v);
  } else if (key == "sequence") {
    ok = ParseRange(value, 0, 65535, v);
    s.sequence = static_cast<std::uint16_t>(v);
  } else if (key == "behaviour") {
    ok = ParseNamed(value, FindPlayScriptBehaviour, 0, 14, v);
    s.behaviour = static_cast<std::uint8_t>(v);
  } else if (key == "scripted") {
    number(s.scripted, -1, 127);
  } else if (key == "roughness") {
    number(s.roughness, -1000, 1000);
  } else if (key == "accuracy") {
    number(s.accuracy, -1000, 1000);
  } else if (key == "control") {
    number(s.control, -1000, 1000);
  } else if (key == "fatigue") {
    number(s.fatigue, 0, 65535);
  } else if (key == "scoring") {
    number(s.scoring, 0, 255);
  } else if (key == "end") {
    number(s.end_flag, 0, 1);
  } else if (key == "manpower") {
    number(s.manpower, -6, 6);
  } else if (key == "on_ice") {
    number(s.on_ice, 0, 6);
  } else if (key.size() == 2 && key[0] == 's' && key[1] >= '0' && key[1] <= '6') {
    // The digit is the index, "s3" setting strategy[3]; the check above keeps it within 0 to 6.
    number(s.strategy[key[1] - '0'], 0, 255);
  } else if (key == "flagged") {
    ok = ParseNamed(value, FindPlayScriptRole, 0, 12, v);
    s.flagged_role = static_cast<int>(v);
  } else if (key == "mates_away") {
    // Twelve bits, one for each role from 0 to 11: 0x30 marks roles 4 and 5 for MateBusyOrAway.
    ok = ParseRange(value, 0, 0xFFF, v);
    s.mates_away = static_cast<std::uint32_t>(v);
  } else if (key == "behind") {
    flag(s.behind);
  } else if (key == "own_pulled") {
    flag(s.own_pulled);
  } else if (key == "opp_pulled") {
    flag(s.opponent_pulled);
  } else if (key == "abs_manpower") {
    number(s.absolute_manpower, 0, 6);
  } else if (key == "seed") {
    ok = ParseRange(value, 0, 0xFFFFFFFFll, v);
    s.seed = static_cast<std::uint32_t>(v);
  } else {
    if (error != nullptr) *error = "unknown situation key '" + std::string(key) + "'";
    return false;
  }
  if (!ok && error != nullptr) *error = "bad value in '" + assignment + "'";
  return ok;
}

FakePlayScriptContext::FakePlayScriptContext(const PlayScriptSituation& situation) { Reset(situation); }

// Starts a fresh situation: the queue, the pass selection and the scripted words all go, so words
// for a run have to be added after this call.
void FakePlayScriptContext::Reset(const PlayScriptSituation& situation) {
  s = situation;
  queue = PlayScriptQueue{};
  pass_target = PlayScriptPassTarget{};
  words.clear();
  words_drawn = 0;
  // Xorshift never leaves a zero state, so seed 0 becomes 1 and gives the same sequence as seed 1.
  generator_ = situation.seed != 0 ? situation.seed : 1;
}

RinkVector FakePlayScriptContext::PuckPosition() const { return s.puck_set ? s.puck : StandardZoneCentre(s.zone); }

// The carrier flag comes first, even when possession is nobody. Otherwise carrier_role counts only
// while a team has the puck.
int FakePlayScriptContext::CarrierRole() const {
  if (s.carrier) return s.role;
  return s.possession == PlayScriptPossession::kNobody ? -1 : s.carrier_role;
}

// False when the running player carries the puck himself, whatever carrier_goalie says.
bool FakePlayScriptContext::CarrierIsGoalie() const {
  return s.possession != PlayScriptPossession::kNobody && !s.carrier && s.carrier_goalie;
}

// The range check comes before the shift, so a negative role cannot reach it.
bool FakePlayScriptContext::MateBusyOrAway(int role) const {
  return role >= 0 && role < kPlayScriptRoles && (s.mates_away & (1u << role)) != 0;
}

// The scripted words first, then xorshift32 from the seed: runs repeat exactly.
std::uint32_t FakePlayScriptContext::RandomWord() {
  // words_drawn also counts the generated words below, so it gives the total number of draws and
  // not just a position in the list.
  if (static_cast<std::size_t>(words_drawn) < words.size()) return words[words_drawn++];
  ++words_drawn;
  std::uint32_t x = generator_;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  generator_ = x;
  return x;
}

RinkVector FakePlayScriptContext::ZoneCentre(int zone) const { return StandardZoneCentre(zone); }

}  // namespace game
