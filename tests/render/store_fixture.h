#pragma once
// The engine on an in-process recording driver of a chosen size and kind, with a fresh
// inventory and the 2-D state at its start; everything is put back afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "opal3d/screen2d.h"
#include "platform/log.h"
#include "recorder/recorder.h"
#include "support/screen_corners.h"

namespace render_test {

class RecorderEngineTest : public ::testing::Test {
 protected:
  // Starts (or restarts) the engine on a recorder with this display and device kind.
  void Start(std::uint32_t width, std::uint32_t height, std::uint32_t kind = kOddiKindSoftware) {
    if (started_) Stop();
    platform::SetLogQuiet(true);
    rec().Reset();
    rec().script.screenWidth = width;
    rec().script.screenHeight = height;
    rec().script.kind = kind;
    OddiDevice* device = nullptr;
    ASSERT_EQ(oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device), kOddiCreateOk);
    opal3d::tDisplayParams params;
    params.setup = OddiDisplaySetup{width, height, 16, 1, 0, 0, 0, 0};
    opal3d::InitRenderDriverWith(device, params);
    opal3d::InitInventory();
    opal3d::ResetScreenState2D();
    rec().ClearLog();
    started_ = true;
  }
  void Stop() {
    opal3d::ResetScreenState2D();
    opal3d::g_Inventory.RemoveDynamicSections();
    opal3d::ShutdownRenderDriver();
    platform::SetLogQuiet(false);
    started_ = false;
  }
  void SetUp() override { Start(640, 480); }
  void TearDown() override {
    if (started_) Stop();
  }
  static oddirec::Recorder& rec() { return oddirec::Instance(); }

  using Corner = support::ScreenCorner;
  static std::vector<Corner> Corners() { return support::RecordedScreenCorners(); }

 private:
  bool started_ = false;
};

}  // namespace render_test

#include <filesystem>
#include <fstream>

#include "support/data_root.h"
#include "support/scratch_dir.h"

namespace render_test {

// The test's scratch folder as the only data root while it lives.
class ScopedDataRoot {
 public:
  ScopedDataRoot() : root_(dir_.str()) {}
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const support::ScratchDir& dir() const { return dir_; }

 private:
  support::ScratchDir dir_;
  support::ScopedDataRoot root_;
};

}  // namespace render_test
