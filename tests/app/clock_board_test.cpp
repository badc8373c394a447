// The clock board: which texts go to which board slot when the scoreboard changes, and
// the scoreboard snapshot both threads share.
#include "app/clock_board.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/render_bridge.h"
#include "render/scene_commands.h"
#include "render/scoreboard_snapshot.h"
#include "scene_journal.h"

namespace app {
namespace {

using Lines = std::vector<std::string>;

// The scoreboard as the presentation will run it: started with its values, told
// where to report changes.
class BoardPresentation : public PresentationPort {
 public:
  explicit BoardPresentation(render::ScoreboardSnapshot& snapshot) : snapshot_(snapshot) {}
  // The values are published here with active set, so a board that reads the snapshot after this
  // call sees a running scoreboard.
  void StartScoreboard() override {
    values.active = 1;
    snapshot_.Publish(values);
  }
  void SetScoreboardListener(ScoreboardListener* l) override { listener = l; }
  void StopScoreboard() override {
    values.active = 0;
    snapshot_.Publish(values);
  }
  // Edits to values stay invisible to the board until this call, because the board reads the
  // snapshot and not this object.
  void Publish() { snapshot_.Publish(values); }

  render::ScoreboardValues values;
  ScoreboardListener* listener = nullptr;

 private:
  render::ScoreboardSnapshot& snapshot_;
};

// The bridge, the board and the presentation are all built on the same snapshot, so it must be
// declared before them: members are constructed in order of declaration.
struct ClockBoardFixture : ::testing::Test {
  ClockBoardFixture() {
    // Club short texts come in mixed case; the board's letters are capitals only.
    std::strcpy(presentation.values.first_name.data(), "Velkyrs");
    std::strcpy(presentation.values.second_name.data(), "All-Stars");
    presentation.values.period = 1;
    // The first four numbers are digits, with 11 for a blank, and the last picks the separator.
    // Here {11, 1, 0, 0, 0} gives " 1", ":" and "00"; the later {5, 9, 9, 11, 1} gives "59", "."
    // and "9 ".
    presentation.values.clock = {11, 1, 0, 0, 0};
  }
  SceneJournal journal;
  render::ScoreboardSnapshot snapshot;
  RenderBridge bridge{snapshot};
  ClockBoard board{bridge, snapshot};
  BoardPresentation presentation{snapshot};
};

TEST_F(ClockBoardFixture, StartSendsTheWholeBoardAndHandsTheWipesTheBoardWord) {
  // Set to 1 beforehand so that the 0 checked below can only come from Start.
  bridge.wipe_done = 1;
  board.Start(presentation);
  EXPECT_EQ(presentation.listener, &board);
  EXPECT_EQ(bridge.wipe_done.load(), 0);
  // The order of the commands is part of the check. Penalties go out as pairs of number and time:
  // home row i uses slots 11 + i and 14 + i, away row i uses 17 + i and 20 + i. An empty row sends
  // blanks and "  ;  ".
  const Lines expected = {
      "SetJumbotronText 4 \"VELKYRS\"", "SetJumbotronText 3 \"ALL-STARS\"", "SetJumbotronText 0 \" 1\"",
      "SetJumbotronText 1 \":\"",       "SetJumbotronText 2 \"00\"",        "SetJumbotronText 5 \" 0\"",
      "SetJumbotronText 6 \" 0\"",      "SetJumbotronText 7 \" 0\"",        "SetJumbotronText 8 \" 0\"",
      "SetJumbotronText 9 \"1\"",       "SetJumbotronText 10 \"PERIOD\"",   "SetJumbotronText 11 \"  \"",
      "SetJumbotronText 14 \"  ;  \"",  "SetJumbotronText 12 \"  \"",       "SetJumbotronText 15 \"  ;  \"",
      "SetJumbotronText 13 \"  \"",     "SetJumbotronText 16 \"  ;  \"",    "SetJumbotronText 17 \"  \"",
      "SetJumbotronText 20 \"  ;  \"",  "SetJumbotronText 18 \"  \"",       "SetJumbotronText 21 \"  ;  \"",
      "SetJumbotronText 19 \"  \"",     "SetJumbotronText 22 \"  ;  \"",    "SetWipeDoneFlag set",
  };
  EXPECT_EQ(journal.Run(), expected);
  // Nothing changed: nothing is queued.
  board.UpdateClock();
  board.UpdateGoals();
  board.UpdateShots();
  board.UpdatePeriod();
  board.UpdatePenalties();
  EXPECT_TRUE(journal.Run().empty());
  // Stop empties the penalty boxes.
  board.Stop(presentation);
  EXPECT_EQ(journal.Run(), Lines({"SetPenaltyBoxCounts 0 0"}));
  EXPECT_EQ(presentation.listener, nullptr);
}

TEST_F(ClockBoardFixture, EachChangeSendsItsSlots) {
  board.Start(presentation);
  journal.Run();
  struct Row {
    const char* name;
    void (*change)(render::ScoreboardValues&);
    void (ClockBoard::*update)();
    Lines commands;
  };
  // The rows build on each other, since values and the board's memory of what it sent carry over.
  // The three home penalty rows work only in this order. Goals and shots send both teams' slots
  // even when one number changed, the second team's first. Period 4 leaves the number blank, and
  // period 5 shows 5 - 3 = 2.
  const Row rows[] = {
      {"goal",
       [](render::ScoreboardValues& v) { v.second_goals = 12; },
       &ClockBoard::UpdateGoals,
       {"SetJumbotronText 5 \"12\"", "SetJumbotronText 6 \" 0\""}},
      {"shot",
       [](render::ScoreboardValues& v) { v.first_shots = 3; },
       &ClockBoard::UpdateShots,
       {"SetJumbotronText 7 \" 0\"", "SetJumbotronText 8 \" 3\""}},
      {"period 4",
       [](render::ScoreboardValues& v) { v.period = 4; },
       &ClockBoard::UpdatePeriod,
       {"SetJumbotronText 9 \" \"", "SetJumbotronText 10 \"PERIOD OT\""}},
      {"period 5",
       [](render::ScoreboardValues& v) { v.period = 5; },
       &ClockBoard::UpdatePeriod,
       {"SetJumbotronText 9 \"2\"", "SetJumbotronText 10 \"PERIOD OT\""}},
      {"clock under a minute",
       [](render::ScoreboardValues& v) {
         v.clock = {5, 9, 9, 11, 1};
       },
       &ClockBoard::UpdateClock,
       {"SetJumbotronText 0 \"59\"", "SetJumbotronText 1 \".\"", "SetJumbotronText 2 \"9 \""}},
      {"home penalty, 95.5 s",
       [](render::ScoreboardValues& v) {
         // Penalty time is in 1/65536 s: 95 * 65536 + 32768 is 95.5 s, and the fraction is dropped
         // to give 1:35. It is home row 1, hence slots 12 and 15.
         v.home_penalties[1] = {17, 95 * 65536 + 32768};
       },
       &ClockBoard::UpdatePenalties,
       {"SetJumbotronText 12 \"17\"", "SetJumbotronText 15 \" 1:35\""}},
      {"home penalty, a tick later in the same second: nothing",
       [](render::ScoreboardValues& v) {
         v.home_penalties[1] = {17, 95 * 65536 + 30000};
       },
       &ClockBoard::UpdatePenalties,
       {}},
      {"home penalty, the next second: only its time",
       [](render::ScoreboardValues& v) {
         // This is about 94.99 s and must read 1:34, so the time is cut down and not rounded. The
         // number 17 is unchanged and is not sent again.
         v.home_penalties[1] = {17, 94 * 65536 + 65000};
       },
       &ClockBoard::UpdatePenalties,
       {"SetJumbotronText 15 \" 1:34\""}},
      {"away penalty, 9 s",
       [](render::ScoreboardValues& v) {
         v.away_penalties[0] = {4, 9 * 65536};
       },
       &ClockBoard::UpdatePenalties,
       {"SetJumbotronText 17 \" 4\"", "SetJumbotronText 20 \" 0:09\""}},
      {"penalty over",
       [](render::ScoreboardValues& v) {
         v.away_penalties[0] = {-1, 0};
       },
       &ClockBoard::UpdatePenalties,
       {"SetJumbotronText 17 \"  \"", "SetJumbotronText 20 \"  ;  \""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.change(presentation.values);
    // The order matters: the update compares what is published with what it sent last, so the
    // change has to be in the snapshot first.
    presentation.Publish();
    (board.*row.update)();
    EXPECT_EQ(journal.Run(), row.commands);
  }
  // A stopped scoreboard sends no clock.
  board.Stop(presentation);
  // Takes away the command queued by Stop, so that the check below sees only what UpdateClock
  // adds.
  journal.Run();
  // These digits differ from the last ones sent, so the silence below comes from active being 0
  // and not from an unchanged clock.
  presentation.values.clock = {1, 2, 3, 4, 0};
  presentation.Publish();
  board.UpdateClock();
  EXPECT_TRUE(journal.Run().empty());
}

TEST(ClockBoardTexts, TheCommandKeepsItsOwnCopyOfTheText) {
  SceneJournal journal;
  char buffer[32] = "12";
  render::PostSceneCommand<render::SetJumbotronTextCommand>(5, buffer);
  // The buffer is overwritten after posting but before the commands run; a command holding only
  // the pointer would show "99".
  std::strcpy(buffer, "99");
  // Twenty letters go in and the first 15, A to O, come out: longer text is cut without an error.
  render::PostSceneCommand<render::SetJumbotronTextCommand>(3, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(journal.Run(), Lines({"SetJumbotronText 5 \"12\"", "SetJumbotronText 3 \"ABCDEFGHIJKLMNO\""}));
}

TEST(ClockBoardSnapshot, AReaderAlwaysSeesOnePublicationWhole) {
  render::ScoreboardSnapshot snapshot;
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    render::ScoreboardValues v;
    for (int32_t i = 0; !stop.load(); ++i) {
      // Each publication carries one number in fields spread over the structure, so a read that
      // mixes two publications shows up as fields that differ.
      v.first_goals = v.second_goals = v.period = i;
      v.clock.fill(i);
      v.away_penalties[2].time = i;
      snapshot.Publish(v);
    }
  });
  int torn = 0;
  for (int n = 0; n < 20000; ++n) {
    const render::ScoreboardValues v = snapshot.Read();
    const int32_t i = v.first_goals;
    if (v.second_goals != i || v.period != i || v.clock[4] != i || v.away_penalties[2].time != i) ++torn;
  }
  // The flag must be set before the join, because the writer loops until it sees it.
  stop = true;
  writer.join();
  EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace app
