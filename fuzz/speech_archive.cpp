// Bytes as a speech archive: loaded by the speech player (refused or read in
// full, its tables checked against the file), the phrase ids of its range looked up, each
// found phrase resolved as the voice would (only a WAVE inside its entry), and
// the found phrases written as a game's cache and read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/core_file.h"
#include "tympan/clip_player.h"
#include "tympan/io_service.h"
#include "tympan/sound_device.h"
#include "tympan/vivedaz.h"

namespace {


struct World {
  std::vector<std::uint8_t> bytes;
  core::MemoryFileBackend backend;  // one file in memory under any name: bytes
  tympan::SoundDevice device;
  tympan::IoService io;
  tympan::ClipPlayerManager clips{device, io};
  std::string folder;
  World() {
    core::InitFileSystem(&backend);
    folder = (std::filesystem::temp_directory_path() / ("speech_archive_fuzz." + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
  }
};

World& TheWorld() {
  static World* world = new World();
  return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& world = TheWorld();
  world.bytes.assign(data, data + size);
  world.backend.SetBytes(world.bytes.data(), world.bytes.size());
  tympan::Vivedaz speech(&world.clips);
  const std::string names[] = {"sound/input.anc"};
  if (speech.LoadAnnouncerArchives(names) != 0) {
    if (!speech.archives().empty()) std::abort();
    return 0;
  }
  const tympan::AnnouncerArchive& archive = *speech.archives().front();
  if (archive.table.size() != archive.header.count || std::uint64_t{archive.header.count} * 12 > size) std::abort();
  std::vector<std::uint16_t> found;
  // The archive's id range (its first 2048 ids) and the ids around it.
  std::vector<std::uint32_t> ids = {0, 0xFFFF, archive.header.first - 1, archive.header.last + 1};
  for (std::uint32_t id = archive.header.first; id <= archive.header.last && id <= 0xFFFF && ids.size() < 2052; ++id)
    ids.push_back(id);
  for (const std::uint32_t id : ids) {
    tympan::AnnouncerArchive* in = nullptr;
    const tympan::AncEntry* entry = speech.FindPhrase(id, &in);
    if (!entry) continue;
    if (entry->id != id || std::uint64_t{entry->offset} + entry->size > size) std::abort();
    if (found.size() < 64) found.push_back(static_cast<std::uint16_t>(id));
  }
  std::vector<tympan::PhraseSlot> slots(found.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    slots[i].id = found[i];
    slots[i].next = i + 1 < slots.size() ? &slots[i + 1] : nullptr;
  }
  tympan::SpeechVoice* voice = speech.CreateVoice(0);
  if (!slots.empty()) speech.PlayPhrases(&slots[0], voice);
  for (const tympan::PhraseSlot& slot : slots)
    if (slot.size != 0 && (slot.size < 12 || std::uint64_t{slot.offset} + slot.size > size)) std::abort();
  speech.DestroyVoice(voice);
  // The cache: what was found, written and read back as the list's head.
  const std::string extras[] = {"sound/extra.anc"};
  if (!found.empty()) {
    if (speech.BuildAnnouncerCache(extras, found, world.folder) != 0) std::abort();
    if (!speech.archives().front()->on_disk || speech.archives().front()->header.count > found.size()) std::abort();
    for (const std::uint16_t id : found)
      if (!speech.FindPhrase(id, nullptr)) std::abort();
  }
  return 0;
}
