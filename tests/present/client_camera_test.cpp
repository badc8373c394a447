// A network client's broadcast camera between two periods. The server's director, on the
// default director script and decisions, presents a period's end, the intermission a
// start press calls, and the next period's faceoff; what it sends its peers goes through
// the wire record to a client's director and camera manager (the default camera
// database), which must run the modes the server's camera runs and come back to the
// in-game camera for play. The client's game posts none of the events the director's
// sequences answer, so the camera has nothing else to follow.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/byte_io.h"
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/play_state.h"
#include "game/game_controller.h"
#include "input/controller_manager.h"
#include "opal3d/names.h"
#include "platform/log.h"
#include "present/camera_manager.h"
#include "present/camera_modes.h"
#include "present/director.h"
#include "support/data_root.h"
#include "support/scoped_qsp_host.h"

namespace present::testing {
namespace {

std::uint32_t Hash(const char* name) { return opal3d::NameHash(name); }

// A server's director whose peers are a list of the 68-byte records it sends.
class ServerDirector final : public Director {
 public:
  explicit ServerDirector(core::EvtMan* bus) : Director(bus) {}
  void SendToPeers(const core::GameEvent& e) override {
    std::vector<std::uint8_t> record(core::kGameEventWireSize);
    core::ByteWriter out{std::span<std::uint8_t>(record)};
    core::WriteGameEvent(out, e);
    sent.push_back(std::move(record));
  }
  std::vector<std::vector<std::uint8_t>> sent;
};

// What the server sent up to a moment, and the camera mode the client must show then.
struct Mark {
  std::size_t sent;
  const char* mode;  // kGamePlayMode: the settings' in-game camera
};

class ClientCameraTest : public ::testing::Test {
 protected:
  ClientCameraTest() {
    saved_role_ = core::SetNetRoleSource([this] { return role_; });
    saved_period_ = game::g_PeriodNumber;
    saved_bus_ = core::g_EvtMan;
    saved_setup_ = core::g_GameSetup;
    core::g_GameSetup = &setup_;
  }
  ~ClientCameraTest() override {
    core::SetNetRoleSource(saved_role_);
    game::g_PeriodNumber = saved_period_;
    core::g_EvtMan = saved_bus_;
    core::g_GameSetup = saved_setup_;
    input::LockControlViewAngle(-1);
    input::SetControlViewAngle(0);
  }

  static void Deliver(core::EvtMan& bus) {
    core::EvtMan::Process(&bus);
    core::EvtMan::Flush(&bus);
  }
  void Send(std::uint32_t type, std::uint8_t slot0 = 0, std::uint8_t flags = 0) {
    core::GameEvent* e = server_bus_.NewEvent(type);
    e->slots[0] = slot0;
    e->flags = flags;
    server_bus_.Post(e);
    Deliver(server_bus_);
  }
  // Frames of "Director Exe" until its sequence stops to wait for an event or ends.
  void RunToWaitOrEnd() {
    for (int i = 0; i < 2000; ++i) {
      server_->Execute();
      Deliver(server_bus_);
      const std::uint32_t state = server_->current_player().state;
      if (state == kPlayerWaitEvent || state == kPlayerIdle) return;
    }
    ADD_FAILURE() << "the server's sequence neither waits for an event nor ends";
  }
  Mark Here(const char* mode) const { return Mark{server_->sent.size(), mode}; }

  // The client: its director and camera manager on its bus, the in-game camera on as a
  // client's match starts; each record is posted as the network layer posts it and the
  // camera's mode checked at every mark.
  void PlayOnClient(const std::vector<Mark>& marks) {
    const std::vector<std::vector<std::uint8_t>> sent = server_->sent;
    server_.reset();
    role_ = core::NetRole::kClient;
    core::EvtMan bus;
    core::g_EvtMan = &bus;
    Director director(&bus);
    std::unique_ptr<CameraManager> cameras;
    {
      platform::LogCapture quiet;
      cameras = std::make_unique<CameraManager>(nullptr);
    }
    cameras->UseSettingsCamera();
    std::size_t delivered = 0;
    for (const Mark& mark : marks) {
      for (; delivered < mark.sent; ++delivered) {
        core::ByteReader in(sent[delivered]);
        core::GameEvent* e = core::ReadGameEvent(in, bus);
        ASSERT_NE(e, nullptr);
        bus.SetEventType(e, e->type);
        e->flags &= 1;  // the side bit alone crosses, as the network layer posts it
        bus.Post(e);
        Deliver(bus);
      }
      const bool in_game = std::string_view(mark.mode) == kGamePlayMode;
      const std::uint32_t mode = in_game ? Hash(kInGameCameras[CameraManager::InGameIndex()]) : Hash(mark.mode);
      EXPECT_EQ(cameras->mode(), mode) << "after " << mark.sent << " sent events the client should show " << mark.mode;
      EXPECT_EQ(cameras->current()->in_game, in_game) << mark.mode;
    }
    subject_ = director.ResolveSubject(30);
    cameras.reset();
  }

  support::ScopedDataRoot root_{"", GLACIER_DATA_DIR};
  support::ScopedQspHost scripts_;
  core::NetRole role_ = core::NetRole::kServer;
  core::NetRoleSource saved_role_;
  std::int16_t saved_period_ = 0;
  core::EvtMan* saved_bus_ = nullptr;
  core::GameSetup setup_;
  core::GameSetup* saved_setup_ = nullptr;
  core::EvtMan server_bus_;
  std::unique_ptr<ServerDirector> server_ = std::make_unique<ServerDirector>(&server_bus_);
  std::uint8_t subject_ = 0;
};

// The break watched to its end, and the break cut short by a start press (the intermission's
// roving camera until the next period starts).
TEST_F(ClientCameraTest, FollowsTheServersShotsThroughTheBreakBackToPlay) {
  for (const bool start_pressed : {false, true}) {
    SCOPED_TRACE(start_pressed ? "start pressed in the break" : "the break watched to its end");
    server_.reset();  // one director at a time holds the decisions' handler
    server_ = std::make_unique<ServerDirector>(&server_bus_);
    ASSERT_TRUE(server_->loaded());
    ASSERT_TRUE(server_->decisions_loaded());
    role_ = core::NetRole::kServer;
    std::vector<Mark> marks;
    game::g_PeriodNumber = 1;
    Send(core::kEvtPeriodEnd);
    RunToWaitOrEnd();  // the summary, its boxes, waiting for the shot to run out
    ASSERT_EQ(server_->current_player().state, kPlayerWaitEvent);
    marks.push_back(Here("PERIOD_SUMMARY"));
    if (start_pressed) {
      Send(core::kEvtEndScript);
      RunToWaitOrEnd();
      marks.push_back(Here("ROVING"));
    } else {
      Send(core::kEvtShotFinished);
      RunToWaitOrEnd();
    }
    game::g_PeriodNumber = 2;
    Send(core::kEvtPeriodStart);
    server_->Execute();
    Deliver(server_bus_);
    marks.push_back(Here("FACEOFF"));
    RunToWaitOrEnd();
    EXPECT_EQ(server_->current_player().state, kPlayerIdle);
    marks.push_back(Here(kGamePlayMode));
    PlayOnClient(marks);
  }
}

// A goal's camera names the scorer by the event's first player: the request the client
// receives carries the server's presented event, so the client's director resolves the
// code to the same player of the same side.
TEST_F(ClientCameraTest, ResolvesTheSubjectOfAForwardedGoalCamera) {
  game::g_PeriodNumber = 2;
  Send(core::kEvtGoal, 7, 1);
  server_->Execute();
  Deliver(server_bus_);
  ASSERT_EQ(server_->ResolveSubject(30), 0x87);
  PlayOnClient({Here("GOAL")});
  EXPECT_EQ(subject_, 0x87);
}

}  // namespace
}  // namespace present::testing
