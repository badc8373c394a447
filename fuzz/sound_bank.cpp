// Bytes as a sound set's files: once as the output-format file, once as the
// level-0 bank of set 0xFFFFFF read through LoadBankSet (after a good output
// format), with an effect played from every sample found and a few ticks run.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/core_file.h"
#include "platform/sound/audio_sink.h"
#include "tympan/effect_player.h"
#include "tympan/io_request.h"
#include "tympan/sound_device.h"

namespace {

// "good.wap" is a valid output-format file; every other name is the input.
class InputBackend : public core::FileBackend {
 public:
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::vector<std::uint8_t> good;
  struct Handle {
    const std::uint8_t* data;
    std::size_t size;
  };
  void* Open(const char* name) override {
    return std::strcmp(name, "good.wap") == 0 ? new Handle{good.data(), good.size()} : new Handle{data, size};
  }
  bool Size(void* h, std::uint64_t& out) override {
    out = static_cast<Handle*>(h)->size;
    return true;
  }
  bool Seek(void*, std::uint64_t) override { return true; }
  std::size_t Read(void*, void*, std::size_t) override { return 0; }
  std::size_t ReadAt(void* vh, std::uint64_t offset, void* buffer, std::size_t bytes) override {
    const Handle* h = static_cast<Handle*>(vh);
    if (offset >= h->size) return 0;
    const std::size_t n = std::min<std::size_t>(bytes, h->size - offset);
    std::memcpy(buffer, h->data + offset, n);
    return n;
  }
  void Close(void* h) override { delete static_cast<Handle*>(h); }
};

std::int32_t Load(tympan::SoundDevice& device, const char* name) {
  tympan::IoRequest request;
  request.operation = tympan::kIoOpen;
  request.name = name;
  return device.LoadSoundFile(&request);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  std::vector<std::uint8_t> bytes(data, data + size);
  static InputBackend backend;
  if (backend.good.empty()) {
    const std::uint8_t header[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    backend.good.assign(header, header + 8);
    backend.good.resize(80, 0);
    backend.good[68] = 2;                              // channels
    backend.good[72] = 0x22, backend.good[73] = 0x56;  // 22050 Hz
    backend.good[76] = 16;                             // bits
  }
  backend.data = bytes.data();
  backend.size = bytes.size();
  core::InitFileSystem(&backend);
  static tympan::SoundDevice device;
  if (!device.initialised) device.Init(0, std::make_unique<platform::NullSink>());

  Load(device, "input.wap");
  if (Load(device, "good.wap") != 0) __builtin_trap();
  tympan::EffectPlayer player(device);
  if (device.LoadBankSet(0x00FFFFFF, "") == 0) {
    for (std::uint32_t id = 0; id < 8; ++id) player.PlayWithVolume(id, 40000, static_cast<std::int8_t>(id * 30 - 100));
    for (int tick = 0; tick < 3; ++tick) {
      device.Update();
      player.Service();
    }
  }
  // The next input reads its bank again.
  tympan::EffectPlayer::StopLevels(0, &player);
  device.UnloadBanks(0);
  device.current_set = tympan::kNoBankSet;
  return 0;
}
