#pragma once
// A render-command queue over the game's arena renderer, started on the in-process
// recording driver with a fresh inventory: what a test needs to see commands take
// effect in the renderer. The queue is the published one while it lives; the renderer's
// global state and the engine's 2-D state are put back afterwards. Header only: a suite
// that includes it links the renderer and the recording driver.
#include <gtest/gtest.h>

#include <memory>

#include "opal3d/inventory.h"
#include "opal3d/screen2d.h"
#include "platform/log.h"
#include "recorder/recorder.h"
#include "render/arena_renderer.h"
#include "render/renderer_state.h"
#include "render/scene_command_queue.h"

namespace support {

class ArenaQueue {
 public:
  ArenaQueue() : saved_state_(render::GetRendererState()) {
    platform::SetLogQuiet(true);
    rec().Reset();
    opal3d::InitInventory();
    auto renderer = std::make_unique<render::ArenaRenderer>();
    arena_ = renderer.get();
    queue_ = std::make_unique<render::SceneCommandQueue>(std::move(renderer));
  }
  ~ArenaQueue() {
    queue_.reset();
    opal3d::g_Inventory.RemoveDynamicSections();
    opal3d::ResetScreenState2D();
    render::GetRendererState() = saved_state_;
    platform::SetLogQuiet(false);
  }
  ArenaQueue(const ArenaQueue&) = delete;
  ArenaQueue& operator=(const ArenaQueue&) = delete;

  // Starts the renderer as the window thread does at start-up.
  void Start() {
    OddiDevice* device = nullptr;
    ASSERT_EQ(oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device), kOddiCreateOk);
    arena_->UseDevice(device);
    queue_->InitRenderer(nullptr, nullptr, "", 640, 480, 16, 1, 0, 1);
  }

  render::SceneCommandQueue& queue() { return *queue_; }
  render::ArenaRenderer& arena() { return *arena_; }
  static oddirec::Recorder& rec() { return oddirec::Instance(); }

 private:
  render::RendererState saved_state_;
  std::unique_ptr<render::SceneCommandQueue> queue_;
  render::ArenaRenderer* arena_ = nullptr;
};

}  // namespace support
