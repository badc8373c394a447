/*
 * Speaks lists of phrases, looked up by id in announcer archives, one clip after another.
 * PlayPhrases resolves each id to a place in an archive and queues the list; Service then advances
 * each busy voice by one tick, loading a clip, starting it when its time comes and loading the
 * next one while it sounds. Loads finish in OnClipLoaded, which shares the voice's fields with the
 * tick under the voice's lock. Queued phrases hold plain pointers to archives, so voices are
 * stopped before archives are unloaded. The last part copies chosen phrases into one cache archive
 * that is searched first.
 */
#include "tympan/vivedaz.h"

#include <algorithm>
#include <cstring>

#include "core/byte_io.h"
#include "core/core_file.h"
#include "platform/log.h"
#include "platform/mapped_file.h"
#include "platform/small_file.h"
#include "tympan/clip_player.h"
#include "tympan/sound_misses.h"

namespace tympan {

namespace {

// Files used by path as given (the cache in the user's cache folder), mapped
// read-only; reads are bounded by the mapping.
class MappedBackend final : public core::FileBackend {
 public:
  void* Open(const char* name) override {
    // The handle belongs to the caller from release() until Close deletes it; when the mapping
    // fails, the unique_ptr frees it.
    auto handle = std::make_unique<Handle>();
    if (!handle->map.Open(name)) return nullptr;
    return handle.release();
  }
  bool Size(void* h, std::uint64_t& size) override {
    size = static_cast<Handle*>(h)->map.Size();
    return true;
  }
  bool Seek(void* h, std::uint64_t offset) override {
    // The offset is not checked here, since ReadAt returns 0 for a position at or past the end.
    static_cast<Handle*>(h)->pos = offset;
    return true;
  }
  std::size_t Read(void* h, void* buffer, std::size_t bytes) override {
    auto* handle = static_cast<Handle*>(h);
    const std::size_t got = ReadAt(h, handle->pos, buffer, bytes);
    handle->pos += got;
    return got;
  }
  std::size_t ReadAt(void* h, std::uint64_t offset, void* buffer, std::size_t bytes) override {
    const platform::MappedFile& map = static_cast<Handle*>(h)->map;
    // This test comes first because the unsigned subtraction below would wrap for an offset past
    // the end. A read that crosses the end is cut short: 20 bytes asked at offset 90 of a 100-byte
    // file give 10.
    if (offset >= map.Size()) return 0;
    const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, map.Size() - offset));
    std::memcpy(buffer, map.Data() + offset, got);
    return got;
  }
  void Close(void* h) override { delete static_cast<Handle*>(h); }

 private:
  struct Handle {
    platform::MappedFile map;
    std::uint64_t pos = 0;
  };
};

// A clip still sounding: started and not yet at its end. (A clip inside an
// archive counts as playing for the clip manager until it is released, so the
// voice asks the clip itself.)
bool ClipSounds(const ClipVoice* clip) {
  return clip && clip->sound_buffer && (clip->state == kVoiceStartRequested || clip->state == kVoicePlaying);
}

}  // namespace

AnnouncerArchive::~AnnouncerArchive() {
  // Members are destroyed after this body, so own_backend is still alive for the Close. This also
  // closes the file of an archive that OpenArchive opened and then refused.
  if (file && backend) backend->Close(file);
}

// A size of 0 is how PlayPhrases marks a phrase it could not find. The search begins with p itself
// and gives null when nothing playable is left.
PhraseSlot* NextWithData(PhraseSlot* p) {
  while (p && p->size == 0) p = p->next;
  return p;
}

Vivedaz::Vivedaz(ClipPlayerManager* clips) : clips_(clips) {}

Vivedaz::~Vivedaz() {
  // Voices are stopped before the archives go, because their load requests carry the archives'
  // file handles and backends.
  for (auto& voice : voices_) StopVoice(voice.get());
  voices_.clear();
  archives_.clear();
}

bool Vivedaz::OpenArchive(AnnouncerArchive& archive) {
  if (archive.on_disk) {
    archive.own_backend = std::make_unique<MappedBackend>();
    archive.backend = archive.own_backend.get();
  } else {
    archive.backend = core::SelectedFileBackend();
  }
  if (!archive.backend) return false;
  archive.file = archive.backend->Open(archive.path.c_str());
  std::uint64_t size = 0;
  if (!archive.file || !archive.backend->Size(archive.file, size)) {
    platform::LogF("speech: archive %s does not open", archive.path.c_str());
    return false;
  }
  const auto read = [&archive](std::uint64_t offset, void* out, std::size_t bytes) {
    return archive.backend->ReadAt(archive.file, offset, out, bytes);
  };
  std::string error;
  // LoadPhrase passes an entry's offset on as a signed 32-bit position, which a larger file could
  // exceed. An error set here also keeps ReadIndex from running.
  if (size > kAncMaxFileSize) error = "larger than 2 GiB";
  if (!error.empty() || !anc::ReadIndex(read, size, &archive.header, &archive.table, &error)) {
    platform::LogF("speech: archive %s refused: %s", archive.path.c_str(), error.c_str());
    return false;
  }
  return true;
}

// All or nothing: the old archives are unloaded first, and one new archive that fails to open
// leaves the list empty. An empty name list is refused before anything is unloaded.
std::int32_t Vivedaz::LoadAnnouncerArchives(std::span<const std::string> data_names) {
  if (!clips_ || data_names.empty()) return -1;
  UnloadArchives();
  for (const std::string& name : data_names) {
    auto archive = std::make_unique<AnnouncerArchive>();
    archive->path = name;
    if (!OpenArchive(*archive)) {
      archives_.clear();
      return -1;
    }
    archives_.push_back(std::move(archive));
  }
  return 0;
}

// Unlike LoadAnnouncerArchives, this skips an archive that does not open. Added archives go to the
// end, so for an id held twice the earlier archive wins.
void Vivedaz::AppendArchives(std::span<const std::string> data_names) {
  for (const std::string& name : data_names) {
    auto archive = std::make_unique<AnnouncerArchive>();
    archive->path = name;
    if (OpenArchive(*archive)) archives_.push_back(std::move(archive));
  }
}

void Vivedaz::UnloadArchives() {
  if (!clips_) return;
  // Stopping clears each voice's list, whose slots point at the archives freed below.
  for (auto& voice : voices_) StopVoice(voice.get());
  archives_.clear();
}

// The first archive in list order that holds the id wins, which is how a cache at the front takes
// precedence. The archive pointer is set only on success and is valid only while that archive
// stays in the list.
const AncEntry* Vivedaz::FindPhrase(std::uint32_t id, AnnouncerArchive** archive) const {
  for (const auto& a : archives_) {
    if (const AncEntry* entry = anc::Find(a->header, a->table, id)) {
      if (archive) *archive = a.get();
      return entry;
    }
  }
  return nullptr;
}

// The slots are linked in place and not copied, so they must stay alive until the voice is done
// with them. A list given while another is waiting is joined to its tail, and only the new slots
// are looked up.
std::int32_t Vivedaz::PlayPhrases(PhraseSlot* list, SpeechVoice* voice) {
  if (!voice) return 0;
  std::lock_guard guard(voice->lock);
  voice->busy = 0;
  if (!voice->current) {
    voice->current = list;
  } else {
    PhraseSlot* last = voice->current;
    while (last->next) last = last->next;
    last->next = list;
  }
  for (PhraseSlot* p = list; p; p = p->next) {
    AnnouncerArchive* archive = nullptr;
    const AncEntry* entry = FindPhrase(p->id, &archive);
    std::uint8_t head[12] = {};
    // Only a WAVE that fits inside its entry is ever opened.
    if (entry && archive->backend->ReadAt(archive->file, entry->offset, head, sizeof head) == sizeof head &&
        anc::HoldsWave(head, entry->size)) {
      p->archive = archive;
      p->offset = entry->offset;
      p->size = entry->size;
      p->gap = entry->gap;
    } else {
      CountSoundMiss(SoundMiss::kPhrase, p->id);
      // The slot stays linked with size 0, so NextWithData steps over it and the rest of the list
      // still plays.
      p->archive = nullptr;
      p->offset = 0;
      p->size = 0;
    }
  }
  voice->busy = 1;
  return 0;
}

SpeechVoice* Vivedaz::CreateVoice(std::uint32_t clip_mode) {
  auto voice = std::make_unique<SpeechVoice>();
  voice->clip_mode = clip_mode;
  voice->owner = this;
  // The vector holds pointers, so the returned address stays good when other voices come or go.
  // Load requests depend on that, as they carry the voice's address.
  voices_.insert(voices_.begin(), std::move(voice));
  return voices_.front().get();
}

void Vivedaz::DestroyVoice(SpeechVoice* voice) {
  if (!voice) return;
  // StopVoice has given the lock back when it returns, so this thread does not free the voice
  // while holding its mutex.
  StopVoice(voice);
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [voice](const auto& v) { return v.get() == voice; }),
                voices_.end());
}

// Both callers, StopVoice and ServiceVoice, hold the voice's lock. Without a clip manager nothing
// is released.
void Vivedaz::ReleaseClips(SpeechVoice& voice) {
  for (ClipVoice*& clip : voice.clips)
    if (clips_) clips_->ReleaseClip(&clip);
}

void Vivedaz::StopVoice(SpeechVoice* voice) {
  if (!voice) return;
  std::lock_guard guard(voice->lock);
  voice->busy = 0;
  ReleaseClips(*voice);
  // The next tick adds 1 first, so counting starts at 0.
  voice->elapsed = -1;
  voice->current = nullptr;
  // A released load never reports back: nothing is loading any more.
  voice->loading = 0;
  voice->load_failed = false;
  voice->started = false;
  voice->trigger = 0;
  // A callback still waiting is dropped without being called.
  voice->phrase_callback = nullptr;
  voice->callback_argument = nullptr;
  voice->countdown = 0;
}

void Vivedaz::SetVoiceVolume(std::uint16_t volume, std::int8_t pan, SpeechVoice* voice) {
  // ServiceVoice sets the stored values again when it starts a clip, which covers clips that are
  // loaded after this call.
  if (!voice || (voice->volume == volume && voice->pan == pan)) return;
  std::lock_guard guard(voice->lock);
  voice->volume = volume;
  voice->pan = pan;
  for (ClipVoice* clip : voice->clips)
    if (clip) clip->SetVolumePan(volume, pan);
}

std::uint32_t Vivedaz::LengthInTicks(const ClipVoice* clip) const {
  if (!clip || clip->bytes_per_second == 0) return 0;
  const std::uint64_t bytes = clip->streaming ? clip->total : clip->data_size;
  // Multiplying before dividing keeps parts of a second: 22050 bytes at 44100 bytes per second
  // give half of 1000 / kTickMs. The 64-bit product leaves room for long clips, and the result is
  // rounded down.
  return static_cast<std::uint32_t>(bytes * (1000 / kTickMs) / clip->bytes_per_second);
}

void Vivedaz::LoadPhrase(SpeechVoice& voice, std::uint32_t slot, const PhraseSlot& phrase) {
  // From here on clip_slot names the clip to be started next, even while the clip in another slot
  // still sounds.
  voice.clip_slot = slot;
  IoRequest& request = voice.requests[slot];
  request = IoRequest{};
  request.operation = kIoOpen | kIoSeekAbsolute;
  request.mode = kClipLoadAsync;
  request.name = phrase.archive->path;
  request.file = phrase.archive->file;
  request.backend = phrase.archive->backend;
  request.position = static_cast<std::int32_t>(phrase.offset);
  request.count = phrase.size;
  request.callback = &Vivedaz::OnClipLoaded;
  request.user = &voice;
  // Set before CreateClip, because OnClipLoaded clears it and setting it afterwards could undo a
  // report that had already come.
  voice.loading = 1;
  if (!clips_) {
    voice.loading = 0;
    // Having no clip manager is treated as a failed load, so the next tick moves on to the
    // following phrase instead of waiting.
    voice.load_failed = true;
    return;
  }
  clips_->CreateClip(&request, &voice.clips[slot], voice.clip_mode);
}

void Vivedaz::OnClipLoaded(std::uint32_t status, IoRequest* request) {
  auto* voice = static_cast<SpeechVoice*>(request->user);
  std::lock_guard guard(voice->lock);
  // The request is an element of voice->requests, so its distance from the start of that array is
  // the clip slot it was made for.
  const std::ptrdiff_t slot = request - voice->requests;
  if (slot >= 0 && slot < SpeechVoice::kClipSlots) {
    voice->clips[slot] = status == 0 ? static_cast<ClipVoice*>(request->buffer) : nullptr;
    if (voice->clips[slot]) voice->clips[slot]->SetStem(platform::SoundStem::kSpeech);
  }
  voice->loading = 0;
  // Only a flag is set here; ServiceVoice chooses the next phrase on its next tick.
  if (status != 0) voice->load_failed = true;
}

void Vivedaz::Service() {
  // Phrase callbacks run inside this loop, so they must not create or destroy voices, which would
  // change voices_ during the iteration.
  for (auto& voice : voices_)
    if (voice->busy) ServiceVoice(*voice);
}

void Vivedaz::ServiceVoice(SpeechVoice& v) {
  std::lock_guard guard(v.lock);
  v.elapsed += 1;
  // The slot after the one in use, worked out before any LoadPhrase below can move clip_slot.
  const std::uint32_t k = (v.clip_slot + 1) % SpeechVoice::kClipSlots;
  if (v.loading && v.elapsed != 0) v.elapsed += 1;

  if (v.phrase_callback) {
    if (v.countdown == 0) {
      // The callback is copied and its fields cleared before the call, so it runs once and
      // whatever it sets in the voice is not wiped afterwards. It runs with the voice's lock held.
      void (*callback)(void*) = v.phrase_callback;
      void* argument = v.callback_argument;
      v.phrase_callback = nullptr;
      v.callback_argument = nullptr;
      callback(argument);
    } else {
      --v.countdown;
    }
  }

  // A phrase whose clip did not load is given up: the voice goes on with the
  // next one, at the time the failed one would have started.
  if (v.load_failed) {
    v.load_failed = false;
    if (v.current) {
      v.current = NextWithData(v.current->next);
      // Once speech has started, the replacement goes into the same slot and trigger is left
      // alone. Before that, the block below loads the first playable phrase.
      if (v.current && v.started) {
        LoadPhrase(v, v.clip_slot, *v.current);
        v.gap = v.current->gap;
      }
    }
  }

  // The first phrase of a list.
  if (v.current && !v.started && !v.loading && !v.clips[v.clip_slot]) {
    v.current = NextWithData(v.current);
    // Nothing in the list can be played, so the voice goes idle.
    if (!v.current) {
      v.busy = 0;
      return;
    }
    LoadPhrase(v, v.clip_slot, *v.current);
    v.gap = v.current->gap;
    // The count starts again from -1 with trigger at 0, so the first phrase starts on a later
    // tick, once its clip has loaded.
    v.elapsed = -1;
    v.trigger = 0;
  }

  // A phrase whose load is late waits here after its trigger has passed, and starts on the first
  // tick that finds the load finished.
  if (v.current && v.clips[v.clip_slot] && v.elapsed >= v.trigger && !v.loading) {
    ClipVoice* clip = v.clips[v.clip_slot];
    clip->SetVolumePan(v.volume, v.pan);
    clips_->PlayClip(clip, 0);
    v.started = true;
    v.spoken.push_back(v.current->id);
    v.length = static_cast<std::uint32_t>(clip->streaming ? clip->total : clip->data_size);
    const std::uint32_t ticks = LengthInTicks(clip);
    v.phrase_callback = v.current->callback;
    // A time of -2 means the end of the clip: with 120 ticks the countdown starts at 119 and the
    // callback runs on the 120th tick after this one. A time of 0 runs it on the next tick.
    v.countdown = v.current->callback_time == -2 ? static_cast<std::int32_t>(ticks) - 1 : v.current->callback_time;
    v.callback_argument = v.current->argument;
    // Slot k may still hold an earlier clip, which must go before LoadPhrase reuses the slot.
    clips_->ReleaseClip(&v.clips[k]);
    PhraseSlot* next = NextWithData(v.current->next);
    if (!next) {
      v.current = nullptr;  // the clip plays out
      return;
    }
    v.current = next;
    LoadPhrase(v, k, *next);
    // v.gap still belongs to the phrase just started, so it must be used before the next line
    // replaces it. With elapsed at 10, 120 ticks and a gap of 5, the next phrase is due when
    // elapsed reaches 135.
    v.trigger = v.elapsed + static_cast<std::int32_t>(ticks) + v.gap;
    v.gap = next->gap;
  }

  if (!v.current && v.elapsed >= v.trigger) {
    const bool sounding = std::any_of(std::begin(v.clips), std::end(v.clips), ClipSounds);
    v.busy = sounding ? 1 : 0;
    if (!sounding) {
      // The voice returns to its resting state when its last clip falls silent. Clearing started
      // lets the first-phrase block above take the next list.
      ReleaseClips(v);
      v.elapsed = -1;
      v.trigger = 0;
      v.length = 0;
      v.gap = 0;
      v.started = false;
      v.phrase_callback = nullptr;
      v.callback_argument = nullptr;
      v.countdown = 0;
    }
  }
}

std::int32_t Vivedaz::BuildAnnouncerCache(std::span<const std::string> extras, std::span<const std::uint16_t> phrases,
                                          const std::string& folder) {
  AppendArchives(extras);
  char file[32];
  std::snprintf(file, sizeof file, "cache%u.anc", cache_number_);
  // Two file names alternate, because the previous cache may still be mapped and in the archive
  // list while the new one is written.
  cache_number_ ^= 1u;
  cache_path_ = folder.empty() ? std::string(file) : folder + "/" + file;
  return WriteAnnouncerCache(extras, phrases, cache_path_);
}

std::int32_t Vivedaz::WriteAnnouncerCache(std::span<const std::string> extras, std::span<const std::uint16_t> phrases,
                                          const std::string& file_name) {
  const std::size_t k = phrases.size();
  if (k == 0) return -1;
  // The header and k entries of table room; the data follows them, read
  // straight into its place.
  struct Found {
    AnnouncerArchive* archive;
    AncEntry entry;
  };
  std::vector<Found> found;
  // Room is kept for k table entries even if some phrases are left out. With 3 asked and 1
  // missing, the data still begins after 3 entries and the unused one stays zero.
  std::uint64_t total = kAncHeaderSize + std::uint64_t{k} * kAncEntrySize;
  for (const std::uint16_t id : phrases) {
    AnnouncerArchive* archive = nullptr;
    const AncEntry* entry = FindPhrase(id, &archive);
    if (!entry || total + entry->size > kAncMaxFileSize) continue;
    found.push_back({archive, *entry});
    total += entry->size;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(total));
  std::vector<AncEntry> written;
  std::uint64_t at = kAncHeaderSize + std::uint64_t{k} * kAncEntrySize;
  AncHeader header;
  header.first = 0xFFFF;
  header.last = 0;
  for (const Found& f : found) {
    const AncEntry& e = f.entry;
    // A short read leaves at where it was, so the next phrase overwrites the partial data and the
    // resize below trims the spare end.
    if (f.archive->backend->ReadAt(f.archive->file, e.offset, bytes.data() + at, e.size) != e.size) continue;
    written.push_back({static_cast<std::uint32_t>(at), e.size, e.gap, e.id});
    at += e.size;
    header.first = std::min<std::uint32_t>(header.first, e.id);
    header.last = std::max<std::uint32_t>(header.last, e.id);
  }
  bytes.resize(static_cast<std::size_t>(at));
  header.count = static_cast<std::uint32_t>(written.size());
  const auto head = anc::EncodeHeader(header);
  std::copy(head.begin(), head.end(), bytes.begin());
  for (std::size_t i = 0; i < written.size(); ++i)
    anc::EncodeEntry(written[i], bytes.data() + kAncHeaderSize + i * kAncEntrySize);

  // The cache is written anew at every game start, so it is not synced to the disk.
  std::string error;
  if (!platform::ReplaceFile(file_name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                             &error, platform::FileSync::kNotSynced)) {
    platform::LogF("speech: the cache %s was not written (%s); names are read from their archive", file_name.c_str(),
                   error.c_str());
    return -1;
  }
  auto cache = std::make_unique<AnnouncerArchive>();
  cache->path = file_name;
  cache->on_disk = true;
  // The new file is checked like any other archive before the list changes; on failure the extras
  // stay in it and their phrases can still be found.
  if (!OpenArchive(*cache)) return -1;
  // The extras and an earlier game's cache leave the list.
  std::erase_if(archives_, [extras](const auto& a) {
    return a->on_disk || std::find(extras.begin(), extras.end(), a->path) != extras.end();
  });
  archives_.insert(archives_.begin(), std::move(cache));
  return 0;
}

}  // namespace tympan
