// The render-state console commands hand their integers to the driver's context as
// typed; the named values keep their order and values.
#include "render/dev/render_state_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/key_bindings.h"
#include "core/object_scripter.h"
#include "opal3d/render_state.h"
#include "platform/log.h"
#include "recorder/recorder.h"

namespace render_test {
namespace {

// Each test drives the whole path from a typed console line to the driver. The scripter parses the
// line, a registered command calls the render driver's context, and the device made by the
// recorder logs that call as text, which Run returns for comparison.
class RenderStateCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetLogQuiet(true);
    // The recorder is one shared instance, so whatever an earlier test left in it has to go before
    // this test makes its device.
    oddirec::Instance().Reset();
    OddiDevice* device = nullptr;
    // A failed ASSERT leaves SetUp at once and googletest skips the test body, so a null device
    // never reaches the driver. TearDown still runs in that case.
    ASSERT_EQ(oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device), kOddiCreateOk);
    opal3d::tDisplayParams params;
    params.setup = OddiDisplaySetup{640, 480, 16, 1, 2, 3, 0, 0};
    opal3d::InitRenderDriverWith(device, params);
    core::KeyBindings::Register(scripter_);
    render::RenderStateCommands::Register(scripter_);
  }
  void TearDown() override {
    opal3d::ShutdownRenderDriver();
    core::KeyBindings::Clear();
    platform::SetLogQuiet(false);
  }
  // The recorder's lines for one typed line.
  std::vector<std::string> Run(const std::string& line) {
    // Clearing first drops the context calls of the driver's start-up and of earlier lines, so the
    // result holds just what this line caused.
    oddirec::Instance().ClearLog();
    scripter_.ExecuteText(line);
    return oddirec::Instance().LinesStarting("Context.");
  }

  // googletest builds a new fixture for each test, so every test registers its commands on a fresh
  // scripter.
  core::tObjectScripter scripter_;
};

TEST_F(RenderStateCommandsTest, ArgumentsReachTheContextUnchanged) {
  // The log prints a state mask in hexadecimal while the console takes decimal. Thus fog, whose
  // value is 32, appears as 20, and 33 = 32 (fog) + 1 (zbuf) appears as 21. The row "fill 7" lies
  // outside the named fill modes 0 to 2 and shows that no range check alters the number.
  const struct {
    const char* line;
    std::vector<std::string> calls;
  } rows[] = {
      {"context fog on", {"Context.EnableState 20 1"}},
      {"context 33 1", {"Context.EnableState 21 1"}},  // fog and depth buffering in one call
      {"fill wire", {"Context.SetFillMode 1"}},
      {"fill 7", {"Context.SetFillMode 7"}},
      {"texblend modulateintesity", {"Context.SetTextureBlend 5"}},
      {"uv mirror", {"Context.SetTextureAddress 2"}},
      {"filter mipmap_trilinear", {"Context.SetFilter 4"}},
      {"cull inverted", {"Context.SetCullMode 2"}},
      {"clip2d 1 2 3 4", {"Context.SetClipRect2D 1 2 3 4"}},
      {"escape perspseg seg_16", {"Context.Escape 1004 1"}},
      {"fill", {"Context.SetFillMode 0"}},  // a missing argument is 0
  };
  for (const auto& row : rows) EXPECT_EQ(Run(row.line), row.calls) << row.line;
}

TEST_F(RenderStateCommandsTest, NamedValuesInOrder) {
  const auto& c = render::RenderStateCommands::Constants();
  // This must stay an ASSERT: the loop below runs to c.size() and indexes both 43-entry arrays
  // with it, so a longer table would read past their ends.
  ASSERT_EQ(c.size(), 43u);
  const char* names[] = {"test",
                         "mmx",
                         "nopersp",
                         "perspseg",
                         "seg_8",
                         "seg_16",
                         "seg_32",
                         "seg_endpts",
                         "esc_gp",
                         "esc_col_tex_light",
                         "esc_a",
                         "esc_b",
                         "esc_c",
                         "esc_d",
                         "esc_e",
                         "zbuf",
                         "sort",
                         "light",
                         "dither",
                         "clears",
                         "fog",
                         "envmap",
                         "2dclip",
                         "stats",
                         "solid",
                         "wire",
                         "point",
                         "none",
                         "normal",
                         "inverted",
                         "decal",
                         "decalalpha",
                         "modulate",
                         "modulatealpha",
                         "add",
                         "modulateintesity",
                         "tile",
                         "clamp",
                         "mirror",
                         "bilinear",
                         "mipmap",
                         "mipmap_bilinear",
                         "mipmap_trilinear"};
  // Values pair with names by position, so a new entry goes at the same index in both arrays.
  // Numbers repeat between groups: solid, none, decal and tile are all 0.
  const int values[] = {0x1000, 0x1001, 0x1002, 0x1004, 0, 1, 2, 3, 0x1005, 0x100A, 0x1100,
                        0x1101, 0x1102, 0x1103, 0x1104, 1, 2, 4, 8, 16,     32,     64,
                        128,    256,    0,      1,      2, 0, 1, 2, 0,      1,      2,
                        3,      4,      5,      0,      1, 2, 1, 2, 3,      4};
  for (std::size_t i = 0; i < c.size(); ++i) {
    EXPECT_EQ(c[i].name, names[i]) << i;
    EXPECT_EQ(c[i].value, values[i]) << names[i];
    // The scripter is asked as well, which proves that Register published each name under the
    // value in the table.
    EXPECT_EQ(scripter_.GetInt(names[i]), values[i]) << names[i];
  }
}

}  // namespace
}  // namespace render_test
