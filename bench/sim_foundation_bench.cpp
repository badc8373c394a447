// One simulated frame of the foundation: motion and board tests of 13 moving actors
// and the object registry's update with all 15 slots filled.
// Goals (Release build): BM_SimFrame >= 100,000 frames/s, BM_SimFrameScrum >= 50,000.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/actor.h"
#include "game/object_registry.h"
#include "game/rink.h"
#include "game/sim_random.h"

namespace {

using game::ToFixed;

// Skates a straight track and glances off the boards.
class Skater : public game::Actor {
 public:
  // The radius is in whole units, while positions and speeds go through ToFixed; Run hands it to
  // CheckBoards unchanged.
  Skater(std::uint16_t kind, int side) : Actor(kind), side_(side) { radius = kind == game::kKindPuck ? 80 : 400; }
  game::ContactFacts GetContactFacts() const override {
    game::ContactFacts f;
    f.side = side_;
    return f;
  }
  std::int32_t OnCollision() override {
    // Mirrors the heading about the board's tangent: tangent 256 and heading 200 give 312. The
    // difference can go negative, as with heading 600, so it is masked back into range.
    heading = game::MaskHeading(2 * board_tangent - heading);
    x = game::ToFixed(contact_x);
    y = game::ToFixed(contact_y);
    return 1;
  }

 private:
  int side_;
};

// Owns the global rink and registry for its lifetime, so only one may exist at a time: a second
// would overwrite both pointers.
struct Frame {
  explicit Frame(bool scrum) {
    game::g_RinkGeometry = new game::RinkGeometry(4900, 10000, 8600, 6000, 2800, 600);
    game::g_ObjectRegistry = new game::ObjectRegistry();
    game::RandomSeed();
    // The cast to unsigned keeps a negative random value from giving a negative remainder; results
    // run from 0 to range - 1.
    const auto draw = [](int range) { return static_cast<int>(static_cast<std::uint32_t>(game::RandomNext()) % range); };
    for (int end = 0; end < 2; ++end) {
      nets.push_back(std::make_unique<game::Actor>(game::kKindGoalNet));
      nets.back()->SetPosition(0, ToFixed(scrum ? (end == 0 ? -600 : 600) : (end == 0 ? -8600 : 8600)), 0);
      nets.back()->radius = 400;
      game::g_ObjectRegistry->Add(nets.back().get());
    }
    for (int i = 0; i < 13; ++i) {
      movers.push_back(std::make_unique<Skater>(i == 0 ? game::kKindPuck : game::kKindPlayer, i % 2));
      Skater& s = *movers.back();
      const int spread = scrum ? 1000 : 8000;
      // Open play spreads x over -2000 to 2000 and y over -8000 to 7999; a scrum packs them into
      // -500 to 499 and -1000 to 999, between the nets at y -600 and 600.
      s.SetPosition(ToFixed(draw(spread) - spread / 2) / (scrum ? 1 : 2), ToFixed(draw(2 * spread) - spread), 0);
      s.SetHeading(draw(1024));
      s.speed = scrum ? ToFixed(1) : ToFixed(5 + draw(20));
      game::g_ObjectRegistry->Add(&s);
    }
  }
  // The registry was given raw pointers, so it must not be updated once the actors are gone.
  ~Frame() {
    movers.clear();
    nets.clear();
    delete game::g_ObjectRegistry;
    game::g_ObjectRegistry = nullptr;
    delete game::g_RinkGeometry;
    game::g_RinkGeometry = nullptr;
  }
  void Run(bool scrum) {
    for (auto& s : movers) {
      s->contact_count = 0;
      if (scrum) s->heading = game::MaskHeading(s->heading + 8);  // circling in place
      s->Move(2);
      s->CheckBoards(s->radius);
    }
    for (auto& n : nets) n->contact_count = 0;
    // Runs after every mover has moved and all contact counts are zero, so it works on one
    // consistent frame.
    game::g_ObjectRegistry->Update();
  }
  std::vector<std::unique_ptr<game::Actor>> nets;
  std::vector<std::unique_ptr<Skater>> movers;
};

void RunFrames(benchmark::State& state, bool scrum) {
  // Built once, outside the timed loop; positions and headings carry over between iterations.
  Frame frame(scrum);
  for (auto _ : state) {
    frame.Run(scrum);
    benchmark::DoNotOptimize(game::g_ObjectRegistry);
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SimFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_SimFrameScrum(benchmark::State& state) { RunFrames(state, true); }

BENCHMARK(BM_SimFrame);
BENCHMARK(BM_SimFrameScrum);

}  // namespace
