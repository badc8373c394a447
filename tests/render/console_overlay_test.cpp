// The developer console on screen: the toggle key, the keys that still reach the key
// bindings, the panel's lines on the recording driver, the renderer's key gate, and the
// panel as the software driver draws it.
#include "render/dev/console_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_state.h"
#include "support/dev_console_fixture.h"
#include "support/reference_frame.h"
#include "support/software_frame.h"

namespace render_test {
namespace {

constexpr uint32_t kGrave = 0xC0, kF1 = 0x70;

using ConsoleOverlayTest = DevConsoleTest;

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
  EXPECT_FALSE(renderer_->KeyTakenByConsole());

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
  EXPECT_TRUE(renderer_->KeyTakenByConsole());  // the press that opened it
  Key('Q', true);
  EXPECT_TRUE(renderer_->KeyTakenByConsole());
  Key(kF1, true);
  EXPECT_EQ(console_.input_text(), "q");
  EXPECT_EQ(notes_, (std::vector<std::string>{"f1"}));
  // Closed again, the presses are the game's (the bindings still run).
  Key(kGrave, true);
  EXPECT_TRUE(renderer_->KeyTakenByConsole());  // the press that closed it
  Key('Q', true);
  EXPECT_FALSE(renderer_->KeyTakenByConsole());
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
