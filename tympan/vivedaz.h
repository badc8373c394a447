#pragma once
// Vivedaz: the speech player. It keeps the open speech archives, plays lists
// of phrases on its speech voices and loads each phrase's WAVE, in place in its
// archive, through the clip-player manager: the next phrase is loaded while the
// current one plays and starts a set time (its length plus its gap) after it.
// At each game start a cache archive is written holding only the phrases the
// game needs from the large name archive; it then takes that archive's place.
//
// Everything runs under the sound lock (the tick, the file thread's load
// callback, the game thread's calls); each voice's own lock also guards its
// clip slots.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "tympan/anc_file.h"
#include "tympan/audio_service.h"
#include "tympan/io_request.h"

namespace core {
class FileBackend;
}

namespace tympan {

class ClipPlayerManager;
class ClipVoice;
class Vivedaz;

// One open archive. A request to open archives is a list of records with only
// the path filled: a data name (resolved by the data-file locator) or, with
// `on_disk`, a path used as given (the cache).
struct AnnouncerArchive {
  std::string path;
  bool on_disk = false;
  AncHeader header;
  std::vector<AncEntry> table;
  // The open file the phrases are read from, and the back-end it belongs to.
  core::FileBackend* backend = nullptr;
  void* file = nullptr;
  std::unique_ptr<core::FileBackend> own_backend;  // an on-disk archive's
  ~AnnouncerArchive();
};

// One phrase of a list to speak; the list is linked through `next`.
struct PhraseSlot {
  AnnouncerArchive* archive = nullptr;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;  // 0: the phrase was not found (or is not a WAVE): skipped
  std::int16_t gap = 0;
  std::uint16_t id = 0;
  void (*callback)(void*) = nullptr;
  void* argument = nullptr;
  std::int32_t callback_time = 0;  // -2: at the end of this phrase, else ticks after its start
  PhraseSlot* next = nullptr;
};

class SpeechVoice {
 public:
  static constexpr int kClipSlots = 3;

  std::uint16_t volume = 0xFFFF;
  std::int8_t pan = 0;
  std::uint32_t clip_slot = 0;
  std::int32_t elapsed = -1;  // ticks since the current phrase started; -1 idle
  std::uint32_t loading = 0;
  std::uint32_t busy = 0;
  std::uint32_t clip_mode = 0;
  PhraseSlot* current = nullptr;
  ClipVoice* clips[kClipSlots] = {};
  IoRequest requests[kClipSlots];
  Vivedaz* owner = nullptr;
  std::int32_t trigger = 0;
  std::uint32_t length = 0;  // bytes of the clip last started
  std::int32_t gap = 0;
  void* callback_argument = nullptr;
  std::int32_t countdown = 0;
  void (*phrase_callback)(void*) = nullptr;
  std::recursive_mutex lock;
  // Set by a load that reported failure: the voice moves past that phrase.
  bool load_failed = false;
  // A phrase of the current list has started playing.
  bool started = false;
  // The phrases started so far (ids, for logs and tests).
  std::vector<std::uint16_t> spoken;
};

class Vivedaz : public AudioService {
 public:
  static constexpr std::uint16_t kTickMs = 17;

  explicit Vivedaz(ClipPlayerManager* clips);
  ~Vivedaz() override;

  // The 16 ms tick: every busy voice moves on.
  void Service() override;

  // 0, or -1 without a clip-player manager, without archives or when any of
  // them does not open or is refused (the open list is then empty).
  std::int32_t LoadAnnouncerArchives(std::span<const std::string> data_names);
  void UnloadArchives();
  // Opens more archives (data names) after the list; one that fails is left out.
  void AppendArchives(std::span<const std::string> data_names);

  // Appends the list to the voice's chain, resolving each phrase; returns 0.
  std::int32_t PlayPhrases(PhraseSlot* list, SpeechVoice* voice);
  SpeechVoice* CreateVoice(std::uint32_t clip_mode);
  void DestroyVoice(SpeechVoice* voice);
  void StopVoice(SpeechVoice* voice);
  void SetVoiceVolume(std::uint16_t volume, std::int8_t pan, SpeechVoice* voice);

  // Opens the extra archives (data names) after the list, writes the cache
  // "cache<N>.anc" into folder for the phrases (ids in list order) and, when it
  // was written, puts it at the head of the list in place of the extras. N
  // flips at every build. The result of WriteAnnouncerCache.
  std::int32_t BuildAnnouncerCache(std::span<const std::string> extras, std::span<const std::uint16_t> phrases,
                                   const std::string& folder);
  // 0, or -1 (nothing written, the list unchanged) for an empty phrase list or
  // a file that cannot be written.
  std::int32_t WriteAnnouncerCache(std::span<const std::string> extras, std::span<const std::uint16_t> phrases,
                                   const std::string& file_name);

  // The first match in list order, or null; *archive receives its archive.
  const AncEntry* FindPhrase(std::uint32_t id, AnnouncerArchive** archive) const;

  const std::vector<std::unique_ptr<AnnouncerArchive>>& archives() const { return archives_; }
  std::uint32_t cache_number() const { return cache_number_; }
  const std::string& cache_path() const { return cache_path_; }

 private:
  static void OnClipLoaded(std::uint32_t status, IoRequest* request);
  bool OpenArchive(AnnouncerArchive& archive);
  void ServiceVoice(SpeechVoice& voice);
  // Asks the clip manager for the phrase's clip in a slot.
  void LoadPhrase(SpeechVoice& voice, std::uint32_t slot, const PhraseSlot& phrase);
  void ReleaseClips(SpeechVoice& voice);
  std::uint32_t LengthInTicks(const ClipVoice* clip) const;

  ClipPlayerManager* clips_;
  std::vector<std::unique_ptr<AnnouncerArchive>> archives_;
  std::vector<std::unique_ptr<SpeechVoice>> voices_;
  std::string cache_path_;
  std::uint32_t cache_number_ = 0;
};

// The first phrase from p on that has data, or null.
PhraseSlot* NextWithData(PhraseSlot* p);

}  // namespace tympan
