// A thousand frames of scripted play: carriers take the puck, carry it and shoot at
// the net, the posts, the netting and the boards. The same inputs give the same
// frames; one more random word drawn first gives other ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/event_catalogue.h"
#include "game/game_controller.h"
#include "game/sim_random.h"
#include "support/puck_scenario.h"

namespace {

using game::ToFixed;
using simtest::PuckScenario;

// Play builds a fresh scenario, queues the scripted actions by frame, then steps 1000 frames and
// folds the puck's state and the newly logged events into one running hash. The hash is never
// restarted, so a difference in one frame carries into the later entries.
class PuckDeterminism : public PuckScenario {
 protected:
  struct Outcome {
    std::vector<std::uint64_t> hashes;  // after every frame
    int goals = 0;
    int board_events = 0;
    int shot_kinds[4] = {};
  };

  // FNV-1a over the eight bytes of v, lowest first. Shifting rather than reading memory keeps the
  // result the same on hosts of either byte order; negative values go in sign-extended.
  static void Mix(std::uint64_t& h, std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= static_cast<std::uint8_t>(v >> (8 * i));
      h *= 1099511628211ull;
    }
  }

  Outcome Play(bool extra_word) {
    Rebuild();
    if (extra_word) game::RandomNext();
    game::Player* a = Skater(0, 0, 0, -150);
    game::Player* b = Skater(0, 1, -1500, 2000);
    game::Player* c = Skater(1, 3, 300, 6200, 768);
    Skater(1, 5, 0, 8200, 768);
    struct Shot {
      std::int32_t tx, ty, lift, speed, accuracy;
    };
    const Shot shots[8] = {
        {0, 8600, 0, ToFixed(90), 80},          {530, 8600, 0, ToFixed(100), 95},
        {-560, 8700, 0, ToFixed(70), 95},       {4000, 9200, 0, ToFixed(120), 60},
        {4900, 7000, 0, ToFixed(140), 50},      {0, 9900, ToFixed(300), ToFixed(80), 70},
        {300, 6200, 0, ToFixed(60), 95},        {-525, 8750, 0, ToFixed(110), 95},
    };
    for (int k = 0; k < 8; ++k) {
      // Plays start at frames 1, 126, ... 876, so the last shot, at 896, still has 104 frames to
      // run out.
      const int f0 = 1 + 125 * k;
      const Shot s = shots[k];
      At(f0, [this, a, k]() {
        // The goal count below looks for a change from zero, so the flag must be cleared before a
        // new play can score again.
        gc().goal_scored = 0;
        puck().PlaceForFaceoff(0, ToFixed(4000 + k * 40), 5);
        a->SetPosition(0, ToFixed(4000 + k * 40 - 630), 0);
        Take(a);
        Skate(a, 256, ToFixed(8));
      });
      // k and s are captured by value because the action runs in the frame loop, after this
      // iteration's locals are gone.
      At(f0 + 20, [this, a, s]() {
        ShootAndRelease(a, s.tx, s.ty, s.lift, s.speed, s.accuracy);
        Skate(a, 256, 0);
      });
      if (k == 6) At(f0 + 25, [this, c]() { puck().DeflectOffPlayer(c); });
      // With k = 3 the play starts at 376: the second carrier takes the puck at 466 and shoots at
      // 476, before the next play resets it at 501.
      if (k == 3) At(f0 + 90, [this, b]() { Take(b); });
      if (k == 3) At(f0 + 100, [this, b]() { ShootAndRelease(b, -480, 8600, 0, ToFixed(95), 90); });
    }
    Outcome out;
    // Kept across frames so that a logged event is mixed in once; this relies on the log only
    // growing during the run.
    std::size_t seen = 0;
    std::uint64_t h = 1469598103934665603ull;
    bool scored = false;
    for (int i = 0; i < 1000; ++i) {
      Frame();
      const game::Puck& p = puck();
      // The order and choice of these fields are part of the kept hash; adding, dropping or moving
      // one changes it.
      for (std::int64_t v : {std::int64_t{p.x}, std::int64_t{p.y}, std::int64_t{p.z}, std::int64_t{p.speed},
                             std::int64_t{p.heading}, std::int64_t{p.vertical_speed}, std::int64_t{p.state},
                             std::int64_t{p.shot_flags}, std::int64_t{p.shot_countdown},
                             std::int64_t{p.pass_countdown}, std::int64_t{p.deflection_countdown},
                             std::int64_t{p.tumble_mode}, std::int64_t{p.tumble_axis}, std::int64_t{p.net_flag},
                             std::int64_t{p.blue_line_code}, std::int64_t{gc().goal_scored}}) {
        Mix(h, v);
      }
      const auto& log = events->events();
      for (; seen < log.size(); ++seen) {
        const simtest::RecordedEvent& e = log[seen];
        Mix(h, e.type);
        Mix(h, e.team);
        Mix(h, e.value);
        Mix(h, e.flags & 1);
        for (std::uint32_t w : e.payload) Mix(h, w);
        if (e.type >= static_cast<std::int32_t>(core::kEvtPuckBoardsHigh) &&
            e.type <= static_cast<std::int32_t>(core::kEvtPuckBoardsLow)) ++out.board_events;
        // The mask keeps the index within the four counters.
        if (e.type == static_cast<std::int32_t>(core::kEvtShotEnded)) ++out.shot_kinds[e.team & 3];
      }
      // Counts the frame where the flag turns nonzero, not the frames it stays set.
      if (gc().goal_scored != 0 && !scored) ++out.goals;
      scored = gc().goal_scored != 0;
      out.hashes.push_back(h);
    }
    return out;
  }
};

TEST_F(PuckDeterminism, SameInputsSameFramesAndTheKeptHash) {
  const Outcome first = Play(false);
  const Outcome second = Play(false);
  ASSERT_EQ(first.hashes.size(), 1000u);
  // Comparing frame by frame names the first one that diverges, counted from 1.
  for (std::size_t i = 0; i < first.hashes.size(); ++i) {
    ASSERT_EQ(first.hashes[i], second.hashes[i]) << "frame " << i + 1;
  }
  // The plan reaches the net, a post, the netting and the boards.
  EXPECT_GE(first.goals, 1);
  EXPECT_GE(first.board_events, 1);
  EXPECT_GE(first.shot_kinds[1], 1);
  EXPECT_GE(first.shot_kinds[3], 1);

  char text[32];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(first.hashes.back()));
  std::ifstream golden(std::string(GLACIER_TEST_SOURCE_DIR) + "/golden/puck_1000.txt");
  std::string kept;
  // If the file can't be read, kept stays empty and the comparison fails against the 16 digits.
  golden >> kept;
  EXPECT_EQ(kept, text) << "the puck's 1000-frame hash changed; a change that means it updates "
                           "tests/game/golden/puck_1000.txt and says why";

  const Outcome shifted = Play(true);
  EXPECT_NE(shifted.hashes.back(), first.hashes.back());
}

}  // namespace
