#pragma once
// Starts the engine on an in-process recording driver and stops it afterwards.
#include <gtest/gtest.h>

#include "opal3d/render_state.h"
#include "platform/log.h"
#include "recorder/recorder.h"

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetLogQuiet(true);
    rec().Reset();
    Script(rec().script);
    OddiDevice* device = nullptr;
    ASSERT_EQ(oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device), kOddiCreateOk);
    params.setup = OddiDisplaySetup{640, 480, 16, 1, 2, 3, 0, 0};
    opal3d::InitRenderDriverWith(device, params);
    rec().ClearLog();
  }
  void TearDown() override {
    opal3d::ShutdownRenderDriver();
    platform::SetLogQuiet(false);
  }
  // Tests that need another script override this.
  virtual void Script(oddirec::Script&) {}
  static oddirec::Recorder& rec() { return oddirec::Instance(); }

  opal3d::tDisplayParams params;
};
