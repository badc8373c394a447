// Bytes as the crowd's cue file through the wave-bank player: a file it accepts
// takes every command (each cue number, the ambience on at every level, off,
// the volumes) and 600 ticks of service on a scripted device whose samples
// include short and long loops, and ends with every voice deleted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/runtime_rand.h"
#include "tympan/voice_fakes.h"
#include "tympan/wave_bank_player.h"

namespace {

tympan::testing::FakeDevice& Device() {
  static tympan::testing::FakeDevice* device = [] {
    auto* d = new tympan::testing::FakeDevice();
    d->budget = 24;
    // Ids 0-7 and the shipped crowd's 100-112: lengths from 10 ms to 5 s.
    for (std::uint32_t id : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 100u, 101u, 102u, 103u, 104u, 105u, 106u, 107u, 108u,
                             109u, 110u, 111u, 112u}) {
      tympan::Sample sample = tympan::testing::MakeSample(0);
      sample.data_size = 441 * (1 + (id * 37) % 500);
      d->samples[id] = sample;
    }
    return d;
  }();
  return *device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tympan::testing::FakeDevice& device = Device();
  tympan::testing::DeviceScope scope(&device);
  core::RuntimeRand::ThisThread().Seed(static_cast<std::uint32_t>(size));
  {
    tympan::WaveBankPlayer player;
    std::string error;
    if (player.LoadBank(std::span<const std::uint8_t>(data, size), &error) != 0) {
      if (error.empty() || player.loaded()) std::abort();
      return 0;
    }
    player.Command(tympan::WaveBankPlayer::kSetAmbienceVolume, 40000);
    player.Command(tympan::WaveBankPlayer::kSetCueVolume, 65535);
    player.Command(tympan::WaveBankPlayer::kAmbienceOn, 0);
    const std::size_t cues = player.bank().cues.size();
    for (int tick = 0; tick < 600; ++tick) {
      if (tick % 20 == 0) player.Command(50 + static_cast<std::uint32_t>((tick / 20) % (cues + 2)), 0);
      if (tick % 37 == 0) player.Command(tympan::WaveBankPlayer::kSetAmbienceLevel, static_cast<std::uint32_t>(tick - 300));
      if (tick == 450) player.Command(tympan::WaveBankPlayer::kAmbienceOff, 0);
      if (tick == 460) player.Command(tympan::WaveBankPlayer::kAmbienceOn, 0);
      player.Service();
      device.renderer.Update();
    }
    player.Unload();
  }
  // What faded out ends within the longest fade; nothing may stay registered.
  for (int i = 0; i < 70000 && device.in_use != 0; ++i) device.renderer.Update();
  if (device.in_use != 0) std::abort();
  return 0;
}
