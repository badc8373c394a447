#include "tympan/cd_stream_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/log.h"
#include "platform/sound/sound_output.h"
#include "tympan/acm_converter.h"
#include "tympan/clip_player.h"
#include "tympan/io_service.h"
#include "tympan/sound_device.h"
#include "tympan/sound_voice.h"
#include "tympan/voice_renderer.h"
#include "tympan/wave_reader.h"

namespace tympan {

namespace {

constexpr std::uint32_t kTickMs = 17;
constexpr std::uint32_t kRefillTicks = 15;
constexpr std::uint32_t kFirstReadChunks = 4;

}  // namespace

CdStreamPlayer::CdStreamPlayer(SoundDevice& device, IoService& io) : device_(device), io_(io) {}

CdStreamPlayer::~CdStreamPlayer() {
  Close();
  // A request of this player the file thread had already taken finishes first.
  if (io_.running() && std::this_thread::get_id() != io_.thread_id()) io_.Flush();
}

std::int32_t CdStreamPlayer::Open(const StreamFormat& format) {
  Close();
  ring_format_ = platform::PcmFormat(format.rate, static_cast<std::uint16_t>(format.channels),
                                     static_cast<std::uint16_t>(format.bits));
  ring_size_ = format.ring_bytes;
  platform::SoundOutput* output = device_.output();
  if (!output) return -1;
  auto* voice = new SoundVoice();
  voice->stem = platform::SoundStem::kMusic;
  if (device_.RegisterVoice(voice, 0) != 0) {
    delete voice;
    return -1;
  }
  if (output->CreateSoundBuffer({format.flags, ring_size_, ring_format_}, &ring_) != platform::kSoundOk) {
    delete voice;
    ring_ = nullptr;
    return -1;
  }
  voice->flags = kVoiceKept;
  voice->base_frequency = format.rate;
  voice->data_size = ring_size_;
  voice->format = &ring_format_;
  voice->start_offset = 0;
  voice->loop = 1;
  voice->sound_buffer = ring_;
  voice_ = voice;
  return 0;
}

void CdStreamPlayer::Close() {
  if (state_ == 1 || started_ || busy_) Stop();
  if (voice_) {
    voice_->Stop();
    delete voice_;
    voice_ = nullptr;
  }
  if (ring_) ring_->Release();
  ring_ = nullptr;
  ready = 0;
}

std::int32_t CdStreamPlayer::Play(const std::string& file, StreamCallback callback, void* context) {
  if (busy_ || stopping_) return -1;
  if (!ready || !voice_) return 1;
  if (state_ == 1 || started_) Stop();
  ReleaseWave();
  busy_ = true;
  request_ = IoRequest{};
  request_.mode = 1;
  request_.stream_flags = kStreamDrivesConversion;
  request_.callback = &OnFileEvent;
  request_.user = this;
  name_ = file;
  callback_ = callback;
  context_ = context;
  cues_.clear();
  next_cue_ = 0;
  queued_ = played_ = stream_end_ = 0;
  pending_ = Pending::kNone;
  end_flag_ = end_armed_ = false;
  fade_factor_ = 0.0f;
  fade_steps_ = 0;
  preparing_ = true;
  request_.operation = kIoNotify;
  io_.Notify(&request_);  // the preparation runs on the file thread
  return 0;
}

void CdStreamPlayer::OnFileEvent(std::uint32_t, IoRequest* request) {
  auto* player = static_cast<CdStreamPlayer*>(request->user);
  if (player->preparing_) {
    player->preparing_ = false;
    player->Prepare();
  } else {
    player->OnReadDone();
  }
}

void CdStreamPlayer::Prepare() {
  if (request_.wave || !busy_) return;  // a preparation left over from a stopped play
  if (callback_) {
    // The cue file beside the music: missing or malformed, the music plays without cues.
    IoRequest cds;
    cds.operation = kIoReadWholeFile;
    cds.name = CueFileNameFor(name_);
    CueFile parsed;
    std::string error;
    if (io_.ReadWholeFile(&cds) == 0) {
      if (CueFile::Parse(cds.whole_file, &parsed, &error)) {
        cues_ = parsed.cues;
      } else {
        platform::LogF("tympan: cue file %s ignored: %s", cds.name.c_str(), error.c_str());
      }
    }
  }
  request_.operation = kIoWaveNone;
  request_.mode = 0;
  request_.name = name_;
  const bool opened = io_.OpenWave(&request_, &file_format_) == 0;
  request_.mode = 1;
  const bool matches = opened && file_format_.samples_per_sec == ring_format_.samples_per_sec &&
                       file_format_.channels == ring_format_.channels &&
                       file_format_.bits_per_sample == ring_format_.bits_per_sample;
  if (opened && !matches) {
    // The ring plays bytes as they come: another rate or layout would play at the wrong speed and pitch.
    platform::LogF("tympan: music %s is %u Hz, %u channels, %u bits; the stream plays %u Hz, %u channels, %u bits",
                   name_.c_str(), file_format_.samples_per_sec, file_format_.channels, file_format_.bits_per_sample,
                   ring_format_.samples_per_sec, ring_format_.channels, ring_format_.bits_per_sample);
    ReleaseWave();
  }
  if (!matches) {
    busy_ = false;
    stopping_ = false;
    const StreamCallback callback = callback_;
    Report(kStreamStopped);
    callback_ = nullptr;
    if (callback) callback(kStreamClosed, context_);
    return;
  }
  stream_end_ = request_.count;
  chunk_ = std::max<std::uint32_t>(file_format_.avg_bytes_per_sec / 11025, 1) * 4096;
  if (AcmConversion* conversion = request_.conversion) {
    conversion->background = 0;
    chunk_ = std::max(chunk_, conversion->DestSize(conversion->source_format.block_align));
  }
  chunk_ -= chunk_ % std::max<std::uint32_t>(ring_format_.block_align, 1);
  chunk_ = std::min(chunk_, ring_size_ / 2);
  first_read_ = std::min(chunk_ * kFirstReadChunks, ring_size_);
  state_ = 1;
  started_ = false;
  pending_ = Pending::kNone;
  Report(kStreamOpened);
}

void CdStreamPlayer::QueueRead(std::uint32_t bytes) {
  if (block_.size() < bytes) block_.resize(bytes);
  request_.operation = kIoWaveRead;
  request_.mode = 1;
  request_.buffer = block_.data();
  request_.count = bytes;
  request_.callback = &OnFileEvent;
  // A refill is queued from the tick: the file thread finds it on its next wake.
  request_.quiet = true;
  read_bytes_ = 0;
  read_asked_ = bytes;
  short_read_ = false;
  pending_ = Pending::kQueued;
  io_.ReadWave(&request_);
}

void CdStreamPlayer::OnReadDone() {
  if (pending_ != Pending::kQueued) return;
  read_bytes_ = std::min(request_.count, read_asked_);
  if (state_ == 1) WriteRing(ring_, ring_size_, queued_, block_.data(), read_bytes_);
  queued_ += read_bytes_;
  short_read_ = (request_.operation & kIoShortRead) != 0 || read_bytes_ == 0;
  if (short_read_ || queued_ >= stream_end_) stream_end_ = queued_;
  pending_ = Pending::kDone;
}

void CdStreamPlayer::CommitWrite() { pending_ = Pending::kNone; }

void CdStreamPlayer::TrackPlay() {
  if (!voice_ || voice_->state != kVoicePlaying || !voice_->renderer) return;
  const std::uint32_t cursor = voice_->renderer->GetPlayPosition(voice_);
  if (cursor >= ring_size_) return;
  // At most one ring pass happens between two ticks (the ring lasts about 3 s).
  played_ += (cursor + ring_size_ - last_cursor_) % ring_size_;
  last_cursor_ = cursor;
}

void CdStreamPlayer::ReportCues() {
  while (next_cue_ < cues_.size() && cues_[next_cue_].position <= played_ && state_ != 0)
    Report(cues_[next_cue_++].code);
}

void CdStreamPlayer::Report(std::uint32_t code) {
  if (callback_) callback_(code, context_);
}

void CdStreamPlayer::ReleaseWave() {
  if (AcmConversion* conversion = request_.conversion) {
    request_.stream_flags = 0;
    if (conversion->converter) {
      conversion->converter->Remove(conversion);
    } else {
      conversion->Release();
    }
    request_.conversion = nullptr;
    request_.stream_flags = kStreamDrivesConversion;
  }
  delete request_.wave;
  request_.wave = nullptr;
}

std::uint32_t CdStreamPlayer::Status() const { return (state_ == 1 ? 1u : 0u) | (request_.wave ? 2u : 0u); }

void CdStreamPlayer::FadeOut(std::uint32_t milliseconds) {
  if (!voice_) return;
  const std::uint16_t v = voice_->volume;
  fade_volume_ = v;
  fade_steps_ = milliseconds / kTickMs;
  if (v == 0) {
    // Nothing to fade from: the stream stops on the next tick.
    fade_steps_ = 0;
    fade_factor_ = 1.0f;
    return;
  }
  const double ratio = static_cast<double>(kFadeOutVolume) / v;
  fade_factor_ = static_cast<float>(fade_steps_ ? std::pow(ratio, 1.0 / fade_steps_) : ratio);
}

void CdStreamPlayer::Service() {
  if (in_service_) return;
  in_service_ = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{in_service_};
  // 1. The last data plays out: cues up to the end, then the stop.
  if (end_armed_) {
    TrackPlay();
    ReportCues();
    // The cursor's own place says when the data has played: a count of 17 ms
    // ticks against a 16 ms timer would cut the music's end short.
    if (played_ >= queued_) {
      Stop();
      return;
    }
  }
  // 2. The fade.
  if (fade_factor_ != 0.0f) {
    if (fade_steps_ == 0) {
      fade_factor_ = 0.0f;
      Stop();
      return;
    }
    --fade_steps_;
    fade_volume_ = std::max(0.0f, fade_volume_ * fade_factor_);
    if (voice_) voice_->SetVolumePan(static_cast<std::uint16_t>(fade_volume_), voice_->pan);
  }
  if (!ready || state_ != 1 || !voice_) return;
  bool just_read = false;
  // 4. The first read fills four chunks; when it is in, the voice plays from the ring's start.
  if (!started_) {
    if (pending_ == Pending::kNone && !stopping_) {
      queued_ = played_ = 0;
      last_cursor_ = 0;
      if (stream_end_ == 0) {
        Stop();
        return;
      }
      QueueRead(static_cast<std::uint32_t>(std::min<std::uint64_t>(first_read_, stream_end_)));
    }
    if (pending_ != Pending::kDone) return;
    CommitWrite();
    voice_->start_offset = 0;
    voice_->Play();
    busy_ = false;
    started_ = true;
    Report(kStreamStarted);
    if (state_ != 1) return;
    just_read = true;
  } else {
    // 5. The play position and the cues it reached.
    TrackPlay();
    ReportCues();
    if (state_ != 1) return;
  }
  // 6. The refill check.
  if (refill_countdown_ > 0) --refill_countdown_;
  const bool done = pending_ == Pending::kDone;
  if (refill_countdown_ != 0 && !done && !just_read) return;
  if (refill_countdown_ == 0) refill_countdown_ = kRefillTicks;
  if (done) CommitWrite();
  const bool last = (done || just_read) && (end_flag_ || short_read_ || queued_ >= stream_end_);
  if (last) {
    // Silence from the data's end round to the cursor; stop when the cursor gets there.
    end_flag_ = false;
    const std::uint64_t ahead = played_ + ring_size_;
    if (ahead > queued_) WriteRing(ring_, ring_size_, queued_, nullptr, static_cast<std::uint32_t>(ahead - queued_));
    if (queued_ <= played_) {
      Stop();
    } else {
      end_armed_ = true;
      state_ = 2;  // no more reads: only the end runs
    }
    return;
  }
  if (done || just_read) return;
  // A chunk is queued only when a whole chunk fits behind the cursor.
  const std::uint64_t room = ring_size_ - std::min<std::uint64_t>(queued_ - std::min(played_, queued_), ring_size_);
  if (room < chunk_) return;
  if (pending_ == Pending::kQueued) {
    refill_countdown_ = 1;  // look again on the next tick
    return;
  }
  if (stopping_) return;
  const std::uint64_t remaining = stream_end_ - queued_;
  if (remaining <= chunk_) end_flag_ = true;
  QueueRead(static_cast<std::uint32_t>(std::min<std::uint64_t>(remaining, chunk_)));
}

void CdStreamPlayer::Stop() {
  if (stopping_) return;
  fade_factor_ = 0.0f;
  fade_steps_ = 0;
  stopping_ = true;
  state_ = 0;
  started_ = false;
  if (voice_) voice_->Stop();
  // A preparation not yet run opens nothing now; a read still queued runs at
  // once, with every level of the sound lock left.
  busy_ = false;
  if (pending_ == Pending::kQueued || preparing_) io_.Expedite(&request_);
  state_ = 0;
  cues_.clear();
  next_cue_ = 0;
  ReleaseWave();
  const StreamCallback callback = callback_;
  Report(kStreamStopped);
  callback_ = nullptr;
  end_armed_ = false;
  end_flag_ = false;
  pending_ = Pending::kNone;
  preparing_ = false;
  busy_ = false;
  stopping_ = false;
  if (callback) callback(kStreamClosed, context_);
}

}  // namespace tympan
