// The program's info boxes and its pause menu wired together: the pause events reach the
// menu through the boxes' listener (with overlays on and off), the menu's close brings the
// covered box back, and event 196 shows the box of the colour commentary's latest remark.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/app.h"
#include "app/front_end_port.h"
#include "app/match_overlays.h"
#include "core/block_heap.h"
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/startup_options.h"
#include "frontend/pause/pause_menu.h"
#include "platform/log.h"
#include "present/info_boxes.h"
#include "sound/colour_commentary.h"
#include "support/data_root.h"

namespace app {
namespace {

using Posted = std::vector<std::pair<std::uint32_t, std::uint16_t>>;

// Runs the real overlays and pause menu on a private event bus. The globals and menu hooks they
// touch are saved first and put back afterwards, so one test leaves no trace in the next.
class PauseInfoBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetLogQuiet(true);
    ASSERT_NE(core::CreateCoreHeap(), nullptr);
    saved_bus_ = core::g_EvtMan;
    core::g_EvtMan = &bus_;
    saved_setup_ = core::g_GameSetup;
    core::g_GameSetup = nullptr;  // no speech is started for a remark
    saved_overlays_ = core::GetStartupOption(0, core::kOptOverlays);
    // Each test starts with overlays on, whatever the option held before; the intermission test
    // turns them off itself.
    core::SetStartupOption(0, core::kOptOverlays, 1);
    saved_hooks_ = frontend::PauseMenu::Hooks();
    saved_commentary_ = sound::g_ColourCommentary;
    // The address of posted_ comes back to Record as its first argument.
    bus_.Subscribe(&Record, &posted_, 10, core::kListenScoreBox);
    overlays_.CreateManager();
    overlays_.InitInfoBoxes();
    overlays_.Subscribe();
    port_.PauseMenuCreate();
    ASSERT_TRUE(frontend::PauseMenu::Exists());
  }
  // Undoes SetUp in reverse. The menu and the boxes go first, while g_EvtMan still points to the
  // bus they were set up with, and the globals are restored after that.
  void TearDown() override {
    port_.PauseMenuDestroy();
    overlays_.Unsubscribe();
    overlays_.ShutdownInfoBoxes();
    overlays_.DeleteManager();
    bus_.Unsubscribe(&Record);
    sound::g_ColourCommentary = saved_commentary_;
    frontend::PauseMenu::Hooks() = saved_hooks_;
    core::SetStartupOption(0, core::kOptOverlays, saved_overlays_);
    core::g_GameSetup = saved_setup_;
    core::g_EvtMan = saved_bus_;
    platform::SetLogQuiet(false);
  }
  // Static because the bus takes a plain function with a context pointer. Only the type and param4
  // are kept, which is enough to tell which box was asked for.
  static int Record(void* out, core::GameEvent* e) {
    static_cast<Posted*>(out)->emplace_back(e->type, e->param4);
    return 0;
  }
  void Post(std::uint32_t type, std::uint16_t box = 0) {
    core::GameEvent* e = bus_.NewEvent(type);
    e->param4 = box;
    bus_.Post(e);
    Deliver();
  }
  // Needed by itself when an event comes from the code under test and not through Post, as after
  // CloseNow.
  void Deliver() {
    core::EvtMan::Process(&bus_);
    core::EvtMan::Flush(&bus_);
  }
  // Hands over the recorded events and leaves the list empty, so the next call returns only later
  // ones.
  Posted Take() { return std::exchange(posted_, {}); }

  // Members are destroyed in reverse order, so the data root and the bus, declared first, outlive
  // the overlays and the port.
  support::ScopedDataRoot root_{"", GLACIER_DATA_DIR};
  core::EvtMan bus_;
  core::EvtMan* saved_bus_ = nullptr;
  core::GameSetup* saved_setup_ = nullptr;
  std::int32_t saved_overlays_ = 1;
  frontend::PauseMenuHooks saved_hooks_;
  sound::ColourCommentary* saved_commentary_ = nullptr;
  MatchOverlays overlays_;
  FrontEndShellPort port_{g_App};
  Posted posted_;
};

// Box 801 is shown and remembered, the pause must not clear it, and closing the menu must post one
// show event with 801 again.
TEST_F(PauseInfoBoxes, APauseEventOpensTheMenuAndItsCloseBringsTheCoveredBoxBack) {
  Post(present::kEvtShowInfoBox, 801);
  ASSERT_EQ(overlays_.info_boxes()->saved_id(), 801);
  Post(core::kEvtPause);
  EXPECT_TRUE(frontend::PauseMenu::IsOpen());
  EXPECT_EQ(overlays_.info_boxes()->saved_id(), 801) << "the pause keeps the saved box";
  // Drops what was recorded so far, so the final comparison sees only what the close posted.
  Take();
  ASSERT_EQ(frontend::PauseMenu::CloseNow(), 1u);
  Deliver();
  EXPECT_EQ(Take(), (Posted{{present::kEvtShowInfoBox, 801}}));
}

TEST_F(PauseInfoBoxes, AnIntermissionOpensTheMenuAlsoWithOverlaysOff) {
  core::SetStartupOption(0, core::kOptOverlays, 0);
  Post(core::kEvtIntermissionStarts);
  EXPECT_TRUE(frontend::PauseMenu::IsOpen());
}

TEST_F(PauseInfoBoxes, Event196ShowsTheBoxOfTheCommentarysLatestRemark) {
  sound::ColourCommentary commentary;
  sound::g_ColourCommentary = &commentary;
  Post(core::kEvtInfoBox);
  EXPECT_EQ(overlays_.info_boxes()->saved_id(), 0) << "no remark yet: no box";
  sound::CommentaryRequest remark;
  remark.topic = 704;
  commentary.OnSpeechNode(remark);
  // Post leaves param4 at 0 here, so the 704 found in the saved event must come from the remark's
  // topic.
  Post(core::kEvtInfoBox);
  EXPECT_EQ(overlays_.info_boxes()->saved_id(), 704);
  EXPECT_EQ(overlays_.info_boxes()->saved_event().param4, 704);
  // The commentary is a local object, and TearDown runs only after it is destroyed, so the global
  // is put back here.
  sound::g_ColourCommentary = saved_commentary_;
}

}  // namespace
}  // namespace app
