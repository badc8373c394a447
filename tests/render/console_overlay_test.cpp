// The developer console on screen: the toggle key, the keys that still reach the key
// bindings, the panel's lines on the recording driver, the renderer's key gate, and the
// panel as the software driver draws it.
#include "render/dev/console_overlay.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/console_buffer.h"
#include "core/key_bindings.h"
#include "core/object_scripter.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "platform/key_state.h"
#include "platform/log.h"
#include "platform/window_message.h"
#include "recorder/recorder.h"
#include "render/arena_renderer.h"
#include "render/renderer_state.h"
#include "support/data_root.h"
#include "support/reference_frame.h"
#include "support/scratch_dir.h"
#include "support/software_frame.h"

namespace render_test {
namespace {

constexpr uint32_t kGrave = 0xC0, kF1 = 0x70;

// An arena renderer with a scripter and a console buffer, on the recorder or on the
// software driver; the data root is the test's own, every global is put back.
class ConsoleOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_state_ = render::GetRendererState();
    rounding_ = std::fegetround();
    platform::SetLogQuiet(true);
    std::filesystem::create_directories(dir_ / "art");
    std::ofstream(dir_ / "art/manifest.txt") << "[default]\n[props]\n";
    std::ofstream(dir_ / "render.cfg") << "# nothing\n";
    scripter_.SetInt("fix_riva_uv", 0);
    scripter_.RegisterCommand(
        "note", [this](const core::ScriptArgs& a, void*) { notes_.push_back(a[0].s ? a[0].s : ""); }, "s");
  }
  void TearDown() override {
    renderer_.reset();
    core::KeyBindings::Clear();
    opal3d::g_Inventory.RemoveDynamicSections();
    opal3d::ResetScreenState2D();
    render::GetRendererState() = saved_state_;
    std::fesetround(rounding_);
    for (uint32_t key : {0x10u, 0x11u}) platform::g_KeyState.SetKey(key, false);
    platform::SetLogQuiet(false);
  }
  // driver: empty for the recorder.
  void Start(const std::string& driver = "") {
    opal3d::InitInventory();
    renderer_ = std::make_unique<render::ArenaRenderer>(&scripter_address_);
    render::RendererInit init;
    init.console = &console_;
    if (driver.empty()) {
      rec().Reset();
      OddiDevice* device = nullptr;
      ASSERT_EQ(oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device), kOddiCreateOk);
      renderer_->UseDevice(device);
    } else {
      std::fesetround(FE_TOWARDZERO);
      init.driver = driver;
    }
    renderer_->Init(init);
    ASSERT_TRUE(renderer_->initialised());
    ASSERT_NE(overlay(), nullptr);
  }
  render::ConsoleOverlay* overlay() { return renderer_->console_overlay(); }
  static oddirec::Recorder& rec() { return oddirec::Instance(); }
  // The console texts the last draw wrote, as "y text".
  static std::vector<std::string> DrawnLines() {
    std::vector<std::string> out;
    for (const std::string& line : rec().LinesStarting("Context.DrawText ")) {
      // "Context.DrawText x y colour text"
      const std::size_t x_end = line.find(' ', 17), y_end = line.find(' ', x_end + 1);
      const std::size_t colour_end = line.find(' ', y_end + 1);
      out.push_back(line.substr(x_end + 1, y_end - x_end - 1) + " " + line.substr(colour_end + 1));
    }
    return out;
  }
  void Key(uint32_t key, bool down) {
    renderer_->HandleWindowMessage(nullptr, down ? platform::msg::kKeyDown : platform::msg::kKeyUp, key, 0);
  }

  support::ScratchDir dir_;
  support::ScopedDataRoot root_{dir_.str()};
  core::tObjectScripter scripter_;
  void* scripter_address_ = &scripter_;
  core::ConsoleBuffer console_{&scripter_};
  std::unique_ptr<render::ArenaRenderer> renderer_;
  std::vector<std::string> notes_;
  render::RendererState saved_state_;
  int rounding_ = 0;
};

// Shown, the console edits with letters and keeps them from the bindings; F1 still
// reaches its binding. Hidden, every key goes to the bindings.
TEST_F(ConsoleOverlayTest, ToggleKeyAndKeysThatPassThrough) {
  ASSERT_NO_FATAL_FAILURE(Start());
  scripter_.ExecuteText("bind KEY_F1 \"note f1\"; bind KEY_A \"note a\"");
  render::ConsoleOverlay& o = *overlay();
  EXPECT_EQ(o.HandleKey('A', 1), 1);
  EXPECT_EQ(notes_, (std::vector<std::string>{"a"}));
  EXPECT_EQ(o.HandleKey(kGrave, 1), 1);
  EXPECT_EQ(o.visible(), 1);
  o.HandleKey(kGrave, 0);
  o.HandleKey('A', 1);
  o.HandleKey(kF1, 1);
  EXPECT_EQ(console_.input_text(), "a");
  EXPECT_EQ(notes_, (std::vector<std::string>{"a", "f1"}));
  o.set_full_height(1);
  o.HandleKey(kGrave, 1);
  EXPECT_EQ(o.visible(), 0);
  EXPECT_EQ(o.full_height(), 0);
}

// The panel holds (height - 30) / 10 lines, the input line last; with few lines they
// start at the panel's top.
TEST_F(ConsoleOverlayTest, PanelLines) {
  ASSERT_NO_FATAL_FAILURE(Start());
  render::ConsoleOverlay& o = *overlay();
  EXPECT_EQ(o.height(), 100);
  o.SetVisible(1);
  console_.AddLine("first");
  console_.AddLine("second");
  rec().ClearLog();
  o.Draw();
  const std::vector<std::string> few = DrawnLines();
  ASSERT_EQ(few.size(), 7u);
  EXPECT_EQ(few[0], "385 first");
  EXPECT_EQ(few[1], "395 second");
  EXPECT_EQ(few[2].substr(0, 5), "405 ]");
  EXPECT_EQ(few[3], "415 ");
  EXPECT_EQ(rec().Count("Context.DrawTLPolygon"), 1);

  for (int i = 0; i < 30; ++i) console_.AddLine(("line " + std::to_string(i)).c_str());
  for (int height : {100, 160}) {
    o.set_height(height);
    rec().ClearLog();
    o.Draw();
    const std::vector<std::string> lines = DrawnLines();
    const std::size_t n = static_cast<std::size_t>((height - 30) / 10);
    ASSERT_EQ(lines.size(), n) << height;
    EXPECT_EQ(lines.front(), std::to_string(480 - height + 5) + " line " + std::to_string(30 - (n - 1)));
    EXPECT_EQ(lines.back().substr(0, 5), std::to_string(480 - height + 5 + 10 * (static_cast<int>(n) - 1)) + " ]");
  }
  // Hidden: nothing drawn.
  o.SetVisible(0);
  rec().ClearLog();
  o.Draw();
  EXPECT_TRUE(DrawnLines().empty());
}

// The renderer hands keys to the console only while "console" is on, and drops the
// toggle key with Ctrl and Shift held.
TEST_F(ConsoleOverlayTest, RendererGatesKeysOnTheConsoleSetting) {
  ASSERT_NO_FATAL_FAILURE(Start());
  scripter_.ExecuteText("bind KEY_F1 \"note f1\"");
  scripter_.SetInt("console", 0);
  Key(kGrave, true);
  Key(kF1, true);
  EXPECT_EQ(overlay()->visible(), 0);
  EXPECT_TRUE(notes_.empty());

  scripter_.SetInt("console", 1);
  platform::g_KeyState.SetKey(0x10, true);
  platform::g_KeyState.SetKey(0x11, true);
  Key(kGrave, true);
  EXPECT_EQ(overlay()->visible(), 0);
  platform::g_KeyState.SetKey(0x11, false);
  Key(kGrave, true);  // Shift alone does not stop it
  EXPECT_EQ(overlay()->visible(), 1);
  platform::g_KeyState.SetKey(0x10, false);
  Key(kGrave, false);
  Key('Q', true);
  Key(kF1, true);
  EXPECT_EQ(console_.input_text(), "q");
  EXPECT_EQ(notes_, (std::vector<std::string>{"f1"}));
}

// On the software driver: after the toggle key's messages, the bottom 100 rows are the
// black panel and the white text lies inside it.
TEST_F(ConsoleOverlayTest, SoftwareDriverDrawsThePanel) {
  ASSERT_NO_FATAL_FAILURE(Start("oddisftr"));
  scripter_.SetInt("console", 1);
  console_.AddLine("Glacier Cup console");
  Key(kGrave, true);
  Key(kGrave, false);
  ASSERT_EQ(overlay()->visible(), 1);
  renderer_->DrawPass();
  const test_support::RgbImage frame = CaptureFrontSurface(640, 480);
  EXPECT_EQ(CountNear(frame, 0, 380, 640, 480, 0xFF000000) + CountNear(frame, 0, 380, 640, 480, 0xFFFFFFFF), 640 * 100);
  const int white_in_panel = CountNear(frame, 0, 380, 640, 480, 0xFFFFFFFF);
  EXPECT_GT(white_in_panel, 50);
  EXPECT_EQ(CountNear(frame, 0, 0, 640, 380, 0xFFFFFFFF), 0);
  CheckReference("console_panel", frame, 8, 0);
  renderer_.reset();
}

}  // namespace
}  // namespace render_test
