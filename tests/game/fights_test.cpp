// Fights: the start test and the start, the temper, the rounds (clocks, falls, hurt
// and idle events, blows, the person's and the computer's choices), a whole fight
// through the match's passes with the referee, the others standing clear, and the
// animation speed the animation pass gives each player.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "game/action_codes.h"
#include "game/anim_controller.h"
#include "game/anim_library.h"
#include "game/game_controller.h"
#include "game/penalty_queue.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/referee.h"
#include "game/sim_random.h"
#include "game/team.h"
#include "game/team_roster.h"
#include "input/controller.h"
#include "support/anim_fields.h"
#include "support/roster_record_builder.h"
#include "support/sim_fixture.h"
#include "support/skater_scenario.h"

namespace {

using game::Player;
using game::ToFixed;
using R = game::GamePlayerRecord;
using simtest::ScriptedRandom;
using namespace game;  // the action codes

// The match generator answering from a queue of planned words, then one word for
// every other draw; it counts its draws.
class PlannedRandom final : public game::SimRandom {
 public:
  // Being created is what installs this generator as the simulation's source, and the one it
  // replaced is kept so that the destructor can put it back. A test therefore holds it as a local
  // variable: when the scope ends, by a failed assertion too, the earlier source returns. Two of
  // them alive at once must be destroyed in the reverse order of their creation.
  explicit PlannedRandom(std::uint32_t fallback) : fallback_(fallback), previous_(game::SetSimRandomSource(this)) {}
  ~PlannedRandom() override { game::SetSimRandomSource(previous_); }
  // Seeding does nothing, so a seed call made by the match cannot disturb the planned words.
  void Seed() override {}
  // The count goes up before the queue is looked at, so draws includes the words answered by the
  // fallback. An empty queue is no failure here: a long run of frames can draw as often as it
  // likes and gets the same fallback word each time.
  std::uint32_t NextWord() override {
    ++draws;
    if (planned.empty()) return fallback_;
    const std::uint32_t w = planned.front();
    planned.pop_front();
    return w;
  }
  // Words may be added while the match runs, as the whole-fight test does. A word pushed between
  // two frames goes to whichever player draws first in the next frame, once the queue before it is
  // used up.
  std::deque<std::uint32_t> planned;
  int draws = 0;

 private:
  std::uint32_t fallback_;
  game::SimRandom* previous_;
};

// Fixture for the fight tests. SquaredOff puts two fighters straight into the rounds for tests
// that call FightThink by hand, while FightClips and MatchFrame serve the tests that play a fight
// from TryStartFight onwards through the match's passes. Fighter builds the players for both ways.
class FightTest : public simtest::SkaterScenario {
 protected:
  void SetUp() override {
    SkaterScenario::SetUp();
    // Set after the base fixture has built the match. Tests that call Rebuild and then go through
    // TryStartFight set it again themselves, because a start with this at 0 is refused before a
    // word is drawn.
    gc().fights_allowed = 1;
  }
  // The animation library and the two fight globals outlive the fixture, so they are emptied and
  // zeroed here; otherwise the next test would begin with this one's clips, fight flag or time
  // stamp. This comes before the base class takes the match down.
  void TearDown() override {
    game::g_AnimLibrary.Free();
    game::g_AnimLibrary.SetRandomSource(nullptr);
    game::g_FightGoing = 0;
    game::g_FightTimeStamp = 0;
    SkaterScenario::TearDown();
  }
  // A skater whose record gives his fighting rating and fight strength, with the fight
  // wear of his roster entry.
  Player* Fighter(int side, int slot, std::int32_t x, std::int32_t y, std::uint32_t rating, std::uint32_t strength,
                  std::uint16_t wear) {
    // Heading 256 points along +y and 768 along -y. With side 0 placed below and side 1 above, the
    // two start out facing each other.
    Player* p = Skater(side, slot, x, y, side == 0 ? 256 : 768);
    if (p == nullptr) return nullptr;
    simtest::RosterRecordBuilder b;
    b.PlayerId(p->PlayerId()).Position(slot).SetRaw(R::D4, rating).SetRaw(R::D5, strength);
    // The bytes are stored before their address is taken, because the player keeps pointers into
    // them. A deque leaves its elements where they are when another is pushed; in a vector, adding
    // the second fighter could move the first one's record and leave his pointers dangling.
    records_.push_back(b.bytes());
    p->entry->record = R(records_.back().data());
    p->skater_record = records_.back().data();
    p->entry->fight_wear = wear;
    return p;
  }
  // Two fighters squared off at the centre in the rounds: side 0 below, side 1 above.
  void SquaredOff(std::uint32_t a_strength = 100, std::uint32_t b_strength = 100) {
    // Both carry a wear of 30 and a rating of 70. They stand 560 apart on the centre line x = 0,
    // side 0 at y -280 and side 1 at y 280.
    a = Fighter(0, 1, 0, -280, 70, a_strength, 30);
    b = Fighter(1, 1, 0, 280, 70, b_strength, 30);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    gc().fights[0].home = a;
    gc().fights[0].away = b;
    for (Player* p : {a, b}) {
      p->StartFight(p == a ? *b : *a, 0);
      // This must follow StartFight, since a start leaves a fighter in phase 36 with his gloves
      // on. Phase 38 is where the rounds are played, so the approach and the dropping of the
      // gloves, phases 36 and 37, are skipped.
      p->fight_phase = 38;
      p->gloves_off = 1;
    }
    gc().situation = game::kSituationFight;
    Refresh();
    // The start may have posted events of its own. Dropping them leaves a later call of Types with
    // the events of the tested frame alone.
    events->Clear();
  }
  // A clip playing, inside its event window or not.
  static void Play(Player& p, std::int16_t code, bool window) {
    // The animation pass does not run in the tests that use this, so the result it would have left
    // is planted by hand. FightThink reads last_result to tell whether a blow or a duck is inside
    // its window, and it is set after SetAnimState so that the new clip's state cannot overwrite
    // it.
    p.SetAnimState(code, 1, 0, 1.0f);
    p.anim_controller->last_result = window ? game::kAnimStepEvent : game::kAnimStepRunning;
  }
  // The types of the events posted since the last look, in type order (a frame's
  // events are delivered by priority, not in the order they were posted).
  std::vector<std::uint32_t> Types() {
    // Posted events are recorded on delivery, so they are delivered before they are read. The list
    // is then cleared, which makes each call cover the time since the last one. Only the found
    // types are sorted: a row that expects two events must list them by rising type number.
    events->Deliver();
    std::vector<std::uint32_t> types;
    for (const simtest::RecordedEvent& e : events->events()) types.push_back(static_cast<std::uint32_t>(e.type));
    events->Clear();
    std::sort(types.begin(), types.end());
    return types;
  }
  // Every fight clip once-played, 20 frames with the event at 10; the stances and the
  // wrestles loop; the referee's clips; the fall is long (its event at 30 of 90).
  static void FightClips() {
    // The library is emptied first, so the call can be repeated within one test, as the loop over
    // equal strengths does, without adding the clips twice.
    game::g_AnimLibrary.Free();
    game::g_AnimLibrary.AllocLists();
    // A divisor of 0 stands for a clip played once, which also gets its last frame in the field
    // after the event. A looping clip passes 30 and leaves that field 0.
    const auto add = [](const char* name, std::int16_t last, std::int16_t divisor, std::int16_t event) {
      game::g_AnimLibrary.Add(game::AnimRecord::FromFields(
          support::AnimFields(name, "clip", 0, last, divisor, event, divisor == 0 ? last : 0, 0, 0, 0)));
    };
    // The loop needs the fight codes to be one unbroken run from the belt celebration to the
    // one-hand wrestle. The names come from ActionCodeName, so each clip is filed under the name
    // that belongs to its code.
    for (int code = AC_FIGHT_CELEBRATION_BELT; code <= AC_FIGHT_WRESTLE_ONE_HAND; ++code) {
      const bool loops = code == AC_FIGHT_STAND || code == AC_FIGHT_DUKES_UP || code == AC_FIGHT_WRESTLE_TWO_HAND ||
                         code == AC_FIGHT_TAKE_WRESTLE_TWO_HAND;
      const std::string name(game::ActionCodeName(code));
      if (code == AC_FIGHT_FALL_AND_GET_UP)
        add(name.c_str(), 90, 0, 30);
      else
        add(name.c_str(), 20, loops ? 30 : 0, loops ? 0 : 10);
    }
    // Clips for everyone besides the fighters, and for the moments outside the blows: skating up,
    // standing and fidgeting at a distance, and the referee's skating. Without them the full
    // passes would ask for clips the library does not hold.
    for (const char* name : {"AC_SKATE_1HAND_SLOW", "AC_STAND_READY", "AC_STAND_REF", "AC_SKATE_PUSH_REF",
                             "AC_SKATE_GLIDE_REF", "AC_SKATE_STOP_REF", "AC_FACEOFF_FIDGIT", "AC_SKATE_FORWARD"}) {
      add(name, 30, 30, 0);
    }
    add("AC_BREAK_UP_FIGHT_REF", 60, 0, 30);
  }
  // One frame of the match's passes that play a fight: the move pass, the think pass
  // (with the referee), the animation pass; the frame's events delivered.
  void MatchFrame() {
    // The step is 68 units a frame, the same amount by which side 0's frame moves the fight clock.
    // Limits given in clock units can so be turned into frames: 81920 units take about 1205
    // frames.
    game::g_TimerStep = -68;
    ++gc().frame_counter;
    // The passes run in this order because the think pass acts on where the move pass has put the
    // players, and the animation pass then advances the clips that the thinking has chosen.
    gc().MovePass();
    gc().ThinkPass();
    gc().AnimPass();
    game::g_FrameTicks = 2;
    events->Deliver();
    // Growing the list fills just the new places with the current frame and leaves the older ones
    // alone. With 3 events recorded by frame 10 and 5 by frame 11 it reads 10, 10, 10, 11, 11.
    // This holds as long as the recorded events are not cleared between frames, so Types should
    // not be called in a test that relies on these numbers.
    event_frames.resize(events->events().size(), gc().frame_counter);
  }
  // The frame each recorded event was delivered in (MatchFrame).
  std::vector<int> event_frames;

  Player* a = nullptr;
  Player* b = nullptr;

 private:
  // Owns the record bytes the fighters point into. They are kept through a Rebuild and go with the
  // fixture.
  std::deque<std::array<std::uint8_t, R::kSize>> records_;
};

// ---------------------------------------------------------------------------

using FightStart = FightTest;

// Each row breaks one condition and meets those tested before it, and the number of words drawn
// shows how far the test got. Conditions on the match and the players come first and cost no word,
// then come his rating draw, the other's rating draw and the wear draw. The place on the ice and
// the free penalty come last, after all three words. Moving a condition past a draw changes the
// count and fails its row.
TEST_F(FightStart, EachTestFailsInTurnAfterTheWordsBeforeIt) {
  enum Other { kOpponent, kTeamMate, kGoalie };
  struct Row {
    const char* what;
    Other other;
    std::uint32_t a_rating, b_rating;
    std::uint16_t a_wear, b_wear;
    std::int32_t ax, ay;
    std::vector<std::uint32_t> words;
    std::size_t used;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they get both
    // players and the controller as arguments.
    void (*setup)(Player& a, Player& b, game::GameController& gc);
  };
  const auto none = [](Player&, Player&, game::GameController&) {};
  // Worked draws: with rating 7 the word 10 is not below 10, so he declines at once. The word 9
  // lets him through, then 0x2A = 42 leaves 10 in its low five bits and the other declines. For
  // the wear, 0x1BC has 60 in its low bits, and the two wears of 30 make 60, which is not above
  // it.
  const Row rows[] = {
      {"a minor pending on the other side",
       kOpponent,
       70,
       70,
       30,
       30,
       0,
       0,
       {},
       0,
       [](Player&, Player& b, game::GameController&) { b.team->penalties.pendingMinors = 1; }},
      {"fighting switched off",
       kOpponent,
       70,
       70,
       30,
       30,
       0,
       0,
       {},
       0,
       [](Player&, Player&, game::GameController& gc) { gc.fights_allowed = 0; }},
      {"play stopped",
       kOpponent,
       70,
       70,
       30,
       30,
       0,
       0,
       {},
       0,
       [](Player&, Player&, game::GameController& gc) { gc.situation = game::kSituationOutOfPlay; }},
      {"his roster state is more than on the ice",
       kOpponent,
       70,
       70,
       30,
       30,
       0,
       0,
       {},
       0,
       [](Player& a, Player&, game::GameController&) { a.entry->state |= 16; }},
      {"team-mates", kTeamMate, 70, 70, 30, 30, 0, 0, {}, 0, none},
      {"a faceoff draw pending",
       kOpponent,
       70,
       70,
       30,
       30,
       0,
       0,
       {},
       0,
       [](Player& a, Player&, game::GameController&) { a.requests = game::kRequestFaceoffDraw; }},
      {"a goalie", kGoalie, 70, 70, 30, 30, 0, 0, {}, 0, none},
      // Rating 7: the draw's low five bits must be below 10.
      {"his rating draw", kOpponent, 7, 70, 30, 30, 0, 0, {10}, 1, none},
      {"the other's rating draw, masked to five bits", kOpponent, 7, 7, 30, 30, 0, 0, {9, 0x2A}, 2, none},
      {"the wear: 60 is not above 60", kOpponent, 70, 70, 30, 30, 0, 0, {0, 0, 0x1BC}, 3, none},
      {"no wear at all never fights", kOpponent, 70, 70, 0, 0, 0, 0, {0, 0, 0}, 3, none},
      {"near an end", kOpponent, 70, 70, 30, 30, 0, 7000, {0, 0, 0}, 3, none},
      {"near the boards", kOpponent, 70, 70, 30, 30, -4000, 0, {0, 0, 0}, 3, none},
      {"no majors can be given",
       kOpponent,
       70,
       70,
       30,
       30,
       0,
       0,
       {0, 0, 0},
       3,
       [](Player&, Player&, game::GameController& gc) { gc.penalty_pending = 1; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    // Needed after every Rebuild: otherwise a row could be refused for this reason instead of its
    // own.
    gc().fights_allowed = 1;
    Player* pa = Fighter(0, 1, r.ax, r.ay, r.a_rating, 100, r.a_wear);
    // The goalie is a plain skater without a fight record. He is refused before any rating is
    // read, which the row's count of 0 words confirms.
    Player* pb = r.other == kGoalie
                     ? Skater(1, game::kGoalieRole, r.ax, r.ay + 300, 768)
                     : Fighter(r.other == kTeamMate ? 0 : 1, 2, r.ax, r.ay + 300, r.b_rating, 90, r.b_wear);
    ASSERT_NE(pa, nullptr);
    ASSERT_NE(pb, nullptr);
    // Runs once both players exist and before the start is tried, so that the row's change is the
    // last thing done to a pair otherwise ready to fight.
    r.setup(*pa, *pb, gc());
    ScriptedRandom words;
    for (std::uint32_t w : r.words) words.Push(w);
    EXPECT_EQ(pa->TryStartFight(*pb), 0);
    EXPECT_EQ(static_cast<std::size_t>(words.draws()), r.used);
    // A refusal must leave nothing behind: no fight request and no fight counted, whichever
    // condition stopped it.
    EXPECT_EQ(pa->requests & game::kRequestFight, 0u);
    EXPECT_EQ(gc().fight_count, 0);
  }
}

TEST_F(FightStart, TheStartStopsPlayAroundBothFighters) {
  // One unit inside the limit: the row above that starts at y 7000 is refused as too near the end,
  // while 6999 still counts as open ice.
  Player* pa = Fighter(0, 1, 100, 6999, 70, 100, 30);
  Player* pb = Fighter(1, 1, 100, 6700, 70, 90, 30);
  Player* mate = Skater(0, 2, -1500, 5000);
  Player* rival = Skater(1, 2, 1500, 5000);
  Player* goalie = Skater(1, game::kGoalieRole, 0, 8000, 768);
  pa->requests = game::kRequestPursue;
  pa->speed = ToFixed(10);
  const std::uint32_t goalie_requests = goalie->requests;
  // Two rating draws, the wear draw (60 > 59), the controller's 1 in 4 that fights stay allowed.
  ScriptedRandom words{0, 0, 59, 1};
  EXPECT_EQ(pa->TryStartFight(*pb), 1);
  EXPECT_EQ(words.left(), 0u);
  // The fight request is added to what he was doing, not put in its place, so the pursuit is still
  // there. For the other fighter the low byte is masked off, as the test does not fix what he held
  // there.
  EXPECT_EQ(pa->requests, game::kRequestFight | game::kRequestPursue);
  EXPECT_EQ(pb->requests & ~0xFFu, game::kRequestFight);
  for (Player* p : {pa, pb}) {
    EXPECT_EQ(p->fight_phase, 36);
    EXPECT_EQ(p->fight_spot, 0);
    EXPECT_EQ(p->speed, 0);
    EXPECT_EQ(p->gloves_off, 0);
    EXPECT_EQ(p->jab_count, 0);
    EXPECT_EQ(p->team->penalties.pendingMajors, 1) << "a fighting major each";
  }
  EXPECT_EQ(pa->fight_opponent, pb);
  EXPECT_EQ(pb->fight_opponent, pa);
  EXPECT_EQ(pa->fight_strength, 100);
  EXPECT_EQ(pb->fight_strength, 90);
  EXPECT_EQ(gc().situation, game::kSituationFight);
  EXPECT_EQ(gc().fights[0].home, pa);
  EXPECT_EQ(gc().fights[0].away, pb);
  // The fourth word is 1, and its low two bits are not both 0, so one fight has switched off the
  // next. A test that needs fights to stay allowed plans 0 as its fourth word.
  EXPECT_EQ(gc().fights_allowed, 0) << "the word's low bits were set";
  EXPECT_EQ(game::g_FightTimeStamp, game::g_MatchClock->GetValue());
  // Both sides' other skaters get the fight request too, but in phase 42: they stand clear instead
  // of fighting.
  for (Player* p : {mate, rival}) {
    EXPECT_EQ(p->requests & game::kRequestFight, game::kRequestFight);
    EXPECT_EQ(p->fight_phase, 42);
  }
  EXPECT_EQ(goalie->requests, goalie_requests) << "goalies keep out of fights";
}

// The rise is rating x amount / 32, rounded down, and half the amount is added when the score is
// more than four goals apart. For the row with five goals that is 10 + 40 + 20 = 70. The sum stops
// at 127, the largest value the wear may reach.
TEST_F(FightStart, TemperRisesWithTheRatingAndALopsidedScore) {
  struct Row {
    const char* what;
    bool goalie;
    std::uint32_t rating;
    std::int32_t amount;
    std::int16_t goals0, goals1;
    std::uint16_t before, after;
  };
  const Row rows[] = {
      {"rating 32 of 40", false, 32, 40, 0, 0, 10, 50},  // 32 x 40 >> 5 = 40
      {"rating 7 of 40", false, 7, 40, 2, 0, 0, 8},      // 280 >> 5
      {"a score four apart adds nothing", false, 32, 40, 4, 0, 10, 50},
      {"five apart adds half the amount", false, 32, 40, 0, 5, 10, 70},
      {"at most 127", false, 127, 100, 9, 0, 120, 127},
      {"a goalie has no temper", true, 127, 100, 0, 0, 3, 3},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    Player* p = r.goalie ? Skater(0, game::kGoalieRole, 0, -8000) : Fighter(0, 1, 0, 0, r.rating, 50, r.before);
    ASSERT_NE(p, nullptr);
    // Set here for both kinds of player, because the goalie comes from Skater and has not been
    // given the row's starting value.
    p->entry->fight_wear = r.before;
    game::g_Teams[0]->goals = r.goals0;
    game::g_Teams[1]->goals = r.goals1;
    p->AddTemper(r.amount);
    EXPECT_EQ(p->entry->fight_wear, r.after);
  }
}

// ---------------------------------------------------------------------------

using FightRun = FightTest;

// Each row plants the whole state of a fight, runs FightThink once for one fighter and compares
// what follows. The clocks are planted one step of 68 below a limit, so that this frame reaches
// it: 81852 + 68 = 81920 ends the fight on time, 12220 + 68 = 12288 posts the idle event and 8124
// + 68 = 8192 the long wrestle.
TEST_F(FightRun, RoundsOfAFrame) {
  using E = std::vector<std::uint32_t>;
  // The clip both fighters play unless a row says otherwise. From it every choice of the rounds is
  // open, so a row needs to name just what differs.
  constexpr std::int16_t k1 = AC_FIGHT_WRESTLE_ONE_HAND;
  struct Row {
    const char* what;
    bool side1 = false;  // the frame of side 1's fighter instead of side 0's
    std::int16_t mine = k1;
    bool mine_window = false;
    std::int16_t theirs = k1;
    bool their_window = false;
    std::int32_t strength = 100, their_strength = 100;
    std::int32_t clock = 0, idle = 0, wrestle = 0;
    std::uint32_t flags = 0;
    std::int32_t jabs = 0;
    // The exact words the frame may draw, in order. A row without words states that the case is
    // settled before anything is left to chance, such as a fall, a blow received or a grab.
    std::vector<std::uint32_t> words = {};
    // What follows.
    std::int16_t state = -1;           // -1: mine
    // The strength after the frame. A negative value means unchanged, which also covers the row
    // that starts at -3, since it is then compared with its own starting strength.
    std::int32_t strength_after = -1;  // -1: unchanged
    // Phase 38 is the rounds. The one who falls goes to 40; his opponent goes to 41 when time ran
    // out, and to 39 when he finds the other one down.
    std::int32_t phase = 38, their_phase = 38;
    E events = {};
    std::int32_t clock_after = -1;  // -1: clock + 68 for side 0, unchanged for side 1
    std::int32_t jabs_after = -1;
  };
  // A chance of 1 in n comes up when the word's remainder by n is 0. The words 30 and 16 give 30 %
  // 15 = 0 and 16 % 8 = 0, so the jab is thrown; with 30 and 17 the second remainder is 1 and
  // nothing happens. The word 1 gives no move at all, which is why it fills the rows that are
  // about something else. A jab received costs 7 and an uppercut 10.
  const Row rows[] = {
      // The clocks: side 0 keeps them.
      {.what = "time-out: the weaker falls",
       .strength = 50,
       .their_strength = 40,
       .clock = 81852,
       .state = AC_STAND_READY,
       .phase = 41,
       .their_phase = 40,
       .events = {core::kEvtFightDecided}},
      {.what = "time-out on equal strength: side 0 falls",
       .strength = 40,
       .their_strength = 40,
       .clock = 81852,
       .state = AC_FIGHT_FALL_AND_GET_UP,
       .phase = 40,
       .their_phase = 41,
       .events = {core::kEvtFightDecided}},
      {.what = "side 1 moves no clock", .side1 = true, .clock = 81852, .words = {1}, .clock_after = 81852},
      {.what = "idle for 12288 units: once a fight", .idle = 12220, .words = {1}, .events = {core::kEvtFightIdle}},
      {.what = "the idle event was posted", .idle = 12220, .flags = 0x10, .words = {1}},
      {.what = "a long two-hand wrestle",
       .mine = AC_FIGHT_WRESTLE_TWO_HAND,
       .theirs = AC_FIGHT_WRESTLE_TWO_HAND,
       .wrestle = 8124,
       .words = {1},
       .events = {core::kEvtFightLongWrestle}},
      {.what = "the wrestle clock runs in a two-hand wrestle only", .wrestle = 8124, .words = {1}},
      // Falls.
      {.what = "knocked down late",
       .strength = 0,
       .clock = 40892,
       .state = AC_FIGHT_FALL_AND_GET_UP,
       .phase = 40,
       .events = {core::kEvtFightDecided}},
      {.what = "knocked down early",
       .strength = -3,
       .clock = 40891,
       .state = AC_FIGHT_FALL_AND_GET_UP,
       .phase = 40,
       .events = {core::kEvtFightDecided}},
      {.what = "the opponent is down: this one won", .theirs = AC_FIGHT_FALL_AND_GET_UP, .phase = 39},
      // Hurt: once per fighter.
      {.what = "hurt at 65", .strength = 65, .words = {1}, .events = {core::kEvtFighterHurt}},
      {.what = "side 0 was hurt before", .strength = 65, .flags = 1, .words = {1}},
      {.what = "side 1 hurt at 65",
       .side1 = true,
       .strength = 65,
       .flags = 1,
       .words = {1},
       .events = {core::kEvtFighterHurt}},
      {.what = "badly hurt at 25",
       .strength = 25,
       .words = {1},
       .events = {core::kEvtFighterHurt, core::kEvtFighterBadlyHurt}},
      // Jabs landing and blows.
      {.what = "a short jab lands: the count rises every frame of its window",
       .mine = AC_FIGHT_RABBIT_PUNCH_SHORT,
       .mine_window = true,
       .jabs = 3,
       .jabs_after = 4},
      {.what = "a duck in its window makes it miss",
       .mine = AC_FIGHT_RABBIT_PUNCH_SHORT,
       .mine_window = true,
       .theirs = AC_FIGHT_DUCKB,
       .their_window = true,
       .jabs = 3,
       .jabs_after = 3},
      {.what = "a jab received",
       .theirs = AC_FIGHT_RABBIT_PUNCH_LONG,
       .their_window = true,
       .state = AC_FIGHT_TAKE_RABBIT_PUNCH,
       .strength_after = 93,
       .events = {core::kEvtFightJabLands}},
      {.what = "a jab outside its window", .theirs = AC_FIGHT_RABBIT_PUNCH_SHORT, .words = {1, 1}},
      {.what = "ducked in the window",
       .mine = AC_FIGHT_DUCKA,
       .mine_window = true,
       .theirs = AC_FIGHT_RABBIT_PUNCH_SHORT,
       .their_window = true},
      {.what = "a duck before its window does not save him",
       .mine = AC_FIGHT_DUCKA,
       .theirs = AC_FIGHT_RABBIT_PUNCH_SHORT,
       .their_window = true,
       .state = AC_FIGHT_TAKE_RABBIT_PUNCH,
       .strength_after = 93,
       .events = {core::kEvtFightJabLands}},
      {.what = "an uppercut lands on a ducking fighter for 10",
       .mine = AC_FIGHT_DUCKA,
       .mine_window = true,
       .theirs = AC_FIGHT_UPPER_CUT,
       .their_window = true,
       .state = AC_FIGHT_TAKE_UPPER_CUT,
       .strength_after = 90,
       .events = {core::kEvtFightUppercutLands}},
      {.what = "an uppercut misses one who stands up",
       .theirs = AC_FIGHT_UPPER_CUT,
       .their_window = true,
       .words = {1}},
      {.what = "a two-hand grab pulls him in",
       .theirs = AC_FIGHT_GRAB_TWO_HAND,
       .state = AC_FIGHT_GRAB_TWO_HAND,
       .events = {core::kEvtFightTwoHandGrab}},
      {.what = "dukes up: grabbed too",
       .mine = AC_FIGHT_DUKES_UP,
       .theirs = AC_FIGHT_GRAB_ONE_HAND,
       .state = AC_FIGHT_GRAB_ONE_HAND},
      // The computer's choices.
      {.what = "ducks a jab, 1 in 8",
       .theirs = AC_FIGHT_RABBIT_PUNCH_SHORT,
       .words = {16},
       .state = AC_FIGHT_DUCKA,
       .events = {core::kEvtFightDuck}},
      {.what = "no duck: jabs back",
       .theirs = AC_FIGHT_RABBIT_PUNCH_SHORT,
       .words = {15, 8},
       .state = AC_FIGHT_RABBIT_PUNCH_SHORT,
       .events = {core::kEvtFightJab}},
      {.what = "an uppercut at a ducking opponent, 1 in 20",
       .theirs = AC_FIGHT_DUCKA,
       .idle = 500,
       .words = {40},
       .state = AC_FIGHT_UPPER_CUT,
       .events = {core::kEvtFightUppercut},
       .clock_after = 68},
      {.what = "from a take, nothing this time", .mine = AC_FIGHT_TAKE_WRESTLE_ONE_HAND, .words = {9}},
      {.what = "two hands: a short jab 1 in 15 then 1 in 8, no event",
       .mine = AC_FIGHT_TAKE_WRESTLE_TWO_HAND,
       .words = {30, 16},
       .state = AC_FIGHT_RABBIT_PUNCH_SHORT},
      {.what = "two hands: the second chance fails", .mine = AC_FIGHT_WRESTLE_TWO_HAND, .words = {30, 17}},
      {.what = "two hands: the first fails, no second word", .mine = AC_FIGHT_WRESTLE_TWO_HAND, .words = {31}},
      {.what = "up from a duck, 1 in 20", .mine = AC_FIGHT_DUCKA, .words = {20}, .state = AC_FIGHT_DUCKB},
      {.what = "stays down", .mine = AC_FIGHT_DUCKA, .words = {21}},
      {.what = "both ducking: up",
       .mine = AC_FIGHT_DUCKA,
       .theirs = AC_FIGHT_DUCKA,
       .words = {21},
       .state = AC_FIGHT_DUCKB},
      {.what = "no draw while the opponent jabs", .mine = AC_FIGHT_DUCKA, .theirs = AC_FIGHT_RABBIT_PUNCH_LONG},
      // The remainders are signed: -20 is 0 by 20 and -15 by 15 (unsigned they are 16
      // and 1).
      {.what = "an uppercut at a ducking opponent on a negative word",
       .theirs = AC_FIGHT_DUCKA,
       .idle = 500,
       .words = {0xFFFFFFECu},
       .state = AC_FIGHT_UPPER_CUT,
       .events = {core::kEvtFightUppercut},
       .clock_after = 68},
      {.what = "up from a duck on a negative word",
       .mine = AC_FIGHT_DUCKA,
       .words = {0xFFFFFFECu},
       .state = AC_FIGHT_DUCKB},
      {.what = "two hands on a negative word",
       .mine = AC_FIGHT_TAKE_WRESTLE_TWO_HAND,
       .words = {0xFFFFFFF1u, 16},
       .state = AC_FIGHT_RABBIT_PUNCH_SHORT},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    // The arguments go by side and the row goes by who thinks, so they are swapped when side 1's
    // fighter has the frame.
    SquaredOff(static_cast<std::uint32_t>(r.side1 ? r.their_strength : r.strength),
               static_cast<std::uint32_t>(r.side1 ? r.strength : r.their_strength));
    Player& me = r.side1 ? *b : *a;
    Player& them = r.side1 ? *a : *b;
    // Written again because SquaredOff passes the strengths through the player's record as
    // unsigned numbers, where -3 cannot be kept. These are the signed values the fall test reads.
    me.fight_strength = r.strength;
    them.fight_strength = r.their_strength;
    Play(me, r.mine, r.mine_window);
    Play(them, r.theirs, r.their_window);
    me.jab_count = r.jabs;
    gc().fight_clock = r.clock;
    gc().fight_idle_clock = r.idle;
    gc().fight_wrestle_clock = r.wrestle;
    gc().fight_event_flags = r.flags;
    ScriptedRandom words;
    for (std::uint32_t w : r.words) words.Push(w);
    EXPECT_EQ(me.FightThink(), 1);
    // Words left over would mean that a choice was not reached, even if the resulting clip
    // happened to be right.
    EXPECT_EQ(words.left(), 0u);
    EXPECT_EQ(me.current_action, r.state < 0 ? r.mine : r.state);
    EXPECT_EQ(me.fight_strength, r.strength_after < 0 ? r.strength : r.strength_after);
    EXPECT_EQ(me.fight_phase, r.phase);
    EXPECT_EQ(them.fight_phase, r.their_phase);
    EXPECT_EQ(Types(), r.events);
    // Side 0's fighter alone moves the fight clock, although both think in every frame. If both
    // did, time would run at double speed.
    EXPECT_EQ(gc().fight_clock, r.clock_after >= 0 ? r.clock_after : r.clock + (r.side1 ? 0 : 68));
    // A jab that lands raises the count and starts timer0 at 1024. One that is ducked leaves the
    // count at 3 and the timer at 0.
    if (r.jabs_after >= 0) {
      EXPECT_EQ(me.jab_count, r.jabs_after);
      EXPECT_EQ(me.timer0, r.jabs_after > r.jabs ? 1024 : 0);
    }
  }
}

// The decided event tells in its team field how the fight ended, not who won: 3 for time run out,
// 1 for a late knockdown and 2 for an early one. The border lies at 40960 after the frame's step:
// 40892 + 68 = 40960 is late, 40891 + 68 = 40959 is early.
TEST_F(FightRun, HowTheFightEndedAndWhoJabbed) {
  struct Row {
    std::int32_t strength, clock;
    std::uint16_t team;
  };
  const Row rows[] = {{40, 81852, 3}, {0, 40892, 1}, {0, 40891, 2}};
  for (const Row& r : rows) {
    Rebuild();
    SquaredOff(r.strength, 80);
    a->fight_strength = r.strength;
    gc().fight_clock = r.clock;
    a->FightThink();
    events->Deliver();
    ASSERT_EQ(events->Count(core::kEvtFightDecided), 1);
    EXPECT_EQ(events->Last(core::kEvtFightDecided)->team, r.team) << r.clock;
    EXPECT_EQ(a->default_action, &Player::AfterFightMove);
  }
  // The computer's jab names its side.
  Rebuild();
  // Side 1 thinks this time, so bit 0 of the event's flags must be 1. The word 8 has remainder 0
  // by 8, which makes him jab.
  SquaredOff();
  Play(*b, AC_FIGHT_WRESTLE_ONE_HAND, false);
  Play(*a, AC_FIGHT_WRESTLE_ONE_HAND, false);
  ScriptedRandom words{8};
  b->FightThink();
  events->Deliver();
  ASSERT_EQ(events->Count(core::kEvtFightJab), 1);
  EXPECT_EQ(events->Last(core::kEvtFightJab)->flags & 1, 1);
  EXPECT_EQ(gc().fight_idle_clock, 0);
}

// Adds a person on pad 0 to the fight fixture. The pad is reached through the input module and not
// owned here, so its buttons are cleared on the way out, before the match goes.
class FightPerson : public FightTest {
 protected:
  void SetUp() override {
    FightTest::SetUp();
    AttachHuman(0, 1, 0);
    pad = input::GetController(0);
  }
  void TearDown() override {
    pad->ClearState();
    FightTest::TearDown();
  }
  input::Controller* pad = nullptr;
};

// The rows with several buttons at once fix the order in which they are looked at: 9 grabs before
// anything else, then 1 held down ducks, then 7 jabs, and 8 throws the uppercut last. In a
// two-hand wrestle the word is drawn first, pressed or not, so the number of draws does not depend
// on the person.
TEST_F(FightPerson, ButtonsAtTheirRawPositions) {
  struct Row {
    const char* what;
    std::int16_t mine;
    std::vector<std::uint32_t> held, pressed;
    std::int32_t jabs;
    std::vector<std::uint32_t> words;
    std::int16_t state;
    std::vector<std::uint32_t> events;
  };
  const Row rows[] = {
      {"grab", AC_FIGHT_WRESTLE_ONE_HAND, {1}, {9, 7}, 0, {}, AC_FIGHT_GRAB_TWO_HAND, {core::kEvtFightTwoHandGrab}},
      {"down ducks", AC_FIGHT_TAKE_WRESTLE_ONE_HAND, {1}, {7}, 0, {}, AC_FIGHT_DUCKA, {core::kEvtFightDuck}},
      {"a short jab", AC_FIGHT_WRESTLE_ONE_HAND, {}, {7, 8}, 1, {}, AC_FIGHT_RABBIT_PUNCH_SHORT, {core::kEvtFightJab}},
      {"the long jab after two",
       AC_FIGHT_WRESTLE_ONE_HAND,
       {},
       {7},
       2,
       {},
       AC_FIGHT_RABBIT_PUNCH_LONG,
       {core::kEvtFightJab}},
      {"an uppercut", AC_FIGHT_WRESTLE_ONE_HAND, {}, {8}, 0, {}, AC_FIGHT_UPPER_CUT, {core::kEvtFightUppercut}},
      {"held buttons throw nothing", AC_FIGHT_WRESTLE_ONE_HAND, {7, 8, 9}, {}, 0, {}, AC_FIGHT_WRESTLE_ONE_HAND, {}},
      {"two hands: a jab 1 in 15", AC_FIGHT_WRESTLE_TWO_HAND, {}, {7}, 0, {45}, AC_FIGHT_RABBIT_PUNCH_SHORT, {}},
      {"two hands: the word drawn without a press",
       AC_FIGHT_WRESTLE_TWO_HAND,
       {},
       {},
       0,
       {0},
       AC_FIGHT_WRESTLE_TWO_HAND,
       {}},
      {"two hands: no luck", AC_FIGHT_TAKE_WRESTLE_TWO_HAND, {}, {7}, 0, {44}, AC_FIGHT_TAKE_WRESTLE_TWO_HAND, {}},
      {"down let go: up", AC_FIGHT_DUCKA, {}, {}, 0, {}, AC_FIGHT_DUCKB, {}},
      {"down held: stays", AC_FIGHT_DUCKA, {1}, {}, 0, {}, AC_FIGHT_DUCKA, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Rebuild();
    AttachHuman(0, 1, 0);
    SquaredOff();
    // SquaredOff has just made the skater, so the person's controller record is bound to his slot
    // now; otherwise FightThink would take the computer's choices and draw words the row does not
    // plan.
    game::TeamController* record = game::g_Teams[0]->controllers[0];
    game::g_Teams[0]->BindController(a->slot, record);
    ASSERT_TRUE(a->IsHumanControlled());
    Play(*a, r.mine, false);
    a->jab_count = r.jabs;
    gc().fight_idle_clock = 700;
    pad->ClearState();
    pad->map_enabled = 1;
    for (std::uint32_t k : r.held) pad->held[k] = 1;
    // A fresh press counts as held as well, as on a real pad. The punches go by went_down, so a
    // button merely held throws one blow and no more, while the duck goes by held and ends when
    // the button is let go.
    for (std::uint32_t k : r.pressed) pad->went_down[k] = pad->held[k] = 1;
    ScriptedRandom words;
    for (std::uint32_t w : r.words) words.Push(w);
    a->FightThink();
    EXPECT_EQ(words.left(), 0u);
    EXPECT_EQ(a->current_action, r.state);
    EXPECT_EQ(Types(), r.events);
    if (r.state == AC_FIGHT_RABBIT_PUNCH_LONG) {
      EXPECT_EQ(a->jab_count, 0);
    }
    if (r.state == AC_FIGHT_GRAB_TWO_HAND) {
      EXPECT_EQ(gc().fight_wrestle_clock, 0);
    }
    // A punch sets the idle clock back to 0. After a grab, a duck or no move it runs on, 700 + 68
    // = 768, so a fight without punches still gets its idle event.
    const bool thrown = r.state == AC_FIGHT_RABBIT_PUNCH_SHORT || r.state == AC_FIGHT_RABBIT_PUNCH_LONG ||
                        r.state == AC_FIGHT_UPPER_CUT;
    EXPECT_EQ(gc().fight_idle_clock, thrown ? 0 : 768);
  }
}

// A whole fight of two computer skaters through the match's passes: one jab knocks the
// weaker down; the referee skates in and breaks it up; the fight ends with the majors.
// The winner in his stance celebrates one frame in thirty: a word whose signed
// remainder by 30 is 0, then a second word's remainder by 4 picks the clip and its
// event (a negative one picks none).
TEST_F(FightRun, TheWinnersCelebrationRoll) {
  // Remainders keep the sign of the word. 0xFFFFFFE2 is -30, whose remainder by 30 is 0, so he
  // celebrates; taken as unsigned it would leave 16 and he would not. In the last row the second
  // word is -1 with remainder -1 by 4, which matches no clip. Rows with a single word also show
  // that a failed first roll draws no second one.
  struct Row {
    std::vector<std::uint32_t> words;
    std::int16_t state;  // -1: still in his stance
    std::uint32_t event;
  };
  const Row rows[] = {
      {{0, 2}, AC_FIGHT_CELEBRATION_PUNCH, core::kEvtFightCelebratePunch},
      {{30, 3}, AC_FIGHT_CELEBRATION_PUMP, core::kEvtFightCelebratePump},
      {{0xFFFFFFE2u, 0}, AC_FIGHT_CELEBRATION_BELT, core::kEvtFightCelebrateBelt},  // -30
      {{60, 1}, AC_FIGHT_CELEBRATION_FLEX, core::kEvtFightCelebrateFlex},
      {{29}, -1, 0},
      {{31}, -1, 0},
      {{1}, -1, 0},
      {{0, 0xFFFFFFFFu}, -1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.words[0]);
    Rebuild();
    SquaredOff();
    a->fight_phase = 39;
    Play(*a, AC_FIGHT_STAND, false);
    Play(*b, AC_FIGHT_FALL_AND_GET_UP, false);
    ScriptedRandom words;
    for (std::uint32_t w : r.words) words.Push(w);
    a->FightThink();
    EXPECT_EQ(words.left(), 0u);
    EXPECT_EQ(a->current_action, r.state < 0 ? std::int16_t{AC_FIGHT_STAND} : r.state);
    const std::vector<std::uint32_t> expected = r.event != 0 ? std::vector<std::uint32_t>{r.event}
                                                             : std::vector<std::uint32_t>{};
    EXPECT_EQ(Types(), expected);
  }
}

// Fighters of equal strength both drop their gloves (the stronger, or either on a
// tie, goes first) and fight it out: a tie that let neither go first would hold the
// match in the fight for ever.
TEST_F(FightRun, EqualStrengthsStillFight) {
  for (const std::uint32_t strength : {100u, 7u}) {
    SCOPED_TRACE(strength);
    Rebuild();
    gc().fights_allowed = 1;
    FightClips();
    Player* pa = Fighter(0, 1, 0, -600, 70, strength, 30);
    Player* pb = Fighter(1, 1, 50, 100, 70, strength, 30);
    Refresh();
    // After the four planned words every draw gives 1, which picks no move, so no punch decides
    // this fight. The time limit has to end it, about 1205 frames into the rounds, and the 3000
    // frames allowed leave room for the approach and the break-up.
    PlannedRandom words(1);
    words.planned = {0, 0, 0, 0};  // the start test, fights stay allowed
    ASSERT_EQ(pa->TryStartFight(*pb), 1);
    bool rounds = false;
    int frames = 0;
    for (; frames < 3000 && gc().situation == game::kSituationFight; ++frames) {
      MatchFrame();
      // Both must be in the rounds in the same frame. This is what a tie could prevent, with each
      // one waiting for the other to drop his gloves first.
      rounds = rounds || (pa->fight_phase >= 38 && pb->fight_phase >= 38);
    }
    EXPECT_TRUE(rounds);
    EXPECT_EQ(pa->gloves_off + pb->gloves_off, 2);
    EXPECT_LT(frames, 3000) << "the fight ended";
  }
}

TEST_F(FightRun, AWholeFightThroughThePasses) {
  FightClips();
  Player* pa = Fighter(0, 1, 0, -600, 70, 100, 30);
  // His strength of 7 is just what one jab takes, so the first that lands brings him to 0 and
  // down. Being knocked down so early is also why the decided event below carries 2.
  Player* pb = Fighter(1, 1, 50, 100, 70, 7, 30);
  Refresh();
  PlannedRandom words(1);
  words.planned = {0, 0, 0, 0};  // the start test, fights stay allowed
  ASSERT_EQ(pa->TryStartFight(*pb), 1);
  std::vector<std::int32_t> phases;
  bool jab_planned = false;
  bool referee_checked = false;
  int frames = 0;
  for (; frames < 3000 && gc().situation == game::kSituationFight; ++frames) {
    // Once both wrestle, side 0 jabs at his next draw (the frame's first).
    if (!jab_planned && pa->current_action == AC_FIGHT_WRESTLE_ONE_HAND &&
        (pb->current_action == AC_FIGHT_WRESTLE_ONE_HAND || pb->current_action == AC_FIGHT_TAKE_WRESTLE_ONE_HAND)) {
      words.planned.push_back(8);
      jab_planned = true;
    }
    MatchFrame();
    // A phase is noted when it changes, so the list shows the path taken and not the time spent in
    // each phase.
    if (phases.empty() || phases.back() != pa->fight_phase) phases.push_back(pa->fight_phase);
    const game::Referee* ref = gc().referee;
    if (!referee_checked && ref != nullptr) {
      // 900 from the spot, on the heading its word gives within the quarter towards
      // the centre, facing the spot.
      referee_checked = true;
      const auto& spot = gc().fights[0];
      // The referee's heading comes from the fallback word 1, one step off the x axis in the
      // quarter that leads towards the centre. From a spot with x and y at or below 0 that is 1, a
      // little up from +x; 1023 is one step below 0 in a full turn of 1024. He is checked in the
      // first frame he exists, before he has skated off this point.
      const std::int32_t h = spot.centre_x <= 0 ? (spot.centre_y <= 0 ? 1 : 1023) : (spot.centre_y <= 0 ? 511 : 513);
      game::RinkVector v;
      game::PolarToVector(v, h, ToFixed(900));
      EXPECT_EQ(ref->x, spot.centre_x + v.x);
      EXPECT_EQ(ref->y, spot.centre_y + v.y);
      EXPECT_EQ(ref->facing, game::MaskHeading(h + 512));
      EXPECT_EQ(ref->target_x, spot.centre_x);
    }
  }
  ASSERT_LT(frames, 3000) << "the fight ended";
  EXPECT_TRUE(referee_checked);
  EXPECT_EQ(phases.front(), 36);
  const std::vector<std::int32_t> walk(phases.begin(), phases.begin() + 4);
  EXPECT_EQ(walk, (std::vector<std::int32_t>{36, 37, 38, 39}));
  EXPECT_EQ(pb->fight_phase, 40);
  // The events in order, others between.
  struct Expect {
    std::uint32_t type;
    std::int32_t team;  // -1 any
  };
  const Expect order[] = {
      {core::kEvtFightersMeet, -1}, {core::kEvtFightSquareOff, -1}, {core::kEvtCameraRequest, 4},
      {core::kEvtFightTaunt, -1},   {core::kEvtFightTaunt, -1},     {core::kEvtFightDecided, 2},
      {core::kEvtCameraRequest, 5}, {core::kEvtFightLoserUp, -1},   {core::kEvtFightEnd, 0},
  };
  // Events of one frame come by priority, so within a frame any order will do.
  const auto& log = events->events();
  // Two equal entries, such as the two taunts, must find two different events, so each match is
  // marked as used. The search restarts from the front for every entry and relies on min_frame to
  // keep the order between frames.
  std::vector<bool> used(log.size(), false);
  int min_frame = 0;
  for (const Expect& x : order) {
    bool found = false;
    for (std::size_t i = 0; i < log.size() && !found; ++i) {
      if (used[i] || event_frames[i] < min_frame || static_cast<std::uint32_t>(log[i].type) != x.type) continue;
      if (x.team >= 0 && log[i].team != static_cast<std::uint16_t>(x.team)) continue;
      used[i] = found = true;
      min_frame = event_frames[i];
    }
    EXPECT_TRUE(found) << "event " << x.type << " (team " << x.team << ") in its place";
  }
  // Event 54: side 1 lost, so side 0's fighter won.
  const simtest::RecordedEvent* end = events->Last(core::kEvtFightEnd);
  ASSERT_NE(end, nullptr);
  using F = core::FightEndEvent;
  EXPECT_EQ(end->flags & 1, 1);
  // The two halves of the event list the pair in opposite order in this fight: slots has side 0's
  // winner in the low byte and the loser above him, while the payload has the loser first and the
  // winner second. That is why kSecondWon is 1.
  EXPECT_EQ(end->slots & 0xFFu, pa->roster_index);
  EXPECT_EQ((end->slots >> 8) & 0xFFu, pb->roster_index);
  EXPECT_EQ(end->payload.at(F::kFirstId), static_cast<std::uint32_t>(pb->PlayerId()));
  EXPECT_EQ(end->payload.at(F::kSecondId), static_cast<std::uint32_t>(pa->PlayerId()));
  EXPECT_EQ(end->payload.at(F::kFirstController), 0u);
  EXPECT_EQ(end->payload.at(F::kDecided), 1u);
  EXPECT_EQ(end->payload.at(F::kSecondWon), 1u);
  EXPECT_EQ(end->payload.at(9), 1u);
  EXPECT_EQ(end->payload.at(10), 1u);
  // The majors are called.
  EXPECT_EQ(gc().situation, game::kSituationPenalty);
  ASSERT_EQ(events->Count(core::kEvtPenalties), 1);
  EXPECT_EQ((pa->requests | pb->requests) & game::kRequestFight, 0u);
}

// ---------------------------------------------------------------------------

using FightBystanders = FightTest;

TEST_F(FightBystanders, TheOthersStandClearAndComeBack) {
  FightClips();
  Player* pa = Fighter(0, 1, 0, -300, 70, 100, 30);
  Player* pb = Fighter(1, 1, 0, 300, 70, 100, 30);
  Player* others[] = {Skater(0, 2, 600, 0), Skater(0, 3, -600, 200), Skater(1, 2, 400, -700), Skater(1, 3, -300, 900)};
  Refresh();
  // 700: each picks the farthest point, 3200 from the spot; the fighters wait.
  PlannedRandom words(700);
  words.planned = {0, 0, 0, 0};
  ASSERT_EQ(pa->TryStartFight(*pb), 1);
  const auto& spot = gc().fights[0];
  // 1000 frames of 68 make 68000 units, short of the 81920 at which time runs out, so the fight is
  // still on when the bystanders are looked at.
  for (int frame = 0; frame < 1000; ++frame) MatchFrame();
  for (Player* p : others) {
    SCOPED_TRACE(int{p->side} * 10 + p->slot);
    EXPECT_EQ(p->fight_phase, 45);
    std::int32_t d = 0;
    game::DistanceTo(d, spot.centre_x, spot.centre_y, p->x, p->y);
    // The bound is below the 3200 of the chosen point, since a skater who has stopped need not
    // stand exactly on it.
    EXPECT_GE(d, ToFixed(2500));
    EXPECT_TRUE(p->current_action == AC_STAND_READY || p->current_action == AC_FACEOFF_FIDGIT);
  }
  // The after-fight step gives them back their skating; the faceoff's line-up sends
  // them to their places, past the fight request.
  gc().CallPenaltiesAfterFight();
  for (Player* p : others) EXPECT_EQ(p->default_action, &Player::SkaterMove);
  game::g_Teams[0]->LineUpForFaceoff(0, 0, 0);
  for (Player* p : others) {
    if (p->side != 0) continue;
    // Cleared first, so that the action compared below can only come from this selection. Side 1
    // is passed over because just side 0 was lined up.
    p->action = nullptr;
    game::SelectPlayerAction(*p);
    EXPECT_EQ(p->action, &Player::GoToFaceoffAction);
  }
}

TEST_F(FightBystanders, AFighterTakenOffTheIceLeavesNoReferenceBehind) {
  FightClips();
  Player* pa = Fighter(0, 1, 0, -300, 70, 100, 30);
  Player* pb = Fighter(1, 1, 0, 300, 70, 100, 30);
  Player* checker = Skater(0, 2, 600, 0);
  Refresh();
  PlannedRandom words(1);
  words.planned = {0, 0, 0, 0};
  ASSERT_EQ(pa->TryStartFight(*pb), 1);
  // A reference from outside the fight: a team-mate of the other fighter has him as the man to
  // check. Removing a player from the ice has to clear this one as well as the opponent's pointer
  // and the fight's own entry.
  checker->check_target = pb;
  for (int frame = 0; frame < 50; ++frame) MatchFrame();
  game::g_Teams[1]->RemoveFromIce(pb->slot);
  EXPECT_EQ(pa->fight_opponent, nullptr);
  EXPECT_EQ(checker->check_target, nullptr);
  EXPECT_EQ(gc().fights[0].away, nullptr);
  // The fight goes on without him and nothing reads the player who left.
  for (int frame = 0; frame < 50; ++frame) MatchFrame();
  // The one left over must come out of the fight by himself, here within 50 frames; a request that
  // stayed would hold him in a fight without an opponent.
  EXPECT_EQ(pa->requests & game::kRequestFight, 0u);
}

// ---------------------------------------------------------------------------

using AnimPassSpeed = FightTest;

TEST_F(AnimPassSpeed, ThePassGivesEachPlayerHisSpeed) {
  game::g_AnimLibrary.Free();
  game::g_AnimLibrary.AllocLists();
  for (const char* name : {"AC_SKATE_FORWARD", "AC_SHOT_WRIST", "AC_STAND_READY", "AC_TRANS_DOWN_TO_STAND_GOALIE"}) {
    game::g_AnimLibrary.Add(game::AnimRecord::FromFields(support::AnimFields(name, "clip", 0, 60, 0, 10, 60, 0, 0, 0)));
  }
  Player* burst = Skater(0, 1, 0, 0);
  Player* shooter = Skater(0, 2, 500, 0);
  Player* still = Skater(1, 1, -500, 0);
  Player* g0 = Skater(0, game::kGoalieRole, 0, -8000);
  Player* g1 = Skater(1, game::kGoalieRole, 0, 8000, 768);
  burst->SetAnimState(AC_SKATE_FORWARD, 1, 0, 1.0f);
  burst->burst_speed = ToFixed(3);
  // A wrist shot from the neutral zone off its aim by 200.
  shooter->SetAnimState(AC_SHOT_WRIST, 1, 0, 1.0f);
  shooter->requests = game::kRequestShotWindup;
  shooter->move_param = game::kShotQuickWrist;
  shooter->facing = 256;
  shooter->target_facing = 456;
  still->SetAnimState(AC_STAND_READY, 1, 0, 1.0f);
  // An odd rate planted by hand, so that the check can tell a rate left alone from one the pass
  // has worked out anew.
  still->anim_controller->channel0.rate = 0.123f;
  // Both goalies are put in the state that draws a word for the speed of getting up. The words 0
  // and 1 lead to 10 and 20 times the clip's step, and that also shows who drew first.
  for (Player* g : {g0, g1}) {
    g->SetAnimState(AC_TRANS_DOWN_TO_STAND_GOALIE, 1, 0, 1.0f);
    g->move_kind = 32;
    g->anim_controller->last_result = game::kAnimStepEvent;
  }
  // The pass runs side 0's slots, then side 1's: side 0's goalie draws first.
  ScriptedRandom words{0, 1};
  gc().AnimPass();
  EXPECT_EQ(words.left(), 0u);
  // One step serves for all the checks because the four clips were built from the same numbers and
  // differ in name alone.
  const float step = burst->anim_controller->channel0.record->frame_step;
  EXPECT_FLOAT_EQ(burst->anim_controller->channel0.rate, step * 0.75f);
  EXPECT_FLOAT_EQ(shooter->anim_controller->channel0.rate, step * 2.0f);
  EXPECT_FLOAT_EQ(still->anim_controller->channel0.rate, 0.123f) << "speed 0 leaves the rate";
  EXPECT_FLOAT_EQ(g0->anim_controller->channel0.rate, step * 10.0f);
  EXPECT_FLOAT_EQ(g1->anim_controller->channel0.rate, step * 20.0f);
  // On aim and in the attacking zone the shot plays at its own rate.
  shooter->target_facing = 256;
  shooter->SetPosition(ToFixed(500), ToFixed(3000), 0);
  // With move_kind back at 0 the goalies draw no word in the second pass, for which none is
  // planned.
  g0->move_kind = g1->move_kind = 0;
  gc().AnimPass();
  EXPECT_FLOAT_EQ(shooter->anim_controller->channel0.rate, step);
}

}  // namespace
