// The default play script as the game loads it (the built scripts/SCRIPTS.bin), run on
// table situations: what each situation lets a computer skater do, the mirror
// symmetry of left and right and of the two ends, and the codes it can reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/play_script.h"

namespace {

using game::PlayScriptPossession;
using game::PlayScriptSituation;
using game::RinkVector;
using game::ToFixed;

// Reads the whole file in binary mode, so no byte is translated on the way in. A file that can't
// be opened raises no error here: the iterators meet at once and the result is an empty vector,
// which SetUp then turns into a test failure.
std::vector<std::uint8_t> DefaultImage() {
  std::ifstream in(std::string(GLACIER_DATA_DIR) + "/scripts/SCRIPTS.bin", std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A situation seen by a right-side player of a team attacking +y; Make mirrors it for
// the left side and for the other end.
struct Spec {
  // The defaults are a right-side role in the middle of the rink with nobody on the puck, so a
  // test sets just the fields that its situation depends on. Role, zone and position are given for
  // the unmirrored frame; Make derives the other three variants from them.
  int role = 2;
  int zone = 10;
  PlayScriptPossession possession = PlayScriptPossession::kNobody;
  bool carrier = false;
  int carrier_role = -1;
  int scripted = -1;
  int manpower = 0;
  int on_ice = 6;
  int absolute_manpower = -1;  // -1: |manpower|
  bool behind = false;
  int strategy[7] = {1, 0, 0, 1, 1, 1, 1};
  int fatigue = 0;
  RinkVector position{ToFixed(2000), ToFixed(-9000)};  // far from every home point
};

// The left side flips x alone, while the far end is a half turn that negates both axes. With both
// flags (x, y) goes to (-x, y) and then to (x, -y). Applying the same flags twice gives the
// starting vector back, which HomePointsOfTheSupport uses to undo the mirroring.
RinkVector Mirror(RinkVector v, bool left, bool far_end) {
  if (left) v.x = -v.x;
  if (far_end) v = {-v.x, -v.y};
  return v;
}

// Builds one of four equivalent situations from a Spec. Role, zone, puck, position and end flag
// have to be mirrored together: if one of them stayed behind, the script would see a contradictory
// situation and the symmetry checks would compare different plays.
PlayScriptSituation Make(const Spec& spec, bool left, bool far_end, std::uint32_t seed) {
  PlayScriptSituation s;
  s.role = left ? game::MirrorRoleLeftRight(spec.role) : spec.role;
  int zone = left ? game::MirrorZoneLeftRight(spec.zone) : spec.zone;
  if (far_end) zone = game::MirrorZoneEndToEnd(zone);
  s.zone = zone;
  // Off the zone's centre, so the tests against the centre never meet a tie.
  const RinkVector centre = game::StandardZoneCentre(spec.zone);
  s.puck_set = true;
  // The offset is added to the centre of the unmirrored zone and the sum is mirrored as a whole.
  // Adding it after mirroring would put the puck on the other side of the centre in a mirrored
  // run, and a test against the centre could then branch differently.
  s.puck = Mirror({centre.x + ToFixed(37), centre.y + ToFixed(53)}, left, far_end);
  s.possession = spec.possession;
  s.carrier = spec.carrier;
  // A carrier is named by his role after mirroring, so this field agrees with s.role on the left
  // side too.
  s.carrier_role = spec.carrier ? s.role : spec.carrier_role;
  // Derived from possession so that the two fields can't contradict each other.
  s.puck_free = spec.possession == PlayScriptPossession::kNobody;
  s.scripted = spec.scripted;
  s.manpower = spec.manpower;
  s.on_ice = spec.on_ice;
  // A manpower of -1 gives 1 here unless the Spec names a value of its own, for which 0 counts as
  // a real value.
  s.absolute_manpower = spec.absolute_manpower >= 0 ? spec.absolute_manpower : std::abs(spec.manpower);
  s.behind = spec.behind;
  for (int i = 0; i < 7; ++i) s.strategy[i] = spec.strategy[i];
  s.fatigue = spec.fatigue;
  s.end_flag = far_end ? 1 : 0;
  s.position = Mirror(spec.position, left, far_end);
  s.seed = seed;
  return s;
}

// Counts how often each result code came out over a set of runs.
struct Tally {
  std::map<int, int> counts;
  // The map runs in ascending code order and just a strictly higher count replaces the best, so a
  // tie goes to the lowest code: 3x100 and 6x100 give 3. An empty tally gives -1.
  int Most() const {
    int best = -1, n = -1;
    for (const auto& [code, c] : counts) {
      if (c > n) best = code, n = c;
    }
    return best;
  }
  int Of(std::initializer_list<int> family) const {
    int n = 0;
    // The lookup comes first because at() throws for a code that never came out; such a code adds
    // 0.
    for (int code : family) n += counts.count(code) != 0 ? counts.at(code) : 0;
    return n;
  }
};

class PlayScriptDefault : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = DefaultImage();
    // A fatal failure in SetUp keeps the test body from running, so no machine is built on an
    // empty image.
    ASSERT_FALSE(image_.empty()) << "the data build writes scripts/SCRIPTS.bin";
  }

  // 256 seeded first runs of a fresh player.
  Tally Distribution(const Spec& spec, bool far_end, bool left = false) {
    Tally tally;
    for (std::uint32_t seed = 1; seed <= 256; ++seed) {
      // Context and machine are new for each seed, so nothing a run writes reaches the next one
      // and the seed is the sole difference between the 256 runs.
      game::FakePlayScriptContext context(Make(spec, left, far_end, seed));
      game::PlayScriptMachine machine(image_);
      machine.SetContext(&context);
      machine.Run();
      ++tally.counts[machine.GetResult()];
      reached_.insert(machine.GetResult());
      // Each run has to finish in fewer than 64 steps. The check isn't fatal, so a long run is
      // still counted in the tally.
      EXPECT_LT(machine.steps(), 64);
    }
    return tally;
  }

  // A player's results over consecutive runs, his script fields carried from one run to
  // the next and timer 0 running down between them.
  std::vector<int> Sequence(const Spec& spec, bool left, bool far_end) {
    // One context with a fixed seed serves all 40 runs, so what the script stores in it stays for
    // the next run. Mirrored sequences start from the same seed and can be compared element by
    // element.
    game::FakePlayScriptContext context(Make(spec, left, far_end, 99));
    game::PlayScriptMachine machine(image_);
    machine.SetContext(&context);
    std::vector<int> results;
    for (int i = 0; i < 40; ++i) {
      machine.Run();
      results.push_back(machine.GetResult());
      // The result is fed back as the current behaviour, so later runs start from a player who is
      // already doing something, which Distribution never covers.
      context.s.behaviour = machine.GetResult();
      // Timer 0 loses 2 * 68 * 4 = 544 between runs and stops at 0: a value of 1000 goes to 456
      // and then to 0. Without the floor it would run on below zero.
      context.s.timer0 = static_cast<std::int16_t>(std::max(0, context.s.timer0 - 2 * 68 * 4));
    }
    return results;
  }

  std::vector<std::uint8_t> image_;
  // Codes seen so far in the current test. The framework builds a new fixture object per test, so
  // codes reached in one test don't count for another.
  std::set<int> reached_;
};

// Writes the tally for failure messages, for example "3x200 6x56 " for 200 runs with code 3 and 56
// with code 6.
std::string Describe(const Tally& t) {
  std::string text;
  for (const auto& [code, n] : t.counts) text += std::to_string(code) + "x" + std::to_string(n) + " ";
  return text;
}

TEST_F(PlayScriptDefault, SituationsGiveTheirBehaviours) {
  // These are constexpr so that the lambdas in the table can name them without a capture. A lambda
  // that captures would not convert to the plain function pointer in Row::setup.
  constexpr auto kOwn = PlayScriptPossession::kOwnTeam;
  constexpr auto kOpp = PlayScriptPossession::kOpponents;
  constexpr auto kLoose = PlayScriptPossession::kNobody;
  struct Row {
    const char* what;
    std::vector<int> roles;
    std::vector<int> zones;
    void (*setup)(Spec&);
    // An upper bound: each code that comes out must be in this set, but a listed code may stay
    // away without failing the row.
    std::set<int> allowed;
    std::set<int> most;  // the most frequent result is one of these (empty: not checked)
  };
  const auto carrier = [](Spec& s) {
    s.possession = PlayScriptPossession::kOwnTeam;
    s.carrier = true;
  };
  const Row rows[] = {
      // 1. Loose puck.
      {"loose, forwards", {0, 1, 2}, {1, 4, 10, 13, 19, 22}, [](Spec& s) { s.possession = kLoose; }, {0, 3, 6}, {3}},
      {"loose, defence", {3, 4}, {1, 4, 10, 13, 19, 22}, [](Spec& s) { s.possession = kLoose; }, {0, 6, 7}, {}},
      // 2. Out of the own zone.
      {"own zone carrier", {0, 2, 4}, {1, 4, 5, 7, 8}, carrier, {0, 5, 6, 10}, {}},
      {"own zone carrier under pressure",
       {0, 2, 4},
       {4, 5, 7},
       [](Spec& s) { s.possession = kOwn, s.carrier = true, s.behind = true; },
       {0, 5, 10},
       {5}},
      // 3. Neutral zone.
      {"neutral carrier", {0, 2, 4}, {9, 10, 11, 12, 13, 14}, carrier, {0, 2, 5, 6, 10}, {}},
      // 4. Attacking zone.
      {"point carrier", {0, 2, 4}, {15, 16, 17}, carrier, {1, 2, 4, 11, 14}, {}},
      {"slot carrier", {0, 2, 4}, {18, 19, 20}, carrier, {1, 2, 11, 14}, {1, 4, 11}},
      {"carrier behind the net", {0, 2, 4}, {21, 22, 23}, carrier, {2, 14}, {14}},
      // 5. Support.
      {"support",
       {0, 2, 4},
       {1, 4, 7, 10, 13, 16, 19, 22},
       [](Spec& s) { s.possession = kOwn, s.carrier_role = 0; },
       {0, 6},
       {}},
      // 6. Defend.
      {"defend, defence",
       {3, 4},
       {1, 4, 10, 13, 19, 22},
       [](Spec& s) { s.possession = kOpp, s.carrier_role = 2; },
       {7},
       {}},
      {"defend, forwards",
       {0, 1, 2},
       {1, 4, 7, 10, 13, 16, 19, 22},
       [](Spec& s) { s.possession = kOpp, s.carrier_role = 2; },
       {0, 3, 6, 12},
       {}},
      {"defend, wings in the own zone cover", {1, 2}, {1, 4, 7}, [](Spec& s) { s.possession = kOpp; }, {12}, {}},
      {"defend, trap: the centre never chases deep",
       {0},
       {16, 19},
       [](Spec& s) { s.possession = kOpp, s.strategy[0] = 0; },
       {0, 6, 12},
       {}},
      {"defend, deep forecheck", {0}, {16, 19}, [](Spec& s) { s.possession = kOpp, s.strategy[0] = 3; }, {3, 12}, {3}},
      {"defend, two forecheckers",
       {2},
       {16, 19},
       [](Spec& s) { s.possession = kOpp, s.strategy[0] = 2, s.strategy[3] = 2; },
       {3, 12},
       {3}},
      {"defend, opponents behind pull a wing back",
       {2},
       {10, 13, 16},
       [](Spec& s) { s.possession = kOpp, s.behind = true, s.strategy[0] = 3; },
       {0, 6, 12},
       {}},
      // 7. Scripted requests.
      {"tag up", {0, 2, 4}, {10, 13, 16}, [](Spec& s) { s.possession = kOwn, s.scripted = 50; }, {0, 6}, {}},
      {"keep onside, carrier",
       {2},
       {13},
       [](Spec& s) { s.possession = kOwn, s.carrier = true, s.scripted = 51; },
       {0, 5, 6},
       {}},
      {"keep onside", {0, 2}, {13, 16}, [](Spec& s) { s.possession = kOwn, s.scripted = 52; }, {0, 6}, {}},
      {"back-check", {0, 2, 4}, {10, 13, 16}, [](Spec& s) { s.possession = kOpp, s.scripted = 53; }, {0, 12}, {}},
      // 8. Special teams.
      {"power play, forwards",
       {0, 2},
       {15, 16, 17, 19},
       [](Spec& s) { s.possession = kOwn, s.carrier = true, s.manpower = 1; },
       {1, 2, 11, 14},
       {1}},
      {"power play, point",
       {3, 4},
       {15, 16, 17},
       [](Spec& s) { s.possession = kOwn, s.carrier = true, s.manpower = 1; },
       {2, 4, 14},
       {}},
      {"penalty kill, clear",
       {0, 2, 4},
       {1, 4, 7, 10},
       [](Spec& s) { s.possession = kOwn, s.carrier = true, s.manpower = -1; },
       {0, 6, 10},
       {10}},
      {"penalty kill, box",
       {0, 2},
       {10, 13, 16, 19},
       [](Spec& s) { s.possession = kOpp, s.manpower = -1, s.on_ice = 5; },
       {0, 6},
       {}},
      {"penalty kill, own zone",
       {0, 2},
       {1, 4, 7},
       [](Spec& s) { s.possession = kOpp, s.manpower = -1; },
       {0, 6, 7, 12},
       {12}},
      {"penalty kill, defence", {3, 4}, {4, 13}, [](Spec& s) { s.possession = kOpp, s.manpower = -1; }, {7}, {}},
      // 9. A short line fills the defensive jobs first.
      {"short line",
       {0, 2},
       {10, 13, 16},
       [](Spec& s) { s.possession = kOpp, s.on_ice = 5, s.strategy[0] = 3; },
       {0, 6},
       {}},
  };
  // Each row is run for all its roles and zones at both ends, 256 seeds each. "loose, forwards"
  // makes 2 * 3 * 6 = 36 tallies, or 9216 runs. The left side isn't run here, as the mirror test
  // covers it.
  for (const Row& row : rows) {
    for (const bool far_end : {false, true}) {
      for (int role : row.roles) {
        for (int zone : row.zones) {
          Spec spec;
          // The row's setup fills a fresh Spec first and role and zone are written after it, so
          // the loop values win over anything a setup might put there.
          row.setup(spec);
          spec.role = role;
          spec.zone = zone;
          const Tally tally = Distribution(spec, far_end);
          const std::string where = std::string(row.what) + ": role " + std::to_string(role) + " zone " +
                                    std::to_string(zone) + (far_end ? " far end" : "") + ": " + Describe(tally);
          for (const auto& [code, n] : tally.counts) {
            EXPECT_TRUE(row.allowed.count(code) != 0) << where;
            // 10. Codes 8, 9 and 13 never come out, and nothing above 14.
            EXPECT_TRUE(code <= 14 && code != 8 && code != 9 && code != 13) << where;
          }
          if (!row.most.empty()) {
            EXPECT_TRUE(row.most.count(tally.Most()) != 0) << where;
          }
        }
      }
    }
  }
}

TEST_F(PlayScriptDefault, TiredCarrierDumpsInMoreOften) {
  Spec fresh;
  fresh.possession = PlayScriptPossession::kOwnTeam;
  fresh.carrier = true;
  fresh.zone = 13;
  fresh.position = {ToFixed(2000), ToFixed(1000)};
  // Copied after the other fields are set, so fatigue is all that separates the two players.
  Spec tired = fresh;
  tired.fatigue = 5000;
  // Both sides use the same 256 seeds. The margin asks for a clear shift: if the fresh carrier
  // dumps in 40 times, the tired one has to do so at least 51 times.
  EXPECT_GT(Distribution(tired, false).Of({10}), Distribution(fresh, false).Of({10}) + 10);
}

TEST_F(PlayScriptDefault, HomePointsOfTheSupport) {
  // A team-mate carries in the neutral and the attacking zone: wings in their lane
  // ahead of the puck, the centre in the middle, the defence at the blue line.
  struct Case {
    int role, zone;
    // The condition is written for a team attacking +y. The home point is turned back into that
    // frame before the call, so one condition serves both ends.
    bool (*where)(RinkVector home);
  };
  const Case cases[] = {
      {2, 10, [](RinkVector h) { return h.x > ToFixed(1633) && h.y > ToFixed(2800); }},
      {1, 10, [](RinkVector h) { return h.x < ToFixed(-1633) && h.y > ToFixed(2800); }},
      {0, 10, [](RinkVector h) { return h.x == 0 && h.y > 0; }},
      {4, 19, [](RinkVector h) { return h.x > ToFixed(1633) && h.y > ToFixed(2800) && h.y < ToFixed(4000); }},
      {3, 19, [](RinkVector h) { return h.x < ToFixed(-1633) && h.y > ToFixed(2800) && h.y < ToFixed(4000); }},
  };
  for (const Case& c : cases) {
    for (const bool far_end : {false, true}) {
      Spec spec;
      spec.possession = PlayScriptPossession::kOwnTeam;
      spec.role = c.role;
      spec.zone = c.zone;
      game::FakePlayScriptContext context(Make(spec, false, far_end, 1));
      game::PlayScriptMachine machine(image_);
      machine.SetContext(&context);
      machine.Run();
      EXPECT_EQ(machine.GetResult(), 0);
      // The script writes the home point in rink coordinates. Mirroring it with the same flags as
      // in Make cancels the half turn; without this the far end would fail each y condition.
      const RinkVector home = Mirror(context.s.home, false, far_end);
      EXPECT_TRUE(c.where(home)) << "role " << c.role << " far end " << far_end << ": " << home.x / 65536 << ","
                                 << home.y / 65536;
    }
  }
}

TEST_F(PlayScriptDefault, MirroredSituationsGiveTheSameResults) {
  std::vector<Spec> specs;
  for (const PlayScriptPossession possession :
       {PlayScriptPossession::kNobody, PlayScriptPossession::kOwnTeam, PlayScriptPossession::kOpponents}) {
    for (const int role : {2, 4, 8}) {
      for (const int zone : {0, 5, 7, 9, 14, 15, 17, 18, 20, 23}) {
        for (const bool carrier : {false, true}) {
          // Just a player whose own team has the puck can carry it. That leaves 90 situations
          // without the carrier flag and 30 with it, 120 in all.
          if (carrier && possession != PlayScriptPossession::kOwnTeam) continue;
          Spec spec;
          spec.possession = possession;
          spec.role = role;
          spec.zone = zone;
          spec.carrier = carrier;
          spec.carrier_role = carrier ? role : 4;
          // Spreads the players along the rink with the zone, from y = -8000 for zone 0 to 8100
          // for zone 23, so the comparison isn't tied to a single distance from the puck.
          spec.position = {ToFixed(2500), ToFixed(zone * 700 - 8000)};
          specs.push_back(spec);
        }
      }
    }
  }
  for (const Spec& spec : specs) {
    // The unmirrored sequence is the reference for the three mirrored ones. Behaviour codes carry
    // no side or direction, so they must be equal as they stand, over all 40 runs and not just the
    // first.
    const std::vector<int> base = Sequence(spec, false, false);
    const std::string what = "role " + std::to_string(spec.role) + " zone " + std::to_string(spec.zone) +
                             " possession " + std::to_string(static_cast<int>(spec.possession)) + " carrier " +
                             std::to_string(spec.carrier);
    EXPECT_EQ(Sequence(spec, true, false), base) << "left-right, " << what;
    EXPECT_EQ(Sequence(spec, false, true), base) << "end to end, " << what;
    EXPECT_EQ(Sequence(spec, true, true), base) << "both, " << what;
  }
}

// Sweeps 5 roles, 24 zones, 3 possessions and 3 manpower values with 16 seeds each, 17280 runs,
// and collects the codes in reached_. A change to the script that cuts off a behaviour shows up
// here even if each row of the situation table still passes.
TEST_F(PlayScriptDefault, ReachesEveryNamedCodeAndVerifiesStrictly) {
  // Every behaviour the situations name comes out of some situation.
  for (int role = 0; role < 5; ++role) {
    for (int zone = 0; zone < 24; ++zone) {
      for (const auto possession :
           {PlayScriptPossession::kNobody, PlayScriptPossession::kOwnTeam, PlayScriptPossession::kOpponents}) {
        for (const int manpower : {-1, 0, 1}) {
          Spec spec;
          spec.role = role;
          spec.zone = zone;
          spec.possession = possession;
          spec.manpower = manpower;
          // With the own team in possession, even zones make the player the carrier and odd zones
          // leave him in support, so both kinds are sampled without another loop.
          spec.carrier = possession == PlayScriptPossession::kOwnTeam && zone % 2 == 0;
          for (std::uint32_t seed = 1; seed <= 16; ++seed) {
            game::FakePlayScriptContext context(Make(spec, false, false, seed));
            game::PlayScriptMachine machine(image_);
            machine.SetContext(&context);
            machine.Run();
            reached_.insert(machine.GetResult());
          }
        }
      }
    }
  }
  for (const int code : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 14}) {
    EXPECT_TRUE(reached_.count(code) != 0) << "code " << code << " never chosen";
  }
  // The counterpart of the loop above: these codes must stay out of the whole sweep.
  for (const int code : {8, 9, 13}) EXPECT_EQ(reached_.count(code), 0u) << code;

  const game::PlayScriptVerifyResult strict = game::VerifyPlayScript(image_, game::PlayScriptVerifyLevel::kStrict);
  EXPECT_TRUE(strict.ok());
  EXPECT_GT(strict.longest_path, 0);
  // The same limit of 64 that Distribution sets for the steps of a single run, here applied to the
  // path length the verifier reports.
  EXPECT_LT(strict.longest_path, 64);
}

}  // namespace
