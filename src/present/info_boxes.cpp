/*
 * Turns match events into overlay pages, score-box messages and line-coach views. OnEvent copies
 * each delivered event into current_ and acts by its type: ShowBox maps a box id to pages,
 * ShowSituation picks a message kind, and ShowScoreBoxMessage fills message_ for the score box. On
 * each side the strip and the panel exclude each other, and while any of them shows, ShowBox holds
 * back the pages whose handles go into kept_. Init has to run before the score box, the views or
 * the health bars can draw, because it creates them and sets the manager's hooks that lead back to
 * OnPageEnded and ClearSaved.
 */
#include "present/info_boxes.h"

#include <array>
#include <cstring>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/format.h"
#include "core/game_setup.h"
#include "core/random.h"
#include "core/startup_options.h"
#include "core/task_man.h"
#include "game/game_controller.h"
#include "game/team.h"
#include "league/league.h"
#include "league/record_table.h"
#include "present/overlay_text_sources.h"
#include "present/overlay_text_subjects.h"

namespace present {

InfoBoxes* g_InfoBoxes = nullptr;
bool InfoBoxes::first_period_pick_done = false;

namespace {

constexpr float kSecond = OverlayManager::kOneSecond;
constexpr std::uint8_t kGoaliePulled = 3;

// Overlay strings of the score box's period texts (1st to 3rd, and overtime).
constexpr std::uint32_t kPeriodTexts[4] = {14169267, 8100227, 4456019, 5140};
constexpr std::uint32_t kOvertimeText = 5140;
constexpr std::uint32_t kShotsOnPowerPlay = 6917139;

// Overlay strings of the line-coach views, by side (side 0, side 1).
constexpr std::uint32_t kStripNames[2] = {15437891, 957779};
constexpr std::uint32_t kPanelTitles[2] = {16252424, 1772312};
constexpr std::uint32_t kPanelOptions[3] = {8805403, 769934, 11859700};

// A null text becomes an empty string, so a failed lookup leaves a blank field.
template <std::size_t N>
void CopyText(char (&out)[N], const char* text) {
  core::FormatString(out, "%s", text ? text : "");
}

// Byte 0 is the lowest one: with param6 = 0x020104, bytes 0, 1 and 2 are 4, 1 and 2. What each
// byte means depends on the event type, see OnStripMessage.
std::uint8_t ParamByte(const core::GameEventRecord& e, int i) { return static_cast<std::uint8_t>(e.param6 >> (8 * i)); }

// The shots of the current power play, of a league team in the game's tables.
int PowerPlayShots(int team) {
  // Without a league, its stats table or a row for the team the count is 0, so the line built for
  // kind 106 still ends in a number.
  league::League* l = OverlayLeague();
  auto* stats = l ? l->Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats) : nullptr;
  const league::TeamGameStats* s = stats ? stats->FindByTeam(team) : nullptr;
  return s ? s->Get(league::TeamGameStats::currentPowerPlayShots) : 0;
}

// The page of a box whose page follows from its id alone; -1 for the others.
int PlainBoxPage(int id) {
  struct Range {
    int first, last, page;
  };
  // Ids in a range map to consecutive pages: 613 lies in 611-617 and gives 39 + (613 - 611) = 41.
  // The ranges don't overlap, so their order has no effect on the result.
  static constexpr Range kRanges[] = {
      {506, 509, 23}, {513, 514, 27}, {519, 520, 29}, {527, 527, 32}, {534, 534, 33}, {601, 601, 40},
      {604, 608, 34}, {611, 617, 39}, {619, 620, 46}, {622, 623, 48}, {701, 701, 50}, {704, 705, 51},
      {707, 710, 53}, {901, 902, 61}, {1001, 1001, 63}, {1301, 1301, 64}, {1305, 1305, 65}, {1701, 1703, 67},
      {1704, 1704, 75},
  };
  for (const Range& r : kRanges)
    if (id >= r.first && id <= r.last) return r.page + (id - r.first);
  // IsBox reads -1 as "not a box", and ShowBox's default case then shows nothing. An id with its
  // own case in ShowBox therefore has to be listed in IsBox too.
  return -1;
}

// The kept handle a page's request is held in, or -1.
int KeptSlotOfPage(std::uint16_t page) {
  // This has to agree with the places that fill kept_: ShowBox for pages 10, 11, 12, 14, 15 and
  // 66, and OnPageEnded for page 13. Pages 10 and 11 share a handle because box 201 requests just
  // one of them.
  switch (page) {
    case 10:
    case 11: return InfoBoxes::kKeptBox201;
    case 12: return InfoBoxes::kKeptPage12;
    case 13: return InfoBoxes::kKeptPage13;
    case 14: return InfoBoxes::kKeptPage14;
    case 15: return InfoBoxes::kKeptPage15;
    case 66: return InfoBoxes::kKeptPage66;
    default: return -1;
  }
}

}  // namespace

// Its address goes into every ScoreBoxMessage, so the time can be read when it is needed instead
// of being frozen when the message is built.
std::int32_t GetPowerPlayTime() { return game::g_PowerPlayTimeLeft; }

// Reads the globals afresh on each call. A team that is missing keeps the default strength of 5,
// and without a game controller the manpower stays 0 with no penalty pending, so a call outside a
// match reads as even strength.
GameSituation CurrentGameSituation() {
  GameSituation s;
  for (int side = 0; side < 2; ++side) {
    if (game::g_Teams[side] != nullptr) s.skaters[side] = game::g_Teams[side]->SkaterStrength();
    s.goalie_pulled[side] = game::GoalieState(side) == kGoaliePulled;
  }
  if (const game::GameController* gc = game::g_GameController) {
    s.manpower = gc->manpower;
    s.penalty_pending = gc->penalty_pending != 0;
  }
  s.power_play_left = game::g_PowerPlayTimeLeft;
  s.period = game::g_PeriodNumber;
  return s;
}

void CurrentLineFatigue(int side, std::array<std::uint16_t, 12>& out) {
  // The zeros go in first, so a side outside 0-1 or a missing team leaves a defined block.
  out.fill(0);
  if (side >= 0 && side <= 1 && game::g_Teams[side] != nullptr) game::g_Teams[side]->LineChangeFatigueBlock(out);
}

// ---- LineCoachControl ----

void LineCoachControl::Run() {
  for (LineCoachStrip& s : strips_)
    if (!s.hidden()) s.Draw();
  // Panels are drawn after the strips, and the queue is flushed last so that it holds what both
  // have placed in this frame.
  for (LineCoachPanel& p : panels_)
    if (!p.hidden()) p.Draw();
  OverlayPanels::FlushQueue();
}

void LineCoachControl::RunTask(void* control, std::uint32_t, std::uint32_t) {
  if (control) static_cast<LineCoachControl*>(control)->Run();
}

// ---- InfoBoxes ----

InfoBoxes::InfoBoxes(OverlayManager* manager, const InfoBoxHooks& hooks) : manager_(manager), hooks_(hooks) {
  // These three hooks get defaults here because later code calls them without a null check. The
  // pause menu and commentary hooks may stay null and are tested where they are used.
  if (hooks_.random_range == nullptr) hooks_.random_range = &core::ShuffledRandomRange;
  if (hooks_.situation == nullptr) hooks_.situation = &CurrentGameSituation;
  if (hooks_.line_fatigue == nullptr) hooks_.line_fatigue = &CurrentLineFatigue;
}

// The bus is left first, so no event can reach the boxes while their parts are being taken down.
// The global is cleared only if it still points here, which leaves a newer instance in place.
InfoBoxes::~InfoBoxes() {
  Unsubscribe();
  Shutdown();
  if (g_InfoBoxes == this) g_InfoBoxes = nullptr;
}

// Starts with Shutdown, so a second call without a match end between them neither leaks tasks nor
// leaves them pointing at replaced objects. The tasks get raw pointers to the objects made here,
// which is why those objects must exist first.
void InfoBoxes::Init() {
  Shutdown();
  strip_shown_[0] = strip_shown_[1] = panel_shown_[0] = panel_shown_[1] = 0;
  score_box_ = std::make_unique<ScoreBox>();
  line_coach_ = std::make_unique<LineCoachControl>();
  health_bars_ = std::make_unique<FightHealthBars>(manager_, hooks_.fighter_health);
  if (core::TaskMan::initialised()) {
    box_task_ = core::TaskMan::CreateTask("kivbox", core::kTaskRender, 3, 106, true, &ScoreBox::RunTask,
                                          score_box_.get(), 0);
    coach_task_ = core::TaskMan::CreateTask("LineCoachControl", core::kTaskRender, 3, 105, true,
                                            &LineCoachControl::RunTask, line_coach_.get(), 0);
  }
  // Page 71 may be requested again: a block left from the last match would otherwise last until an
  // end of page 71 that may not come.
  page71_allowed_ = 1;
  // A match starts with the score box waiting for box 101 and no man advantage shown: a
  // flag left over from the last match would show the box early or a spurious return to
  // five a side.
  suppressed_ = 1;
  forced_kind_ = 0;
  advantage_shown_ = 0;
  pulled_rows_ = kNoPulledRows;
  saved_id_ = -1;
  for (OverlayHandle& h : kept_) h = {};
  // Kept apart from manager_, because with a null manager_ the global one is used, and that may
  // have changed by the time of Shutdown.
  hooked_ = Manager();
  if (hooked_ != nullptr) {
    hooked_->SetEndListener(&InfoBoxes::PageEnded, this);
    hooked_->SetSavedBoxHook(&InfoBoxes::ClearSavedHook, this);
  }
}

// Tasks go before the objects they draw, since they hold plain pointers to them. It may be called
// repeatedly: the pointers are null after the first time.
void InfoBoxes::Shutdown() {
  StopHealthTask();
  if (core::TaskMan::initialised()) {
    core::TaskMan::DestroyTask(box_task_);
    core::TaskMan::DestroyTask(coach_task_);
  }
  box_task_ = coach_task_ = nullptr;
  score_box_.reset();
  line_coach_.reset();
  health_bars_.reset();
  // The hooks go back only on the manager still there that they were set on.
  if (hooked_ != nullptr && hooked_ == Manager()) {
    hooked_->SetEndListener(nullptr, nullptr);
    hooked_->SetSavedBoxHook(nullptr, nullptr);
  }
  hooked_ = nullptr;
}

// Leaves any earlier bus first, so the listener is registered through this object on one bus at a
// time.
void InfoBoxes::Subscribe(core::EvtMan& bus) {
  Unsubscribe();
  bus.Subscribe(&InfoBoxes::Listener, this, 50, core::kListenScoreBox);
  bus_ = &bus;
}

void InfoBoxes::Unsubscribe() {
  // Only from the bus it was given, while that bus is still the program's.
  if (bus_ != nullptr && bus_ == core::g_EvtMan) bus_->Unsubscribe(&InfoBoxes::Listener);
  bus_ = nullptr;
}

int InfoBoxes::Listener(void* boxes, core::GameEvent* event) {
  if (boxes != nullptr && event != nullptr) static_cast<InfoBoxes*>(boxes)->OnEvent(*event);
  return 0;
}

void InfoBoxes::PageEnded(void* boxes, std::uint16_t page) { static_cast<InfoBoxes*>(boxes)->OnPageEnded(page); }

void InfoBoxes::ClearSavedHook(void* boxes) { static_cast<InfoBoxes*>(boxes)->ClearSaved(); }

// Without a manager the result is an empty handle, which RemoveBlockingPages skips.
OverlayHandle InfoBoxes::Request(std::uint16_t page, float time, const OverlayData& data, float delay) {
  OverlayManager* m = Manager();
  return m ? m->Request(page, time, data, delay) : OverlayHandle{};
}

OverlayHandle InfoBoxes::RequestWithEvent(std::uint16_t page, float time, float delay) {
  return Request(page, time, OverlayData{&current_, 0}, delay);
}

// With a manager, the saved box is dropped through ClearSavedHook, set in Init. Without one no
// hook can run, so it is dropped here directly.
void InfoBoxes::ClearAll(bool keep_saved) {
  if (OverlayManager* m = Manager())
    m->ClearAll(keep_saved);
  else if (!keep_saved)
    ClearSaved();
}

bool InfoBoxes::line_coach_view_shows() const {
  return strip_shown_[0] || strip_shown_[1] || panel_shown_[0] || panel_shown_[1];
}

// The copy in current_ is made before anything else, even with overlays off, because the handlers
// read the event from there. live_ points at the event itself only during the dispatch, so that
// ShowBox can write the box id back into it.
void InfoBoxes::OnEvent(core::GameEvent& event) {
  current_ = core::GameEventRecord::From(event);
  if (core::GetStartupOption(0, core::kOptOverlays) == 0) {
    // Without captions the pause events still open the pause menu: the boxes are the
    // menu's only opener, and a match with overlays off must stay pausable.
    const bool pause = event.type == core::kEvtPause || event.type == core::kEvtIntermissionStarts;
    if (pause && hooks_.open_pause_menu) hooks_.open_pause_menu();
    return;
  }
  live_ = &event;
  switch (event.type) {
    case core::kEvtSlapShot: {
      // The shot radar's reading, once until its page has ended.
      const std::uint32_t* words = static_cast<const std::uint32_t*>(event.payload);
      // Index 7 is the eighth 32-bit word, so the payload must have at least 32 bytes. A value of
      // 76 is the first that shows, and page71_allowed_ then blocks further readings until
      // OnPageEnded sees page 71.
      const bool demo = (GameModeFlags() & core::kGameKindDemo) != 0;
      const bool radar = core::g_GameSetup != nullptr && core::g_GameSetup->shot_radar != 0;
      if (!demo && radar && page71_allowed_ && words != nullptr && core::EventPayloadSize(event.type) >= 32 &&
          words[7] > 75) {
        Request(71, 5 * kSecond, OverlayData{nullptr, static_cast<std::int32_t>(words[7])}, 1 * kSecond);
        page71_allowed_ = 0;
      }
      break;
    }
    case core::kEvtPause:
    case core::kEvtIntermissionStarts:
      // The saved box is kept here, unlike in the other clears, so that RepostSaved can bring it
      // back when the menu closes.
      ClearAll(true);
      if (hooks_.open_pause_menu) hooks_.open_pause_menu();
      break;
    case core::kEvtFaceoffSet:
    case kEvtScoreBoxMessageDone: ShowSituation(0); break;
    case core::kEvtPenaltyAssessed: ShowScoreBoxMessage(107, 0); break;
    case core::kEvtFightersMeet:
      // The score box is hidden for the fight, which sets suppressed_: messages built from now on
      // stay unseen until box 101 is shown or a kind is forced.
      HideBox(101);
      if (health_bars_) {
        health_bars_->Start(current_);
        StartHealthTask();
      }
      break;
    case core::kEvtFightEnd:
      if (health_bars_) health_bars_->Stop();
      StopHealthTask();
      break;
    case 92: CheckPulledGoalie(); break;
    // The message kind is the event number plus 5, so these events' numbers and the kinds 108-110
    // below are tied together.
    case core::kEvtOffside:
    case core::kEvtTwoLinePass:
    case core::kEvtIcing: ShowScoreBoxMessage(static_cast<int>(event.type) + 5, 0); break;
    // The 1 makes kind 106 take its club from bit 0 of this event's flags instead of from the
    // manpower.
    case core::kEvtBackFromBox: ShowSituation(1); break;
    case core::kEvtPenaltyShotAwarded:
      // Clears first, then queues page 62 for 9 seconds after a delay of 15. The score box message
      // does not wait for that delay.
      ClearAll(false);
      RequestWithEvent(62, 9 * kSecond, 15 * kSecond);
      ShowScoreBoxMessage(114, 0);
      break;
    case kEvtShowInfoBox: ShowBox(event.param4); break;
    case kEvtHideInfoBox:
    case kEvtHideInfoBoxToo: HideBox(event.param4); break;
    case core::kEvtInfoBox: ShowBox(hooks_.commentary_box ? hooks_.commentary_box() : 0); break;
    case core::kEvtSkipGameEnd: ClearAll(false); break;
    case core::kEvtLineChangeProposed:
    case core::kEvtLineChangeMade:
    case core::kEvtLineChangeFinished:
      // A proposal clears the kept pages before its view opens. ShowBox then holds such pages back
      // for as long as the view shows.
      if (event.type == core::kEvtLineChangeProposed) RemoveBlockingPages();
      OnStripMessage(event.type);
      break;
    case core::kEvtStrategyProposed:
    case core::kEvtStrategySelection:
    case core::kEvtStrategyFinished:
      if (event.type == core::kEvtStrategyProposed) RemoveBlockingPages();
      OnPanelMessage(event.type);
      break;
    default: break;
  }
  live_ = nullptr;
}

bool InfoBoxes::IsBox(int id) {
  switch (id) {
    case 101:
    case 201:
    case 301:
    case 501:
    case 502:
    case 503:
    case 504:
    case 505:
    case 801:
    case 1401:
    case 1501: return true;
    default: return PlainBoxPage(id) >= 0;
  }
}

void InfoBoxes::ShowBox(int id) {
  // 1. The display time is the event's, in whole seconds (3 s without one); the box id
  // goes into the event, so that the saved copy names its box.
  const float time = current_.game_time != 0 ? static_cast<float>(current_.game_time) * kSecond : 3 * kSecond;
  // Both copies get the id because a caller may have it from elsewhere: for event 196 it comes
  // from the commentary hook, not from param4. live_ is null when ShowBox is called outside
  // OnEvent.
  current_.param4 = static_cast<std::uint16_t>(id);
  if (live_ != nullptr) live_->param4 = static_cast<std::uint16_t>(id);
  // 2. Every box but 1704 replaces what shows.
  if (id != 1704) ClearAll(false);
  // 3.
  saved_id_ = id;
  saved_event_ = current_;
  // 4.
  const bool guarded = line_coach_view_shows();
  const int period = hooks_.situation().period;
  switch (id) {
    case 101:
      // The flag has to fall before ShowSituation, or the message would be built but not shown.
      suppressed_ = 0;
      ShowSituation(0);
      return;
    case 201:
      if (!guarded) {
        const bool league_game = (GameModeFlags() & (0x200 | 0x800 | 0x1000)) != 0;
        kept_[kKeptBox201] = RequestWithEvent(league_game ? 11 : 10, time);
      }
      return;
    case 301: {
      std::uint32_t r;
      // In the first period the pick is 0 or 1 until a 0 has come up. After that, and in other
      // periods, it is 0 to 13. The flag is static, so it outlasts both the match and this object.
      if (period == 1 && !first_period_pick_done) {
        r = hooks_.random_range(2);
        if (r == 0) first_period_pick_done = true;
      } else {
        r = hooks_.random_range(14);
      }
      Request(70, time, OverlayData{nullptr, static_cast<std::int32_t>(r)});
      return;
    }
    case 501:
      if (!guarded) {
        // Page 13 follows when page 12 ends, and by then later events have overwritten current_.
        // The follow-up therefore gets its own copy.
        follow_up_ = current_;
        kept_[kKeptPage12] = RequestWithEvent(12, time);
      }
      return;
    case 502:
    case 503:
      if (!guarded) kept_[id == 502 ? kKeptPage14 : kKeptPage15] = RequestWithEvent(id == 502 ? 14 : 15, time);
      return;
    // Periods 1, 2 and 3 give pages 16, 17 and 18, and any other period gives 19.
    case 504: RequestWithEvent(static_cast<std::uint16_t>(period >= 1 && period <= 3 ? 15 + period : 19), time); return;
    case 505:
      // Period 2 gives page 20, period 3 gives 21, and 4 or later gives 22. In the first period
      // nothing is shown.
      if (period >= 2) RequestWithEvent(static_cast<std::uint16_t>(period >= 4 ? 22 : 18 + period), time);
      return;
    case 801: {
      // The second page's delay equals the first one's display time, so it is due when page 57
      // runs out. A 255 marks an unused slot: slots[1] = 255 gives page 58, only slots[2] = 255
      // gives 59, and both filled gives 60.
      RequestWithEvent(57, time);
      const std::uint16_t assists = current_.slots[1] == 255 ? 58 : current_.slots[2] == 255 ? 59 : 60;
      RequestWithEvent(assists, time, time);
      return;
    }
    case 1401:
      if (!guarded) kept_[kKeptPage66] = RequestWithEvent(66, time);
      return;
    case 1501:
      // Page 72 reads no event; its sources still get a record to read (zeros).
      empty_ = core::GameEventRecord{};
      Request(72, OverlayManager::kUntilRemoved, OverlayData{&empty_, 0});
      return;
    default: {
      const int page = PlainBoxPage(id);
      if (page >= 0) RequestWithEvent(static_cast<std::uint16_t>(page), time);
      return;
    }
  }
}

void InfoBoxes::OnPageEnded(std::uint16_t page) {
  // A kept handle is forgotten with its page, so a later removal of the blocking pages
  // never names a request that has taken the slot since.
  if (const int kept = KeptSlotOfPage(page); kept >= 0) kept_[kept] = {};
  // Page 12's own handle is already forgotten at this point, and the follow-up goes into another
  // slot. It is kept too, so a coaching proposal can remove it like the others.
  if (page == 12) {
    kept_[kKeptPage13] = Request(13, 5 * kSecond, OverlayData{&follow_up_, 0});
  } else if (page == 71) {
    page71_allowed_ = 1;
  }
}

// Any id other than 101 clears all pages, not just those of the box named. For 101 a forced kind
// keeps the score box up, though the saved box is dropped all the same.
void InfoBoxes::HideBox(int id) {
  ClearSaved();
  if (id == 101) {
    if (forced_kind_ != 0) return;
    suppressed_ = 1;
    if (score_box_) score_box_->ShowMessage(message_, 101, false);
  } else {
    ClearAll(false);
  }
}

// Picks the kind by priority: man advantage, four or three a side, return to five a side, pulled
// goalie, then plain 101. The flag is only passed on and matters for kind 106 alone.
void InfoBoxes::ShowSituation(int flag) {
  const GameSituation g = hooks_.situation();
  const int s0 = g.skaters[0], s1 = g.skaters[1];
  // 65536 is one second in 16.16, so a power play with less than that left counts as over: at
  // 65535 a manpower of 1 is treated as 0.
  const int a = g.power_play_left < 65536 ? 0 : g.manpower;
  if (a == 2 || a == -2) {
    advantage_shown_ = 1;
    ShowScoreBoxMessage(103, 0);
  } else if (a == 1 || a == -1) {
    advantage_shown_ = 1;
    ShowScoreBoxMessage(102, flag);
  } else if (s0 == 4 && s1 == 4) {
    ShowScoreBoxMessage(104, 0);
  } else if (s0 == 3 && s1 == 3) {
    // advantage_shown_ is left alone here and at four a side, so a power play that passes through
    // such a spell still gets its kind 106 once both sides are back at five.
    ShowScoreBoxMessage(105, 0);
  } else if (advantage_shown_ && s0 == 5 && s1 == 5) {
    ShowScoreBoxMessage(106, flag);
    advantage_shown_ = 0;
  } else {
    const bool pulled0 = g.goalie_pulled[0], pulled1 = g.goalie_pulled[1];
    if ((!pulled0 && !pulled1) || g.penalty_pending) {
      ShowScoreBoxMessage(101, 0);
    } else {
      // Set before the message, because kind 113 derives its state from it: 0 gives 11, 1 gives 12
      // and 2 gives 13. While a penalty is pending, an empty net gets no message of its own.
      pulled_rows_ = pulled0 && pulled1 ? 2 : pulled0 ? 0 : 1;
      ShowScoreBoxMessage(113, 0);
    }
  }
}

// Unlike ShowSituation this looks at the goalies alone: it ignores the man advantage and, with
// both goalies in or a penalty pending, leaves the score box as it is.
void InfoBoxes::CheckPulledGoalie() {
  const GameSituation g = hooks_.situation();
  const bool pulled0 = g.goalie_pulled[0], pulled1 = g.goalie_pulled[1];
  if ((!pulled0 && !pulled1) || g.penalty_pending) return;
  pulled_rows_ = pulled0 && pulled1 ? 2 : pulled0 ? 0 : 1;
  ShowScoreBoxMessage(113, 0);
}

void InfoBoxes::ForceScoreBoxMessage(int kind) {
  // A kind outside 101-114 acts like 0 and frees the box. Nothing is redrawn then: what shows
  // stays until the next message. Kinds 111 and 112 are accepted but have no case in
  // ShowScoreBoxMessage, so their message line stays empty.
  forced_kind_ = kind >= 101 && kind <= 114 ? kind : 0;
  if (forced_kind_ == 0) return;
  suppressed_ = 0;
  ShowScoreBoxMessage(forced_kind_, 0);
}

// Builds message_ from scratch on each call, then hands it over unless the box is suppressed.
// Since message_ is filled in both cases, HideBox and ShowNotice can work from it. A forced kind
// replaces the caller's kind, but the texts and numbers are still those of the moment.
void InfoBoxes::ShowScoreBoxMessage(int kind, int flag) {
  if (forced_kind_ != 0) kind = forced_kind_;
  ScoreBoxMessage& m = message_;
  m = ScoreBoxMessage{};
  // 1. The lower row's club is the game header's word 1 (side 0), the upper row's word 0.
  CopyText(m.away_abbreviation, TeamAbbreviation(HeaderTeamId(0)));
  CopyText(m.home_abbreviation, TeamAbbreviation(HeaderTeamId(1)));
  // 2.
  m.power_play_time = &GetPowerPlayTime;
  m.power_play_state = 16;
  m.duration = 4;
  // 3.
  const GameSituation g = hooks_.situation();
  // Periods 1 to 4 have texts of their own. Later ones put a count before the overtime text:
  // period 5 gives "2" and the text, period 6 gives "3".
  const int period = g.period;
  if (period >= 1 && period <= 4)
    CopyText(m.period_text, LookupOverlayString(kPeriodTexts[period - 1]));
  else
    core::FormatString(m.period_text, "%d%s", period - 3, LookupOverlayString(kOvertimeText));
  // 4. The upper row's club has the extra skaters when the byte is 0 or below.
  const bool u = g.manpower <= 0;
  std::uint32_t text = 0;
  switch (kind) {
    case 102:
      text = 3384163;
      m.power_play_state = u ? 9 : 5;
      break;
    case 103:
      text = 15937715;
      m.power_play_state = u ? 10 : 6;
      break;
    case 104:
      text = 4193026;
      m.power_play_state = 1;
      break;
    case 105:
      text = 10204661;
      m.power_play_state = 2;
      break;
    case 106: {
      text = 16744504;
      const bool word1 = flag != 0 ? (current_.flags & 1) != 0 : u;
      core::FormatString(m.second_line, "%s %d", LookupOverlayString(kShotsOnPowerPlay),
                         PowerPlayShots(HeaderTeamId(word1 ? 0 : 1)));
      break;
    }
    case 107: text = 12905337; break;
    case 108: text = 11562707; break;
    case 109: text = 10911891; break;
    case 110: text = 8314259; break;
    case 113:
      text = 5804243;
      m.power_play_state = pulled_rows_ == 0 ? 11 : pulled_rows_ == 1 ? 12 : 13;
      break;
    case 114:
      text = 14376771;
      // Bit 0 of the current event's flags chooses between states 14 and 15, so this kind relies
      // on current_ being the event that called for it.
      m.power_play_state = 14 + (current_.flags & 1);
      break;
    default: break;
  }
  if (text != 0) CopyText(m.message, LookupOverlayString(text));
  // 5.
  if (!suppressed_ && score_box_) score_box_->ShowMessage(m, kind, true);
}

void InfoBoxes::ShowNotice(const char* text) {
  // A timed kind with a message line: the box's own texts for the moment, then the notice.
  constexpr int kNoticeKind = 108;
  // A forced kind would replace 108, and an unsuppressed box would show the message before its
  // text is swapped. Both are switched off for the build and restored right after it, so the
  // match's own state is unchanged.
  const int forced = forced_kind_;
  const std::uint8_t suppressed = suppressed_;
  forced_kind_ = 0;
  suppressed_ = 1;  // built, not shown yet
  ShowScoreBoxMessage(kNoticeKind, 0);
  forced_kind_ = forced;
  suppressed_ = suppressed;
  CopyText(message_.message, text);
  message_.duration = 6;
  // Shown without looking at suppressed_, so the notice appears even while the box waits for box
  // 101.
  if (score_box_) score_box_->ShowMessage(message_, kNoticeKind, true);
}

void InfoBoxes::OnStripMessage(std::uint32_t type) {
  // 1. Only a side's own strip, and not while that side's panel shows.
  const std::uint32_t side = current_.team;
  // OnPanelMessage has the mirror test, so a side never has both views marked as shown. A message
  // turned away here changes nothing.
  if (side > 1 || panel_shown_[side]) return;
  // 2.
  LineCoachStripMessage& m = strip_message_;
  // strip_message_ lives on between events. A kEvtLineChangeMade message rewrites only the type
  // and the three picks, and the name, prefixes and fatigue stay from the last proposal.
  m.type = type;
  if (type == core::kEvtLineChangeProposed) {
    strip_shown_[side] = 1;
    m.name = LookupOverlayString(kStripNames[side]);
    const std::uint8_t layout = ParamByte(current_, 0);
    m.layout = layout;
    if (layout == 0) {
      m.forward_prefix = LookupOverlayString(5200);
      m.defence_prefix = "";
    } else if (layout == 2) {
      m.forward_prefix = LookupOverlayString(5195);
      m.defence_prefix = "";
    } else if (layout == 4) {
      m.forward_prefix = LookupOverlayString(70);
      m.defence_prefix = LookupOverlayString(68);
    }
    // The event carries no fatigue values: they are the side's team's, first seven.
    std::array<std::uint16_t, 12> block{};
    // The block is local, while the message refers to the values after this call. The first seven
    // of the twelve (14 bytes) are therefore copied into the member fatigue_.
    hooks_.line_fatigue(static_cast<int>(side), block);
    std::memcpy(fatigue_, block.data(), sizeof fatigue_);
    m.fatigue = fatigue_;
    m.forward_line = ParamByte(current_, 1);
    m.defence_pair = ParamByte(current_, 2);
    m.pair_flag = 0;
  } else if (type == core::kEvtLineChangeMade) {
    m.pair_flag = ParamByte(current_, 0);
    m.forward_line = ParamByte(current_, 1);
    m.defence_pair = ParamByte(current_, 2);
  } else if (type == core::kEvtLineChangeFinished) {
    // Only the mark is cleared here. The strip still gets the message below, so it learns of the
    // finish itself.
    strip_shown_[side] = 0;
  }
  // 3.
  if (line_coach_) line_coach_->strip(static_cast<int>(side)).OnMessage(m);
}

// Works like OnStripMessage with the roles swapped: the panel is turned away while that side's
// strip shows. The title and options are set by the proposal only, and a selection event changes
// just the choice.
void InfoBoxes::OnPanelMessage(std::uint32_t type) {
  const std::uint32_t side = current_.team;
  if (side > 1 || strip_shown_[side]) return;
  LineCoachPanelMessage& m = panel_message_;
  m.type = type;
  if (type == core::kEvtStrategyProposed) {
    panel_shown_[side] = 1;
    m.title = LookupOverlayString(kPanelTitles[side]);
    for (int i = 0; i < 3; ++i) m.options[i] = LookupOverlayString(kPanelOptions[i]);
    m.selection = ParamByte(current_, 0);
  } else if (type == core::kEvtStrategySelection) {
    m.selection = ParamByte(current_, 0);
  } else if (type == core::kEvtStrategyFinished) {
    panel_shown_[side] = 0;
  }
  if (line_coach_) line_coach_->panel(static_cast<int>(side)).OnMessage(m);
}

void InfoBoxes::RepostSaved() {
  if (health_bars_) health_bars_->HoldPage();
  // Box 101 lies below 200 and is not posted again. The id is then reset, so nothing stays saved.
  if (saved_id_ >= 200) {
    Post(saved_event_);
  } else {
    saved_id_ = -1;
  }
}

// The saved record travels the bus as a new event. With type 186 it reaches ShowBox again through
// OnEvent, carrying the id ShowBox wrote into param4 and the same game_time, so the box gets its
// full display time anew. Without a bus or a free event nothing is posted.
void InfoBoxes::Post(const core::GameEventRecord& record) {
  core::EvtMan* bus = hooks_.bus ? hooks_.bus : core::g_EvtMan;
  if (bus == nullptr) return;
  core::GameEvent* e = bus->NewEvent(record.type);
  if (e == nullptr) return;
  bus->SetEventType(e, record.type);
  record.CopyFieldsTo(e);
  bus->Post(e);
}

void InfoBoxes::RemoveBlockingPages() {
  OverlayManager* m = Manager();
  // Handles are emptied even without a manager, so no stale one is left for a later removal. Page
  // 13's slot comes after page 12's, so a follow-up requested while page 12 is being removed would
  // be removed in the same pass.
  for (OverlayHandle& h : kept_) {
    if (h && m) m->Remove(h);
    h = {};
  }
}

void InfoBoxes::StartHealthTask() {
  // Stops a running task first, so a second fight event can't leave two tasks drawing the same
  // bars.
  StopHealthTask();
  if (core::TaskMan::initialised())
    health_task_ = core::TaskMan::CreateTask("Health", core::kTaskRender, 1, 106, true, &FightHealthBars::RunTask,
                                             health_bars_.get(), 0);
}

void InfoBoxes::StopHealthTask() {
  if (health_task_ && core::TaskMan::initialised()) core::TaskMan::DestroyTask(health_task_);
  // Cleared even if the task manager is already gone, so the pointer is not used again.
  health_task_ = nullptr;
}

}  // namespace present
