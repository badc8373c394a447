/*
 * Encodes pictures and sound through FFmpeg into one AVI file. Open builds the muxer, encoders,
 * scaler and reusable frames in a State, and writes the header. WriteFrame and WriteSound then
 * stamp their input with running counters and hand it to Encode, which drains the encoder into the
 * muxer. Close flushes both encoders, writes the trailer and drops the State, whose destructor
 * releases everything.
 */
#include "platform/movie/movie_writer.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace platform {

// Owns the FFmpeg objects, except that the two streams belong to output and are freed with it.
struct MovieWriter::State {
  MovieSettings settings;
  AVFormatContext* output = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  // Both counters are timestamps in their encoder's time base: at 25 frames per second picture 50
  // is at 2 s, and at 22050 Hz sample 22050 is at 1 s.
  int64_t next_frame = 0;
  int64_t next_sample = 0;
  bool header_written = false;

  // Also runs after an Open that stopped halfway: the free calls accept null, and only output
  // needs a test because its pb is read. The file is closed first, as the pointer to it lives
  // inside output.
  ~State() {
    sws_freeContext(scaler);
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (output) {
      if (output->pb) avio_closep(&output->pb);
      avformat_free_context(output);
    }
  }
};

namespace {

std::string ErrorText(const char* what, int rc) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(rc, text, sizeof text);
  return std::string(what) + ": " + text;
}

// Sends one frame (null: flush) and writes every packet the encoder gives.
int Encode(AVFormatContext* output, AVCodecContext* codec, AVStream* stream, AVFrame* frame, AVPacket* packet) {
  int rc = avcodec_send_frame(codec, frame);
  if (rc < 0) return rc;
  for (;;) {
    rc = avcodec_receive_packet(codec, packet);
    // EAGAIN means the encoder wants another frame, EOF that a flush is complete; both end the
    // loop as success.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
    if (rc < 0) return rc;
    // Writing the header may change the stream's time base, so it is read for each packet instead
    // of being assumed equal to the codec's.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // The muxer takes over the packet's data and leaves the packet blank, so the next round can
    // reuse it.
    rc = av_interleaved_write_frame(output, packet);
    if (rc < 0) return rc;
  }
}

}  // namespace

MovieWriter::MovieWriter() = default;
MovieWriter::~MovieWriter() = default;

bool MovieWriter::Open(const std::string& path, const MovieSettings& settings, std::string* error) {
  // Replaces any earlier State without writing its trailer, so Close must come first to finish an
  // earlier movie.
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.settings = settings;
  // YUV420P halves the colour planes both ways, 640x480 to 320x240, hence the even sizes.
  if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 || settings.height % 2 ||
      settings.frames_per_second <= 0) {
    *error = "the picture needs an even width and height and a positive frame rate";
    return false;
  }
  // This level applies to FFmpeg in the whole process, not just to this writer.
  av_log_set_level(AV_LOG_ERROR);
  int rc = avformat_alloc_output_context2(&s.output, nullptr, "avi", path.c_str());
  if (rc < 0) {
    *error = ErrorText("avi output", rc);
    return false;
  }
  s.output->flags |= AVFMT_FLAG_BITEXACT;

  const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!mpeg4) {
    *error = "this FFmpeg has no MPEG-4 encoder";
    return false;
  }
  s.video_stream = avformat_new_stream(s.output, nullptr);
  s.video = avcodec_alloc_context3(mpeg4);
  if (!s.video_stream || !s.video) {
    *error = "out of memory";
    return false;
  }
  s.video->width = settings.width;
  s.video->height = settings.height;
  s.video->time_base = AVRational{1, settings.frames_per_second};
  s.video->framerate = AVRational{settings.frames_per_second, 1};
  s.video->pix_fmt = AV_PIX_FMT_YUV420P;
  s.video->gop_size = 12;
  // Without B-frames, packets leave the encoder in display order.
  s.video->max_b_frames = 0;
  s.video->thread_count = 1;
  s.video->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_QSCALE;
  // The QSCALE flag makes the encoder use this fixed value. It is in lambda units, 118 per
  // quantiser step, so quality 3 gives 354.
  s.video->global_quality = FF_QP2LAMBDA * settings.quality;
  // Must be set before avcodec_open2, which decides where the codec headers go.
  if (s.output->oformat->flags & AVFMT_GLOBALHEADER) s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  rc = avcodec_open2(s.video, mpeg4, nullptr);
  if (rc < 0) {
    *error = ErrorText("MPEG-4 encoder", rc);
    return false;
  }
  // Copied after opening, so that what the encoder set up itself, such as extradata, reaches the
  // stream.
  avcodec_parameters_from_context(s.video_stream->codecpar, s.video);
  s.video_stream->time_base = s.video->time_base;

  // With no sound rate, audio stays null; WriteSound and Close test for that.
  if (settings.sound_rate > 0) {
    const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    s.audio_stream = avformat_new_stream(s.output, nullptr);
    s.audio = pcm ? avcodec_alloc_context3(pcm) : nullptr;
    if (!s.audio_stream || !s.audio) {
      *error = "no PCM encoder";
      return false;
    }
    s.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    s.audio->sample_rate = settings.sound_rate;
    av_channel_layout_default(&s.audio->ch_layout, settings.sound_channels);
    s.audio->time_base = AVRational{1, settings.sound_rate};
    s.audio->flags |= AV_CODEC_FLAG_BITEXACT;
    rc = avcodec_open2(s.audio, pcm, nullptr);
    if (rc < 0) {
      *error = ErrorText("PCM encoder", rc);
      return false;
    }
    avcodec_parameters_from_context(s.audio_stream->codecpar, s.audio);
    s.audio_stream->time_base = s.audio->time_base;
  }

  // The file is created only now, so settings or encoders that fail above leave an existing file
  // at path untouched.
  rc = avio_open(&s.output->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (rc < 0) {
    *error = ErrorText(path.c_str(), rc);
    return false;
  }
  rc = avformat_write_header(s.output, nullptr);
  if (rc < 0) {
    *error = ErrorText("AVI header", rc);
    return false;
  }
  s.header_written = true;
  // BGRA is the byte order of a 0xAARRGGBB word in little-endian memory: 0xFF102030 lies there as
  // 30 20 10 FF. The size stays the same; only the pixel format changes.
  s.scaler = sws_getContext(settings.width, settings.height, AV_PIX_FMT_BGRA, settings.width, settings.height,
                            AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr,
                            nullptr);
  s.picture = av_frame_alloc();
  s.sound = av_frame_alloc();
  s.packet = av_packet_alloc();
  if (!s.scaler || !s.picture || !s.sound || !s.packet) {
    *error = "out of memory";
    return false;
  }
  s.picture->format = AV_PIX_FMT_YUV420P;
  s.picture->width = settings.width;
  s.picture->height = settings.height;
  // Allocates by the format, width and height set just above.
  if (av_frame_get_buffer(s.picture, 0) < 0) {
    *error = "out of memory";
    return false;
  }
  return true;
}

bool MovieWriter::WriteFrame(const uint32_t* argb, std::string* error) {
  if (!state_ || !state_->header_written) {
    *error = "the movie is not open";
    return false;
  }
  State& s = *state_;
  // The encoder may still hold a reference to the previous picture; in that case this gives the
  // frame a new buffer, so the scaler doesn't draw over it.
  if (av_frame_make_writable(s.picture) < 0) {
    *error = "out of memory";
    return false;
  }
  const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(argb), nullptr, nullptr, nullptr};
  const int src_stride[4] = {s.settings.width * 4, 0, 0, 0};
  sws_scale(s.scaler, src, src_stride, 0, s.settings.height, s.picture->data, s.picture->linesize);
  s.picture->pts = s.next_frame++;
  const int rc = Encode(s.output, s.video, s.video_stream, s.picture, s.packet);
  if (rc < 0) {
    *error = ErrorText("video frame", rc);
    return false;
  }
  return true;
}

bool MovieWriter::WriteSound(const int16_t* samples, int frames, std::string* error) {
  if (!state_ || !state_->header_written || !state_->audio) {
    *error = "the movie has no sound stream";
    return false;
  }
  State& s = *state_;
  // Drops the last buffer and resets every field, so format, rate, layout and length must be set
  // again.
  av_frame_unref(s.sound);
  s.sound->format = AV_SAMPLE_FMT_S16;
  s.sound->sample_rate = s.settings.sound_rate;
  av_channel_layout_copy(&s.sound->ch_layout, &s.audio->ch_layout);
  s.sound->nb_samples = frames;
  if (av_frame_get_buffer(s.sound, 0) < 0) {
    *error = "out of memory";
    return false;
  }
  // S16 is a packed format with all channels in plane 0: 441 frames of stereo are 882 values.
  std::copy_n(samples, static_cast<size_t>(frames) * s.settings.sound_channels,
              reinterpret_cast<int16_t*>(s.sound->data[0]));
  s.sound->pts = s.next_sample;
  s.next_sample += frames;
  const int rc = Encode(s.output, s.audio, s.audio_stream, s.sound, s.packet);
  if (rc < 0) {
    *error = ErrorText("sound", rc);
    return false;
  }
  return true;
}

bool MovieWriter::Close(std::string* error) {
  if (!state_) return true;
  State& s = *state_;
  bool ok = true;
  if (s.header_written) {
    int rc = Encode(s.output, s.video, s.video_stream, nullptr, s.packet);
    // The first failure skips the remaining steps, the trailer included, and its code becomes the
    // message.
    if (rc >= 0 && s.audio) rc = Encode(s.output, s.audio, s.audio_stream, nullptr, s.packet);
    if (rc >= 0) rc = av_write_trailer(s.output);
    if (rc < 0) {
      *error = ErrorText("finishing the movie", rc);
      ok = false;
    }
  }
  // Runs after a failure too, so the file is closed either way and a second Close returns true.
  state_.reset();
  return ok;
}

}  // namespace platform
