// The info boxes on an overlay manager with a fake clock and empty pages (every request
// is recorded), a scripted game situation and random numbers, and a recording canvas:
// the events and box ids to pages, the score box's messages by the situation, the
// line-coach views' messages, the saved box after the pause menu, and the kept handles.
// Also the overlay language table of a match.
#include "present/info_boxes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/language_tables.h"
#include "core/startup_options.h"
#include "gui/support/recording_canvas.h"
#include "overlay_english.h"
#include "present/overlay_language.h"
#include "present/overlay_text_sources.h"
#include "render/draw_list.h"
#include "support/data_root.h"
#include "support/scratch_dir.h"

namespace {

using present::InfoBoxes;
using present::OverlayManager;

constexpr float kSecond = OverlayManager::kOneSecond;

std::int32_t g_clock = 30000 << 16;
std::int32_t FakeClock() { return g_clock; }
std::unique_ptr<render::DrawListNode> EmptyPage(int, const present::OverlayData&) {
  render::DrawListBuilder builder;
  return builder.Detach();
}

present::GameSituation g_situation;
present::GameSituation FakeSituation() { return g_situation; }
std::deque<std::uint32_t> g_random;
std::vector<std::uint32_t> g_random_ranges;
std::uint32_t ScriptedRandom(std::uint32_t n) {
  g_random_ranges.push_back(n);
  const std::uint32_t r = g_random.empty() ? 0 : g_random.front();
  if (!g_random.empty()) g_random.pop_front();
  return r;
}
std::uint16_t g_commentary_box = 0;
std::uint16_t CommentaryBox() { return g_commentary_box; }
int g_pause_opened = 0;
void OpenPauseMenu() { ++g_pause_opened; }
void FakeFatigue(int side, std::array<std::uint16_t, 12>& out) {
  for (int i = 0; i < 12; ++i) out[i] = static_cast<std::uint16_t>(side * 0x1000 + i * 0x100);
}

// One request as the manager saw it: page, delay and time in seconds, and its data.
struct Request {
  int page;
  float delay, time;
  bool event;        // an event record (else a number)
  std::int32_t data;  // the record's box id (param4) or the number
  bool operator==(const Request&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Request& r) {
  return o << "{page " << r.page << " delay " << r.delay << " time " << r.time << (r.event ? " event " : " number ")
           << r.data << "}";
}

int RecordPosted(void* out, core::GameEvent* e) {
  static_cast<std::vector<std::pair<std::uint32_t, std::uint16_t>>*>(out)->emplace_back(e->type, e->param4);
  return 0;
}

class InfoBoxesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(english_.Load());
    saved_setup_ = core::g_GameSetup;
    core::g_GameSetup = &setup_;
    saved_overlays_ = core::GetStartupOption(0, core::kOptOverlays);
    core::SetStartupOption(0, core::kOptOverlays, 1);
    saved_pick_ = InfoBoxes::first_period_pick_done;
    InfoBoxes::first_period_pick_done = false;
    saved_canvas_ = present::OverlayPanels::canvas();
    present::OverlayPanels::SetCanvas(&canvas_);
    g_clock = 30000 << 16;
    g_situation = {};
    g_situation.power_play_left = 0;
    g_random.clear();
    g_random_ranges.clear();
    g_commentary_box = 0;
    g_pause_opened = 0;
    manager_.SetRequestObserver(&InfoBoxesTest::Observe, this);
    present::InfoBoxHooks hooks;
    hooks.situation = &FakeSituation;
    hooks.line_fatigue = &FakeFatigue;
    hooks.random_range = &ScriptedRandom;
    hooks.commentary_box = &CommentaryBox;
    hooks.open_pause_menu = &OpenPauseMenu;
    hooks.bus = &bus_;
    boxes_ = std::make_unique<InfoBoxes>(&manager_, hooks);
    boxes_->Init();
  }
  void TearDown() override {
    boxes_.reset();
    present::OverlayPanels::ResetQueue();
    present::OverlayPanels::SetCanvas(saved_canvas_);
    InfoBoxes::first_period_pick_done = saved_pick_;
    core::SetStartupOption(0, core::kOptOverlays, saved_overlays_);
    core::g_GameSetup = saved_setup_;
  }

  static void Observe(void* self, const present::OverlayRequest& r, const present::OverlayData& d) {
    static_cast<InfoBoxesTest*>(self)->requests_.push_back(
        Request{r.page_number, r.start_delay / kSecond, r.display_time / kSecond, d.event != nullptr,
                d.event ? static_cast<std::int32_t>(d.event->param4) : d.number});
  }
  std::vector<Request> Take() {
    std::vector<Request> out;
    out.swap(requests_);
    return out;
  }
  // An event through the listener's body; fill sets its fields.
  template <typename Fill>
  void Send(std::uint32_t type, Fill fill) {
    core::GameEvent e;
    e.type = type;
    fill(e);
    boxes_->OnEvent(e);
  }
  void Send(std::uint32_t type) {
    Send(type, [](core::GameEvent&) {});
  }
  void ShowBox(int id, std::uint8_t second = 255, std::uint8_t third = 255, std::int32_t seconds = 0) {
    Send(present::kEvtShowInfoBox, [&](core::GameEvent& e) {
      e.param4 = static_cast<std::uint16_t>(id);
      e.slots[1] = second;
      e.slots[2] = third;
      e.game_time = seconds;
    });
  }
  // The frames of running clock that make the given seconds.
  void RunSeconds(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 30.0f + 0.5f); ++i) {
      g_clock -= 65536 / 30;
      manager_.Run(nullptr);
    }
  }
  int BoxKind() const { return boxes_->score_box()->kind(); }
  std::string Message() const { return boxes_->message().message; }

  gui_test::RecordingCanvas canvas_;
  core::EvtMan bus_;
  OverlayManager manager_{&FakeClock, &EmptyPage};
  std::unique_ptr<InfoBoxes> boxes_;
  std::vector<Request> requests_;
  core::GameSetup setup_;

 private:
  present_test::ScopedOverlayEnglish english_;
  core::GameSetup* saved_setup_ = nullptr;
  std::int32_t saved_overlays_ = 1;
  bool saved_pick_ = false;
  render::Canvas2D* saved_canvas_ = nullptr;
};

TEST_F(InfoBoxesTest, EventsRequestTheirPagesAndScoreBoxMessages) {
  ShowBox(101);  // the box comes up: later messages show
  Take();
  struct Row {
    std::uint32_t type;
    std::vector<Request> pages;
    int kind;  // the score box's message kind afterwards
  };
  const Row rows[] = {
      {core::kEvtPenaltyAssessed, {}, 107},
      {core::kEvtOffside, {}, 108},
      {core::kEvtTwoLinePass, {}, 109},
      {core::kEvtIcing, {}, 110},
      {core::kEvtPenaltyShotAwarded, {{62, 15, 9, true, 0}}, 114},
      {core::kEvtFaceoffSet, {}, 101},
      {core::kEvtPlayResumes, {}, 101},  // not the info boxes' event: nothing changes
  };
  for (const Row& row : rows) {
    Send(row.type);
    EXPECT_EQ(Take(), row.pages) << "event " << row.type;
    EXPECT_EQ(BoxKind(), row.kind) << "event " << row.type;
  }
  EXPECT_EQ(Message(), "");
  Send(core::kEvtIcing);
  EXPECT_EQ(Message(), "Icing");
}

TEST_F(InfoBoxesTest, TheShotRadarShowsOnceUntilItsPageEnds) {
  std::uint32_t payload[15] = {};
  auto shot = [&](std::uint32_t speed) {
    payload[7] = speed;
    Send(core::kEvtSlapShot, [&](core::GameEvent& e) { e.payload = payload; });
  };
  shot(75);  // not above 75
  EXPECT_TRUE(Take().empty());
  shot(92);
  EXPECT_EQ(Take(), (std::vector<Request>{{71, 1, 5, false, 92}}));
  shot(99);  // its page has not ended
  EXPECT_TRUE(Take().empty());
  RunSeconds(6.2f);
  EXPECT_TRUE(boxes_->page71_allowed());
  setup_.shot_radar = 0;
  shot(99);
  setup_.shot_radar = 1;
  setup_.game_kind = core::kGameKindDemo;
  shot(99);
  EXPECT_TRUE(Take().empty());
}

TEST_F(InfoBoxesTest, EveryBoxIdRequestsItsPage) {
  struct Row {
    int id, period, page;  // page -1: nothing requested
  };
  const Row rows[] = {
      {201, 1, 10},   {502, 1, 14},   {503, 1, 15},   {504, 1, 16},   {504, 2, 17},   {504, 3, 18},  {504, 4, 19},
      {504, 5, 19},   {505, 1, -1},   {505, 2, 20},   {505, 3, 21},   {505, 4, 22},   {505, 6, 22},  {506, 1, 23},
      {509, 1, 26},   {513, 1, 27},   {514, 1, 28},   {519, 1, 29},   {520, 1, 30},   {527, 1, 32},  {534, 1, 33},
      {601, 1, 40},   {604, 1, 34},   {608, 1, 38},   {611, 1, 39},   {617, 1, 45},   {619, 1, 46},  {620, 1, 47},
      {622, 1, 48},   {623, 1, 49},   {701, 1, 50},   {704, 1, 51},   {705, 1, 52},   {707, 1, 53},  {710, 1, 56},
      {901, 1, 61},   {902, 1, 62},   {1001, 1, 63},  {1301, 1, 64},  {1305, 1, 65},  {1401, 1, 66}, {1701, 1, 67},
      {1703, 1, 69},  {1704, 1, 75},  {510, 1, -1},   {602, 1, -1},   {999, 1, -1},
  };
  for (const Row& row : rows) {
    g_situation.period = row.period;
    ShowBox(row.id, 255, 255, 4);
    const std::vector<Request> got = Take();
    if (row.page < 0) {
      EXPECT_TRUE(got.empty()) << "box " << row.id;
    } else {
      // The display time is the event's (4 s), the event carries its box id.
      EXPECT_EQ(got, (std::vector<Request>{{row.page, 0, 4, true, row.id}})) << "box " << row.id;
    }
    // Every box is saved, even one that shows nothing.
    EXPECT_EQ(boxes_->saved_id(), row.id);
  }
  setup_.game_kind = core::kGameKindPlayoffs;
  ShowBox(201);  // a league game's title page, shown for 3 s without a time
  EXPECT_EQ(Take(), (std::vector<Request>{{11, 0, 3, true, 201}}));
}

TEST_F(InfoBoxesTest, AGoalShowsItsCaptionThenTheAssistsByPlayerBytes) {
  struct Row {
    std::uint8_t second, third;
    int assists;
  };
  for (const Row& row : {Row{255, 255, 58}, Row{7, 255, 59}, Row{7, 9, 60}, Row{255, 9, 58}}) {
    ShowBox(801, row.second, row.third, 5);
    EXPECT_EQ(Take(), (std::vector<Request>{{57, 0, 5, true, 801}, {row.assists, 5, 5, true, 801}}));
  }
}

TEST_F(InfoBoxesTest, TheFirstPeriodsStagePickEndsOnItsFirstZero) {
  g_situation.period = 1;
  g_random = {1, 0, 5};
  ShowBox(301);
  ShowBox(301);  // 0: the pick is done
  ShowBox(301);  // from now on one of fourteen
  EXPECT_EQ(g_random_ranges, (std::vector<std::uint32_t>{2, 2, 14}));
  EXPECT_EQ(Take(), (std::vector<Request>{{70, 0, 3, false, 1}, {70, 0, 3, false, 0}, {70, 0, 3, false, 5}}));
  EXPECT_TRUE(InfoBoxes::first_period_pick_done);
  // A new match does not pick again.
  boxes_->Init();
  ShowBox(301);
  EXPECT_EQ(g_random_ranges.back(), 14u);
}

TEST_F(InfoBoxesTest, BoxesClearWhatShowsExceptBox1704) {
  ShowBox(601);
  ShowBox(1704);
  EXPECT_EQ(manager_.active_count(), 2);
  ShowBox(701);
  EXPECT_EQ(manager_.active_count(), 1);
  Send(present::kEvtHideInfoBox, [](core::GameEvent& e) { e.param4 = 701; });
  EXPECT_EQ(manager_.active_count(), 0);
  EXPECT_EQ(boxes_->saved_id(), -1);
}

TEST_F(InfoBoxesTest, GuardedBoxesWaitForTheLineCoachViews) {
  ShowBox(501, 255, 255, 10);
  EXPECT_TRUE(boxes_->kept(InfoBoxes::kKeptPage12));
  // A strip that opens removes the blocking page; the guarded boxes then request nothing.
  Send(core::kEvtLineChangeProposed, [](core::GameEvent& e) { e.team = 1; });
  EXPECT_EQ(manager_.active_count(), 0);
  EXPECT_FALSE(boxes_->kept(InfoBoxes::kKeptPage12));
  Take();
  for (int id : {201, 501, 502, 503, 1401}) ShowBox(id);
  ShowBox(601);  // not guarded
  EXPECT_EQ(Take(), (std::vector<Request>{{40, 0, 3, true, 601}}));
  Send(core::kEvtLineChangeFinished, [](core::GameEvent& e) { e.team = 1; });
  ShowBox(1401);
  EXPECT_EQ(Take(), (std::vector<Request>{{66, 0, 3, true, 1401}}));
}

TEST_F(InfoBoxesTest, Page12EndsIntoPage13WithTheFollowUpRecord) {
  ShowBox(501, 255, 255, 2);
  Take();
  RunSeconds(2.2f);
  EXPECT_EQ(Take(), (std::vector<Request>{{13, 0, 5, true, 501}}));
  EXPECT_FALSE(boxes_->kept(InfoBoxes::kKeptPage12));
  EXPECT_TRUE(boxes_->kept(InfoBoxes::kKeptPage13));
}

// A kept handle outliving its page named a slot given to a later request since.
TEST_F(InfoBoxesTest, AKeptHandleIsForgottenWhenItsPageEnds) {
  ShowBox(502, 255, 255, 1);
  const present::OverlayHandle kept = boxes_->kept(InfoBoxes::kKeptPage14);
  ASSERT_TRUE(kept);
  RunSeconds(1.2f);
  EXPECT_FALSE(boxes_->kept(InfoBoxes::kKeptPage14));
  // The same slot now holds an unrelated page (box 1704 keeps what shows).
  ShowBox(1704, 255, 255, 30);
  ASSERT_EQ(manager_.active_count(), 1);
  EXPECT_EQ(manager_.slot(kept.slot).page_number, 75);
  Send(core::kEvtStrategyProposed, [](core::GameEvent& e) { e.team = 0; });
  EXPECT_EQ(manager_.active_count(), 1);
}

// Page 72 reads no event, but its sources still read one: they get a zeroed record.
TEST_F(InfoBoxesTest, Page72ShowsUntilRemovedWithAZeroedRecord) {
  core::GameEventRecord copy;
  manager_.SetRequestObserver(
      [](void* out, const present::OverlayRequest& r, const present::OverlayData& d) {
        if (r.page_number == 72 && d.event) *static_cast<core::GameEventRecord*>(out) = *d.event;
        EXPECT_EQ(r.display_time, OverlayManager::kUntilRemoved);
        EXPECT_NE(d.event, nullptr);
      },
      &copy);
  ShowBox(1501, 7, 9, 12);
  EXPECT_EQ(copy.param4, 0);
  EXPECT_EQ(copy.slots[1], 0);
  EXPECT_EQ(copy.game_time, 0);
}

TEST_F(InfoBoxesTest, TheSituationPicksTheScoreBoxMessage) {
  ShowBox(101);
  struct Row {
    int s0, s1, manpower;
    std::int32_t left;
    bool pulled0, pulled1, pending;
    int kind;
    std::uint32_t state;  // the message's power-play state
  };
  const Row rows[] = {
      {5, 4, -1, 90 * 65536, false, false, false, 102, 9},   // side 1 one man up
      {4, 5, 1, 90 * 65536, false, false, false, 102, 5},    // side 0 one man up
      {5, 5, 0, 0, false, false, false, 106, 16},            // back to five a side: once
      {5, 5, 0, 0, false, false, false, 101, 16},            // and then the plain box
      {5, 3, -2, 60 * 65536, false, false, false, 103, 10},  // two men up
      {5, 4, -1, 65535, false, false, false, 101, 16},       // under a second left: none
      {4, 4, 0, 0, false, false, false, 104, 1},
      {3, 3, 0, 0, false, false, false, 105, 2},
      {5, 5, 0, 0, true, false, false, 106, 16},  // the advantage of row 5 ends here
      {5, 5, 0, 0, true, false, false, 113, 11},
      {5, 5, 0, 0, false, true, false, 113, 12},
      {5, 5, 0, 0, true, true, false, 113, 13},
      {5, 5, 0, 0, true, true, true, 101, 16},  // a penalty pending: no empty-net message
  };
  for (const Row& r : rows) {
    g_situation.skaters[0] = r.s0;
    g_situation.skaters[1] = r.s1;
    g_situation.manpower = r.manpower;
    g_situation.power_play_left = r.left;
    g_situation.goalie_pulled[0] = r.pulled0;
    g_situation.goalie_pulled[1] = r.pulled1;
    g_situation.penalty_pending = r.pending;
    Send(present::kEvtScoreBoxMessageDone);
    EXPECT_EQ(BoxKind(), r.kind) << r.s0 << " " << r.s1 << " " << r.manpower;
    EXPECT_EQ(boxes_->message().power_play_state, r.state) << r.kind;
  }
  // The pulled-goalie check alone (event 92) shows only a pulled goalie.
  g_situation = {};
  Send(92);
  EXPECT_EQ(BoxKind(), 101);
  g_situation.goalie_pulled[1] = true;
  Send(92);
  EXPECT_EQ(BoxKind(), 113);
  EXPECT_EQ(boxes_->pulled_goalie_rows(), 1);
}

TEST_F(InfoBoxesTest, MessagesCarryThePeriodAndTheirTexts) {
  ShowBox(101);
  const char* periods[] = {"1ST", "2ND", "3RD", "OT", "2OT", "3OT"};
  for (int p = 1; p <= 6; ++p) {
    g_situation.period = p;
    boxes_->ShowScoreBoxMessage(104, 0);
    EXPECT_STREQ(boxes_->message().period_text, periods[p - 1]);
  }
  boxes_->ShowScoreBoxMessage(103, 0);
  EXPECT_EQ(Message(), "5 on 3");
  EXPECT_EQ(boxes_->message().duration, 4u);
  EXPECT_EQ(boxes_->message().power_play_time, &present::GetPowerPlayTime);
  // 106's second line: the current power play's shots of one side (no league: 0).
  boxes_->ShowScoreBoxMessage(106, 0);
  EXPECT_EQ(Message(), "Full strength");
  EXPECT_STREQ(boxes_->message().second_line, "PP shots 0");
  // 114's marker follows the event's side bit.
  Send(core::kEvtPenaltyShotAwarded, [](core::GameEvent& e) { e.flags = 1; });
  EXPECT_EQ(boxes_->message().power_play_state, 15u);
  EXPECT_EQ(Message(), "Penalty shot");
}

// A forced kind (simrun --score-box) shows before box 101 and stays through the messages
// the match calls for and a hidden box 101; taken back, the situation picks again.
TEST_F(InfoBoxesTest, AForcedScoreBoxMessageStays) {
  boxes_->ForceScoreBoxMessage(107);
  EXPECT_TRUE(boxes_->score_box()->visible());
  EXPECT_EQ(BoxKind(), 107);
  g_situation.skaters[1] = 4;
  g_situation.manpower = -1;
  g_situation.power_play_left = 90 * 65536;
  Send(present::kEvtScoreBoxMessageDone);
  Send(core::kEvtIcing);
  EXPECT_EQ(BoxKind(), 107);
  EXPECT_EQ(Message(), "Delayed call");
  boxes_->HideBox(101);
  EXPECT_FALSE(boxes_->score_box_suppressed());
  EXPECT_EQ(BoxKind(), 107);
  boxes_->ForceScoreBoxMessage(0);
  Send(present::kEvtScoreBoxMessageDone);
  EXPECT_EQ(BoxKind(), 102);
  boxes_->ForceScoreBoxMessage(99);  // not a message kind: nothing forced
  EXPECT_EQ(boxes_->forced_score_box_kind(), 0);
}

TEST_F(InfoBoxesTest, TheScoreBoxWaitsForBox101AndAFightHidesIt) {
  Send(core::kEvtIcing);
  EXPECT_FALSE(boxes_->score_box()->visible());
  ShowBox(101);
  EXPECT_TRUE(boxes_->score_box()->visible());
  Send(core::kEvtFightersMeet, [](core::GameEvent& e) { e.slots[0] = 1; });
  EXPECT_TRUE(boxes_->score_box_suppressed());
  EXPECT_TRUE(boxes_->score_box()->retracting());
  EXPECT_EQ(boxes_->health_bars()->state(), 0u);
  Send(core::kEvtIcing);  // suppressed: the box stays on its way out
  EXPECT_TRUE(boxes_->score_box()->retracting());
  Send(core::kEvtFightEnd);
  ShowBox(101);
  EXPECT_FALSE(boxes_->score_box_suppressed());
}

// A match's flags start afresh: a stale "man advantage shown" made a spurious full-strength
// message, a stale "not suppressed" showed the box before box 101.
TEST_F(InfoBoxesTest, AMatchStartsWithTheBoxSuppressedAndNoAdvantageShown) {
  ShowBox(101);
  g_situation.manpower = 1;
  g_situation.power_play_left = 60 * 65536;
  Send(core::kEvtFaceoffSet);
  ASSERT_TRUE(boxes_->man_advantage_shown());
  boxes_->Shutdown();
  boxes_->Init();
  EXPECT_TRUE(boxes_->score_box_suppressed());
  EXPECT_FALSE(boxes_->man_advantage_shown());
  g_situation = {};
  Send(core::kEvtFaceoffSet);
  EXPECT_FALSE(boxes_->score_box()->visible());
  ShowBox(101);
  EXPECT_EQ(BoxKind(), 101);
}

TEST_F(InfoBoxesTest, StripsAndPanelsGetTheirSidesMessages) {
  auto strip = [&](std::uint32_t type, std::uint16_t side, std::uint32_t bytes) {
    Send(type, [&](core::GameEvent& e) {
      e.team = side;
      e.param6 = bytes;
    });
  };
  strip(core::kEvtLineChangeProposed, 1, 0x020304);  // layout 4, line 3, pair 2
  EXPECT_TRUE(boxes_->strip_shown(1));
  present::LineCoachStrip& s1 = boxes_->line_coach()->strip(1);
  EXPECT_FALSE(s1.hidden());
  // The side's fatigue values, the first seven, as levels (0x1000 + i * 0x100 of 0x2000).
  for (int i = 0; i < 7; ++i) EXPECT_EQ(s1.fatigue(i), present::FatigueLevel(0x1000 + i * 0x100)) << i;
  // The same side's panel is dropped while its strip shows; the other side's is not.
  strip(core::kEvtStrategyProposed, 1, 2);
  EXPECT_TRUE(boxes_->line_coach()->panel(1).hidden());
  strip(core::kEvtStrategyProposed, 0, 2);
  EXPECT_FALSE(boxes_->line_coach()->panel(0).hidden());
  EXPECT_TRUE(boxes_->panel_shown(0));
  // ... and side 0's strip while its panel shows.
  strip(core::kEvtLineChangeProposed, 0, 0);
  EXPECT_TRUE(boxes_->line_coach()->strip(0).hidden());
  // A side other than 0 or 1 is dropped, never taken as side 0.
  strip(core::kEvtStrategyFinished, 2, 0);
  EXPECT_FALSE(boxes_->line_coach()->panel(0).hidden());
  strip(core::kEvtStrategyFinished, 0, 0);
  EXPECT_TRUE(boxes_->line_coach()->panel(0).hidden());
  strip(core::kEvtLineChangeFinished, 1, 0);
  EXPECT_TRUE(s1.hidden());
  EXPECT_FALSE(boxes_->line_coach_view_shows());
  // The control draws what shows, then flushes the frame's placements.
  strip(core::kEvtLineChangeProposed, 0, 0x0100);
  canvas_.calls.clear();
  boxes_->line_coach()->Run();
  EXPECT_FALSE(canvas_.calls.empty());
}

TEST_F(InfoBoxesTest, ThePauseMenuKeepsTheSavedBoxAndItComesBack) {
  std::vector<std::pair<std::uint32_t, std::uint16_t>> posted;
  bus_.Subscribe(&RecordPosted, &posted, 10, core::kListenScoreBox);
  ShowBox(801, 255, 255, 5);
  Send(core::kEvtPause);
  EXPECT_EQ(g_pause_opened, 1);
  EXPECT_EQ(manager_.active_count(), 0);
  EXPECT_EQ(boxes_->saved_id(), 801);
  boxes_->RepostSaved();
  core::EvtMan::Process(&bus_);
  core::EvtMan::Flush(&bus_);
  EXPECT_EQ(posted, (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{present::kEvtShowInfoBox, 801}}));
  // A box below 200 is forgotten instead.
  posted.clear();
  ShowBox(101);
  boxes_->RepostSaved();
  core::EvtMan::Process(&bus_);
  core::EvtMan::Flush(&bus_);
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(boxes_->saved_id(), -1);
  // Event 196 takes the commentary's box and writes it into the event it saves.
  g_commentary_box = 704;
  Send(core::kEvtInfoBox);
  EXPECT_EQ(boxes_->saved_event().param4, 704);
  EXPECT_EQ(boxes_->saved_event().type, core::kEvtInfoBox);
  bus_.Unsubscribe(&RecordPosted);
}

TEST_F(InfoBoxesTest, WithOverlaysOffEventsOnlyBecomeCurrentAndThePauseMenuStillOpens) {
  core::SetStartupOption(0, core::kOptOverlays, 0);
  ShowBox(101);
  ShowBox(801, 255, 255, 5);
  Send(core::kEvtPause);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(g_pause_opened, 1);
  EXPECT_EQ(boxes_->saved_id(), -1);
  EXPECT_EQ(boxes_->current_event().type, core::kEvtPause);
}

// The overlay language table of a match: its file by the language byte, registered while
// the match runs, and taken out at its end while another user keeps the tables.
TEST(OverlayLanguage, LoadsTheFileOfTheLanguageAndLeavesOtherUsersTables) {
  support::ScopedDataRoot root("", GLACIER_DATA_DIR);
  core::LanguageTables::Create(1);  // another user (the pause menu)
  {
    present::OverlayLanguage language;
    ASSERT_TRUE(language.Load(2));  // "RudivozG.lan"
    EXPECT_STREQ(present::LookupOverlayString(4193026), "4 gegen 4");
    language.Unload();
    ASSERT_NE(core::LanguageTables::Get(), nullptr);
    EXPECT_STREQ(present::LookupOverlayString(4193026), core::kTranslationMissing);
  }
  core::LanguageTables::Destroy();
  EXPECT_EQ(core::LanguageTables::Get(), nullptr);
}

TEST(OverlayLanguage, AMissingFileLoadsNothing) {
  support::ScratchDir scratch;
  support::ScopedDataRoot root("", scratch.path().string());
  present::OverlayLanguage language;
  EXPECT_FALSE(language.Load(0));
  EXPECT_FALSE(language.loaded());
  EXPECT_EQ(core::LanguageTables::Get(), nullptr);
}

}  // namespace
