#pragma once
// The player's per-frame services for the players on the ice, the yardstick of the
// simulation benchmarks in bench_player: BM_PlayerFrameServices times it, and a benchmark
// that reports its cost as a multiple of it measures it in the same run.
namespace bench {

// Packs the players on the ice near centre ice, so the registry finds two or three
// contacts each, and puts the puck out of their way.
void PackPlayersForServices();

// One frame of the services: the registry's update, then each player's timers, contacts,
// impulse, ice time and render node.
void PlayerServicesFrame();

// CPU seconds of one services frame, over `frames` frames of a match of its own (made
// and put back here, so call it while no other BenchMatch lives).
double PlayerServicesFrameSeconds(int frames);

}  // namespace bench
