#include "tympan/clip_player.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/log.h"
#include "platform/sound/sound_output.h"
#include "tympan/acm_converter.h"
#include "tympan/io_service.h"
#include "tympan/sound_device.h"
#include "tympan/sound_misses.h"
#include "tympan/voice_renderer.h"
#include "tympan/wave_reader.h"

namespace tympan {

namespace {

// Buffer flags: volume and pan control in software memory; 3D control added for a 3D clip.
constexpr std::uint32_t kClipBufferFlags = 0xC8;
constexpr std::uint32_t kClip3DBufferFlags = 0xD8;

// Closes a WAVE opened for a clip and frees the conversion it drove.
void CloseClipWave(IoRequest& wave) {
  if (AcmConversion* conversion = wave.conversion) {
    wave.stream_flags = 0;
    if (conversion->converter) {
      conversion->converter->Remove(conversion);
    } else {
      conversion->Release();
    }
    wave.conversion = nullptr;
  }
  delete wave.wave;
  wave.wave = nullptr;
}

// Decodes at most bytes of a streamed clip's next sound into out; ended: the source ran out.
std::uint32_t DecodeNext(IoService& io, IoRequest& wave, std::uint8_t* out, std::uint32_t bytes, bool* ended) {
  wave.operation = kIoWaveRead;
  wave.mode = 0;
  wave.buffer = out;
  wave.count = bytes;
  io.ReadWave(&wave);
  const std::uint32_t got = std::min(wave.count, bytes);
  *ended = got == 0 || (wave.operation & kIoShortRead) != 0;
  return got;
}

}  // namespace

void WriteRing(platform::SoundBuffer* buffer, std::uint32_t ring_size, std::uint64_t at, const std::uint8_t* data,
               std::uint32_t bytes) {
  if (!buffer || ring_size == 0 || bytes == 0) return;
  bytes = std::min(bytes, ring_size);
  void* part[2] = {nullptr, nullptr};
  std::uint32_t size[2] = {0, 0};
  const auto offset = static_cast<std::uint32_t>(at % ring_size);
  if (buffer->Lock(offset, bytes, &part[0], &size[0], &part[1], &size[1], 0) != platform::kSoundOk) return;
  std::uint32_t done = 0;
  for (int i = 0; i < 2; ++i) {
    if (!part[i]) continue;
    if (data) {
      std::memcpy(part[i], data + done, size[i]);
    } else {
      std::memset(part[i], 0, size[i]);
    }
    done += size[i];
  }
  buffer->Unlock(part[0], size[0], part[1], size[1]);
}

// A load queued for the file thread: it holds the clip itself, so neither the
// owner's pointer nor the clip's release can leave it writing into freed memory.
struct ClipPlayerManager::Load {
  std::shared_ptr<ClipVoice> clip;
  IoRequest request;  // the owner's request copied: operation 32, the trampoline
  IoRequest* parent = nullptr;
  ClipPlayerManager* manager = nullptr;
};

ClipVoice::ClipVoice() { flags = kVoiceKept; }

ClipVoice::~ClipVoice() {
  Stop();
  if (stream_request) CloseClipWave(*stream_request);
  if (sound_buffer) sound_buffer->Release();
  sound_buffer = nullptr;
  data = nullptr;
}

ClipPlayerManager::ClipPlayerManager(SoundDevice& device, IoService& io) : device_(device), io_(io) {}

ClipPlayerManager::~ClipPlayerManager() { ReleaseAll(); }

std::int32_t ClipPlayerManager::SetOwnerWindow(std::uint32_t, std::uint32_t, void* window) {
  window_ = window;
  return 0;
}

std::int32_t ClipPlayerManager::CreateClip(IoRequest* request, ClipVoice** out, std::uint32_t mode) {
  if (!out) return -1;
  *out = nullptr;
  if (!request || !device_.RendererFor(mode)) return -1;
  auto clip = std::make_shared<ClipVoice>();
  if (device_.RegisterVoice(clip.get(), mode) != 0) return -1;  // the clip goes with its pointer
  clip->mode = mode | kModeClip;
  clip->load_state = kClipLoading;
  request->buffer = nullptr;
  if (request->mode == kClipLoadAsync) {
    auto* load = new Load{clip, *request, request, this};
    // The seek bit stays: the load step opens a WAVE embedded at the position by it.
    load->request.operation = kIoNotify | (request->operation & kIoSeekAbsolute);
    load->request.callback = &Trampoline;
    load->request.user = load;
    load->request.parent = request;
    clips_.push_back(clip);
    *out = clip.get();
    // Without a file thread the load runs inside Notify.
    if (io_.Notify(&load->request) != 0) {
      delete load;
      Forget(clip.get());
      *out = nullptr;
      return -1;
    }
    if (clip->load_state == kClipReleased) {  // failed at once (and reported)
      *out = nullptr;
      return -1;
    }
    return 0;
  }
  if (!LoadClip(*clip, *request)) {
    CountSoundMiss(SoundMiss::kClip, 0);
    return -1;
  }
  clip->load_state = kClipReady;
  clips_.push_back(clip);
  request->buffer = clip.get();
  *out = clip.get();
  return 0;
}

void ClipPlayerManager::Trampoline(std::uint32_t status, IoRequest* request) {
  std::unique_ptr<Load> load(static_cast<Load*>(request->user));
  ClipPlayerManager& manager = *load->manager;
  ClipVoice& clip = *load->clip;
  if (clip.cancelled) return;  // released while queued: it goes with the load, and nobody is told
  IoRequest* parent = load->parent;
  const bool loaded = status == 0 && manager.LoadClip(clip, load->request);
  if (!loaded) {
    CountSoundMiss(SoundMiss::kClip, 0);
    clip.load_state = kClipReleased;
    manager.Forget(&clip);
    parent->buffer = nullptr;
    if (parent->callback) parent->callback(kClipLoadFailed, parent);
    return;
  }
  clip.load_state = kClipReady;
  parent->buffer = &clip;
  if (parent->mode == kClipLoadAsync && parent->callback) parent->callback(0, parent);
}

bool ClipPlayerManager::LoadClip(ClipVoice& clip, IoRequest& request) {
  platform::SoundOutput* output = device_.output();
  if (!output) return false;
  // The WAVE gets a request of its own, which a streamed clip keeps while it plays.
  auto wave = std::make_unique<IoRequest>();
  wave->operation = (request.operation & kIoSeekAbsolute) ? kIoWaveOpenAt : kIoWaveNone;
  wave->mode = 0;
  wave->name = request.name;
  wave->file = request.file;
  wave->backend = request.backend;
  wave->position = request.position;
  platform::WaveFormat format;
  if (io_.OpenWave(wave.get(), &format) != 0) {
    platform::LogF("tympan: clip %s does not open", request.name.c_str());
    return false;
  }
  const std::uint32_t size = wave->count;
  std::uint32_t buffer_size = size;
  if (AcmConversion* conversion = wave->conversion) {
    const std::uint32_t limit = conversion->ReadLimit(size);
    if (limit < size) {
      // Too long to decode whole: it streams through a ring of the limit, decoded
      // by this manager a piece at a time.
      clip.streaming = 1;
      clip.total = size;
      clip.play_position = 0;
      clip.filled = 0;
      buffer_size = limit - limit % std::max<std::uint32_t>(format.block_align, 1);
      conversion->background = 0;
      wave->stream_flags = kStreamDrivesConversion;
    }
  }
  const bool three_d = (clip.mode & kMode3D) != 0;
  platform::SoundBuffer* buffer = nullptr;
  if (size == 0 || buffer_size == 0 ||
      output->CreateSoundBuffer({three_d ? kClip3DBufferFlags : kClipBufferFlags, buffer_size, format}, &buffer) !=
          platform::kSoundOk) {
    platform::LogF("tympan: clip %s: no buffer of %u bytes for its format", request.name.c_str(), buffer_size);
    CloseClipWave(*wave);
    return false;
  }
  clip.sound_buffer = buffer;
  clip.buffer_size = buffer_size;
  clip.wave_format = format;
  clip.format = &clip.wave_format;
  clip.bytes_per_second = format.avg_bytes_per_sec;
  clip.file = request.file;
  clip.base_frequency = format.samples_per_sec;
  clip.applied_frequency = format.samples_per_sec;
  if (clip.streaming) {
    clip.stream_request = std::move(wave);
    // The first pieces fill the ring here, before the clip can play.
    while (clip.stream_request && clip.filled < clip.total && clip.filled < clip.buffer_size) {
      const std::uint32_t piece = NextPiece(clip);
      if (piece == 0) break;
      if (first_fill_.size() < piece) first_fill_.resize(piece);
      bool ended = false;
      const std::uint32_t got = DecodeNext(io_, *clip.stream_request, first_fill_.data(), piece, &ended);
      Commit(clip, first_fill_.data(), got, ended);
      if (got == 0) break;
    }
    if (clip.filled == 0) {
      platform::LogF("tympan: clip %s: no sound could be decoded", request.name.c_str());
      return false;
    }
  } else {
    void* region = nullptr;
    std::uint32_t bytes = 0;
    if (buffer->Lock(0, buffer_size, &region, &bytes, nullptr, nullptr, 0) != platform::kSoundOk) {
      CloseClipWave(*wave);
      return false;
    }
    wave->operation = kIoWaveRead;
    wave->buffer = region;
    wave->count = bytes;
    const bool read = io_.ReadWave(wave.get()) == 0 && wave->count > 0;
    buffer->Unlock(region, bytes, nullptr, 0);
    CloseClipWave(*wave);
    if (!read) {
      platform::LogF("tympan: clip %s: its sound does not read", request.name.c_str());
      return false;
    }
  }
  clip.data_size = buffer_size;
  clip.data = buffer->Data().data();
  return true;
}

void ClipPlayerManager::Forget(ClipVoice* clip) {
  std::lock_guard guard(lock);
  clips_.erase(std::remove_if(clips_.begin(), clips_.end(), [clip](const auto& held) { return held.get() == clip; }),
               clips_.end());
}

std::int32_t ClipPlayerManager::PlayClip(ClipVoice* clip, std::uint32_t flags) {
  if (!clip || clip->load_state != kClipReady) return -1;
  const bool loops = (flags & 1u) != 0 || clip->streaming != 0;
  clip->loop = loops ? 1 : 0;
  const std::int32_t result = clip->Play();
  if (loops) {
    std::lock_guard guard(lock);
    Attach(clip);
  }
  return result;
}

void ClipPlayerManager::StopClip(ClipVoice* clip) {
  if (!clip) return;
  clip->Stop();
  std::lock_guard guard(lock);
  if (clip->owner == this) Detach(clip);
}

std::int32_t ClipPlayerManager::IsClipPlaying(const ClipVoice* clip) const {
  if (!clip || !clip->sound_buffer) return 0;
  if (clip->state == kVoiceFinished && clip->file == nullptr) return 0;
  return 1;
}

void ClipPlayerManager::ReleaseClip(ClipVoice** clip) {
  if (!clip || !*clip) return;
  ClipVoice* c = *clip;
  *clip = nullptr;
  const bool held = std::any_of(clips_.begin(), clips_.end(), [c](const auto& h) { return h.get() == c; });
  if (!held) return;
  if (c->load_state == kClipLoading) {
    // Its queued load holds it: the load sees the mark and frees it.
    c->cancelled = true;
    Forget(c);
    return;
  }
  StopClip(c);
  c->load_state = kClipReleased;
  if (c->piece.queued) {
    // The file thread still holds its piece, which reads the clip's WAVE: it is
    // dropped there undecoded, and the clip goes once that has happened.
    c->piece.cancelled = true;
    for (const auto& h : clips_)
      if (h.get() == c) retired_.push_back(h);
  }
  Forget(c);  // the last holder: the clip goes, its buffer and WAVE with it
}

void ClipPlayerManager::ReleaseAll() {
  std::vector<ClipVoice*> all;
  for (const auto& held : clips_) all.push_back(held.get());
  bool cancelled = false;
  for (ClipVoice* clip : all) {
    cancelled = cancelled || clip->load_state == kClipLoading;
    ReleaseClip(&clip);
  }
  // Cancelled loads free their clips when they run, and released clips wait for
  // their pieces to be dropped: let the file thread run them now.
  const bool on_file_thread = std::this_thread::get_id() == io_.thread_id();
  if ((cancelled || !retired_.empty()) && io_.running() && !on_file_thread) io_.Flush();
  // A stopped file thread runs nothing more: what it dropped is freed here.
  if (!io_.running() && !on_file_thread) retired_.clear();
  std::erase_if(retired_, [](const auto& clip) { return !clip->piece.queued; });
}

void ClipPlayerManager::Service() {
  std::erase_if(retired_, [](const auto& clip) { return !clip->piece.queued; });
  std::vector<ClipVoice*> streams;
  {
    std::lock_guard guard(lock);
    for (VoiceNode* node = voices.head(); node; node = node->next)
      if (static_cast<ClipVoice*>(node->voice)->streaming) streams.push_back(static_cast<ClipVoice*>(node->voice));
  }
  for (ClipVoice* clip : streams) {
    TrackPlay(*clip);
    if (clip->play_stopped || clip->total <= clip->play_position) {
      EndStream(*clip);
      continue;
    }
    ServiceStream(*clip);
  }
}

void ClipPlayerManager::TrackPlay(ClipVoice& clip) {
  if (clip.state == kVoiceFinished || !clip.sound_buffer) {
    clip.play_stopped = true;
    return;
  }
  if (clip.state != kVoicePlaying || !clip.renderer) return;  // the cursor has not moved yet
  const std::uint32_t cursor = clip.renderer->GetPlayPosition(&clip);
  if (cursor >= clip.buffer_size) {
    clip.play_stopped = true;
    return;
  }
  // At most one ring pass happens between two ticks.
  clip.play_position += (cursor + clip.buffer_size - clip.last_cursor) % clip.buffer_size;
  clip.last_cursor = cursor;
}

std::uint32_t ClipPlayerManager::NextPiece(const ClipVoice& clip) const {
  const IoRequest* wave = clip.stream_request.get();
  if (!wave || !wave->conversion || clip.filled >= clip.total) return 0;
  const std::uint64_t ahead = clip.play_position + clip.buffer_size;  // the first byte the ring cannot hold yet
  if (ahead <= clip.filled) return 0;
  const std::uint32_t room = static_cast<std::uint32_t>(ahead - clip.filled);
  // A tick asks for one source block's sound as soon as the ring has room for it,
  // so the work is spread over the ticks. A ring more than half empty (the first
  // fill) takes as much as fits.
  const AcmConversion& conversion = *wave->conversion;
  const std::uint32_t block = std::clamp<std::uint32_t>(conversion.DestSize(conversion.source_format.block_align), 1,
                                                         std::max<std::uint32_t>(clip.buffer_size / 4, 1));
  if (room < block && clip.filled > 0) return 0;
  // One read's source must convert in one run, and what it decodes fits the free room.
  const std::uint32_t run = conversion.entry ? conversion.DestSize(conversion.entry->first_part_max) : room;
  std::uint32_t piece = static_cast<std::uint32_t>(std::min<std::uint64_t>({room, clip.total - clip.filled, run}));
  if (room <= clip.buffer_size / 2) piece = std::min(piece, block);
  piece -= piece % std::max<std::uint32_t>(clip.wave_format.block_align, 1);
  return piece;
}

void ClipPlayerManager::Commit(ClipVoice& clip, const std::uint8_t* data, std::uint32_t bytes, bool ended) {
  WriteRing(clip.sound_buffer, clip.buffer_size, clip.filled, data, bytes);
  clip.filled += bytes;
  if (ended) {
    // The source ran out: the clip ends at what was produced.
    clip.total = clip.filled;
    if (clip.stream_request) CloseClipWave(*clip.stream_request);
    clip.stream_request.reset();
  }
}

void ClipPlayerManager::DecodePiece(std::uint32_t, IoRequest* request) {
  auto& clip = *static_cast<ClipVoice*>(request->user);
  StreamPiece& piece = clip.piece;
  if (!piece.cancelled && clip.stream_request)
    piece.got = DecodeNext(*piece.io, *clip.stream_request, piece.pcm.data(), piece.asked, &piece.ended);
  piece.done = !piece.cancelled;
  piece.queued = false;
}

void ClipPlayerManager::ServiceStream(ClipVoice& clip) {
  StreamPiece& piece = clip.piece;
  if (piece.queued) return;  // still on the file thread
  if (piece.done) {
    piece.done = false;
    Commit(clip, piece.pcm.data(), piece.got, piece.ended);
  }
  const std::uint64_t ahead = clip.play_position + clip.buffer_size;
  if (clip.filled >= clip.total) {
    // Everything is written: silence follows it round the ring.
    if (ahead > clip.filled) {
      WriteRing(clip.sound_buffer, clip.buffer_size, clip.filled, nullptr,
                static_cast<std::uint32_t>(ahead - clip.filled));
      clip.filled = ahead;
    }
    return;
  }
  const std::uint32_t bytes = NextPiece(clip);
  if (bytes == 0) return;
  if (piece.pcm.size() < bytes) piece.pcm.resize(bytes);
  piece.asked = bytes;
  piece.got = 0;
  piece.ended = false;
  piece.cancelled = false;
  piece.io = &io_;
  piece.request.operation = kIoNotify;
  piece.request.mode = 1;
  piece.request.callback = &DecodePiece;
  piece.request.user = &clip;
  piece.request.quiet = true;  // the file thread finds it on its next wake, not woken inside the tick
  piece.queued = true;
  // Without a file thread the piece is decoded inside Notify; with a full queue it waits for a later tick.
  if (io_.Notify(&piece.request) != 0) piece.queued = false;
  if (piece.done) {
    piece.done = false;
    Commit(clip, piece.pcm.data(), piece.got, piece.ended);
  }
}

void ClipPlayerManager::EndStream(ClipVoice& clip) {
  clip.streaming = 0;
  clip.Stop();
  // A piece still on the file thread is dropped there; one decoded is not wanted.
  clip.piece.cancelled = clip.piece.queued;
  clip.piece.done = false;
  if (clip.stream_request) CloseClipWave(*clip.stream_request);
  clip.stream_request.reset();
  std::lock_guard guard(lock);
  if (clip.owner == this) Detach(&clip);
}

}  // namespace tympan
