// Scene state from outside: the state words, packed poses and lean words a network client
// receives in replay frames, through the scene entities' create, apply and release, on the
// arena renderer over the recording driver, the render-command queue run after each step.
// A step is a byte of its kind and its words:
//   0 create: state word (4 bytes)
//   1 apply: entity number (1), state word (4), x, y, z, heading (2 each), lean (4)
//   2 release: entity number (1)
//   3 puck shown: flag (1), then the figures walked
// Every player in the match has a roster entry, the pass settings are on and the human
// carrier has three arrows, so each state bit reaches its command. The data folder holds
// the four generic faces a player's textures are made from, as the game's data does, as
// 4 x 4 stand-ins: without them each new player searched the file layer for faces it
// never found and the face's decoding and texture upload were never reached; at the
// game's 64 x 64 the faces' decoding and upload took five sixths of an input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/core_file.h"
#include "core/data_files.h"
#include "opal3d/image.h"
#include "opal3d/image_file.h"
#include "opal3d/inventory.h"
#include "platform/log.h"
#include "recorder/recorder.h"
#include "render/arena_renderer.h"
#include "render/scene_command_queue.h"
#include "render/scene_entities.h"

namespace {

class EveryoneMatch final : public render::SceneMatchSource {
 public:
  bool Caption(std::uint32_t side, std::uint32_t slot, render::RosterCaption& out) const override {
    out.player_id = side * 32 + slot + 1;
    out.goalie = slot == 0;
    out.last_name = "Fuzzed";
    out.number = slot;
    out.height_feet = 5 + slot % 3;
    out.height_inches = slot % 12;
    return true;
  }
  bool PassingArrows() const override { return true; }
  bool PassingTarget() const override { return true; }
  std::uint32_t PassArrowHeadings(std::uint16_t* out, std::uint32_t capacity) const override {
    const std::uint16_t headings[3] = {0, 341, 1023};
    const std::uint32_t n = capacity < 3 ? capacity : 3;
    std::memcpy(out, headings, n * sizeof headings[0]);
    return n;
  }
  bool ReplayPlaying() const override { return false; }
};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint32_t Take(int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint32_t{at_ < size_ ? data_[at_++] : 0u} << (8 * i);
    return v;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The renderer over the recording driver and the program's queue around it, made once.
render::SceneCommandQueue& Queue() {
  static render::SceneCommandQueue* queue = [] {
    platform::SetLogQuiet(true);
    const std::filesystem::path root = std::filesystem::current_path() / "fuzz_scene_state_root";
    std::filesystem::create_directories(root / "art");
    std::ofstream(root / "art/manifest.txt") << "[default]\n[props]\n";
    std::filesystem::create_directories(root / "art/players/faces");
    opal3d::tTrueColourImage face;
    face.Allocate(4, 4);
    face.Fill(0xFFE8C0A0u);
    for (int choice = 0; choice < 4; ++choice) {
      const std::string path = (root / ("art/players/faces/generic" + std::to_string(choice) + "n.tga")).string();
      if (opal3d::tTgaImageHandler().Write(face, path.c_str()) != 1) std::abort();
    }
    core::DataFileLocator::RecordStartup(root.string(), "");
    core::InitFileSystem(&core::StdioFileBackend());
    oddirec::Instance().SetLogging(false);
    OddiDevice* device = nullptr;
    oddirec::Create(ODDI_VERSION, ODDI_SUBVERSION, &device);
    opal3d::InitInventory();
    auto renderer = std::make_unique<render::ArenaRenderer>();
    renderer->UseDevice(device);
    renderer->Init(render::RendererInit{});
    return new render::SceneCommandQueue(std::move(renderer));
  }();
  return *queue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  render::SceneCommandQueue& queue = Queue();
  static const EveryoneMatch match;
  {
    render::SceneEntityManager entities(&match);
    std::vector<render::SceneEntity*> live;
    Reader in(data, size);
    for (int steps = 0; !in.empty() && steps < 256; ++steps) {
      switch (in.Take(1) & 3u) {
        case 0:
          if (render::SceneEntity* made = entities.CreateSceneEntity(in.Take(4))) live.push_back(made);
          break;
        case 1: {
          const std::uint32_t which = in.Take(1);
          const std::uint32_t state = in.Take(4);
          render::PackedPose pose;
          pose.x = static_cast<std::int16_t>(in.Take(2));
          pose.y = static_cast<std::int16_t>(in.Take(2));
          pose.z = static_cast<std::int16_t>(in.Take(2));
          pose.heading = static_cast<std::uint16_t>(in.Take(2));
          const std::uint32_t lean = in.Take(4);
          if (live.empty()) break;
          render::SceneEntity* e = live[which % live.size()];
          e->state = state;
          e->pose = pose;
          e->lean = lean;
          entities.ApplyPose(*e);
          std::int32_t points[9];
          render::GetEntityWorldPoints(*e, points);
          break;
        }
        case 2: {
          const std::uint32_t which = in.Take(1);
          if (live.empty()) break;
          const std::size_t at = which % live.size();
          entities.ReleaseSceneEntity(live[at]);
          live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        }
        default:
          entities.SetPuckShown((in.Take(1) & 1u) != 0);
          for (render::SceneEntity* f = entities.FirstFigure(); f != nullptr; f = entities.NextFigure()) {
          }
          break;
      }
      queue.ExecuteQueued();
    }
    for (render::SceneEntity* e : live) entities.ReleaseSceneEntity(e);
  }
  queue.ExecuteQueued();
  return 0;
}
