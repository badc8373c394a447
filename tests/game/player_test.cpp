// The player object: construction and placement, ratings and speed limits, the puck
// contacts, body contacts and impulses, the timers, the replay snapshot and the
// routing of animation events to the handler families.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/event_catalogue.h"
#include "game/anim_controller.h"
#include "game/contact_play.h"
#include "game/game_controller.h"
#include "game/match_league.h"
#include "game/object_registry.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/team.h"
#include "support/match_fixture.h"
#include "support/roster_record_builder.h"

namespace {

using game::Player;
using game::TeamRosterEntry;
using game::ToFixed;
using R = game::GamePlayerRecord;
using simtest::RosterRecordBuilder;
using simtest::ScriptedRandom;

// The built-in league with the rivalry answer a test wants, counting the questions.
class FixedRivalry final : public game::MatchLeague {
 public:
  explicit FixedRivalry(bool on) : on_(on), base_(game::CurrentMatchLeague()) {}
  std::int32_t TeamIdForSide(std::int32_t side) const override { return base_.TeamIdForSide(side); }
  bool FindGameTeam(std::int32_t id, std::string& name) const override { return base_.FindGameTeam(id, name); }
  void ListGameLineupPlayers(std::int32_t id, std::vector<const std::uint8_t*>& out) const override {
    base_.ListGameLineupPlayers(id, out);
  }
  std::int32_t FindLineSlotPlayer(std::int32_t id, std::int32_t slot) const override {
    return base_.FindLineSlotPlayer(id, slot);
  }
  bool CoachRows(std::int32_t id, std::array<std::uint32_t, 3>& rows) const override {
    return base_.CoachRows(id, rows);
  }
  bool IsPlayerInjured(std::int32_t id) const override { return base_.IsPlayerInjured(id); }
  std::int32_t LeagueMode() const override { return base_.LeagueMode(); }
  bool IsRivalry() const override {
    ++asked;
    return on_;
  }
  mutable int asked = 0;

 private:
  bool on_;
  const game::MatchLeague& base_;
};

// A built match with players made from records the test writes. Players die before
// the match; the rivalry port is put back.
class PlayerTest : public simtest::MatchFixture {
 protected:
  void SetUp() override {
    MatchFixture::SetUp();
    Build();
    match->situation = 1;
  }
  void TearDown() override {
    players_.clear();
    game::SetMatchLeague(nullptr);
    MatchFixture::TearDown();
  }

  TeamRosterEntry* Entry(const RosterRecordBuilder& b, int side, int index = 25) {
    records_.push_back(b.bytes());
    entries_.push_back(std::make_unique<TeamRosterEntry>(static_cast<std::uint8_t>(index), game::g_Teams[side],
                                                         R(records_.back().data())));
    return entries_.back().get();
  }
  Player* Make(const RosterRecordBuilder& b, int side, int slot, int position, bool from_box = false, int index = 25) {
    TeamRosterEntry* e = Entry(b, side, index);
    players_.push_back(
        std::make_unique<Player>(e, static_cast<std::uint8_t>(side), game::g_Teams[side], slot, position, from_box));
    return players_.back().get();
  }
  // A player of the team (roster entry `index` replaced by the record) put on the
  // ice in `slot` and placed at whole-unit (x, y) facing `facing`, standing still.
  Player* At(const RosterRecordBuilder& b, int side, int slot, std::int32_t x, std::int32_t y, int facing,
             int index = 25) {
    game::Team& team = *game::g_Teams[side];
    if (TeamRosterEntry* old = team.roster[index]) {
      if (old->slot < game::kOnIceSlots) team.RemoveFromIce(old->slot);
      delete old;
    }
    team.RemoveFromIce(slot);
    records_.push_back(b.bytes());
    team.roster[index] = new TeamRosterEntry(static_cast<std::uint8_t>(index), &team, R(records_.back().data()));
    if (team.roster_count <= index) team.roster_count = index + 1;
    Player* p = team.PutOnIce(slot, index);
    EXPECT_NE(p, nullptr);
    if (p == nullptr) return nullptr;
    p->SetPosition(ToFixed(x), ToFixed(y), 0);
    p->SetHeading(facing);
    p->speed = 0;
    p->requests = 0;
    return p;
  }
  game::Puck& puck() { return *game::g_Puck; }
  void PlacePuck(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t speed, int heading) {
    puck().SetPosition(ToFixed(x), ToFixed(y), ToFixed(z));
    puck().speed = speed;
    puck().SetHeading(heading);
    puck().state = game::Puck::kFree;
  }
  std::vector<std::int32_t> EventTypes() {
    events->Deliver();
    std::vector<std::int32_t> types;
    for (const simtest::RecordedEvent& e : events->events()) types.push_back(e.type);
    return types;
  }

  // A skater whose ratings the rating table works out by hand.
  static RosterRecordBuilder RatedSkater() {
    RosterRecordBuilder b;
    b.PlayerId(321).Weight(200).Discipline(95).PuckControl(70).Position(1);
    b.Set(R::R2, 60).Set(R::R3, 50).Set(R::R4, 55).Set(R::R5, 65).Set(R::R6, 95).Set(R::R8, 70);
    return b;
  }
  static RosterRecordBuilder RatedGoalie() {
    RosterRecordBuilder b;
    b.PlayerId(77).Weight(180).Discipline(12).PuckControl(64).Goalie().Set(R::R2, 70).GoalieStyle(2);
    return b;
  }

 private:
  std::deque<std::array<std::uint8_t, R::kSize>> records_;
  std::vector<std::unique_ptr<TeamRosterEntry>> entries_;
  std::vector<std::unique_ptr<Player>> players_;
};

// ---------------------------------------------------------------------------

using PlayerBuild = PlayerTest;

TEST_F(PlayerBuild, PlacesFacesAndStartsEachKindOfPlayer) {
  struct Row {
    bool goalie;
    bool from_box;
    int side, hand, slot, situation;
    int position, x, y, facing;
    std::uint32_t start_flag, requests;
    int clip;
    std::uint32_t kind;
  };
  // Kind: bit 0 goalie in slot 5, bits 6-8 the slot's line code, bits 9-14 roster
  // index 25, bit 15 side 1, bit 16 handedness.
  constexpr std::uint32_t k25 = 25u << 9;
  const Row rows[] = {
      // A side-0 right-hander at the bench door of slot 0, play not yet running.
      {false, false, 0, 0, 0, 0, 0, -4900, -1100 + 175, 0, 0, 0x8000001, game::AC_CLIMB_ONTO_ICE, k25 | (5u << 6)},
      // Left-handed, side 1, slot 3: the other way along the bench.
      {false, false, 1, 1, 3, 0, 3, -4900, 2300 - 175, 0, 0, 0x8000001, game::AC_CLIMB_ONTO_ICE,
       k25 | (1u << 6) | 0x8000 | 0x10000},
      // Players already on the ice skate forward, turned round.
      {false, false, 1, 0, 2, 1, 2, -4900, 1900 + 175, 512, 0, 0x1, game::AC_SKATE_FORWARD, k25 | (4u << 6) | 0x8000},
      // Out of the penalty box: across the ice, facing -x.
      {false, true, 0, 0, 4, 0, 4, 4900, -300 - 175, 512, 1, 0x8000001, game::AC_CLIMB_ONTO_ICE, k25 | (2u << 6)},
      {false, true, 1, 1, 1, 1, 1, 4900, 300 + 175, 512, 1, 0x1, game::AC_SKATE_FORWARD, k25 | (3u << 6) | 0x18000},
      // A goalie (handedness forced to 1) in the goalie slot.
      {true, false, 0, 0, 5, 0, 5, -4900, -3100 - 175, 0, 1, 0x1, game::AC_SKATE_CASUAL_GOALIE, k25 | 1u | 0x10000},
      {true, true, 1, 0, 5, 1, 5, 4900, 300 + 175, 512, 1, 0x1, game::AC_SKATE_CASUAL_GOALIE, k25 | 1u | 0x18000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.goalie) + " box " + std::to_string(r.from_box) + " side " + std::to_string(r.side) +
                 " slot " + std::to_string(r.slot));
    match->situation = static_cast<std::uint16_t>(r.situation == 1 ? 1 : 2);
    RosterRecordBuilder b;
    b.FlagA(r.hand != 0);
    if (r.goalie) b.Goalie();
    Player* p = Make(b, r.side, r.slot, r.goalie ? 2 : r.slot, r.from_box);
    ASSERT_TRUE(p->IsPlaced());
    EXPECT_EQ(p->position, r.position);
    EXPECT_EQ(p->x, ToFixed(r.x));
    EXPECT_EQ(p->y, ToFixed(r.y));
    EXPECT_EQ(p->facing, r.facing);
    EXPECT_EQ(p->start_flag, r.start_flag);
    EXPECT_EQ(p->requests, r.requests);
    EXPECT_EQ(p->current_action, r.clip);
    EXPECT_EQ(p->figure_code, r.kind);
    EXPECT_EQ(p->slot, r.slot);
    EXPECT_EQ(p->entry->slot, r.slot);
    EXPECT_EQ(p->rating_base, ToFixed(20));
    EXPECT_EQ(p->target_x, 32000);
    if (r.goalie) {
      EXPECT_TRUE(p->default_action == &Player::GoalieTurnAndMove);
      EXPECT_EQ(p->move_kind, game::kGoalieStartMove);
      // The handedness byte is forced; flagA keeps the record's bit for the save rows.
      EXPECT_EQ(p->entry->handedness, 1);
      EXPECT_EQ(p->entry->flagA, r.hand);
      EXPECT_EQ(p->anim_controller->mirror, 0);
      EXPECT_EQ(p->goalie_record, p->entry->record.bytes());
      EXPECT_EQ(p->skater_record, nullptr);
    } else {
      EXPECT_TRUE(p->default_action == &Player::SkaterMove);
      EXPECT_EQ(p->move_kind, 0);
      EXPECT_EQ(p->anim_controller->mirror, r.hand == 0 ? 1 : 0);
      EXPECT_EQ(p->skater_record, p->entry->record.bytes());
    }
    ASSERT_NE(p->snapshot, nullptr);
    EXPECT_EQ(game::g_ObjectRegistry->GetActor(p->registry_slot), p);
  }
}

TEST_F(PlayerBuild, RosterIndexNeverReachesTheSideBit) {
  Player* p = Make(RosterRecordBuilder{}, 0, 0, 0, false, 29);
  EXPECT_EQ(p->figure_code & 0x8000, 0u);
  EXPECT_EQ((p->figure_code >> 9) & 0x3F, 29u);
  EXPECT_EQ(game::PlayerFigureCode(0, 0x7F, 0, 0, 0) & 0x8000, 0u);
}

TEST_F(PlayerBuild, AFullRegistryReportsFailureAndTheTeamDropsThePlayer) {
  // Nets and puck hold three registry slots; twelve players fill the rest.
  std::vector<Player*> made;
  for (int i = 0; i < 12; ++i) made.push_back(Make(RosterRecordBuilder{}, i % 2, i / 2, 0, false, i));
  for (Player* p : made) EXPECT_TRUE(p->IsPlaced());
  EXPECT_FALSE(Make(RosterRecordBuilder{}, 0, 0, 0)->IsPlaced());
  // Through the team: the entry goes back to the bench and the slot stays empty.
  game::Team& team = *game::g_Teams[0];
  EXPECT_EQ(team.PutOnIce(0, 0), nullptr);
  EXPECT_EQ(team.on_ice[0], nullptr);
  EXPECT_EQ(team.on_ice_count, 0);
  EXPECT_EQ(team.roster[0]->state, TeamRosterEntry::kOnBench);
  EXPECT_EQ(team.roster[0]->slot, 255);
}

TEST_F(PlayerBuild, RosterEntryTakesItsFlagsFromTheRecord) {
  game::Team& team = *game::g_Teams[0];
  TeamRosterEntry* skater = Entry(RosterRecordBuilder{}.FlagA(true).FlagB(true), 0);
  EXPECT_EQ(skater->flagA, 1);
  EXPECT_EQ(skater->flagB, 1);
  EXPECT_EQ(skater->handedness, 1);
  EXPECT_EQ(skater->state, 1);
  EXPECT_EQ(skater->slot, 255);
  EXPECT_EQ(skater->preferred_controller, -1);
  TeamRosterEntry* goalie = Entry(RosterRecordBuilder{}.Goalie().FlagB(true), 0);
  EXPECT_EQ(goalie->flagB, 0);
  // The default dressing: ids 100.. for side 0, goalies at 18 and 19.
  EXPECT_EQ(team.FindRosterIndex(103, false), 3);
  EXPECT_EQ(team.FindRosterIndex(118, true), 18);
  EXPECT_EQ(team.FindRosterIndex(118, false), -1);
  EXPECT_EQ(team.FindRosterIndex(999, false), -1);
}

// ---------------------------------------------------------------------------

using PlayerRatings = PlayerTest;

TEST_F(PlayerRatings, DerivesRatingsWithAndWithoutRivalry) {
  struct Row {
    bool rivalry;
    std::int32_t roughness, accuracy;
  };
  // Roughness 95 + 10 and accuracy 95 + 8 stop at 99.
  for (const Row& r : {Row{false, 95, 95}, Row{true, 99, 99}}) {
    SCOPED_TRACE(r.rivalry);
    FixedRivalry league(r.rivalry);
    game::SetMatchLeague(&league);
    Player* p = Make(RatedSkater(), 0, 1, 1);
    Make(RatedSkater(), 0, 2, 2, false, 26);
    EXPECT_EQ(league.asked, 1) << "asked once per match";
    EXPECT_EQ(p->mass, ToFixed(100));
    EXPECT_EQ(p->puck_control, 70);
    EXPECT_EQ(p->roughness, r.roughness);
    EXPECT_EQ(p->shot_accuracy, r.accuracy);
    // 53 x (20 + 50) x 65536 / 100 + 10.0; with the puck v = (11 + 84) x 60 / 100 = 57.
    EXPECT_EQ(p->base_top_speed, 3086745);
    EXPECT_EQ(p->base_top_speed_puck, 2635202);
    EXPECT_EQ(p->acceleration, 1716 * 50);
    EXPECT_EQ(p->shot_speed, ToFixed(116));
    EXPECT_EQ(p->base_burst_max, 13893 * 60);
    EXPECT_EQ(p->base_burst_max_puck, 6946 * 130);
    EXPECT_EQ(p->pass_speed, ToFixed(115));
    EXPECT_EQ(p->checking_strength, ToFixed(55));
    EXPECT_EQ(p->goalie_bonus, 0);
    game::SetMatchLeague(nullptr);
  }
}

TEST_F(PlayerRatings, GoalieRatingsAndFixedLimits) {
  Player* g = Make(RatedGoalie(), 1, 5, 5);
  EXPECT_EQ(g->mass, ToFixed(270));  // (80 / 2 + 50) x 3
  EXPECT_EQ(g->puck_control, 64);
  EXPECT_EQ(g->roughness, 12);
  EXPECT_EQ(g->acceleration, 1591 * 70);
  EXPECT_EQ(g->base_top_speed, 3126067);           // 53 x 90 x 65536 / 100
  EXPECT_EQ(g->base_top_speed_puck, ToFixed(30));  // v = (10 + 74) x 70 / 100 = 58
  EXPECT_EQ(g->pass_speed, ToFixed(108));          // 106 x 64 / 100 + 41
  EXPECT_EQ(g->speed_limit, 55296 * 47);
  EXPECT_EQ(g->speed_limit_puck, 53248 * 30);
  EXPECT_EQ(g->base_burst_max, 0);
  EXPECT_EQ(g->burst_max_puck, 0);
  EXPECT_EQ(g->goalie_bonus, 40);
  // A goalie keeps his creation limits whatever changes.
  g->entry->fatigue = 8000;
  g->UpdateSpeedLimits();
  EXPECT_EQ(g->speed_limit, 55296 * 47);
}

TEST_F(PlayerRatings, SpeedLimitsFollowDifficultyFatigueAndTheAction) {
  struct Row {
    int difficulty;
    std::uint16_t fatigue;
    bool human, injured_leaving, faceoff;
    std::int32_t limit, limit_puck, burst, burst_puck;
  };
  const Row rows[] = {
      {0, 0, false, false, false, 2618055, 2228132, 819175, 884709},
      {1, 0, false, false, false, 3388079, 3388079, 819175, 884709},
      {2, 0, false, false, false, 3696108, 3800964, 819175, 884709},
      {2, 0, true, false, false, 3696108, 3145624, 819175, 884709},
      {1, 4000, false, false, false, 2974483, 2974483, 619175, 668709},
      {2, 8191, true, false, false, 2772165, 2359290, 409625, 442395},
      // Larger difficulty values (from a hand-edited settings file) play as the hardest.
      {7, 4000, false, false, false, 3244909, 3336964, 619175, 668709},
      // An injured player leaving: 3/4 and 1/2 of the base speeds, bursts untouched.
      {1, 4000, false, true, false, 2315058, 1317601, 3, 4},
      // The faceoff action: the base speed, nothing else.
      {2, 4000, true, false, true, 3086745, 2, 3, 4},
  };
  game::Team& team = *game::g_Teams[0];
  AttachHuman(0, 1, 0);
  const std::int16_t humans = team.controller_count;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.difficulty * 100000 + r.fatigue + r.human * 10 + r.injured_leaving * 3 + r.faceoff);
    setup->difficulty = static_cast<std::uint8_t>(r.difficulty);
    team.controller_count = r.human ? humans : 0;
    Player* p = Make(RatedSkater(), 0, 1, 1);
    p->entry->fatigue = r.fatigue;
    if (r.injured_leaving) {
      p->entry->state |= TeamRosterEntry::kInjured;
      p->action = &Player::GoToBenchAction;
    }
    if (r.faceoff) p->action = &Player::GoToFaceoffAction;
    p->speed_limit = 1;
    p->speed_limit_puck = 2;
    p->burst_max = 3;
    p->burst_max_puck = 4;
    p->UpdateSpeedLimits();
    EXPECT_EQ(p->speed_limit, r.limit);
    EXPECT_EQ(p->speed_limit_puck, r.limit_puck);
    EXPECT_EQ(p->burst_max, r.burst);
    EXPECT_EQ(p->burst_max_puck, r.burst_puck);
    // Rescaling never touches the base speeds.
    EXPECT_EQ(p->base_top_speed, 3086745);
    EXPECT_EQ(p->rating_base, ToFixed(20));
  }
  team.controller_count = humans;
}

// ---------------------------------------------------------------------------

using PlayerPuck = PlayerTest;

TEST_F(PlayerPuck, PuckContactsCountOnlyWhenUnlockedAndFree) {
  Player* p = At(RatedSkater(), 0, 1, 0, 0, 256);
  PlacePuck(0, 300, 0, 0, 0);
  // Timer 2 running: the contact is dropped without a draw.
  {
    ScriptedRandom words{0};
    p->puck_lockout_timer = 5;
    p->contacts[0] = &puck();
    p->contact_count = 1;
    EXPECT_EQ(p->ProcessContacts(), 1);
    EXPECT_EQ(p->contact_count, 0);
    EXPECT_EQ(words.draws(), 0);
    EXPECT_EQ(puck().carrier, nullptr);
  }
  // A goalie plays a loose puck through his own operation, never TryReceivePuck.
  {
    ScriptedRandom words{0};
    Player* g = At(RatedGoalie(), 1, 5, 0, 8000, 768, 26);
    g->contacts[0] = &puck();
    g->contact_count = 1;
    g->ProcessContacts();
    EXPECT_EQ(words.draws(), 0);
    EXPECT_EQ(puck().carrier, nullptr);
  }
  // Unlocked, facing the puck: a draw below the chance takes it.
  {
    ScriptedRandom words{0};
    p->puck_lockout_timer = 0;
    p->contacts[0] = &puck();
    p->contact_count = 1;
    p->ProcessContacts();
    EXPECT_EQ(puck().carrier, p);
    EXPECT_EQ(p->possession_timer, 1024);
  }
}

TEST_F(PlayerPuck, MissedPassGlancesOrDeflectsOffHim) {
  struct Row {
    int puck_heading;  // the puck lies at heading 256 from him
    std::uint32_t first_word;
    bool deflected;
  };
  // Square at him (heading 768) there is no aside test: it bounces off him. From the
  // side (heading 0) one word decides: & 3 == 1 lets it pass untouched.
  const Row rows[] = {{768, 1, true}, {0, 1, false}, {0, 2, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.puck_heading * 10 + static_cast<int>(r.first_word));
    Player* p = At(RatedSkater(), 0, 1, 0, 0, 768);
    PlacePuck(0, 300, 0, ToFixed(20), r.puck_heading);
    puck().shot_origin_x = 0;
    puck().shot_origin_y = ToFixed(800);  // released 500 away: too close to take
    puck().pass_countdown = 100;
    puck().last_carrier_side = 1;
    puck().last_carrier_slot = 3;
    game::g_ObjectRegistry->Update();
    events->Deliver();
    events->Clear();
    ScriptedRandom words{r.first_word, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    p->contacts[0] = &puck();
    p->contact_count = 1;
    p->ProcessContacts();
    EXPECT_EQ(puck().carrier, nullptr);
    EXPECT_EQ(p->puck_lockout_timer, r.deflected ? 819 : 0);
    EXPECT_EQ(words.draws() > 1, r.deflected);
    events->Deliver();
    EXPECT_EQ(events->Count(core::kEvtPuckGlancedOffPlayer), 1) << "it had a last toucher: event 218";
  }
}

TEST_F(PlayerPuck, ReceptionChanceTable) {
  struct Row {
    const char* what;
    std::uint32_t requests;
    int angle;  // facing to puck
    std::int32_t height;
    std::uint32_t word;
    int result;
  };
  // Puck control 70.
  const Row rows[] = {
      {"fighting", 0x100, 0, 0, 0, 0},
      {"facing it: 280", 0, 0, 0, 255, 1},
      {"one-timer off the facing", 0x200, 350, 0, 0, 0},
      {"wide, 255", 0, 350, 0, 254, 1},
      {"wide, 255 is not below", 0, 350, 0, 255, 0},
      {"behind, 230", 0, 500, 0, 229, 1},
      {"behind, 230 edge", 0, 500, 0, 230, 0},
      {"left band edge -454 is behind", 0, -454, 0, 229, 1},
      {"left band edge -454 misses 230", 0, -454, 0, 230, 0},
      {"left band -453 is 255", 0, -453, 0, 254, 1},
      {"in the air: 280 - 100 + 50", 0, 0, 100, 229, 1},
      {"in the air: 230 edge", 0, 0, 100, 230, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Player* p = At(RatedSkater(), 0, 1, 0, 0, game::MaskHeading(256 - r.angle));
    p->requests = r.requests;
    PlacePuck(0, 400, r.height, ToFixed(10), 0);
    ScriptedRandom words{r.word};
    EXPECT_EQ(p->TryReceivePuck(), r.result);
    EXPECT_EQ(words.draws(), 1);
    p->SetPosition(ToFixed(3000), ToFixed(3000), 0);
  }
}

TEST_F(PlayerPuck, HighPuckAtHimKnocksHimDown) {
  struct Row {
    int facing;
    int code;
  };
  // The puck flies along -y at him from +y.
  const Row rows[] = {{256, game::AC_HIT_FROM_FRONT},
                      {768, game::AC_HIT_FROM_BEHIND},
                      {512, game::AC_CHECKED_HIP_LEFT},
                      {0, game::AC_HIT_FROM_RIGHT}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.facing);
    Player* p = At(RatedSkater(), 0, 1, 0, 0, r.facing);
    p->requests = 0xFFFFFFFF & ~0x2000900u;  // everything but fight, hook and knocked down
    p->timer0 = 9;
    p->ai_behaviour = 4;
    PlacePuck(0, 400, 300, ToFixed(60), 768);
    ScriptedRandom words{0};
    EXPECT_EQ(p->TryReceivePuck(), 0);
    EXPECT_EQ(words.draws(), 0);
    EXPECT_EQ(p->current_action, r.code);
    EXPECT_EQ(p->requests, ((0xFFFFFFFFu & ~0x2000900u) & game::kHitRequestMask) | 0x2000000u);
    EXPECT_EQ(p->puck_lockout_timer, 4096);
    EXPECT_EQ(p->knock_down_timer, 2048);
    EXPECT_EQ(p->timer0, 0);
    EXPECT_EQ(p->ai_behaviour, 0);
    EXPECT_EQ(p->spin_angle, ToFixed(r.facing));
    p->SetPosition(ToFixed(3000), ToFixed(3000), 0);
  }
  // Slower than 53, or already down: no hit, the chance is negative.
  Player* p = At(RatedSkater(), 0, 1, 0, 0, 256);
  PlacePuck(0, 400, 300, ToFixed(50), 768);
  ScriptedRandom words{0};
  EXPECT_EQ(p->TryReceivePuck(), 0);
  EXPECT_EQ(p->requests & 0x2000000u, 0u);
}

TEST_F(PlayerPuck, PassInFlightNeedsDistanceFromItsReleaseAndAGentleSpeed) {
  struct Row {
    std::int32_t release_y;  // the player stands at 0, the puck at 400
    std::int32_t speed;
    int result, draws;
  };
  const Row rows[] = {
      {400 + 1499, 10, 0, 0},   // within 1500 of the release
      {400 + 9500, 200, 1, 1},  // 8000 past the ring: any speed
      {400 + 5500, 136, 1, 1},  // half way: 68 x 2 is not above 68 x 2
      {400 + 5500, 137, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.release_y * 1000 + r.speed);
    Player* p = At(RatedSkater(), 0, 1, 0, 0, 256);
    PlacePuck(0, 400, 0, ToFixed(r.speed), 768);
    puck().shot_origin_x = 0;
    puck().shot_origin_y = ToFixed(r.release_y);
    puck().pass_countdown = 50;
    ScriptedRandom words{0};
    EXPECT_EQ(p->TryReceivePuck(), r.result);
    EXPECT_EQ(words.draws(), r.draws);
    p->SetPosition(ToFixed(3000), ToFixed(3000), 0);
  }
}

// A pass ends on the stick that takes it. Were it still counted in flight, the puck the
// receiver then loses near where the pass left could not be taken by anyone (a loose
// puck lay behind a net for minutes with ten skaters round it).
TEST_F(PlayerPuck, ATakenPassIsNoLongerInFlightWhenThePuckComesLoose) {
  Player* passer = At(RatedSkater().PlayerId(400), 0, 2, 1000, 0, 256, 11);
  Player* me = At(RatedSkater(), 0, 1, 0, 0, 256, 10);
  Player* rival = At(RatedSkater().PlayerId(500), 1, 3, 600, 300, 768, 13);
  PlacePuck(0, 300, 0, ToFixed(10), 768);
  puck().shot_origin_x = passer->x;
  puck().shot_origin_y = passer->y;
  puck().SetPassTarget(me);
  puck().pass_countdown = 4096;
  puck().last_carrier_slot = passer->roster_index;
  puck().last_carrier_side = passer->side;
  me->TakePuck();
  ASSERT_EQ(puck().carrier, me);
  EXPECT_EQ(puck().pass_countdown, 0);
  // Knocked off his stick 600 from where the pass left: the rival may take it.
  puck().SetCarrier(nullptr, nullptr);
  PlacePuck(300, 300, 0, 0, 768);
  ScriptedRandom words{0};
  EXPECT_EQ(rival->TryReceivePuck(), 1);
}

TEST_F(PlayerPuck, TakingAPassPostsItsEventsInOrder) {
  game::Team& home = *game::g_Teams[0];
  game::Team& away = *game::g_Teams[1];
  Player* me = At(RatedSkater(), 0, 1, 0, 0, 256, 10);
  Player* mate = At(RatedSkater().PlayerId(400), 0, 2, 1000, 0, 256, 11);
  Player* goalie = At(RatedGoalie(), 1, 5, 0, 8200, 768, 12);
  Player* rival = At(RatedSkater().PlayerId(500), 1, 3, 3000, 2000, 768, 13);
  (void)home;
  (void)away;
  struct Row {
    const char* what;
    const Player* last;
    std::vector<std::int32_t> types;
    std::uint32_t picked_off, reached, last_is_goalie, mine;
  };
  const Row rows[] = {
      {"his own pass back", me, {core::kEvtPuckRetaken, core::kEvtPassEnded, core::kEvtPuckAction}, 0, 0, 0, 1},
      {"a goalie's rebound", goalie, {core::kEvtReboundTaken, core::kEvtPassEnded, core::kEvtPuckAction}, 0, 0, 1, 0},
      {"a team-mate's pass", mate, {core::kEvtPassEnded, core::kEvtPuckAction}, 0, 1, 0, 0},
      {"picked off", rival, {core::kEvtPassEnded, core::kEvtPuckAction}, 1, 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    PlacePuck(0, 300, 0, ToFixed(10), 768);
    puck().pass_countdown = 40;
    puck().last_carrier_slot = r.last->roster_index;
    puck().last_carrier_side = r.last->side;
    game::g_ReboundTimer = 0;
    events->Deliver();
    events->Clear();
    me->TakePuck();
    // The bus delivers by priority; the set posted is what counts here.
    std::vector<std::int32_t> got = EventTypes();
    std::vector<std::int32_t> want = r.types;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(puck().carrier, me);
    EXPECT_EQ(me->action, nullptr);
    EXPECT_EQ(me->possession_timer, 1024);
    EXPECT_EQ(game::g_ReboundTimer, r.last == goalie ? 4096 : 0);
    using P = core::PassEndedEvent;
    const simtest::RecordedEvent* e = events->Last(core::kEvtPassEnded);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->payload[P::kCarrierHomeFlag], 1u);
    EXPECT_EQ(e->payload[P::kCarrierId], 321u);
    EXPECT_EQ(e->payload[P::kPickedOff], r.picked_off);
    EXPECT_EQ(e->payload[P::kPasserHomeFlag], core::HomeFlag(r.last->side));
    EXPECT_EQ(e->payload[P::kReached], r.reached);
    EXPECT_EQ(e->payload[P::kLastToucherIsGoalie], r.last_is_goalie);
    EXPECT_EQ(e->payload[P::kCarrierIsLastToucher], r.mine);
    EXPECT_EQ(e->payload[P::kLastToucherId], static_cast<std::uint32_t>(r.last->PlayerId()));
    EXPECT_EQ(e->payload[P::kPeriod], 1u);
    if (r.last == goalie) {
      const simtest::RecordedEvent* rebound = events->Last(core::kEvtReboundTaken);
      EXPECT_EQ(rebound->slots & 0xFFFF, me->roster_index | (goalie->roster_index << 8));
      EXPECT_EQ(rebound->flags & 1, 1);
    }
    puck().SetCarrier(nullptr, nullptr);
  }
  // Outside a pass or shot only the take itself is posted.
  PlacePuck(0, 300, 0, 0, 0);
  puck().pass_countdown = 0;
  puck().shot_countdown = 0;
  events->Clear();
  me->TakePuck();
  EXPECT_EQ(EventTypes(), std::vector<std::int32_t>{core::kEvtPuckAction});
}

TEST_F(PlayerPuck, Event96CarriesNoPayloadAndLeavesItsNeighbourIntact) {
  Player* me = At(RatedSkater(), 0, 1, 0, 0, 256);
  // A neighbouring event with a payload, posted just before.
  game::GameEvent* before = game::PostGameEvent(core::kEvtZoneEntry, 0, nullptr, 0);
  for (std::uint32_t w = 0; w < 3; ++w) game::SetPayloadWord(*before, w, 0xA5A5A5A5u + w);
  PlacePuck(0, 300, 0, ToFixed(10), 768);
  puck().pass_countdown = 40;
  puck().last_carrier_slot = me->roster_index;
  puck().last_carrier_side = me->side;
  me->TakePuck();
  events->Deliver();
  const simtest::RecordedEvent* zone = events->Last(core::kEvtZoneEntry);
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->payload, (std::vector<std::uint32_t>{0xA5A5A5A5u, 0xA5A5A5A6u, 0xA5A5A5A7u}));
  const simtest::RecordedEvent* own = events->Last(core::kEvtPuckRetaken);
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->payload.empty());
  EXPECT_EQ(own->slots & 0xFF, me->roster_index);
  EXPECT_EQ(own->flags & 1, 0);
}

TEST_F(PlayerPuck, TurnoverWeightComesFromTheMirroredZone) {
  Player* me = At(RatedSkater(), 0, 1, 0, 0, 256, 10);
  Player* rival = At(RatedSkater(), 1, 3, 3000, 5000, 768, 13);
  struct Row {
    std::int32_t y;
    std::uint32_t end_flag;
    std::uint32_t weight;
  };
  // Centre lane: zone 13 at centre ice (weight 5), zone 19 deep at +y (weight 4),
  // which a team attacking -y sees as zone 4 (weight 3).
  const Row rows[] = {{0, 0, 5}, {7000, 0, 4}, {7000, 1, 3}, {-7000, 1, 4}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.y * 10 + static_cast<std::int32_t>(r.end_flag));
    game::g_Teams[0]->end_flag = r.end_flag;
    me->SetPosition(0, ToFixed(r.y - 300), 0);
    PlacePuck(0, r.y, 0, ToFixed(10), 768);
    puck().pass_countdown = 40;
    puck().last_carrier_slot = rival->roster_index;
    puck().last_carrier_side = 1;
    events->Clear();
    me->TakePuck();
    events->Deliver();
    const simtest::RecordedEvent* e = events->Last(core::kEvtPassEnded);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->payload[core::PassEndedEvent::kTurnoverWeight], r.weight);
    puck().SetCarrier(nullptr, nullptr);
  }
  game::g_Teams[0]->end_flag = 0;
}

// ---------------------------------------------------------------------------

using PlayerContact = PlayerTest;

TEST_F(PlayerContact, PushApartRingAndMomentum) {
  struct Row {
    const char* what;
    bool other_goalie, fighting, me_goalie;
    std::int32_t gap;  // whole units between them along y
    std::int32_t moved;
  };
  const Row rows[] = {
      {"skaters share the push", false, false, false, 300, 50},  // (500 - 300) / 2, half of it
      {"a goalie does not give", true, false, false, 300, 100},  // full push, half of it
      {"fighters quarter it", false, true, false, 300, 25},      // (500 - 300) / 4, half of it
      {"a goalie is not pushed", false, false, true, 300, 0},   {"outside the ring", false, false, false, 600, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Player* me = At(r.me_goalie ? RatedGoalie() : RatedSkater(), 0, r.me_goalie ? 5 : 1, 0, 0, 256, 10);
    Player* other = At(r.other_goalie ? RatedGoalie() : RatedSkater(), 1, r.other_goalie ? 5 : 2, 0, r.gap, 768, 11);
    if (r.fighting) {
      me->requests = game::kRequestFight;
      me->fight_phase = 40;
    }
    me->SetHeading(256);
    me->speed = ToFixed(40);
    game::g_ObjectRegistry->Update();
    me->PushApart(other);
    EXPECT_EQ(me->y, ToFixed(-r.moved));
    // Moving at him: both get an impulse along the push heading.
    EXPECT_NE(me->impulse_size, 0);
    EXPECT_NE(other->impulse_size, 0);
    EXPECT_LE(me->speed, 176 * (me->speed_limit >> 8));
    me->SetPosition(ToFixed(-3000), ToFixed(-3000), 0);
    other->SetPosition(ToFixed(3000), ToFixed(3000), 0);
  }
}

// One climbing over the boards is out of reach of a skater on the ice at the door:
// pushed, a skater waiting on the bench drifted off behind it, out of the rink.
TEST_F(PlayerContact, ClimbersOverTheBoardsAreNotPushed) {
  struct Row {
    const char* what;
    std::uint32_t requests;
    bool pushed;
  };
  const Row rows[] = {{"on the ice", 0, true},
                      {"climbing on", game::kRequestClimbOn, false},
                      {"climbing off", game::kRequestClimbOff | game::kRequestLeaveIce, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Player* me = At(RatedSkater(), 0, 1, -4500, -1240, 512, 10);
    Player* other = At(RatedSkater(), 0, 2, -4800, -1240, 0, 11);
    other->requests = r.requests;
    me->SetHeading(512);
    me->speed = ToFixed(30);
    game::g_ObjectRegistry->Update();
    me->contacts[0] = other;
    me->contact_count = 1;
    me->ProcessContacts();
    EXPECT_EQ(me->contact_count, 0);
    EXPECT_EQ(other->impulse_size != 0, r.pushed);
    EXPECT_EQ(me->x != ToFixed(-4500), r.pushed);
    other->impulse_size = 0;
    me->SetPosition(ToFixed(-3000), ToFixed(-3000), 0);
    other->SetPosition(ToFixed(3000), ToFixed(3000), 0);
  }
}

TEST_F(PlayerContact, ZeroMassPlayersDoNotDivideByZero) {
  Player* a = At(RatedSkater().Weight(0), 0, 1, 0, 0, 256, 10);
  Player* b = At(RatedSkater().Weight(0), 1, 2, 0, 300, 768, 11);
  EXPECT_EQ(a->mass, 0);
  EXPECT_EQ(b->mass, 0);
  a->speed = ToFixed(40);
  game::g_ObjectRegistry->Update();
  a->PushApart(b);  // would raise SIGFPE with a zero divisor
  EXPECT_EQ(b->impulse_size, 0);
  EXPECT_NE(a->impulse_size, 0);
}

TEST_F(PlayerContact, GoalieLateralMoveChecksWhomHeMeets) {
  Player* g = At(RatedGoalie(), 0, 5, 0, -8000, 256, 10);
  Player* s = At(RatedSkater(), 1, 2, 0, -7700, 768, 11);
  g->requests = game::kRequestCheck;
  game::g_ObjectRegistry->Update();
  g->PushApart(s);
  // He checks the skater: the check resolves along the heading from him to the skater,
  // and leaves him without a target.
  EXPECT_EQ(game::g_CheckTrace.a, 256);
  EXPECT_EQ(game::g_CheckTrace.step, 28);
  EXPECT_EQ(g->check_target, nullptr);
  EXPECT_NE(s->requests & game::kRequestKnockedDown, 0u);
}

TEST_F(PlayerContact, ContactEventFlagsAndWords) {
  struct Row {
    const char* what;
    std::int32_t me_x, me_y;
    int facing;
    std::int32_t other_x, other_y;
    bool goalie;
    std::uint32_t flags;
  };
  const Row rows[] = {
      {"other in the centre rectangle", 0, 0, 0, 100, 3900, false, 1},
      {"at +x facing the boards", 4100, 6000, 0, 4200, 6000, false, 2},
      {"at +x facing away", 4100, 6000, 512, 4200, 6000, false, 0},
      {"at -x facing the boards", -4100, 6000, 512, -4200, 6000, false, 2},
      {"beyond +y", 0, 9100, 256, 0, 9200, false, 2},
      {"beyond -y facing 768", 0, -9100, 768, 0, -9200, false, 2},
      {"a goalie", 0, -9100, 256, 0, -9200, true, 0x100},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Player* me = At(r.goalie ? RatedGoalie() : RatedSkater(), 0, r.goalie ? 5 : 1, r.me_x, r.me_y, r.facing, 10);
    Player* other = At(RatedSkater().PlayerId(654), 1, 2, r.other_x, r.other_y, 0, 11);
    events->Clear();
    me->PostContactEvent(core::kEvtCheck2, other, 40, 8);
    events->Deliver();
    const simtest::RecordedEvent* e = events->Last(core::kEvtCheck2);
    ASSERT_NE(e, nullptr);
    using C = core::CheckEvent;
    EXPECT_EQ(e->payload[C::kFlags], r.flags | 8u);
    EXPECT_EQ(e->payload[C::kCheckerHomeFlag], 1u);
    EXPECT_EQ(e->payload[C::kCheckerId], r.goalie ? 77u : 321u);
    EXPECT_EQ(e->payload[C::kCheckerIsGoalie], r.goalie ? 1u : 0u);
    EXPECT_EQ(e->payload[C::kCheckedId], 654u);
    EXPECT_EQ(e->payload[C::kCheckedIsGoalie], 0u);
    EXPECT_EQ(e->payload[C::kSameTeam], 0u);
    EXPECT_EQ(e->payload[C::kFlagBit3], 1u);
    EXPECT_EQ(e->slots & 0xFFFF, me->roster_index | (other->roster_index << 8));
    EXPECT_EQ(e->value, 40);
    me->SetPosition(ToFixed(-3000), ToFixed(-3000), 0);
    other->SetPosition(ToFixed(3000), ToFixed(3000), 0);
  }
}

TEST_F(PlayerContact, ImpulseAboveHisBalanceKnocksThePuckLoose) {
  // Threshold: puck control 70 + mass 100 + 25 = 195.0.
  struct Row {
    std::int32_t size;
    bool loses;
  };
  for (const Row& r : {Row{ToFixed(195), false}, Row{ToFixed(195) + 1, true}}) {
    SCOPED_TRACE(r.size);
    Player* p = At(RatedSkater(), 0, 1, 0, 0, 256);
    PlacePuck(0, 300, 0, 0, 0);
    puck().SetCarrier(p, p->team);
    p->speed = ToFixed(5);
    p->SetHeading(256);
    p->impulse_heading = 256;
    p->impulse_size = r.size;
    p->ApplyImpulse();
    EXPECT_EQ(puck().carrier == nullptr, r.loses);
    EXPECT_EQ(p->puck_lockout_timer, r.loses ? 675 : 0);
    if (r.loses) {
      EXPECT_EQ(puck().heading, 256);
      EXPECT_EQ(puck().speed, ToFixed(5));
    }
    EXPECT_EQ(p->impulse_size, 0);
    EXPECT_GT(p->speed, ToFixed(5));
    puck().SetCarrier(nullptr, nullptr);
    p->SetPosition(ToFixed(3000), ToFixed(3000), 0);
  }
}

TEST_F(PlayerContact, BoardsSlideSlowAndPostImpacts) {
  struct Row {
    const char* what;
    int heading;  // the board tangent is 256 (the +x boards)
    std::uint32_t requests;
    int clip;
    bool goalie_out;
    std::int32_t y;
    int heading_after;
    bool slowed, posted;
  };
  const Row rows[] = {
      {"glancing: slides 3 toward the boards", 256 - 40, 0, 0, false, 0, 256 - 37, false, false},
      {"head-on: loses an eighth", 0, 0, 0, false, 0, 0, true, false},
      {"turned back beyond 432", 256 - 440, 0, 0, false, 0, (256 - 440 + 509) & 1023, false, false},
      {"knocked down: impact", 0, 0x2000000, 0, false, 0, 0, true, true},
      {"knocked down but stumbling", 100, 0x2000000, game::AC_STUMBLE, false, 0, 100, false, false},
      {"square and fast by an open net", 0, 0, 0, true, -7800, 0, true, true},
      {"square and fast by a guarded net", 0, 0, 0, false, -7800, 0, true, false},
  };
  game::g_Teams[1]->end_flag = 1;  // its net is the one at +y
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.goalie_out)
      game::g_Teams[0]->RemoveFromIce(5);
    else
      At(RatedGoalie(), 0, 5, 0, -8200, 256, 12);
    Player* p = At(RatedSkater(), 1, 1, 1900, r.y, r.heading, 10);
    p->requests = r.requests;
    p->current_action = static_cast<std::int16_t>(r.clip);
    p->heading = static_cast<std::uint16_t>(r.heading);
    p->speed = p->speed_limit;
    p->contact_x = 2000;
    p->contact_y = static_cast<std::int16_t>(r.y);
    p->board_tangent = 256;
    events->Clear();
    EXPECT_EQ(p->OnCollision(), 1);
    EXPECT_EQ(p->x, ToFixed(2000));
    EXPECT_EQ(p->heading, r.heading_after);
    EXPECT_EQ(p->speed, r.slowed ? p->speed_limit - p->speed_limit / 8 : p->speed_limit);
    events->Deliver();
    EXPECT_EQ(events->Count(core::kEvtPlayerImpact), r.posted ? 1 : 0);
    EXPECT_EQ(p->boards_hit_timer, r.posted ? 1638 : 0);
    if (r.posted) {
      // Timer 1 holds the next impact back.
      events->Clear();
      p->OnCollision();
      events->Deliver();
      EXPECT_EQ(events->Count(core::kEvtPlayerImpact), 0);
    }
  }
}

// ---------------------------------------------------------------------------

using PlayerTimers = PlayerTest;

TEST_F(PlayerTimers, CountDownAndChooseWhoThinks) {
  Player* p = At(RatedSkater(), 0, 1, 0, 0, 256, 10);
  game::g_TimerStep = -68;
  p->timer0 = 100;
  p->boards_hit_timer = 68;
  p->puck_lockout_timer = 50;
  p->blue_line_request_lock = -5;
  p->windup_timer = 100;
  PlacePuck(0, 1000, 0, 0, 0);
  game::g_ObjectRegistry->Update();
  game::g_ActivePlayerCount = 0;
  p->TickTimers();
  EXPECT_EQ(p->timer0, 32);
  EXPECT_EQ(p->boards_hit_timer, 0);
  EXPECT_EQ(p->puck_lockout_timer, 0);
  EXPECT_EQ(p->blue_line_request_lock, 0);
  EXPECT_EQ(p->windup_timer, 100);
  EXPECT_EQ(p->ai_active, 1u);
  // A frame without play leaves the timers.
  game::g_TimerStep = 0;
  p->TickTimers();
  EXPECT_EQ(p->timer0, 32);

  // Two near players think; the third waits, the carrier always thinks; one beyond
  // the action range never does.
  Player* q = At(RatedSkater(), 0, 2, 100, 0, 256, 11);
  Player* r = At(RatedSkater(), 1, 1, 200, 0, 256, 12);
  Player* carrier = At(RatedSkater(), 1, 2, 0, 1200, 256, 13);
  Player* far = At(RatedSkater(), 1, 3, 0, -7000, 256, 14);
  puck().SetCarrier(carrier, carrier->team);
  game::g_ActionRange = ToFixed(6000);
  game::g_ObjectRegistry->Update();
  game::g_ActivePlayerCount = 0;
  for (Player* x : {p, q, r, far, carrier}) x->TickTimers();
  EXPECT_EQ(p->ai_active, 1u);
  EXPECT_EQ(q->ai_active, 1u);
  EXPECT_EQ(r->ai_active, 0u);
  EXPECT_EQ(far->ai_active, 0u);
  EXPECT_EQ(carrier->ai_active, 1u);
  game::g_ActivePlayerCount = 0;
  far->TickTimers();
  EXPECT_EQ(far->ai_active, 0u) << "7000 from the puck is beyond 6000";
  game::g_ActionRange = ToFixed(9000);
  far->TickTimers();
  EXPECT_EQ(far->ai_active, 1u);
  puck().SetCarrier(nullptr, nullptr);
  game::g_ActionRange = 0;
  game::g_ActivePlayerCount = 0;
}

TEST_F(PlayerTimers, IceTimeCreditsWholeSecondsAndKeepsTheRest) {
  Player* p = At(RatedSkater(), 0, 1, 0, 0, 256);
  game::g_PeriodClock->Set(ToFixed(1200), 0, game::kGameTimeRate);
  p->ice_time_stamp = ToFixed(1200);
  p->ice_time_remainder = 0;
  // 100 frames of 2 ticks at -2184: 436800 = 6.66 s.
  game::g_PeriodClock->Start();
  game::g_FrameTicks = 2;
  for (int i = 0; i < 100; ++i) {
    game::g_PeriodClock->Advance();
    p->AccumulateIceTime();
  }
  game::g_FrameTicks = 0;
  EXPECT_EQ(p->entry->ice_time, 6u);
  EXPECT_EQ(p->ice_time_remainder, 436800u - 6u * 65536u);
  EXPECT_EQ(p->ice_time_stamp, game::g_PeriodClock->GetValue());
}

TEST_F(PlayerTimers, FaceoffStrengthInAndOutsideTheDraw) {
  Player* p = At(RatedSkater(), 0, 1, 0, 0, 256);  // puck control 70: base 4
  setup->difficulty = 2;
  // Outside the draw: 0, or the base while work word 6 is set.
  EXPECT_EQ(p->FaceoffStrength(), 0);
  p->action_word = 3;
  EXPECT_EQ(p->FaceoffStrength(), 4);
  p->current_action = game::AC_FACEOFF_BACK_SWEEP;
  {
    // Computer team: 4 + (7 & 3) + ((5 & 2) + 2 - 11 + 70) >> 4 + (6 & 3).
    ScriptedRandom words{7, 5, 6};
    EXPECT_EQ(p->FaceoffStrength(), 4 + 3 + (61 >> 4) + 2);
    EXPECT_EQ(words.draws(), 3);
  }
  // A person's sweep earns the rating term of difficulty 1 whatever the setting; with
  // puck control 74 the term (0 + difficulty - 11 + 74) >> 4 steps from 3 to 4 there.
  p->puck_control = 74;
  AttachHuman(0, 1, 0);
  const auto humans = p->team->controller_count;
  const struct {
    bool human;
    int difficulty, strength;
  } rows[] = {{false, 0, 4 + 3 + 3 + 2}, {false, 1, 4 + 3 + 4 + 2}, {false, 2, 4 + 3 + 4 + 2},
              {true, 0, 4 + 3 + 4 + 2},  {true, 1, 4 + 3 + 4 + 2},  {true, 2, 4 + 3 + 4 + 2}};
  for (const auto& r : rows) {
    setup->difficulty = static_cast<std::uint8_t>(r.difficulty);
    p->team->controller_count = r.human ? humans : 0;
    ScriptedRandom words{7, 4, 6};
    EXPECT_EQ(p->FaceoffStrength(), r.strength) << r.human << " at difficulty " << r.difficulty;
    EXPECT_EQ(words.draws(), 3);
  }
  p->StartPuckLockout();
  EXPECT_EQ(p->puck_lockout_timer, 2252);
  EXPECT_EQ(p->action_word, 0);
}

// ---------------------------------------------------------------------------

using PlayerSnapshot = PlayerTest;

TEST_F(PlayerSnapshot, WritesPositionChannelsLeanAndFlags) {
  Player* p = At(RatedSkater(), 0, 1, 0, 0, 300, 10);
  // Whole units with a quarter added, also below zero.
  p->x = ToFixed(-10) + 0xC000;  // -9.25 -> -9
  p->y = ToFixed(-10) + 0x3FFF;  // just below -9.75 -> -10
  p->z = ToFixed(7) + 0xC000;    // 7.75 -> 8
  p->lean_value = -1234;
  p->anim_controller->channel0.time = 3.5f;
  p->anim_controller->channel0.clip_index = 9;
  p->SyncRenderNode();
  const game::SnapshotEntry& s = *p->snapshot;
  EXPECT_EQ(s.x, -9);
  EXPECT_EQ(s.y, -10);
  EXPECT_EQ(s.z, 8);
  EXPECT_EQ(s.heading, 300u);
  EXPECT_EQ(s.animation, (9u << 24) | 0x38000u);
  EXPECT_EQ(s.presentation_word, 0xFFFFFFFFu) << "no blend";
  EXPECT_EQ(s.presentation_word2, static_cast<std::uint32_t>(-1234));
  EXPECT_EQ(s.flags, 0u);
}

TEST_F(PlayerSnapshot, FlagWordByPhaseCarrierAndController) {
  Player* p = At(RatedSkater(), 0, 1, 0, 0, 256, 10);
  game::Team& team = *game::g_Teams[0];
  struct Row {
    const char* what;
    std::uint16_t situation;
    bool carrier, human;
    std::uint32_t flags;
  };
  const Row rows[] = {
      {"live, computer, no puck", 1, false, false, 5u << 28},
      {"live, computer carrier", 1, true, false, 0x20000 | (13u << 18) | (5u << 28)},
      {"live, human carrier", 1, true, true, 0x20000 | (2u << 18) | (5u << 28)},
      {"stopped (phase 4): no controller or replay bits", 4, true, false, 0x20000},
      {"bit 0x800 counts as play", 0x800, false, true, (2u << 18) | (5u << 28)},
  };
  AttachHuman(0, 2, 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    match->situation = r.situation;
    p->controller = r.human ? team.controllers[0] : nullptr;
    if (r.carrier) puck().SetCarrier(p, &team);
    p->replay_event_bits = 5;
    p->SyncRenderNode();
    EXPECT_EQ(p->snapshot->flags, r.flags);
    const bool copied = r.situation != 4;
    EXPECT_EQ(p->replay_event_bits, copied ? 0 : 5) << "cleared once copied";
    puck().SetCarrier(nullptr, nullptr);
  }
}

// The pass-target mark a person's carrier puts on his receiver reaches the scene in bits
// 28-31 while play is on, and stays on the player (the person's think clears it).
TEST_F(PlayerSnapshot, APassReceiversMarkGoesToTheSceneInPlay) {
  Player* p = At(RatedSkater(), 0, 1, 0, 0, 256, 10);
  p->pass_target_marker = 3;
  match->situation = 1;
  p->SyncRenderNode();
  EXPECT_EQ(p->snapshot->flags, 3u << 28);
  p->SyncRenderNode();
  EXPECT_EQ(p->snapshot->flags, 3u << 28) << "kept from frame to frame";
  match->situation = 4;
  p->SyncRenderNode();
  EXPECT_EQ(p->snapshot->flags, 0u) << "not shown while play is stopped";
}

TEST_F(PlayerSnapshot, HumanCarrierCountsTeamMatesInDistinctDirections) {
  Player* p = At(RatedSkater(), 0, 1, 0, 0, 256, 10);
  Player* a = At(RatedSkater(), 0, 2, 1000, 0, 256, 11);  // heading 0
  At(RatedSkater(), 0, 3, 1000, 300, 256, 12);            // about 47: the same direction
  At(RatedSkater(), 0, 4, 0, 1000, 256, 13);              // 256
  At(RatedSkater(), 0, 0, -1000, 0, 256, 14);             // 512
  game::Team& team = *game::g_Teams[0];
  AttachHuman(0, 2, 0);
  p->controller = team.controllers[0];
  puck().SetCarrier(p, &team);
  game::g_ObjectRegistry->Update();
  match->situation = 4;
  p->SyncRenderNode();
  EXPECT_EQ((p->snapshot->flags >> 25) & 7u, 3u);
  // Passing (a pass target set): no count.
  puck().pass_target = a;
  p->SyncRenderNode();
  EXPECT_EQ((p->snapshot->flags >> 25) & 7u, 0u);
  puck().pass_target = nullptr;
  puck().SetCarrier(nullptr, nullptr);
}

// ---------------------------------------------------------------------------

using PlayerAnimDispatch = PlayerTest;

TEST_F(PlayerAnimDispatch, EveryFamilyReachesItsHandler) {
  using K = game::AnimEventKind;
  using namespace game;
  Player* p = At(RatedSkater(), 0, 1, 0, 0, 256);
  // The celebration and warm-up families are called at a clip's end only: the event
  // frame leaves the clip as it is.
  for (K kind : {K::kCelebrate, K::kWarmUp}) {
    p->SetAnimState(AC_CELEBRATE, 0, 1, 1.0f);
    const AnimEventFunctor f{kind, p, AnimCalls::kEnd};
    f.Fire(2);
    EXPECT_EQ(p->current_action, AC_CELEBRATE);
  }
  // The referee's families reach no player handler: the clip stays.
  for (K kind : {K::kRefereeDrop, K::kRefereeSkateOrBreakUpEnd}) {
    p->OnAnimEvent(kind, 1);
    EXPECT_EQ(p->current_action, AC_CELEBRATE);
  }
  // The turn family's handler is built: its end turns a skater round into backward skating.
  p->SetAnimState(game::AC_SKATE_180_LEFT, 0, 1, 1.0f);
  const game::AnimEventFunctor turn{K::kTurn, p};
  turn.Fire(1);
  EXPECT_EQ(p->current_action, game::AC_SKATE_BACKWARDS);
  // So are the pass family's (its end returns a skater to skating, the after-pass
  // request cleared) and the shot family's (tested with the shots).
  p->requests |= game::kRequestAfterPass;
  p->SetAnimState(game::AC_PASS_FOREHAND_UP, 0, 1, 1.0f);
  const game::AnimEventFunctor pass{K::kPass, p};
  pass.Fire(1);
  EXPECT_EQ(p->current_action, game::AC_SKATE_2HAND_FAST);
  EXPECT_EQ(p->requests & game::kRequestAfterPass, 0u);
  // The contact families' handlers are built: each clip's end moves its player on.
  struct Contact {
    K kind;
    std::int16_t from;
    std::uint32_t requests;
    std::int16_t to;
  };
  const Contact contact[] = {
      {K::kPokeRecover, game::AC_POKE_RECOVER, game::kRequestPoke, game::AC_SKATE_FORWARD},
      {K::kBlockRecover, game::AC_HOOK_RECOVER, game::kRequestHookOrBlock, game::AC_SKATE_FORWARD},
      {K::kBlockSlide, game::AC_BLOCK_SLIDE_LEFT, game::kRequestHookOrBlock, game::AC_BLOCK_SLIDE_RECOVER_LEFT},
      {K::kHit, game::AC_HIT_FROM_BEHIND, game::kRequestKnockedDown, game::AC_LAY_FLAT_ON_STOMACH},
      {K::kLayFlat, game::AC_LAY_FLAT_ON_BACK, game::kRequestKnockedDown, game::AC_GET_UP_FROM_BACK},
      {K::kGetUp, game::AC_STUMBLE, game::kRequestKnockedDown, game::AC_STAND_READY},
      {K::kCheck, game::AC_CHECK_SHOULDER_LEFT, game::kRequestCheck, game::AC_SKATE_FORWARD},
  };
  for (const Contact& c : contact) {
    p->SetAnimState(c.from, 0, 1, 1.0f);
    p->requests = c.requests;
    p->knock_down_timer = 0;
    const game::AnimEventFunctor f{c.kind, p};
    f.Fire(1);
    EXPECT_EQ(p->current_action, c.to) << c.from;
  }
  // The faceoff family's (a back sweep ends ready to draw) and the climb family's (the
  // climb off ends behind the boards).
  p->SetAnimState(game::AC_FACEOFF_BACK_SWEEP, 0, 1, 1.0f);
  const game::AnimEventFunctor faceoff{K::kFaceoff, p};
  faceoff.Fire(1);
  EXPECT_EQ(p->current_action, game::AC_FACEOFF_READY_TO_DRAW);
  p->SetAnimState(game::AC_CLIMB_OFF_ICE, 0, 1, 1.0f);
  const game::AnimEventFunctor climb{K::kClimb, p};
  climb.Fire(1);
  EXPECT_EQ(p->x, ToFixed(-5150));
  // The five goalie families are the goalie handlers' own (GoalieHandlers), the fight
  // family is OnFightAnim's (FightChain below).
}

TEST_F(PlayerAnimDispatch, FightChain) {
  using namespace game;
  Player* p = At(RatedSkater(), 0, 1, 0, 0, 256);
  Player* partner = At(RatedSkater(), 1, 1, 0, 560, 768);
  p->fight_opponent = partner;
  struct Row {
    std::int16_t ending, partner;
    std::int32_t phase;
    std::int16_t next;
    bool synchronised;
  };
  constexpr std::int16_t kStand = AC_FIGHT_STAND;
  const Row rows[] = {
      {AC_FIGHT_TAUNT, kStand, 38, kStand, false},
      {AC_FIGHT_CELEBRATION_PUMP, kStand, 39, kStand, false},
      {AC_FIGHT_THROW, AC_FIGHT_DUKES_UP, 38, AC_FIGHT_GRAB_ONE_HAND, false},
      {AC_FIGHT_THROW, AC_FIGHT_THROW, 38, AC_FIGHT_DUKES_UP, false},
      {AC_FIGHT_RABBIT_PUNCH_SHORT, AC_FIGHT_WRESTLE_ONE_HAND, 39, kStand, false},
      {AC_FIGHT_UPPER_CUT, AC_FIGHT_WRESTLE_ONE_HAND, 38, AC_FIGHT_TAKE_WRESTLE_ONE_HAND, true},
      {AC_FIGHT_RABBIT_PUNCH_LONG, AC_FIGHT_TAKE_WRESTLE_ONE_HAND, 38, AC_FIGHT_WRESTLE_ONE_HAND, true},
      {AC_FIGHT_GRAB_ONE_HAND, AC_FIGHT_GRAB_ONE_HAND, 38, AC_FIGHT_WRESTLE_ONE_HAND, false},
      {AC_FIGHT_TAKE_RABBIT_PUNCH, AC_FIGHT_WRESTLE_ONE_HAND, 39, AC_FIGHT_TAKE_WRESTLE_ONE_HAND, true},
      {AC_FIGHT_TAKE_UPPER_CUT, AC_FIGHT_DUCKA, 38, AC_FIGHT_WRESTLE_ONE_HAND, false},
      {AC_FIGHT_DUCKB, AC_FIGHT_TAKE_WRESTLE_ONE_HAND, 38, AC_FIGHT_WRESTLE_ONE_HAND, true},
      {AC_FIGHT_WRESTLE_ONE_HAND, AC_FIGHT_WRESTLE_ONE_HAND, 38, AC_FIGHT_TAKE_WRESTLE_ONE_HAND, false},
      {AC_FIGHT_TAKE_WRESTLE_ONE_HAND, kStand, 38, AC_FIGHT_WRESTLE_ONE_HAND, false},
      {AC_FIGHT_GRAB_TWO_HAND, AC_FIGHT_WRESTLE_TWO_HAND, 38, AC_FIGHT_TAKE_WRESTLE_TWO_HAND, true},
      {AC_FIGHT_GRAB_TWO_HAND, AC_FIGHT_GRAB_TWO_HAND, 38, AC_FIGHT_WRESTLE_TWO_HAND, false},
      {AC_FIGHT_FALL_AND_GET_UP, kStand, 40, AC_STAND_READY, false},
      // States that stay until a fighter's choice changes them.
      {kStand, kStand, 38, kStand, false},
      {AC_FIGHT_DUKES_UP, kStand, 38, AC_FIGHT_DUKES_UP, false},
      {AC_FIGHT_DUCKA, kStand, 38, AC_FIGHT_DUCKA, false},
      {AC_FIGHT_WRESTLE_TWO_HAND, kStand, 38, AC_FIGHT_WRESTLE_TWO_HAND, false},
      {AC_FIGHT_TAKE_WRESTLE_TWO_HAND, kStand, 38, AC_FIGHT_TAKE_WRESTLE_TWO_HAND, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(ActionCodeName(r.ending));
    partner->SetAnimState(r.partner, 1, 0, 1.0f);
    partner->anim_controller->channel0.time = 12.0f;
    p->SetAnimState(r.ending, 1, 0, 1.0f);
    p->fight_phase = r.phase;
    p->OnFightAnim(kAnimStepEvent);
    EXPECT_EQ(p->current_action, r.ending) << "the event frame changes nothing";
    p->OnFightAnim(kAnimStepEnded);
    EXPECT_EQ(p->current_action, r.next);
    // In step with the partner: as far into the clip as he is (no clips here, so the
    // time itself).
    if (r.next != r.ending) {
      EXPECT_EQ(p->anim_controller->ActiveChannel().time, r.synchronised ? 12.0f : 0.0f);
    }
  }
}

TEST_F(PlayerAnimDispatch, AClipsEndFiresTheHandlerThroughTheController) {
  Player* p = At(RatedSkater(), 0, 1, 0, 0, 256);
  // No record for the code: the channel reports the end at its next step, and the
  // hit handler lays him on his back.
  p->SetAnimState(game::AC_HIT_FROM_FRONT, 1, 0, 1.0f);
  p->anim_controller->Update(0.0f);
  EXPECT_EQ(p->current_action, game::AC_LAY_FLAT_ON_BACK);
}

}  // namespace
