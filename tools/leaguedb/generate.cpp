// Writes the default league's readable sources: a fictional league of 28 clubs, two
// all-star teams and 16 national teams, with players, line-ups, arenas, coaches and
// history. Everything comes from a seeded generator and invented syllables, so the
// same seed always writes the same files.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "league_files.h"

namespace leaguedb {
namespace {

using namespace league;

// The one source of chance for all sections. std::mt19937 gives the same sequence for a seed with
// every standard library, and the plain modulo adds no library-specific distribution. Each draw
// moves the sequence on, so adding, dropping or reordering one changes the values drawn after it.
class Rng {
 public:
  explicit Rng(unsigned seed) : gen_(seed) {}
  // Gives 0 to n - 1. For n of 0 or less it returns 0 without drawing, which avoids a division by
  // zero and leaves the sequence where it was.
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(gen_() % static_cast<std::uint32_t>(n)); }
  // Both ends are included: Range(1, 3) is 1 + Below(3), so 1, 2 or 3. If hi is below lo the
  // result is lo.
  int Range(int lo, int hi) { return lo + Below(hi - lo + 1); }
  // Below(100) gives 0 to 99, so 0 is never true and 100 always is.
  bool Chance(int percent) { return Below(100) < percent; }
  template <class T, std::size_t N>
  const T& Pick(const std::array<T, N>& pool) {
    return pool[static_cast<std::size_t>(Below(static_cast<int>(N)))];
  }

 private:
  std::mt19937 gen_;
};

constexpr std::array<const char*, 26> kFirstA = {"Al", "Bren", "Cor", "Dar", "El", "Fen", "Gar", "Har", "Iv",
                                                 "Jor", "Kel", "Lor", "Mar", "Nel", "Or", "Per", "Quin", "Ros",
                                                 "Sten", "Tor", "Ul", "Var", "Wil", "Yan", "Zed", "Bo"};
constexpr std::array<const char*, 12> kFirstB = {"an", "en", "ik", "o", "as", "el", "in", "us", "ar", "ey", "on", "is"};
constexpr std::array<const char*, 24> kLastA = {"Ab", "Bel", "Crag", "Dun", "Eck", "Fal", "Grim", "Holt",
                                                "Ist", "Jar", "Kov", "Lunn", "Morv", "Nor", "Ost", "Pell",
                                                "Rask", "Sorv", "Tal", "Ulm", "Vask", "Wend", "Yar", "Zor"};
constexpr std::array<const char*, 6> kLastB = {"a", "e", "i", "o", "u", ""};
constexpr std::array<const char*, 12> kLastC = {"brek", "dahn", "ferr", "skol", "sunn", "vik",
                                                "mund", "lenk", "nard", "quill", "tov", "gard"};
constexpr std::array<const char*, 30> kCityA = {"Vel",  "Karr", "Ost",  "Brae", "Quell", "Tarn", "Skel", "Morr",
                                                "Fenn", "Hald", "Ruv",  "Zeb",  "Ilm",   "Dro",  "Ker",  "Asp",
                                                "Norv", "Gil",  "Yst",  "Pell", "Umb",   "Corr", "Lyd",  "Sarn",
                                                "Wex",  "Thal", "Evr",  "Bly",  "Jun",   "Oak"};
constexpr std::array<const char*, 10> kCityB = {"holm", "mark", "vale", "stad", "rin", "mouth", "gard", "wyn", "by", "crest"};
constexpr std::array<const char*, 28> kNick = {
    "Korvaks",   "Brenniks",   "Skalders",   "Frostwyns",  "Tarnhawks", "Quellers",   "Icedrakes",
    "Velkyrs",   "Glimmers",   "Stormlings", "Rimewolves", "Hailrunners", "Snowgants", "Drifters",
    "Borealis",  "Moraines",   "Sleetjacks", "Crestmen",   "Floemasters", "Tundrakes", "Halvorns",
    "Grimbacks", "Ridgelings", "Coldfangs",  "Whitecaps",  "Norvalds",   "Emberfrosts", "Kestrels"};
constexpr std::array<const char*, 16> kNations = {"Arvenia",  "Belmark",  "Corvania", "Drassel",
                                                  "Elvaria",  "Fennhold", "Galdoria", "Holmeny",
                                                  "Istrelia", "Kaldonia", "Lurvania", "Morvalen",
                                                  "Osveria",  "Pellandor", "Quarnia", "Skaldoria"};
constexpr std::array<const char*, 16> kNationCodes = {"ARV", "BMK", "CRV", "DRS", "ELV", "FNH", "GLD", "HLM",
                                                      "ISR", "KLD", "LRV", "MRV", "OSV", "PLD", "QRN", "SKD"};
constexpr std::array<const char*, 6> kArenaKinds = {"Arena", "Coliseum", "Ice Hall", "Gardens", "Dome", "Center"};

std::string FirstName(Rng& r) { return std::string(r.Pick(kFirstA)) + r.Pick(kFirstB); }
std::string LastName(Rng& r) { return std::string(r.Pick(kLastA)) + r.Pick(kLastB) + r.Pick(kLastC); }
// Changes only the ASCII letters a to z and works on its own copy of the string.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Ids in ascending order, with 8 and 14 left out, so a club's index and its id differ from index 8
// on: index 8 is id 9 and index 27 is id 29. Cities, nicknames and abbreviations go by index, the
// records by id.
constexpr int kClubIds[28] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};

// The few facts the sections need about a player without opening his record. Teams refer to
// players by index in players_, while the written files use id.
struct Player {
  int id = 0;
  bool goalie = false;
  int position = 0;  // 1-3 forwards, 4-5 defence, 6 goalie
  int jersey = 0;
};

// Holds indices into players_, not player ids; the same player may be listed by a club, an
// all-star team and a national team.
struct Team {
  int id = 0;
  std::vector<int> skaters;  // player indices, in line-up order: 18 regulars, 2 extras, 3 scratches
  std::vector<int> goalies;  // A, B, C
};

// Writes rows of records through the game's own formatter, so every row is exactly
// what a dump of the compiled file gives back.
class TsvWriter {
 public:
  // Keeps a reference to the layout, which must outlive the writer; the callers pass the static
  // kLayout of a record type. The heading row is written at once, so a table without rows still
  // has its columns.
  explicit TsvWriter(const RecordLayout& layout) : layout_(layout), resolver_(""), db_(resolver_) {
    text_ = HeaderRow(layout) + "\n";
  }
  // Appends one record as a line, trading the last character of the formatted text for a plain
  // newline. The record must have the layout given to the constructor.
  void Row(const std::uint8_t* record) {
    db_.BeginFormat();
    db_.FormatFields(layout_, record);
    std::string_view line = db_.Line();
    if (!line.empty()) line.remove_suffix(1);
    text_.append(line);
    text_ += '\n';
  }
  const std::string& Text() const { return text_; }

 private:
  const RecordLayout& layout_;
  // Has to stay declared before db_, which is constructed from it; members are initialised in the
  // order of declaration.
  FolderResolver resolver_;
  DbFile db_;
  std::string text_;
};

// Clears the whole byte image, so a field the caller leaves alone is written as zero, whatever R's
// constructor does.
template <class R>
R Zeroed() {
  R r;
  std::fill(std::begin(r.bytes), std::end(r.bytes), std::uint8_t{0});
  return r;
}

// Line-up order of a roster: 4 centres, 4 left and 4 right wings, 3 + 3 defence
// (the 18 regulars), an extra forward and defenceman, then three scratches.
constexpr int kRosterPositions[23] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 5, 5, 5, 1, 4, 2, 3, 5};

// Builds the league one section at a time; the sections draw from one generator in
// a fixed order, so a seed always gives the same files.
class LeagueGenerator {
 public:
  explicit LeagueGenerator(unsigned seed) : rng_(seed) {}

  void NameClubs();
  void DressClubs();
  void AddFreeAgents();
  void PickAllStars();
  void DressNationalTeams();
  void WriteArenas();
  void WriteTeamsAndCoaches();
  void WriteStructure();
  void WriteRosters();
  void MarkOneLineUnits();
  void WritePlayers();
  void WriteCareerLines();
  void WriteHistory();
  // Writes every file into dir; 1 with a message when one cannot be written.
  int Save(const std::string& dir) const;

 private:
  // A new skater or goalie with a jersey number not in `jerseys` (which it joins);
  // returns its index in players_.
  int NewSkater(int position, bool eligible, std::set<int>& jerseys);
  int NewGoalie(bool eligible, std::set<int>& jerseys);
  void RateSkater(SkaterRecord& s, int position);
  // Only collects the text in memory; nothing reaches the disk before Save.
  void Add(const char* name, const std::string& text) { files_.emplace_back(name, text); }

  Rng rng_;
  // Grows only at the end, so the indices held by teams stay valid.
  std::vector<Player> players_;
  // Ids start at 1 and follow the order of creation, so the record of skater id is at id - 1.
  // PickAllStars and MarkOneLineUnits rely on this.
  std::vector<SkaterRecord> skaterRecords_;
  std::vector<GoalieRecord> goalieRecords_;
  // By club index, not club id.
  std::vector<std::string> clubAbbrevs_ = std::vector<std::string>(28);
  std::vector<std::string> cities_ = std::vector<std::string>(28);
  // Skater ids must stay below the first goalie id. There is room: 28 x 23 club skaters, 36 free
  // agents and at most 16 x 23 national ones make 1048.
  int nextSkaterId_ = 1;
  int nextGoalieId_ = 2001;
  // The order matters: clubs at 0 to 27, all-star teams at 28 and 29, national teams from 30.
  // Several sections take an index below 28 to mean a club.
  std::vector<Team> teams_;
  std::vector<std::pair<std::string, std::string>> files_;  // file name, text
};

// Cities and abbreviations of the clubs; clubs 18 and 19 share a city.
void LeagueGenerator::NameClubs() {
  std::set<std::string> usedCities;
  std::set<std::string> usedAbbrevs;
  for (int k = 0; k < 28; ++k) {
    // Id 19 stands right after id 18 in kClubIds, so the entry before it is the city to share.
    // Nothing is drawn for this club.
    if (kClubIds[k] == 19) {
      cities_[k] = cities_[k - 1];
    } else {
      // Redraws until the name is new. The 30 beginnings and 10 endings offer far more names than
      // the 27 needed, so the loop ends.
      std::string city;
      do city = std::string(rng_.Pick(kCityA)) + rng_.Pick(kCityB);
      while (usedCities.count(city));
      usedCities.insert(city);
      cities_[k] = city;
    }
    // Three attempts at a unique code. Velholm gives VEL; if that is taken, the nickname's initial
    // replaces the third letter, so the Brenniks get VEB; if that is taken too, the third letter
    // is drawn until the code is free. Club 19 always gets past the first attempt, because its
    // city's code is already in use.
    std::string abbrev = Upper(cities_[k].substr(0, 3));
    if (usedAbbrevs.count(abbrev)) abbrev = Upper(cities_[k].substr(0, 2) + kNick[k][0]);
    while (usedAbbrevs.count(abbrev)) abbrev[2] = static_cast<char>('A' + rng_.Below(26));
    usedAbbrevs.insert(abbrev);
    clubAbbrevs_[k] = abbrev;
  }
}

// Needs the club abbreviations from NameClubs for the draft team. It appends to both
// skaterRecords_ and players_, so a caller with a list parallel to players_ must extend it as
// well.
int LeagueGenerator::NewSkater(int position, bool eligible, std::set<int>& jerseys) {
  SkaterRecord s = Zeroed<SkaterRecord>();
  const int id = nextSkaterId_++;
  s.Set(SkaterRecord::playerId, id);
  s.Set(SkaterRecord::seasonEligible, eligible ? 1 : 0);
  const std::string first = FirstName(rng_);
  s.SetText(SkaterRecord::firstName, first);
  s.SetText(SkaterRecord::lastName, LastName(rng_));
  s.SetText(SkaterRecord::shortFirstName, first.substr(0, 1) + ".");
  s.Set(SkaterRecord::position, position);
  s.Set(SkaterRecord::handedness, rng_.Below(2));
  // Drawn in inches and then split: 74 becomes 6 feet 2.
  const int height = rng_.Range(68, 77);
  s.Set(SkaterRecord::heightFeet, height / 12);
  s.Set(SkaterRecord::heightInches, height % 12);
  s.Set(SkaterRecord::weight, rng_.Range(170, 230));
  s.SetText(SkaterRecord::cardText, std::string(rng_.Pick(kCityA)) + rng_.Pick(kCityB));
  // The + 1 moves the pointer past the first letter, so "ARV" is stored as "RV".
  s.SetText(SkaterRecord::cardCode, kNationCodes[rng_.Below(16)] + 1);
  s.SetText(SkaterRecord::cardNote, std::string(rng_.Pick(kCityA)) + " Juniors");
  s.Set(SkaterRecord::birthMonth, rng_.Range(1, 12));
  // Stopping at 28 keeps the day valid in every month.
  s.Set(SkaterRecord::birthDay, rng_.Range(1, 28));
  const int birthYear = rng_.Range(1966, 1980);
  s.Set(SkaterRecord::birthYear, birthYear);
  // The other 15 percent keep zeros in all the draft fields.
  if (rng_.Chance(85)) {
    s.SetText(SkaterRecord::draftTeam, clubAbbrevs_[static_cast<std::size_t>(rng_.Below(28))]);
    const int round = rng_.Range(1, 9);
    s.Set(SkaterRecord::draftRound, round);
    // Rounds have 26 picks: the fifth pick of round 3 is 2 x 26 + 5 = 57, and the highest possible
    // is 234.
    s.Set(SkaterRecord::draftOverall, (round - 1) * 26 + rng_.Range(1, 26));
    s.Set(SkaterRecord::draftYear, birthYear + 18);
    s.Set(SkaterRecord::draftKind, rng_.Chance(90) ? 1 : 2);
  }
  s.SetText(SkaterRecord::cardLongText, std::string(rng_.Pick(kCityA)) + rng_.Pick(kCityB) + " Academy");
  RateSkater(s, position);
  s.Set(SkaterRecord::value45, rng_.Below(4));
  s.Set(SkaterRecord::secondNumber, rng_.Range(1, 4095));
  int jersey;
  // There are 97 numbers from 2 to 98. The set must have one of them free, or the loop would not
  // end.
  do jersey = rng_.Range(2, 98);
  while (jerseys.count(jersey));
  jerseys.insert(jersey);
  s.Set(SkaterRecord::jerseyNumber, jersey);
  // The record and the player entry are added together, which keeps the record at id - 1 and makes
  // the last index the new player's.
  skaterRecords_.push_back(s);
  players_.push_back({id, false, position, jersey});
  return static_cast<int>(players_.size() - 1);
}

// Ratings by position profile: forwards lean on the first five, defence on the rest;
// then the values derived from them as for a created player, varied a little.
void LeagueGenerator::RateSkater(SkaterRecord& s, int position) {
  const bool forward = position <= 3;
  // Index i stands for rating Ri; element 0 is unused and element 1 is computed from the others
  // below.
  int r[11] = {};
  for (int i = 2; i <= 10; ++i) {
    // Forwards draw high for 2 to 6 and defence for 5 to 10, so 5 and 6 are strong for both.
    const bool strong = forward ? i <= 6 : i >= 5;
    r[i] = strong ? rng_.Range(58, 99) : rng_.Range(40, 85);
  }
  // Weights of r[2] to r[8] in percent; each column adds up to 100, so the overall rating stays
  // within the range of its parts. A forward with 80 in r[2] to r[6] and 60 in r[7] and r[8] gets
  // (91 x 80 + 9 x 60) / 100 = 78. r[9] and r[10] do not count.
  const int w[7] = {29,
                    forward ? 16 : 14,
                    forward ? 16 : 12,
                    forward ? 15 : 14,
                    forward ? 15 : 11,
                    forward ? 8 : 10,
                    forward ? 1 : 10};
  int overall = 0;
  for (int i = 0; i < 7; ++i) overall += w[i] * r[i + 2];
  r[1] = overall / 100;
  // R1 stands twice so that the index matches r; the loop starts at 1 and never reads the first
  // entry.
  const SkaterRecord::Field ratings[11] = {SkaterRecord::R1, SkaterRecord::R1, SkaterRecord::R2, SkaterRecord::R3,
                                           SkaterRecord::R4, SkaterRecord::R5, SkaterRecord::R6, SkaterRecord::R7,
                                           SkaterRecord::R8, SkaterRecord::R9, SkaterRecord::R10};
  for (int i = 1; i <= 10; ++i) s.Set(ratings[i], r[i]);
  s.Set(SkaterRecord::value25, rng_.Range(50, 99));
  // Derived values as for a created player, then varied a little.
  auto vary = [&](int v) { return std::clamp(v + rng_.Range(-3, 3), 40, 99); };
  // Varied by up to 3 either way and kept within 40 to 99, so 98 + 3 ends as 99.
  const int d1 = vary(r[4]);
  const int d4 = rng_.Range(45, 99);
  s.Set(SkaterRecord::D1, d1);
  // Starts from the already varied d1, so it can lie up to 6 away from r[4].
  s.Set(SkaterRecord::D2, vary(d1));
  s.Set(SkaterRecord::D3, vary((r[5] + r[6]) / 2));
  s.Set(SkaterRecord::D4, d4);
  s.Set(SkaterRecord::D5, vary((d4 + d1) / 2));
  const int c = (r[2] + r[6]) / 2;
  // Above 80 gives 1, 60 to 80 gives 0 and below 60 gives 2. With r[2] = 85 and r[6] = 78 the
  // halved sum is 81, so the result is 1.
  s.Set(SkaterRecord::C1, c > 80 ? 1 : c >= 60 ? 0 : 2);
  s.Set(SkaterRecord::F1, r[5] >= 81 ? 1 : 0);
  s.Set(SkaterRecord::F2, d4 >= 91 ? 1 : 0);
}

// The goalie counterpart of NewSkater, with its own id sequence and record list but the same
// players_ and jersey set. It too needs NameClubs to have run.
int LeagueGenerator::NewGoalie(bool eligible, std::set<int>& jerseys) {
  GoalieRecord g = Zeroed<GoalieRecord>();
  const int id = nextGoalieId_++;
  g.Set(GoalieRecord::playerId, id);
  g.Set(GoalieRecord::seasonEligible, eligible ? 1 : 0);
  const std::string first = FirstName(rng_);
  g.SetText(GoalieRecord::firstName, first);
  g.SetText(GoalieRecord::lastName, LastName(rng_));
  g.SetText(GoalieRecord::shortFirstName, first.substr(0, 1) + ".");
  g.SetText(GoalieRecord::cardLongText, std::string(rng_.Pick(kCityA)) + rng_.Pick(kCityB) + " Academy");
  g.Set(GoalieRecord::handedness, rng_.Below(2));
  const int height = rng_.Range(69, 76);
  g.Set(GoalieRecord::heightFeet, height / 12);
  g.Set(GoalieRecord::heightInches, height % 12);
  g.Set(GoalieRecord::weight, rng_.Range(175, 220));
  g.SetText(GoalieRecord::cardText, std::string(rng_.Pick(kCityA)) + rng_.Pick(kCityB));
  g.SetText(GoalieRecord::cardNote, std::string(rng_.Pick(kCityA)) + " Juniors");
  g.SetText(GoalieRecord::cardCode, kNationCodes[rng_.Below(16)] + 1);
  g.Set(GoalieRecord::birthMonth, rng_.Range(1, 12));
  g.Set(GoalieRecord::birthDay, rng_.Range(1, 28));
  const int birthYear = rng_.Range(1964, 1980);
  g.Set(GoalieRecord::birthYear, birthYear);
  // One in five goalies keeps zeros in the draft fields.
  if (rng_.Chance(80)) {
    g.SetText(GoalieRecord::draftTeam, clubAbbrevs_[static_cast<std::size_t>(rng_.Below(28))]);
    const int round = rng_.Range(1, 9);
    g.Set(GoalieRecord::draftRound, round);
    g.Set(GoalieRecord::draftOverall, (round - 1) * 26 + rng_.Range(1, 26));
    g.Set(GoalieRecord::draftYear, birthYear + 18);
    g.Set(GoalieRecord::draftKind, 1);
  }
  int sum = 0;
  const GoalieRecord::Field gr[5] = {GoalieRecord::G2, GoalieRecord::G3, GoalieRecord::G4, GoalieRecord::G5,
                                     GoalieRecord::G6};
  for (GoalieRecord::Field f : gr) {
    const int v = rng_.Range(55, 99);
    g.Set(f, v);
    sum += v;
  }
  // G1 is the mean of the five ratings, rounded down: 90, 80, 70, 60 and 58 add up to 358 and give
  // 71.
  g.Set(GoalieRecord::G1, sum / 5);
  g.Set(GoalieRecord::D1, rng_.Range(40, 99));
  // One style flag, the first one six times in seven.
  for (int flag = 0; flag < 7; ++flag) {
    // A draw of 0, one in seven, passes on to the next flag, so the second is set with a chance of
    // 6 in 49. The test for flag 6 makes sure that one is set in the end. The cast below needs the
    // seven flags to follow each other in the Field enumeration.
    if (rng_.Below(7) != 0 || flag == 6) {
      g.Set(static_cast<GoalieRecord::Field>(GoalieRecord::goalieFlag0 + flag), 1);
      break;
    }
  }
  g.Set(GoalieRecord::goalieStyle, rng_.Below(4));
  g.Set(GoalieRecord::value45, rng_.Below(4));
  g.Set(GoalieRecord::secondNumber, rng_.Range(1, 4095));
  int jersey;
  // The favoured numbers 29 to 35 may all be taken; the other 40 percent of the draws cover 1 to
  // 99 and let the loop finish.
  do jersey = rng_.Chance(60) ? rng_.Range(29, 35) : rng_.Range(1, 99);
  while (jerseys.count(jersey));
  jerseys.insert(jersey);
  g.Set(GoalieRecord::jerseyNumber, jersey);
  g.Set(GoalieRecord::position, 6);
  g.Set(GoalieRecord::value25, 99);
  goalieRecords_.push_back(g);
  players_.push_back({id, true, 6, jersey});
  return static_cast<int>(players_.size() - 1);
}

// The 28 clubs, each with a full roster.
void LeagueGenerator::DressClubs() {
  // Each club starts with an empty jersey set that its skaters and goalies share, so no number
  // occurs twice in a club. The clubs together add 728 players, with skater ids 1 to 644 and
  // goalie ids 2001 to 2084.
  for (int k = 0; k < 28; ++k) {
    Team t;
    t.id = kClubIds[k];
    std::set<int> jerseys;
    for (int p : kRosterPositions) t.skaters.push_back(NewSkater(p, true, jerseys));
    for (int g = 0; g < 3; ++g) t.goalies.push_back(NewGoalie(true, jerseys));
    teams_.push_back(t);
  }
}

// Free agents: players of the league without a team.
void LeagueGenerator::AddFreeAgents() {
  std::set<int> none;
  for (int i = 0; i < 36; ++i) {
    // The returned index is dropped: a free agent is on no team and appears only in the player
    // files. 36 players go twice through the 18 regular positions, which makes 8 of each forward
    // position and 12 defencemen.
    NewSkater(kRosterPositions[i % 18], true, none);
    if (none.size() > 80) none.clear();
  }
  for (int i = 0; i < 4; ++i) NewGoalie(true, none);
}

// All-star teams: the conferences' clubs send their best-rated players.
void LeagueGenerator::PickAllStars() {
  for (int a = 0; a < 2; ++a) {
    Team t;
    t.id = 30 + a;
    std::vector<int> pool;
    std::vector<int> goaliePool;
    // Club indices 0 to 13 supply team 30 and 14 to 27 team 31, the same halves that
    // WriteTeamsAndCoaches places in the first two conferences.
    for (int k = a * 14; k < a * 14 + 14; ++k) {
      // Only the 18 regulars are candidates, not the extras or scratches.
      for (int i = 0; i < 18; ++i)
        pool.push_back(teams_[static_cast<std::size_t>(k)].skaters[static_cast<std::size_t>(i)]);
      goaliePool.push_back(teams_[static_cast<std::size_t>(k)].goalies[0]);
    }
    for (int pos : kRosterPositions) {
      // The search always finds someone: a roster asks for at most 5 players of a position, and 14
      // clubs offer at least 42.
      int best = -1;
      for (int p : pool) {
        if (players_[static_cast<std::size_t>(p)].position != pos) continue;
        // A player already chosen is passed over, so the second place for a position goes to the
        // next best.
        if (std::find(t.skaters.begin(), t.skaters.end(), p) != t.skaters.end()) continue;
        const auto& rec = skaterRecords_[static_cast<std::size_t>(players_[static_cast<std::size_t>(p)].id - 1)];
        // The strict comparison keeps the earlier candidate when two have the same R1.
        if (best < 0 ||
            rec.Get(SkaterRecord::R1) >
                skaterRecords_[static_cast<std::size_t>(players_[static_cast<std::size_t>(best)].id - 1)].Get(
                    SkaterRecord::R1))
          best = p;
      }
      t.skaters.push_back(best);
    }
    // Goalies are taken by place in the pool, without comparing ratings: clubs 0, 4 and 8 of the
    // half for the first team, 1, 5 and 9 for the second.
    for (int g = 0; g < 3; ++g) t.goalies.push_back(goaliePool[static_cast<std::size_t>(g * 4 + a)]);
    teams_.push_back(t);
  }
}

// National teams: club players of the nation plus players who only play for it.
void LeagueGenerator::DressNationalTeams() {
  // Runs parallel to players_, so each new player made below must be matched by a push_back, or
  // later indices would point past its end.
  std::vector<char> taken(players_.size(), 0);
  for (int n = 0; n < 16; ++n) {
    Team t;
    t.id = 32 + n;
    std::set<int> jerseys;
    for (int i = 0; i < 23; ++i) {
      const int pos = kRosterPositions[i];
      // Only the first 12 places, the regular forwards, are offered to club players; the rest of
      // the roster is newly made.
      if (i < 12) {
        // The first unclaimed club skater of this position, walking the clubs from the nation's own.
        int found = -1;
        // 3 and 28 have no common factor, so the steps reach every club exactly once before giving
        // up. Nation 2 looks at clubs 2, 5, 8 and so on. The modulo also keeps the search away
        // from the all-star teams at 28 and 29.
        for (int step = 0; step < 28 && found < 0; ++step) {
          const Team& club = teams_[static_cast<std::size_t>((n + step * 3) % 28)];
          // A club player brings his own number, so he fits only if no team-mate here wears it
          // yet.
          for (int p : club.skaters)
            if (!taken[static_cast<std::size_t>(p)] && players_[static_cast<std::size_t>(p)].position == pos &&
                !jerseys.count(players_[static_cast<std::size_t>(p)].jersey)) {
              found = p;
              break;
            }
        }
        // With no suitable club player left, control falls through and a new skater fills the
        // place.
        if (found >= 0) {
          taken[static_cast<std::size_t>(found)] = 1;
          jerseys.insert(players_[static_cast<std::size_t>(found)].jersey);
          t.skaters.push_back(found);
          continue;
        }
      }
      // Marked as not eligible for the season, since he plays only for the nation. The new entry
      // in taken is 1, so no later nation can claim him.
      const int p = NewSkater(pos, false, jerseys);
      taken.push_back(1);
      t.skaters.push_back(p);
    }
    // The nation's first goalie is the third one of the club with the same index. His number is
    // not checked against the skaters; WriteRosters settles a clash.
    t.goalies.push_back(teams_[static_cast<std::size_t>(n)].goalies[2]);
    jerseys.insert(players_[static_cast<std::size_t>(t.goalies[0])].jersey);
    for (int g = 0; g < 2; ++g) {
      t.goalies.push_back(NewGoalie(false, jerseys));
      taken.push_back(1);
    }
    teams_.push_back(t);
  }
}

// Arenas, one per club.
void LeagueGenerator::WriteArenas() {
  TsvWriter locOut(LocationRecord::kLayout);
  for (int k = 0; k < 28; ++k) {
    LocationRecord l = Zeroed<LocationRecord>();
    // Arenas are numbered by club index, not club id; WriteTeamsAndCoaches refers to them in the
    // same way.
    l.Set(LocationRecord::locationId, k);
    l.SetText(LocationRecord::arenaName,
              std::string(rng_.Pick(kCityA)) + rng_.Pick(kCityB) + " " + rng_.Pick(kArenaKinds));
    l.SetText(LocationRecord::arenaCity, cities_[static_cast<std::size_t>(k)]);
    const std::string region =
        std::string(1, static_cast<char>('A' + rng_.Below(26))) + static_cast<char>('A' + rng_.Below(26));
    l.SetText(LocationRecord::regionCode, region);
    l.SetText(LocationRecord::regionLabel, region);
    l.Set(LocationRecord::number17, rng_.Range(14000, 21000));
    l.Set(LocationRecord::flag, rng_.Below(2));
    constexpr int kStartTimes[4] = {1900, 1930, 1930, 2000};
    // 1930 stands twice in the table and so comes up half the time. The value is stored in tens:
    // 1930 becomes 193.
    l.Set(LocationRecord::startTime, kStartTimes[rng_.Below(4)] / 10);
    locOut.Row(l.bytes);
  }
  Add("location.tsv", locOut.Text());
}

// Teams with their texts and colours, and their coaches' settings.
void LeagueGenerator::WriteTeamsAndCoaches() {
  TsvWriter teamsOut(TeamRecord::kLayout), coachOut(CoachRecord::kLayout);
  // This table has no record layout, so its heading is written by hand and must match the order of
  // the columns appended in the loop.
  std::string texts = "teamId\tfileAbbreviation\tfixedName\tcolour1\tcolour2\tcolour3\tcolour4\n";
  for (std::size_t i = 0; i < teams_.size(); ++i) {
    const int id = teams_[i].id;
    TeamRecord r = Zeroed<TeamRecord>();
    r.Set(TeamRecord::teamId, id);
    std::string city, nick, abbrev, fixed;
    int division, location;
    // The position in teams_ picks out the clubs, while the other two kinds go by id: 30 and 31
    // are all-stars, 32 and up are nations.
    if (i < 28) {
      city = cities_[i];
      nick = kNick[i];
      abbrev = clubAbbrevs_[i];
      // Three divisions a conference, of 5, 5 and 4 clubs (the front end's grid shows at
      // most five teams a division, six divisions).
      const int place = static_cast<int>(i) % 14;
      // The division of 14 clubs repeats for each half. Index 20 has place 6, so it gets 20 / 14 *
      // 3 + 1 = 4, the middle division of the second conference.
      division = static_cast<int>(i) / 14 * 3 + (place < 5 ? 0 : place < 10 ? 1 : 2);
      location = static_cast<int>(i);
      // The fixed name stays empty for most teams; only ids 0, 18, 19, 30 and 34 get one.
      if (id == 0) fixed = nick;
      // The two clubs of one city are told apart by a prefix, with the city cut to five letters:
      // Velholm gives "North Velho" and "South Velho".
      if (id == 18 || id == 19) fixed = (id == 18 ? "North " : "South ") + city.substr(0, 5);
    } else if (id < 32) {
      city = id == 30 ? "Aurora" : "Borealis";
      nick = "All-Stars";
      abbrev = id == 30 ? "AUR" : "BOR";
      // Division 8 belongs to the all-star conference in WriteStructure. The arenas are those of
      // the first club of each half, 0 and 14.
      division = 8;
      location = (id - 30) * 14;
      if (id == 30) fixed = "Aurora";
    } else {
      city = kNations[static_cast<std::size_t>(id - 32)];
      nick = "National Team";
      abbrev = kNationCodes[static_cast<std::size_t>(id - 32)];
      // Ids 32 to 39 go to division 6 and 40 to 47 to division 7.
      division = 6 + (id - 32) / 8;
      // Nations use the odd arena numbers, 1, 3, 5 and so on. The modulo wraps the last two
      // around: id 46 gives 29 and so arena 1 again.
      location = ((id - 32) * 2 + 1) % 28;
      if (id == 34) fixed = city.substr(0, 6) + " Rep.";
    }
    r.Set(TeamRecord::locationId, location);
    r.Set(TeamRecord::divisionId, division);
    r.SetText(TeamRecord::cityName, city);
    r.SetText(TeamRecord::nickname, nick);
    r.SetText(TeamRecord::abbreviation, abbrev);
    // The team selection shows this value as the club's rating, so no club gets 0.
    r.Set(TeamRecord::tieBreakValue, 1 + rng_.Below(31));
    // Cut to ten characters: "Hailrunners" becomes "Hailrunner".
    r.SetText(TeamRecord::shortText, nick.substr(0, 10));
    r.Set(TeamRecord::teamValue1, rng_.Range(40, 99));
    r.Set(TeamRecord::teamValue2, rng_.Range(40, 99));
    r.Set(TeamRecord::teamValue3, rng_.Range(40, 99));
    r.Set(TeamRecord::teamValue4, rng_.Range(40, 99));
    teamsOut.Row(r.bytes);
    char colours[64];
    // Each value is below 0x1000000 and fills exactly six digits, so the text takes 27 characters
    // and its terminator.
    std::snprintf(colours, sizeof colours, "%06X\t%06X\t%06X\t%06X", rng_.Below(0x1000000), rng_.Below(0x1000000),
                  rng_.Below(0x1000000), rng_.Below(0x1000000));
    texts += std::to_string(id) + "\t" + abbrev + "\t" + fixed + "\t" + colours + "\n";

    CoachRecord c = Zeroed<CoachRecord>();
    c.Set(CoachRecord::teamId, id);
    // Walks the enumeration from set1A to set3G, so a field added between them is filled too. The
    // mask is the largest value a field can hold, hence the + 1 for Below: a mask of 7 gives 0 to
    // 7.
    for (int f = CoachRecord::set1A; f <= CoachRecord::set3G; ++f) {
      const auto field = static_cast<CoachRecord::Field>(f);
      c.Set(field, rng_.Below(static_cast<int>(CoachRecord::Describe(field).Mask()) + 1));
    }
    coachOut.Row(c.bytes);
  }
  Add("teams.tsv", teamsOut.Text());
  Add("coach.tsv", coachOut.Text());
  Add("team_texts.tsv", texts);
}

// Leagues, conferences and divisions.
void LeagueGenerator::WriteStructure() {
  // Draws nothing, so these tables are the same for every seed. Divisions point to conferences and
  // conferences to leagues by parentId: division 7 belongs to conference 3 and that one to league
  // 1. The division numbers must agree with those in WriteTeamsAndCoaches.
  TsvWriter leagueOut(LeagueDef::kLayout), confOut(ConferenceDef::kLayout), divOut(DivisionDef::kLayout);
  const char* leagueNames[3] = {"Glacier League", "Nations Cup", "All-Star Game"};
  for (int i = 0; i < 3; ++i) {
    LeagueDef d = Zeroed<LeagueDef>();
    d.Set(LeagueDef::id, i);
    d.SetText(LeagueDef::name, leagueNames[i]);
    leagueOut.Row(d.bytes);
  }
  const char* confNames[5] = {"Frost", "Thaw", "Group North", "Group South", "All-Stars"};
  // The index is the conference id and the value the league it belongs to.
  const int confParents[5] = {0, 0, 1, 1, 2};
  for (int i = 0; i < 5; ++i) {
    ConferenceDef d = Zeroed<ConferenceDef>();
    d.Set(ConferenceDef::id, i);
    d.SetText(ConferenceDef::name, confNames[i]);
    d.Set(ConferenceDef::parentId, confParents[i]);
    confOut.Row(d.bytes);
  }
  const char* divNames[9] = {"Ridge",  "Floe",       "Serac",      "Crevasse", "Moraine",
                             "Tundra", "Pool North", "Pool South", "All-Stars"};
  // The index is the division id and the value its conference.
  const int divParents[9] = {0, 0, 0, 1, 1, 1, 2, 3, 4};
  for (int i = 0; i < 9; ++i) {
    DivisionDef d = Zeroed<DivisionDef>();
    d.Set(DivisionDef::id, i);
    d.SetText(DivisionDef::name, divNames[i]);
    d.Set(DivisionDef::parentId, divParents[i]);
    divOut.Row(d.bytes);
  }
  Add("league.tsv", leagueOut.Text());
  Add("conf.tsv", confOut.Text());
  Add("div.tsv", divOut.Text());
}

// Roster and line-up slots.
void LeagueGenerator::WriteRosters() {
  TsvWriter rsOut(RosterSlot::kLayout), rgOut(RosterSlot::kLayout), lsOut(LineSlot::kLayout), lgOut(LineSlot::kLayout);
  for (Team& t : teams_) {
    std::set<int> jerseys;
    // Club players meet on all-star teams with numbers from different clubs, so a taken number
    // moves up to the next free one, and 98 wraps to 1. With 26 players a team there is always one
    // free. Skaters are handled first and so keep their numbers before goalies. Only the roster
    // slot changes, not the player's record.
    auto jerseyFor = [&](int p) {
      int j = players_[static_cast<std::size_t>(p)].jersey;
      while (jerseys.count(j)) j = j % 98 + 1;
      jerseys.insert(j);
      return j;
    };
    for (int p : t.skaters) {
      RosterSlot s = Zeroed<RosterSlot>();
      s.Set(RosterSlot::teamId, t.id);
      s.Set(RosterSlot::playerId, players_[static_cast<std::size_t>(p)].id);
      s.Set(RosterSlot::jerseyNumber, jerseyFor(p));
      rsOut.Row(s.bytes);
    }
    for (int p : t.goalies) {
      RosterSlot s = Zeroed<RosterSlot>();
      s.Set(RosterSlot::teamId, t.id);
      s.Set(RosterSlot::playerId, players_[static_cast<std::size_t>(p)].id);
      s.Set(RosterSlot::jerseyNumber, jerseyFor(p));
      rgOut.Row(s.bytes);
    }
    // Writes one slot for this team, turning the index in players_ into the player id the file
    // holds.
    auto lineSlot = [&](TsvWriter& out, int slot, int p) {
      LineSlot s = Zeroed<LineSlot>();
      s.Set(LineSlot::teamId, t.id);
      s.Set(LineSlot::lineSlot, slot);
      s.Set(LineSlot::playerId, players_[static_cast<std::size_t>(p)].id);
      out.Row(s.bytes);
    };
    auto sk = [&](int i) { return t.skaters[static_cast<std::size_t>(i)]; };
    // Regulars by index: centres 0-3, left wings 4-7, right wings 8-11, defence 12-17.
    const int oneLine[5] = {0, 4, 8, 12, 15};
    // The index is the slot number and the value a place in t.skaters, where 0 is the first centre
    // and not a blank. Size 43 makes slot 42 the last; 0 and 6 are not used.
    int slots[43] = {};
    // Slots 1 to 5 take the one-line unit: the first centre, left wing and right wing and the
    // first defence pair.
    for (int i = 0; i < 5; ++i) slots[1 + i] = oneLine[i];
    for (int line = 0; line < 4; ++line) {  // forward lines: slots 7-18
      slots[7 + line * 3] = line;
      slots[8 + line * 3] = 4 + line;
      slots[9 + line * 3] = 8 + line;
    }
    for (int pair = 0; pair < 3; ++pair) {  // defence pairs: slots 19-24
      // Pair 1 puts skaters 13 and 16 into slots 21 and 22.
      slots[19 + pair * 2] = 12 + pair;
      slots[20 + pair * 2] = 15 + pair;
    }
    const int specials[18] = {0, 4, 8, 12, 15, 1, 5, 9, 13, 16, 2, 10, 14, 17, 3, 11, 12, 16};
    for (int i = 0; i < 18; ++i) slots[25 + i] = specials[i];  // special units: slots 25-42
    // Slot 6 is the goalie's place in the one-line unit and is written to the goalie file below.
    for (int s = 1; s <= 42; ++s)
      if (s != 6) lineSlot(lsOut, s, sk(slots[s]));
    // The extra forward and defenceman take 70 and 71, the three scratches 100 to 102.
    lineSlot(lsOut, 70, sk(18));
    lineSlot(lsOut, 71, sk(19));
    for (int i = 0; i < 3; ++i) lineSlot(lsOut, 100 + i, sk(20 + i));
    // The first goalie fills two slots, 6 and 43; the second gets 44 and the third 115.
    lineSlot(lgOut, 6, t.goalies[0]);
    lineSlot(lgOut, 43, t.goalies[0]);
    lineSlot(lgOut, 44, t.goalies[1]);
    lineSlot(lgOut, 115, t.goalies[2]);
  }
  Add("rs.tsv", rsOut.Text());
  Add("rg.tsv", rgOut.Text());
  Add("ls.tsv", lsOut.Text());
  Add("lg.tsv", lgOut.Text());
}

// About two of the one-line unit's skaters per club carry flag F3.
void LeagueGenerator::MarkOneLineUnits() {
  for (std::size_t i = 0; i < 28; ++i) {
    const int a = rng_.Below(5);
    // Moves on from a by 1 to 4 places around the five, so b never equals a: a = 3 and a draw of 2
    // give (3 + 1 + 2) % 5 = 1.
    const int b = (a + 1 + rng_.Below(4)) % 5;
    // Must stay the same as the list in WriteRosters, or the flag would go to skaters outside the
    // unit.
    const int oneLine[5] = {0, 4, 8, 12, 15};
    for (int idx : {a, b}) {
      const int p = teams_[i].skaters[static_cast<std::size_t>(oneLine[idx])];
      skaterRecords_[static_cast<std::size_t>(players_[static_cast<std::size_t>(p)].id - 1)].Set(SkaterRecord::F3, 1);
    }
  }
}

// The player files, with the flags set above.
void LeagueGenerator::WritePlayers() {
  // Has to come after every section that creates or changes a player, because the records are
  // turned into text here. Rows follow the order of creation, which is also the order of ids.
  TsvWriter skatersOut(SkaterRecord::kLayout), goaliesOut(GoalieRecord::kLayout);
  for (const SkaterRecord& s : skaterRecords_) skatersOut.Row(s.bytes);
  for (const GoalieRecord& g : goalieRecords_) goaliesOut.Row(g.bytes);
  Add("skaters.tsv", skatersOut.Text());
  Add("goalies.tsv", goaliesOut.Text());
}

// Career lines of about 70 % of the club players, one to three seasons each,
// grouped by player, every sum inside its field.
void LeagueGenerator::WriteCareerLines() {
  TsvWriter shlsOut(SkaterHistoryLine::kLayout), ghlsOut(GoalieHistoryLine::kLayout);
  // Covers the clubs only. All-stars are club players, so going through their teams too would give
  // them a second set of lines.
  for (std::size_t k = 0; k < 28; ++k) {
    for (int p : teams_[k].skaters) {
      if (!rng_.Chance(70)) continue;
      const int seasons = rng_.Range(1, 3);
      for (int s = 0; s < seasons; ++s) {
        SkaterHistoryLine h = Zeroed<SkaterHistoryLine>();
        h.Set(SkaterHistoryLine::playerId, players_[static_cast<std::size_t>(p)].id);
        const int games = rng_.Range(10, 40);
        h.Set(SkaterHistoryLine::games, games);
        // At most one goal in two games and never more than 20: 15 games allow 0 to 7.
        h.Set(SkaterHistoryLine::goals, rng_.Range(0, std::min(20, games / 2)));
        h.Set(SkaterHistoryLine::assists, rng_.Range(0, 40));
        h.Set(SkaterHistoryLine::number5, rng_.Range(0, 120));
        h.Set(SkaterHistoryLine::number6, rng_.Range(0, 10));
        h.Set(SkaterHistoryLine::number7, rng_.Range(0, 5));
        h.Set(SkaterHistoryLine::number8, rng_.Range(0, 5));
        // At least one shot a game, so the shots always exceed the goals above.
        h.Set(SkaterHistoryLine::shots, rng_.Range(games, 150));
        h.Set(SkaterHistoryLine::plusMinus, rng_.Range(-20, 20));
        shlsOut.Row(h.bytes);
      }
    }
    for (int p : teams_[k].goalies) {
      if (!rng_.Chance(70)) continue;
      const int seasons = rng_.Range(1, 3);
      for (int s = 0; s < seasons; ++s) {
        GoalieHistoryLine h = Zeroed<GoalieHistoryLine>();
        h.Set(GoalieHistoryLine::playerId, players_[static_cast<std::size_t>(p)].id);
        const int games = rng_.Range(5, 40);
        h.Set(GoalieHistoryLine::number2, games);
        // Between 50 and 60 minutes a game, so at most 2400 for 40 games.
        h.Set(GoalieHistoryLine::minutes, games * rng_.Range(50, 60));
        h.Set(GoalieHistoryLine::number4, rng_.Range(0, games));
        h.Set(GoalieHistoryLine::number5, rng_.Range(0, games));
        h.Set(GoalieHistoryLine::number6, rng_.Range(0, 10));
        h.Set(GoalieHistoryLine::number7, rng_.Range(0, 5));
        const int shots = games * rng_.Range(22, 32);
        h.Set(GoalieHistoryLine::shotsAgainst, shots);
        // One goal for every 10 to 14 shots, held to 80: 40 games with 32 shots each are 1280
        // shots, which at one in ten would be 128 and is cut to 80.
        h.Set(GoalieHistoryLine::goalsAgainst, std::min(80, shots / rng_.Range(10, 14)));
        ghlsOut.Row(h.bytes);
      }
    }
  }
  Add("shls.tsv", shlsOut.Text());
  Add("ghls.tsv", ghlsOut.Text());
}

// Team history of 27 clubs, head-to-head of every club pair, and ten rivalries.
void LeagueGenerator::WriteHistory() {
  TsvWriter tlsOut(TeamHistoryLine::kLayout), hthOut(HeadToHeadRecord::kLayout), rivOut(RivalryRecord::kLayout);
  // Stops one short of the 28 clubs, so the last one, id 29, has no history row.
  for (int k = 0; k < 27; ++k) {
    TeamHistoryLine h = Zeroed<TeamHistoryLine>();
    h.Set(TeamHistoryLine::teamId, kClubIds[k]);
    // Runs from winsA to the last field of the record. The limit is what the field can hold, but
    // no more than 120: a mask of 63 gives 0 to 63, a mask of 1023 gives 0 to 120.
    for (int f = TeamHistoryLine::winsA; f < TeamHistoryLine::kFieldCount; ++f) {
      const auto field = static_cast<TeamHistoryLine::Field>(f);
      const int max = std::min(static_cast<int>(TeamHistoryLine::Describe(field).Mask()), 120);
      h.Set(field, rng_.Range(0, max));
    }
    tlsOut.Row(h.bytes);
  }
  for (int a = 0; a < 28; ++a) {
    // Starting after a gives each pair one row and never pairs a club with itself, 28 x 27 / 2 =
    // 378 rows. As kClubIds ascends, teamA is always the lower id.
    for (int b = a + 1; b < 28; ++b) {
      HeadToHeadRecord h = Zeroed<HeadToHeadRecord>();
      h.Set(HeadToHeadRecord::teamA, kClubIds[a]);
      h.Set(HeadToHeadRecord::teamB, kClubIds[b]);
      for (int f = HeadToHeadRecord::counter1; f <= HeadToHeadRecord::counter12; ++f)
        h.Set(static_cast<HeadToHeadRecord::Field>(f), rng_.Range(0, 12));
      hthOut.Row(h.bytes);
    }
  }
  // These are club ids, not indices, so 8 and 14 must not appear. Each club is in one pair at
  // most.
  const int rivals[10][2] = {{18, 19}, {0, 1},   {2, 5},   {9, 11},  {12, 16},
                             {15, 20}, {21, 23}, {22, 26}, {24, 28}, {25, 29}};
  for (const auto& pair : rivals) {
    RivalryRecord r = Zeroed<RivalryRecord>();
    r.Set(RivalryRecord::teamA, pair[0]);
    r.Set(RivalryRecord::teamB, pair[1]);
    rivOut.Row(r.bytes);
  }
  Add("tls.tsv", tlsOut.Text());
  Add("hth.tsv", hthOut.Text());
  Add("riv.tsv", rivOut.Text());
}

// Stops at the first file that cannot be written; those written before it stay in place.
int LeagueGenerator::Save(const std::string& dir) const {
  for (const auto& [name, text] : files_) {
    if (!WriteText(dir + "/" + name, text)) {
      std::fprintf(stderr, "%s/%s: cannot write\n", dir.c_str(), name.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

// The order of the calls is part of the result. Names come first because players take draft teams
// from them, clubs before the teams that borrow their players, and all teams before the rosters.
// MarkOneLineUnits must precede WritePlayers, or its flag would miss the file. All the text is
// held in memory until Save.
int Generate(unsigned seed, const std::string& dir) {
  LeagueGenerator league(seed);
  league.NameClubs();
  league.DressClubs();
  league.AddFreeAgents();
  league.PickAllStars();
  league.DressNationalTeams();
  league.WriteArenas();
  league.WriteTeamsAndCoaches();
  league.WriteStructure();
  league.WriteRosters();
  league.MarkOneLineUnits();
  league.WritePlayers();
  league.WriteCareerLines();
  league.WriteHistory();
  return league.Save(dir);
}

}  // namespace leaguedb
