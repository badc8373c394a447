// Detail auto-configuration with an injected clock and hand-made device records; the
// values are observed as the render commands the settings handlers queue.
#include "app/detail_auto.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/display_setup.h"
#include "app/settings.h"
#include "core/game_setup.h"

namespace app {
namespace {

// Keeps the detail commands in the order they are queued, since the tests compare order as well as
// values. It reports a ready renderer and drops gamma.
struct RecordingRenderSink : SettingsRenderSink {
  std::vector<std::pair<DetailCommand, int>> details;
  void QueueDetail(DetailCommand kind, int value) override { details.emplace_back(kind, value); }
  void QueueGamma(int) override {}
  bool RendererReady() const override { return true; }
};

using D = DetailCommand;

// Builds a device with one list of three 16-bit modes: 640 x 480, 800 x 600 and 1024 x 768. A
// secondary hardware device is neither primary nor allowed in a window.
DisplayDevice Device(int device_class) {
  DisplayDevice d;
  d.device_class = device_class;
  d.primary = d.windowed_ok = device_class != kClassHardwareSecondary;
  d.list_count = 1;
  for (uint32_t w : {640u, 800u, 1024u}) {
    DisplayMode m;
    m.width = w;
    m.height = w * 3 / 4;
    m.bpp = 16;
    // Read before the push, so the position equals the mode's index in the list: 0, 1, 2.
    m.position = static_cast<uint32_t>(d.mode_lists[0].size());
    d.mode_lists[0].push_back(m);
  }
  return d;
}

class DetailAuto : public ::testing::Test {
 protected:
  void SetUp() override {
    // The services are global, so the earlier ones are kept here and put back in TearDown; the
    // sink dies with the fixture.
    saved = GetSettingsServices();
    SetSettingsServices({&sink, nullptr, nullptr});
  }
  void TearDown() override { SetSettingsServices(saved); }

  // Runs the choice for `device` with the clock at `mhz`; the display set-up holds the
  // device with its 800 x 600 mode selected.
  std::vector<std::pair<D, int>> Configure(const DisplayDevice& device, uint32_t mhz) {
    sink.details.clear();
    // A new set-up for each run keeps a mode change from an earlier call out of the next result.
    // The game setup is not reset and carries its values over.
    display = DisplaySetup();
    display.devices = {device};
    display.device_count = 1;
    display.SelectDevice(0);
    display.SelectMode(1, 0);
    AutoConfigureDetail(device, setup, display, [mhz] { return mhz; });
    return sink.details;
  }

  SettingsServices saved;
  RecordingRenderSink sink;
  core::GameSetup setup;
  DisplaySetup display;
};

TEST_F(DetailAuto, SoftwareAndOpenGLFollowTheClock) {
  using V = std::vector<std::pair<D, int>>;
  // 200 MHz lies in band 1 (170 to 235), which gives software stadium and shadow detail 1 and
  // leaves the rest at 0.
  EXPECT_EQ(Configure(Device(kClassSoftware), 200), (V{{D::kStadiumDetail, 1},
                                                       {D::kTextureDetail, 0},
                                                       {D::kShadowDetail, 1},
                                                       {D::kPlayerDetail, 0},
                                                       {D::kIceTexture, 0}}));
  EXPECT_EQ(display.GetModeWidth(), 800u) << "200 MHz keeps the mode";
  EXPECT_EQ(Configure(Device(kClassSoftware), 166), (V{{D::kStadiumDetail, 0},
                                                       {D::kTextureDetail, 0},
                                                       {D::kShadowDetail, 0},
                                                       {D::kPlayerDetail, 0},
                                                       {D::kIceTexture, 0}}));
  EXPECT_EQ(display.GetModeWidth(), 640u) << "below 170 MHz: mode 0 of list 0";
  EXPECT_EQ(Configure(Device(kClassOpenGL), 400), (V{{D::kStadiumDetail, 2},
                                                     {D::kTextureDetail, 1},
                                                     {D::kShadowDetail, 3},
                                                     {D::kPlayerDetail, 1},
                                                     {D::kIceTexture, 1}}));
  EXPECT_EQ(display.GetModeWidth(), 800u);
  // 100 MHz is in band 0, where OpenGL drops to the first mode just as software does.
  Configure(Device(kClassOpenGL), 100);
  EXPECT_EQ(display.GetModeWidth(), 640u);
  EXPECT_EQ(setup.stadium_detail, 0);
}

TEST_F(DetailAuto, ClockBandsChangeAtTheirFirstValue) {
  // Each band is tested at its first and last value: 0 to 169 is band 0, 170 to 235 band 1, 236 to
  // 304 band 2, and 305 upwards band 3.
  const std::pair<uint32_t, int> rows[] = {{0, 0},   {169, 0}, {170, 1}, {235, 1},
                                           {236, 2}, {304, 2}, {305, 3}, {4000, 3}};
  for (auto [mhz, band] : rows) EXPECT_EQ(ProcessorBand(mhz), band) << mhz;
}

TEST_F(DetailAuto, HardwareFollowsMemoryAndClockAndNeverChangesTheMode) {
  struct Row {
    const char* what;
    int device_class;
    uint32_t video, texture;
    int agp;
    uint32_t vendor;
    int band;
  };
  // A primary device is judged by video memory, with steps at 5,000,000 and 9,000,000 bytes; a
  // secondary one by texture memory, where 2,000,000 gives band 0 and 3,000,000 band 1. AGP lifts
  // band 0 to 1. Vendor 0x1163 gets band 1 at 9,000,000 bytes, where another vendor gets 2.
  const Row rows[] = {
      {"primary below 5 MB", kClassHardwarePrimary, 4'999'999, 0, 0, 0, 0},
      {"primary at exactly 5,000,000", kClassHardwarePrimary, 5'000'000, 0, 0, 0, 1},
      {"primary at 9,000,000", kClassHardwarePrimary, 9'000'000, 0, 0, 0, 2},
      {"primary small with AGP", kClassHardwarePrimary, 1'000'000, 0, 1, 0, 1},
      {"secondary 2 MB of textures", kClassHardwareSecondary, 0, 2'000'000, 0, 0, 0},
      {"secondary 2 MB of textures with AGP", kClassHardwareSecondary, 0, 2'000'000, 1, 0, 1},
      {"secondary 3 MB", kClassHardwareSecondary, 0, 3'000'000, 0, 0, 1},
      {"Rendition with 9 MB", kClassHardwarePrimary, 9'000'000, 0, 0, 0x1163, 1},
      {"Rendition with 2 MB", kClassHardwarePrimary, 2'000'000, 0, 0, 0x1163, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DisplayDevice d = Device(row.device_class);
    d.video_memory = row.video;
    d.texture_memory = row.texture;
    d.agp_textures = row.agp;
    d.pci_vendor_id = row.vendor;
    EXPECT_EQ(MemoryBand(d), row.band);
    // 100 MHz is slow enough to move software and OpenGL to 640 x 480, so the width of 800 below
    // shows that hardware classes ignore that rule. It also accounts for the zeros in shadow and
    // player detail.
    const auto details = Configure(d, 100);
    // Indexed by memory band: band 1, for example, gives stadium 2, texture 1 and ice 1. Only
    // these three follow memory, and they are queued before shadow and player.
    const int stadium[] = {1, 2, 2}, texture[] = {0, 1, 2}, ice[] = {0, 1, 1};
    using V = std::vector<std::pair<D, int>>;
    EXPECT_EQ(details, (V{{D::kStadiumDetail, stadium[row.band]},
                          {D::kTextureDetail, texture[row.band]},
                          {D::kIceTexture, ice[row.band]},
                          {D::kShadowDetail, 0},
                          {D::kPlayerDetail, 0}}));
    EXPECT_EQ(display.GetModeWidth(), 800u);
  }
}

TEST_F(DetailAuto, AClassWithoutATableChangesNothing) {
  // Starts from a value other than 0, so that a reset to 0 would be noticed too.
  setup.stadium_detail = 2;
  EXPECT_TRUE(Configure(Device(7), 100).empty());
  EXPECT_EQ(setup.stadium_detail, 2);
  EXPECT_EQ(display.GetModeWidth(), 800u);
}

}  // namespace
// The choice alone (what the display options show before OK) applies nothing: no
// setting, no render command, no mode; applying it gives the same values.
TEST_F(DetailAuto, ChoosingAppliesNothing) {
  const DisplayDevice gl = Device(kClassOpenGL);
  display.devices = {gl};
  display.device_count = 1;
  display.SelectDevice(0);
  display.SelectMode(1, 0);
  // The choice is returned as plain values. For 400 MHz (band 3) they match what Configure applies
  // at the end of this test.
  const DetailChoice fast = ChooseDetail(gl, [] { return 400u; });
  EXPECT_EQ((std::vector<int>{fast.stadium, fast.texture, fast.shadow, fast.player, fast.ice}),
            (std::vector<int>{2, 1, 3, 1, 1}));
  EXPECT_FALSE(fast.first_mode);
  const DetailChoice slow = ChooseDetail(gl, [] { return 100u; });
  // The wish for the first mode is only a flag in the result; the width checked below is still
  // 800, so acting on it is left to the caller.
  EXPECT_TRUE(slow.first_mode);
  EXPECT_TRUE(sink.details.empty());
  EXPECT_EQ(setup.shadow_detail, 0);
  EXPECT_EQ(display.GetModeWidth(), 800u);
  // The same device and clock, this time applied: Configure sets up the display afresh and runs
  // AutoConfigureDetail, which must store the five values chosen above.
  Configure(gl, 400);
  EXPECT_EQ((std::vector<int>{setup.stadium_detail, setup.texture_detail, setup.shadow_detail, setup.player_detail,
                              setup.ice_texture}),
            (std::vector<int>{2, 1, 3, 1, 1}));
}

}  // namespace app
