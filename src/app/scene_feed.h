#pragma once
// SceneFeed: a stand-in for the scene entities that will mirror the match for the
// renderer. Once per game tick it reads the match's figures (the players on the ice, the
// referee, the puck and the nets) with their snapshot places and evaluated poses, turns
// them into render units and hands them to the window thread, where they become the
// renderer's player models, puck and placed nets (the camera it works out is matchshot's;
// glacier's camera comes through the render bridge). No markers, arrows or labels. The scene entities replace it.
#include <array>
#include <cstdint>
#include <mutex>

#include "render/pose_copy.h"

namespace render {
class HockeyRenderer;
}

namespace app {

struct SceneFeedFrame {
  static constexpr int kPlayers = 12;
  struct Player {
    bool present = false;
    uint32_t player_id = 0;
    uint32_t side = 0;
    uint32_t goalie = 0;
    float position[3] = {};
    uint16_t angles[3] = {};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    render::PoseCopy pose;
  };
  std::array<Player, kPlayers> players;
  bool referee = false;
  float referee_matrix[12] = {};
  render::PoseCopy referee_pose;
  bool puck = false;
  float puck_position[3] = {};
  std::array<bool, 2> net{};
  float net_matrix[2][12] = {};
  float camera[12] = {};
};

class SceneFeed {
 public:
  // Game thread (or the one thread of a headless run): the match as it stands. False,
  // `out` untouched, when no match runs.
  static bool Gather(SceneFeedFrame& out);

  // Window thread: the renderer's figures follow the frame. Player models are made at
  // first sight and dressed once per player they show; the puck is made and shown at
  // first sight; each net is a placed object.
  void Apply(const SceneFeedFrame& frame, render::HockeyRenderer& renderer);
  // Window thread: forget what was made (the renderer's scene went).
  void Reset();

  // Across threads: the game thread publishes each tick's frame, the window thread takes
  // the newest one.
  void Publish(const SceneFeedFrame& frame);
  bool TakeLatest(SceneFeedFrame& out);

 private:
  std::mutex mutex_;
  SceneFeedFrame latest_;
  bool fresh_ = false;
  std::array<uint32_t, SceneFeedFrame::kPlayers> dressed_{};  // player id + 1 the model wears
  std::array<bool, SceneFeedFrame::kPlayers> made_{};
  bool referee_made_ = false;
  bool puck_made_ = false;
  std::array<bool, 2> net_made_{};
};

// glacier: gathers the match after a game tick and queues its application on the
// window thread. Does nothing without a match or a render queue.
void PublishSceneFeed();
// glacier: the renderer's scene was unloaded; the next match makes its figures anew.
void ResetSceneFeed();

}  // namespace app
