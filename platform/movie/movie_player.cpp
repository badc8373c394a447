/*
 * Plays AVI movies with FFmpeg from a fixed table of slots, each open one served by its own decode
 * thread. The public calls change a slot's state under its lock and wake the thread, which
 * decodes, waits until a frame's playing time has come and publishes it. Pictures go from
 * `pending` through `scratch` to `frame`, where LockFrame hands them out; sound met on the way is
 * resampled into a queue that ReadSound empties. Where both locks are held, the slot lock is taken
 * first and `frame_lock` second. LockFrame returns with `frame_lock` held, so each success needs
 * an UnlockFrame from the same thread.
 */
#include "platform/movie/movie_player.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform {
namespace {

constexpr int kMaxFrameSide = 4096;
// At most this many seconds of sound wait to be read; older sound is dropped.
constexpr size_t kMaxQueuedSeconds = 4;
// A thread waiting for its next frame looks at the clock at least this often, so an
// injected clock is followed too.
constexpr auto kPollInterval = std::chrono::milliseconds(4);

// Decides which video streams OpenFile may pick; a movie without one of these is refused with 3.
bool AllowedVideoCodec(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_MPEG4:
    case AV_CODEC_ID_MSMPEG4V1:
    case AV_CODEC_ID_MSMPEG4V2:
    case AV_CODEC_ID_MSMPEG4V3:
    case AV_CODEC_ID_MJPEG:
    case AV_CODEC_ID_RAWVIDEO:
      return true;
    default:
      return false;
  }
}

bool AllowedAudioCodec(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_U8:
    case AV_CODEC_ID_ADPCM_MS:
    case AV_CODEC_ID_ADPCM_IMA_WAV:
    case AV_CODEC_ID_MP2:
    case AV_CODEC_ID_MP3:
      return true;
    default:
      return false;
  }
}

// These are decoder names, not codec ids: FFmpeg can have several decoders for one id, hence the
// float variants of mp2 and mp3. The id lists above choose the streams, while this list limits
// what FFmpeg may open while it probes the file.
constexpr const char* kCodecWhitelist = "mpeg4,msmpeg4v1,msmpeg4v2,msmpeg4,mjpeg,rawvideo,"
                                        "pcm_s16le,pcm_u8,adpcm_ms,adpcm_ima_wav,mp2,mp3,mp2float,mp3float";

class SteadyMovieClock final : public MovieClock {
 public:
  int64_t NowMicros() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

SteadyMovieClock g_steady_clock;
// Atomic because decode threads read it while SetClock may be replacing it.
std::atomic<MovieClock*> g_clock{&g_steady_clock};

int64_t Now() { return g_clock.load()->NowMicros(); }

// One movie's whole state. Slots stay in g_slots for the life of the program and are reused, so
// Open has to reset whatever the previous movie left behind.
struct Slot {
  // Under `lock`:
  bool in_use = false;
  uint32_t state = kMovieStopped;
  bool texture_mode = false;
  uint32_t format = kMovieFormat565;
  uint32_t max_width = 0;
  uint32_t max_height = 0;
  uint32_t sound_rate = 22050;
  uint32_t sound_channels = 2;
  bool quit = false;
  bool rewind = false;
  int64_t run_base = 0;       // clock reading at which playing time 0 would have been
  int64_t paused_elapsed = 0; // playing time while not running
  std::deque<int16_t> sound;  // interleaved samples

  std::mutex lock;
  std::condition_variable wake;
  std::thread thread;

  // The published frame, under `frame_lock` (held by the reader between LockFrame and
  // UnlockFrame).
  std::mutex frame_lock;
  std::vector<uint8_t> frame;
  MovieFrameDesc frame_desc;
  bool has_frame = false;
  // Atomic because no single lock covers it: LockFrame clears it under `frame_lock`, while
  // HasNewFrame reads it under `lock`.
  std::atomic<bool> new_frame{false};

  // The decode thread's own (and Open's, before the thread starts).
  AVFormatContext* format_context = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int video_stream = -1;
  int audio_stream = -1;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  uint32_t resampler_rate = 0;
  uint32_t resampler_channels = 0;
  AVPacket* packet = nullptr;
  // Used for sound frames only; pictures are decoded straight into `pending`.
  AVFrame* decoded = nullptr;
  AVFrame* pending = nullptr;  // decoded, waiting for its time
  bool has_pending = false;
  int64_t pending_time = 0;    // microseconds of playing time
  bool draining = false;       // the demuxer ended: the video decoder gives what it holds
  // Holds the converted picture, top row first, so that `frame_lock` is needed only for the final
  // copy and not during scaling.
  std::vector<uint8_t> scratch;

  void Release();
  int64_t PlayingTime() const { return state == kMovieRunning ? Now() - run_base : paused_elapsed; }
};

// Also cleans up after an OpenFile that failed halfway, since these free functions accept null.
// The scaler is reset by hand because sws_freeContext takes the pointer by value; the others null
// theirs. The decode thread must have ended or never started.
void Slot::Release() {
  sws_freeContext(scaler);
  scaler = nullptr;
  swr_free(&resampler);
  av_frame_free(&pending);
  av_frame_free(&decoded);
  av_packet_free(&packet);
  avcodec_free_context(&video);
  avcodec_free_context(&audio);
  avformat_close_input(&format_context);
  video_stream = audio_stream = -1;
  has_pending = false;
  draining = false;
  resampler_rate = resampler_channels = 0;
}

std::array<Slot, kMovieSlots> g_slots;
std::mutex g_users_lock;
int g_users = 0;

// Gives null for a number out of range or a slot not open; callers answer that with 6, or with 0
// where they return a count.
Slot* SlotAt(uint32_t slot) {
  if (slot >= kMovieSlots) return nullptr;
  Slot* s = &g_slots[slot];
  return s->in_use ? s : nullptr;
}

// Under the slot lock: stop and ask the thread to rewind. The end of the movie keeps
// the sound already queued, so its last moment is still heard; a stop asked for drops
// it.
void StopLocked(Slot& s, bool keep_sound = false) {
  // Already stopped at the start, with no rewind waiting: nothing to undo.
  if (s.state == kMovieStopped && !s.rewind && s.paused_elapsed == 0) return;
  s.state = kMovieStopped;
  s.paused_elapsed = 0;
  // The seek is left to the decode thread, which does it in DoRewind before it decodes again.
  s.rewind = true;
  if (!keep_sound) s.sound.clear();
  s.wake.notify_all();
}

// Decode thread: under the slot lock.
void DoRewind(Slot& s) {
  // Stream -1 makes the time count in FFmpeg's global unit, and the backward flag allows a landing
  // point at or before it.
  av_seek_frame(s.format_context, -1, 0, AVSEEK_FLAG_BACKWARD);
  // After a seek the decoders still hold data from the old position. Flushing drops it and also
  // ends draining, without which a movie that had reached its end would accept no packets on the
  // next run.
  if (s.video) avcodec_flush_buffers(s.video);
  if (s.audio) avcodec_flush_buffers(s.audio);
  // The old picture needs no unref here, as avcodec_receive_frame clears the frame before filling
  // it again.
  s.has_pending = false;
  s.draining = false;
  s.rewind = false;
}

void QueueSound(Slot& s, AVFrame* frame) {
  // The resampler is built on the first sound frame and rebuilt once SetSoundFormat has changed
  // the output. If that fails, this frame's sound is dropped and the next frame tries again.
  if (!s.resampler || s.resampler_rate != s.sound_rate || s.resampler_channels != s.sound_channels) {
    swr_free(&s.resampler);
    AVChannelLayout out_layout;
    av_channel_layout_default(&out_layout, static_cast<int>(s.sound_channels));
    const int rc = swr_alloc_set_opts2(&s.resampler, &out_layout, AV_SAMPLE_FMT_S16, static_cast<int>(s.sound_rate),
                                       &s.audio->ch_layout, s.audio->sample_fmt, s.audio->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out_layout);
    if (rc < 0 || swr_init(s.resampler) < 0) {
      swr_free(&s.resampler);
      return;
    }
    s.resampler_rate = s.sound_rate;
    s.resampler_channels = s.sound_channels;
  }
  // An upper bound that includes samples the resampler still holds back; swr_convert reports the
  // real number, counted per channel.
  const int capacity = swr_get_out_samples(s.resampler, frame->nb_samples);
  if (capacity <= 0) return;
  std::vector<int16_t> out(static_cast<size_t>(capacity) * s.sound_channels);
  uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.data())};
  const int got = swr_convert(s.resampler, planes, capacity, const_cast<const uint8_t**>(frame->extended_data),
                              frame->nb_samples);
  if (got <= 0) return;
  s.sound.insert(s.sound.end(), out.begin(), out.begin() + static_cast<ptrdiff_t>(got) * s.sound_channels);
  // Counted in single samples: at the default 22050 Hz stereo the cap is 4 * 22050 * 2 = 176400.
  const size_t cap = kMaxQueuedSeconds * s.sound_rate * s.sound_channels;
  // The oldest samples go first. Both the queue and the cap are multiples of the channel count, so
  // the cut never separates a left sample from its right one.
  if (s.sound.size() > cap) s.sound.erase(s.sound.begin(), s.sound.begin() + static_cast<ptrdiff_t>(s.sound.size() - cap));
}

// The frame's size after the slot's limit, keeping the aspect.
void OutputSize(const Slot& s, int w, int h, int* ow, int* oh) {
  *ow = w;
  *oh = h;
  // Width is limited first, then height on the result, and a picture is never enlarged. 640x480
  // under a limit of 320x200 becomes 320x240, then 266x200. Each division must come before the
  // side it divides by is overwritten, and std::max keeps a very thin picture from reaching 0.
  if (s.max_width > 0 && *ow > static_cast<int>(s.max_width)) {
    *oh = std::max(1, static_cast<int>(static_cast<int64_t>(*oh) * s.max_width / *ow));
    *ow = static_cast<int>(s.max_width);
  }
  if (s.max_height > 0 && *oh > static_cast<int>(s.max_height)) {
    *ow = std::max(1, static_cast<int>(static_cast<int64_t>(*ow) * s.max_height / *oh));
    *oh = static_cast<int>(s.max_height);
  }
}

// Converts the pending frame into the published one, bottom row first.
void Publish(Slot& s) {
  // Without the frame renderer the picture is dropped here, but it has still waited for its time,
  // so the movie keeps its pace.
  if (!s.texture_mode) return;
  AVFrame* f = s.pending;
  int ow = 0, oh = 0;
  OutputSize(s, f->width, f->height, &ow, &oh);
  AVPixelFormat target = AV_PIX_FMT_RGB565LE;
  int bytes = 2;
  if (s.format == kMovieFormat1555) target = AV_PIX_FMT_RGB555LE;
  if (s.format == kMovieFormat8888) {
    target = AV_PIX_FMT_BGRA;  // little-endian words 0xAARRGGBB
    bytes = 4;
  }
  // Reuses the scaler while sizes and formats stay the same and replaces it otherwise, so a change
  // of limit or format needs no other step.
  s.scaler = sws_getCachedContext(s.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), ow, oh, target,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s.scaler) return;
  const int pitch = ow * bytes;
  s.scratch.resize(static_cast<size_t>(pitch) * oh);
  uint8_t* dst[4] = {s.scratch.data(), nullptr, nullptr, nullptr};
  int dst_stride[4] = {pitch, 0, 0, 0};
  sws_scale(s.scaler, f->data, f->linesize, 0, f->height, dst, dst_stride);
  // RGB555 leaves the top bit of each 16-bit pixel without colour, and in ARGB1555 that bit is
  // alpha. Setting 0x80 in the second, higher byte makes every pixel opaque.
  if (s.format == kMovieFormat1555) {
    for (size_t i = 0; i + 1 < s.scratch.size(); i += 2) s.scratch[i + 1] |= 0x80;
  }
  // Blocks while a reader holds the frame, and the decode thread keeps the slot lock meanwhile, so
  // other calls on this slot wait as well. Readers should hold a frame only briefly.
  std::lock_guard frame_guard(s.frame_lock);
  // This may move the buffer, which is why pixels from LockFrame are valid only until UnlockFrame.
  s.frame.resize(s.scratch.size());
  for (int row = 0; row < oh; ++row) {
    // Turns the picture over: with 240 rows, row 0 lands in row 239.
    std::memcpy(s.frame.data() + static_cast<size_t>(oh - 1 - row) * pitch,
                s.scratch.data() + static_cast<size_t>(row) * pitch, static_cast<size_t>(pitch));
  }
  s.frame_desc = {s.format, static_cast<uint32_t>(pitch), static_cast<uint32_t>(ow), static_cast<uint32_t>(oh)};
  s.has_frame = true;
  s.new_frame = true;
}

enum class Step { kFrame, kMore, kEnd, kError };

// Reads and decodes until a video frame is pending; sound on the way is queued.
Step DecodeNext(Slot& s) {
  for (;;) {
    // The decoder is asked first and fed only when it wants more, because one packet need not
    // yield exactly one frame.
    int rc = avcodec_receive_frame(s.video, s.pending);
    if (rc == 0) {
      const AVStream* stream = s.format_context->streams[s.video_stream];
      int64_t pts = s.pending->best_effort_timestamp;
      if (pts == AV_NOPTS_VALUE) pts = 0;
      // Times are made relative to the stream's start, so the first picture of a stream that
      // begins late is not held back by that offset.
      if (stream->start_time != AV_NOPTS_VALUE) pts -= stream->start_time;
      // With a time base of 1/25, a timestamp of 50 becomes 2000000 microseconds.
      s.pending_time = av_rescale_q(pts, stream->time_base, AVRational{1, 1000000});
      s.has_pending = true;
      return Step::kFrame;
    }
    if (rc == AVERROR_EOF) return Step::kEnd;
    if (rc != AVERROR(EAGAIN)) return Step::kError;
    if (s.draining) return Step::kEnd;
    rc = av_read_frame(s.format_context, s.packet);
    if (rc == AVERROR_EOF) {
      // The null packet tells the decoder that no more input comes. The loop then collects the
      // frames it was still holding until it reports the end.
      s.draining = true;
      avcodec_send_packet(s.video, nullptr);
      continue;
    }
    if (rc < 0) return Step::kError;
    if (s.packet->stream_index == s.video_stream) {
      rc = avcodec_send_packet(s.video, s.packet);
      // The decoder keeps its own reference to what it needs, so the packet is emptied for the
      // next av_read_frame whether or not sending worked.
      av_packet_unref(s.packet);
      if (rc < 0 && rc != AVERROR(EAGAIN)) return Step::kError;
    } else if (s.packet->stream_index == s.audio_stream && s.audio) {
      // Sound that fails to decode is skipped and does not end the movie, unlike a failed video
      // packet.
      if (avcodec_send_packet(s.audio, s.packet) == 0) {
        while (avcodec_receive_frame(s.audio, s.decoded) == 0) {
          QueueSound(s, s.decoded);
          av_frame_unref(s.decoded);
        }
      }
      av_packet_unref(s.packet);
    } else {
      av_packet_unref(s.packet);
    }
  }
}

// Holds the slot lock for its whole life except while waiting on `wake`. A public call therefore
// gets its turn during those waits, and never sees a half-finished decoding step.
void DecodeThread(Slot* slot) {
  Slot& s = *slot;
  std::unique_lock guard(s.lock);
  while (!s.quit) {
    // Comes before the state test so that a Stop followed at once by Run still starts from the
    // beginning.
    if (s.rewind) DoRewind(s);
    if (s.state != kMovieRunning) {
      s.wake.wait(guard, [&] { return s.quit || s.rewind || s.state == kMovieRunning; });
      continue;
    }
    if (!s.has_pending) {
      const Step step = DecodeNext(s);
      if (step == Step::kEnd || step == Step::kError) {
        // An error ends the movie just as its last frame does: stopped, rewound and ready for
        // another Run.
        StopLocked(s, true);
        continue;
      }
      if (step != Step::kFrame) continue;
    }
    // A frame due at 2000000 with 1990000 played has 10000 microseconds to go, so the thread
    // sleeps for 4 ms and looks again. A late frame is not skipped but published at once.
    const int64_t due = s.pending_time - s.PlayingTime();
    if (due > 0) {
      s.wake.wait_for(guard, std::min<std::chrono::microseconds>(std::chrono::microseconds(due), kPollInterval));
      // Starts over instead of publishing, since the lock was free during the wait and the movie
      // may have been paused, stopped or closed. After a pause the pending frame is kept and shown
      // once the movie runs again.
      continue;
    }
    Publish(s);
    av_frame_unref(s.pending);
    s.has_pending = false;
  }
}

// Returns a result code and on failure leaves whatever it had built in the slot, for Open to
// release.
int OpenFile(Slot& s, const char* file) {
  AVDictionary* options = nullptr;
  // These limits must be in place before the file is opened, because they decide which protocol
  // and demuxer may touch it at all.
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", "avi", 0);
  av_dict_set(&options, "codec_whitelist", kCodecWhitelist, 0);
  int rc = avformat_open_input(&s.format_context, file, nullptr, &options);
  // avformat_open_input hands back the entries it did not use, so the dictionary is freed on
  // success and failure alike.
  av_dict_free(&options);
  if (rc < 0) return MoviePlayer::MapResult(rc);
  // A declared picture too large is refused before anything is decoded.
  for (unsigned i = 0; i < s.format_context->nb_streams; ++i) {
    const AVCodecParameters* p = s.format_context->streams[i]->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO && (p->width > kMaxFrameSide || p->height > kMaxFrameSide)) return 6;
  }
  rc = avformat_find_stream_info(s.format_context, nullptr);
  if (rc < 0) return MoviePlayer::MapResult(rc);
  // The first allowed stream of each kind is taken and the rest are ignored.
  for (unsigned i = 0; i < s.format_context->nb_streams; ++i) {
    const AVCodecParameters* p = s.format_context->streams[i]->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO && s.video_stream < 0 && AllowedVideoCodec(p->codec_id)) {
      s.video_stream = static_cast<int>(i);
    } else if (p->codec_type == AVMEDIA_TYPE_AUDIO && s.audio_stream < 0 && AllowedAudioCodec(p->codec_id)) {
      s.audio_stream = static_cast<int>(i);
    }
  }
  if (s.video_stream < 0) return 3;
  const AVCodecParameters* vp = s.format_context->streams[s.video_stream]->codecpar;
  // Checked again because probing may have filled in or changed the size seen before.
  if (vp->width <= 0 || vp->height <= 0 || vp->width > kMaxFrameSide || vp->height > kMaxFrameSide) return 6;
  const AVCodec* decoder = avcodec_find_decoder(vp->codec_id);
  if (!decoder) return 3;
  s.video = avcodec_alloc_context3(decoder);
  if (!s.video || avcodec_parameters_to_context(s.video, vp) < 0) return 1;
  s.video->thread_count = 1;
  // Allows 4096 * 4096 = 16777216 pixels, and holds inside the decoder too, where the stream
  // itself can announce a new size.
  av_opt_set_int(s.video, "max_pixels", static_cast<int64_t>(kMaxFrameSide) * kMaxFrameSide, 0);
  rc = avcodec_open2(s.video, decoder, nullptr);
  if (rc < 0) return MoviePlayer::MapResult(rc);
  if (s.audio_stream >= 0) {
    const AVCodecParameters* ap = s.format_context->streams[s.audio_stream]->codecpar;
    const AVCodec* audio_decoder = avcodec_find_decoder(ap->codec_id);
    s.audio = audio_decoder ? avcodec_alloc_context3(audio_decoder) : nullptr;
    if (!s.audio || avcodec_parameters_to_context(s.audio, ap) < 0 || avcodec_open2(s.audio, audio_decoder, nullptr) < 0) {
      // The movie plays without its sound.
      avcodec_free_context(&s.audio);
      s.audio_stream = -1;
    }
  }
  s.packet = av_packet_alloc();
  s.decoded = av_frame_alloc();
  s.pending = av_frame_alloc();
  if (!s.packet || !s.decoded || !s.pending) return 1;
  return 0;
}

}  // namespace

// FFmpeg's own error tags, such as AVERROR_INVALIDDATA, are not errno values and so come out as 1.
int MoviePlayer::MapResult(int error) {
  if (error == AVERROR(ENOENT)) return 4;
  if (error == AVERROR(EINVAL)) return 6;
  if (error == AVERROR(ENOSYS)) return 7;
  return 1;
}

// Only the pointer is kept, so the clock must outlive its use here. Switch it while no movie runs:
// `run_base` is a reading of the old clock, and the playing time would jump by the difference
// between the two.
void MoviePlayer::SetClock(MovieClock* clock) { g_clock = clock ? clock : &g_steady_clock; }

int MoviePlayer::Init() {
  std::lock_guard guard(g_users_lock);
  if (g_users++ == 0) {
    av_log_set_level(AV_LOG_QUIET);
    for (Slot& s : g_slots) {
      std::lock_guard slot_guard(s.lock);
      s.in_use = false;
    }
  }
  return 0;
}

int MoviePlayer::Shutdown() {
  std::lock_guard guard(g_users_lock);
  // The test for a positive count makes a surplus Shutdown harmless.
  if (g_users > 0 && --g_users == 0) {
    for (uint32_t i = 0; i < kMovieSlots; ++i) {
      if (g_slots[i].in_use) Close(i);
    }
  }
  return 0;
}

int MoviePlayer::Open(const char* file, uint32_t* slot) {
  if (!file || !slot) return 6;
  uint32_t index = kMovieSlots;
  for (uint32_t i = 0; i < kMovieSlots; ++i) {
    // The thread must be gone too, because assigning to a std::thread that is still joinable ends
    // the program.
    if (!g_slots[i].in_use && !g_slots[i].thread.joinable()) {
      index = i;
      break;
    }
  }
  if (index == kMovieSlots) return 2;
  Slot& s = g_slots[index];
  const int rc = OpenFile(s, file);
  if (rc != 0) {
    s.Release();
    return rc;
  }
  {
    // Nothing carries over from the slot's last movie, so renderer, frame limit and sound format
    // have to be set after each Open.
    std::lock_guard guard(s.lock);
    s.in_use = true;
    s.state = kMovieStopped;
    s.texture_mode = false;
    s.format = kMovieFormat565;
    s.max_width = s.max_height = 0;
    s.sound_rate = 22050;
    s.sound_channels = 2;
    s.quit = false;
    s.rewind = false;
    s.run_base = 0;
    s.paused_elapsed = 0;
    s.sound.clear();
    s.has_frame = false;
    s.new_frame = false;
  }
  try {
    // Started last, since the thread uses the FFmpeg objects and the fields above from its first
    // step.
    s.thread = std::thread(DecodeThread, &s);
  } catch (const std::system_error&) {
    std::lock_guard guard(s.lock);
    s.in_use = false;
    s.Release();
    return 5;
  }
  *slot = index;
  return 0;
}

int MoviePlayer::Close(uint32_t slot) {
  Slot* s = SlotAt(slot);
  if (!s) return 6;
  {
    // This scope ends before the join because the thread needs the slot lock to wake, see `quit`
    // and leave.
    std::lock_guard guard(s->lock);
    s->state = kMovieStopped;
    s->quit = true;
    s->wake.notify_all();
  }
  if (s->thread.joinable()) s->thread.join();
  std::lock_guard guard(s->lock);
  // Only after the join, as the thread uses these objects until it returns.
  s->Release();
  s->sound.clear();
  {
    // Waits for a reader to finish, so a thread that has locked a frame must unlock it before it
    // calls Close.
    std::lock_guard frame_guard(s->frame_lock);
    s->frame.clear();
    s->has_frame = false;
    s->new_frame = false;
  }
  // Cleared last, so the slot does not count as free while its contents are still being taken
  // apart.
  s->in_use = false;
  return 0;
}

int MoviePlayer::Run(uint32_t slot) {
  Slot* s = SlotAt(slot);
  if (!s) return 6;
  std::lock_guard guard(s->lock);
  if (s->state != kMovieRunning) {
    // Moves the base forward by the length of the pause: at clock 10000000 with 3000000 already
    // played it becomes 7000000, and playing time goes on from 3 seconds. After a stop the elapsed
    // time is 0 and the movie starts afresh.
    s->run_base = Now() - s->paused_elapsed;
    s->state = kMovieRunning;
    s->wake.notify_all();
  }
  return 0;
}

int MoviePlayer::Pause(uint32_t slot) {
  Slot* s = SlotAt(slot);
  if (!s) return 6;
  std::lock_guard guard(s->lock);
  // Pausing a movie that is not running succeeds and changes nothing.
  if (s->state == kMovieRunning) {
    s->paused_elapsed = Now() - s->run_base;
    s->state = kMoviePaused;
    s->wake.notify_all();
  }
  return 0;
}

int MoviePlayer::Stop(uint32_t slot) {
  Slot* s = SlotAt(slot);
  if (!s) return 6;
  std::lock_guard guard(s->lock);
  StopLocked(*s);
  return 0;
}

int MoviePlayer::GetState(uint32_t slot, uint32_t* state) {
  Slot* s = SlotAt(slot);
  if (!s || !state) return 6;
  std::lock_guard guard(s->lock);
  *state = s->state;
  return 0;
}

int MoviePlayer::GetVideoSize(uint32_t slot, int32_t* width, int32_t* height) {
  Slot* s = SlotAt(slot);
  if (!s || !width || !height) return 6;
  std::lock_guard guard(s->lock);
  if (s->texture_mode) return 7;
  *width = s->video->width;
  *height = s->video->height;
  return 0;
}

int MoviePlayer::AttachTextureRenderer(uint32_t slot, uint32_t enable, uint32_t format) {
  Slot* s = SlotAt(slot);
  if (!s) return 6;
  std::lock_guard guard(s->lock);
  if (s->state != kMovieStopped) return 7;
  const bool on = enable != 0;
  // Attaching again while attached leaves the old format in place; to change it, detach first and
  // then attach.
  if (s->texture_mode == on) return 0;
  if (on && format > kMovieFormat8888) return 6;
  s->texture_mode = on;
  if (on) s->format = format;
  // Discards the last picture, so LockFrame answers 7 until a frame in the new mode has been
  // shown.
  std::lock_guard frame_guard(s->frame_lock);
  s->frame.clear();
  s->has_frame = false;
  s->new_frame = false;
  return 0;
}

int MoviePlayer::LockFrame(uint32_t slot, const void** pixels, MovieFrameDesc* desc) {
  Slot* s = SlotAt(slot);
  if (!s || !pixels || !desc) return 6;
  {
    // The slot lock is released before `frame_lock` is waited for, so a waiting reader does not
    // hold up other calls on the slot.
    std::lock_guard guard(s->lock);
    if (!s->texture_mode) return 7;
  }
  // Locked by hand, without a guard, because on success the lock has to outlast this call.
  s->frame_lock.lock();
  if (!s->has_frame) {
    s->frame_lock.unlock();
    return 7;
  }
  s->new_frame = false;
  *pixels = s->frame.data();
  *desc = s->frame_desc;
  return 0;
}

// Call it once for each LockFrame that returned 0, on the same thread, as a std::mutex may be
// unlocked only by its holder. It takes no slot lock: the decode thread may hold that one while it
// waits in Publish for this very unlock.
int MoviePlayer::UnlockFrame(uint32_t slot) {
  Slot* s = SlotAt(slot);
  if (!s) return 6;
  s->frame_lock.unlock();
  return 0;
}

// Asking does not clear the flag; only taking the frame with LockFrame, or dropping it, does.
int MoviePlayer::HasNewFrame(uint32_t slot, uint32_t* flag) {
  Slot* s = SlotAt(slot);
  if (!s || !flag) return 6;
  std::lock_guard guard(s->lock);
  if (!s->texture_mode) return 7;
  *flag = s->new_frame ? 1 : 0;
  return 0;
}

// Affects the published frames only; GetInfo goes on reporting the decoder's own size.
int MoviePlayer::SetFrameLimit(uint32_t slot, uint32_t max_width, uint32_t max_height) {
  Slot* s = SlotAt(slot);
  if (!s) return 6;
  std::lock_guard guard(s->lock);
  if (s->state != kMovieStopped) return 7;
  s->max_width = max_width;
  s->max_height = max_height;
  return 0;
}

int MoviePlayer::SetSoundFormat(uint32_t slot, uint32_t rate, uint32_t channels) {
  Slot* s = SlotAt(slot);
  if (!s) return 6;
  if (rate < 4000 || rate > 192000 || (channels != 1 && channels != 2)) return 6;
  std::lock_guard guard(s->lock);
  if (s->state != kMovieStopped) return 7;
  s->sound_rate = rate;
  s->sound_channels = channels;
  // Queued samples are in the old rate and channel layout and cannot be mixed with new ones;
  // QueueSound rebuilds its resampler at the next sound frame.
  s->sound.clear();
  return 0;
}

// A sound frame is one sample per channel, so `out` needs room for frames * channels values. With
// 1000 stereo samples queued and 600 frames asked for, 500 frames are copied and 500 is returned;
// an empty queue gives 0.
size_t MoviePlayer::ReadSound(uint32_t slot, int16_t* out, size_t frames) {
  Slot* s = SlotAt(slot);
  if (!s || !out) return 0;
  std::lock_guard guard(s->lock);
  const size_t available = s->sound.size() / s->sound_channels;
  const size_t n = std::min(frames, available);
  const size_t samples = n * s->sound_channels;
  std::copy_n(s->sound.begin(), samples, out);
  s->sound.erase(s->sound.begin(), s->sound.begin() + static_cast<ptrdiff_t>(samples));
  return n;
}

int MoviePlayer::GetInfo(uint32_t slot, MovieInfo* info) {
  Slot* s = SlotAt(slot);
  if (!s || !info) return 6;
  std::lock_guard guard(s->lock);
  *info = MovieInfo{};
  const auto copy = [](char* out, size_t size, const char* text) {
    if (text) std::snprintf(out, size, "%s", text);
  };
  copy(info->container, sizeof info->container, s->format_context->iformat->name);
  copy(info->video_codec, sizeof info->video_codec, avcodec_get_name(s->video->codec_id));
  info->width = s->video->width;
  info->height = s->video->height;
  const AVStream* stream = s->format_context->streams[s->video_stream];
  // Falls back on FFmpeg's guessed base rate when the stream has no average one.
  const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  info->frames_per_second_num = rate.num;
  info->frames_per_second_den = rate.den > 0 ? rate.den : 1;
  // FFmpeg counts this duration in microseconds already; an unknown one stays 0.
  if (s->format_context->duration != AV_NOPTS_VALUE) info->duration_micros = s->format_context->duration;
  if (s->audio) {
    copy(info->sound_codec, sizeof info->sound_codec, avcodec_get_name(s->audio->codec_id));
    info->sound_rate = s->audio->sample_rate;
    info->sound_channels = s->audio->ch_layout.nb_channels;
  }
  return 0;
}

size_t MoviePlayer::QueuedSound(uint32_t slot) {
  Slot* s = SlotAt(slot);
  if (!s) return 0;
  std::lock_guard guard(s->lock);
  return s->sound.size() / s->sound_channels;
}

}  // namespace platform
