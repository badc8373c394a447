// The render-command queue under load: a game thread queues 10^5 mixed commands (pose
// copies from a buffer it rewrites at once, 2-D texts of up to 1023 bytes through the
// recorder, quads and settings) in ticks, each ended by SyncScene, while a window thread
// draws and executes. Every command arrives once, in queue order, with the values it
// was made with, and once the first tick has run the arena keeps its block count.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "gui/support/recording_canvas.h"
#include "render/pose_copy.h"
#include "render/recording_renderer_2d.h"
#include "render/renderer_state.h"
#include "render/scene_command_queue.h"
#include "render/settings_commands.h"

namespace render {
namespace {

constexpr uint32_t kTicks = 1000;
constexpr uint32_t kCommandsPerTick = 100;
constexpr uint32_t kPoseNodes = 30;

// What the window thread saw: the next sequence number it expects and the faults.
struct Arrivals {
  uint32_t next = 0;
  uint32_t out_of_order = 0;
  uint32_t torn = 0;
  void Arrive(uint32_t sequence, bool intact) {
    if (sequence != next) ++out_of_order;
    if (!intact) ++torn;
    next = sequence + 1;
  }
};

// A text's length: 11 bytes per place in its tick, past 1023 for the last ones (which
// the recorder cuts to 1023), the same in every tick.
std::size_t TextLength(uint32_t sequence) { return (sequence % kCommandsPerTick) * 11; }

// The store the recorder's texts and quads reach: the font id and the key carry the
// sequence number; a text is copies of one letter.
class CheckingCanvas : public gui_test::RecordingCanvas {
 public:
  explicit CheckingCanvas(Arrivals* arrivals) : arrivals_(arrivals) {}
  void DrawText(float, float, const char* text, std::uint32_t font, std::uint32_t, std::uint32_t) override {
    const std::string expected(std::min<std::size_t>(TextLength(font), 1023), static_cast<char>('a' + font % 26));
    arrivals_->Arrive(font, text == expected);
  }
  void DrawQuad(float, float, float, float, const std::uint32_t* c, std::uint32_t key) override {
    arrivals_->Arrive(key, c[0] == key && c[3] == key);
  }

 private:
  Arrivals* arrivals_;
};

class StressRenderer : public HockeyRenderer {
 public:
  explicit StressRenderer(Arrivals* arrivals) : arrivals(arrivals), canvas(arrivals) {}
  void Init(const RendererInit&) override {}
  void Release() override {}
  void Frame() override {}
  intptr_t HandleWindowMessage(void*, uint32_t, uintptr_t, intptr_t) override { return 0; }
  Canvas2D* GetScreenImageStore() override { return &canvas; }
  Arrivals* arrivals;
  CheckingCanvas canvas;
};

// A pose copied into the command: every node of it holds the command's number.
class PoseCommand : public SceneCommand {
 public:
  PoseCommand(uint32_t sequence, const PoseCopy& pose) : sequence_(sequence), pose_(pose) {}
  void Apply(HockeyRenderer* renderer) override {
    bool intact = pose_.count == kPoseNodes;
    for (uint32_t i = 0; i < pose_.count && intact; ++i)
      intact = pose_.nodes[i].position[0] == static_cast<float>(sequence_) &&
               pose_.nodes[i].angles[2] == (sequence_ & 0xFFFF);
    static_cast<StressRenderer*>(renderer)->arrivals->Arrive(sequence_, intact);
  }

 private:
  uint32_t sequence_;
  PoseCopy pose_;
};

TEST(QueueStress, MixedCommandsArriveInOrderAndTheArenaStaysFlat) {
  const RendererState saved = GetRendererState();
  Arrivals arrivals;
  SceneCommandQueue queue(std::make_unique<StressRenderer>(&arrivals));
  RecordingRenderer2D recorder(&queue);
  std::atomic<bool> done{false};
  std::atomic<uint32_t> blocks_after_first_tick{0}, blocks_at_end{0};
  std::atomic<uint32_t> ticks_synced{0};

  std::thread window([&] {
    while (!done) {
      queue.DrawFrame();
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    queue.ExecuteQueued();
  });

  std::thread game([&] {
    PoseCopy pose;  // one buffer, rewritten for every figure as the game's pose is
    std::string text;
    uint32_t colours[4];
    uint32_t sequence = 0;
    for (uint32_t tick = 0; tick < kTicks; ++tick) {
      {
        // A tick's commands are queued under the queue lock, so each frame executes whole
        // ticks and every frame asks the arena for the same room.
        platform::CriticalSectionGuard guard(queue.lock());
        for (uint32_t i = 0; i < kCommandsPerTick; ++i, ++sequence) {
          switch (i % 4) {
            case 0:
            case 1:
              pose.count = kPoseNodes;
              for (uint32_t n = 0; n < kPoseNodes; ++n) {
                pose.nodes[n].position[0] = static_cast<float>(sequence);
                pose.nodes[n].angles[2] = static_cast<uint16_t>(sequence);
              }
              PostSceneCommand<PoseCommand>(sequence, pose);
              pose.nodes[0].position[0] = -1.0f;
              break;
            case 2:
              text.assign(TextLength(sequence), static_cast<char>('a' + sequence % 26));
              recorder.DrawText(0.5f, 0.5f, text.c_str(), sequence, 0xFFFFFFFF, 0);
              text.assign(text.size(), '#');
              break;
            default:
              for (uint32_t& c : colours) c = sequence;
              recorder.DrawQuad(0, 0, 1, 1, colours, sequence);
              PostSceneCommand<SetTextureDetailCommand>(static_cast<int32_t>(i));
              break;
          }
        }
      }
      if (!SyncScene()) break;
      ticks_synced.fetch_add(1);
      const uint32_t blocks = [&] {
        platform::CriticalSectionGuard guard(SceneCommandArenaLock());
        return g_SceneCommandArena->blocks();
      }();
      if (tick == 0) blocks_after_first_tick = blocks;
      blocks_at_end = blocks;
    }
  });
  game.join();
  done = true;
  window.join();
  GetRendererState() = saved;

  EXPECT_EQ(ticks_synced.load(), kTicks);
  EXPECT_EQ(arrivals.next, kTicks * kCommandsPerTick);
  EXPECT_EQ(arrivals.out_of_order, 0u);
  EXPECT_EQ(arrivals.torn, 0u);
  EXPECT_EQ(blocks_at_end.load(), blocks_after_first_tick.load()) << "the arena grew after the first tick";
}

}  // namespace
}  // namespace render
