/*
 * Runs a movie from opening to closing. Play opens a slot, creates the texture and an optional
 * sound buffer and starts the player; Update then moves pictures and sound until the player
 * reports a stop. playing_ is set only when Play has fully succeeded, and Stop, Update and
 * SetActive do nothing without it, so a failing Play cleans up by itself. Every Init is matched by
 * one Shutdown, either in Play's failure path or in Stop.
 */
#include "render/movie_glue.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "opal3d/oddi.h"
#include "opal3d/render_state.h"
#include "platform/sound/sound_output.h"

namespace render {
namespace {

// Pictures larger than this are scaled down to fit, keeping their aspect.
constexpr uint32_t kLargestMovieSurface = 2048;

uint32_t BytesPerPixel(uint32_t format) { return format == platform::kMovieFormat8888 ? 4 : 2; }

}  // namespace

uint32_t MovieFormatFor(const OddiSurfaceDesc& desc) {
  if (desc.bitsPerPixel == 32) return platform::kMovieFormat8888;
  if (desc.format == kOddiFormatARGB1555) return platform::kMovieFormat1555;
  return platform::kMovieFormat565;
}

bool CopyMovieFrame(const void* frame, const platform::MovieFrameDesc& frame_desc, uint32_t attached_format,
                    void* surface, const OddiSurfaceDesc& surface_desc) {
  if (!frame || !surface || frame_desc.format != attached_format) return false;
  // Rows are copied byte for byte with no conversion, so the surface must have the very layout the
  // renderer was attached with.
  if (MovieFormatFor(surface_desc) != attached_format) return false;
  const uint32_t bytes = BytesPerPixel(attached_format);
  const uint32_t width = std::min(frame_desc.width, surface_desc.width);
  const uint32_t rows = std::min(frame_desc.height, surface_desc.height);
  // The source pitch must hold a whole picture row, the surface pitch only the part copied; a
  // shorter one would make rows overlap.
  if (frame_desc.pitch < frame_desc.width * bytes || surface_desc.pitch < width * bytes) return false;
  const auto* src = static_cast<const uint8_t*>(frame);
  auto* dst = static_cast<uint8_t*>(surface);
  for (uint32_t row = 0; row < rows; ++row) {
    // Surface row `row` (from the top) is the picture's row `row` from the top, which
    // arrives as source row height - 1 - row.
    const uint32_t source_row = frame_desc.height - 1 - row;
    // A 480-row picture on a 300-row surface uses source rows 479 down to 180.
    std::memcpy(dst + static_cast<size_t>(row) * surface_desc.pitch,
                src + static_cast<size_t>(source_row) * frame_desc.pitch, static_cast<size_t>(width) * bytes);
  }
  return true;
}

MovieGlue::~MovieGlue() { Stop(); }

// Frees in the reverse of the order Play acquires: sound, texture, slot. Each step checks and
// clears its own member, so this works after a failure at any point of Play and does nothing when
// repeated.
void MovieGlue::Release() {
  if (sound_) {
    sound_->Stop();
    sound_->Release();
    sound_ = nullptr;
  }
  if (texture_) {
    texture_->Release();
    texture_ = nullptr;
  }
  if (slot_open_) {
    platform::MoviePlayer::Close(slot_);
    slot_open_ = false;
  }
}

bool MovieGlue::Play(const char* file) {
  paused_by_deactivation_ = 0;
  if (playing_) Stop();
  platform::MoviePlayer::Init();
  // Each failure after Init leaves through here, which releases whatever was obtained so far and
  // balances the Init.
  const auto fail = [&] {
    Release();
    platform::MoviePlayer::Shutdown();
    playing_ = 0;
    return false;
  };
  if (platform::MoviePlayer::Open(file, &slot_) != 0) return fail();
  // Set only after a successful Open, so Release does not close a slot that was never opened.
  slot_open_ = true;
  OddiDisplay* display = opal3d::GetRenderDisplay();
  OddiSurface* draw = display ? display->GetDrawSurface() : nullptr;
  if (!draw) return fail();
  OddiSurfaceDesc display_desc{};
  draw->GetDesc(&display_desc);
  int32_t width = 0, height = 0;
  if (platform::MoviePlayer::GetVideoSize(slot_, &width, &height) != 0 || width <= 0 || height <= 0) return fail();
  uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  // The smaller of the two ratios keeps the aspect: 4096 x 1024 scales by 0.5 to 2048 x 512. The
  // lower bound of 1 keeps a very flat picture, such as 8192 x 2, from getting a height of 0.
  if (w > kLargestMovieSurface || h > kLargestMovieSurface) {
    platform::MoviePlayer::SetFrameLimit(slot_, kLargestMovieSurface, kLargestMovieSurface);
    const double scale = std::min(static_cast<double>(kLargestMovieSurface) / w, static_cast<double>(kLargestMovieSurface) / h);
    w = std::max(1u, static_cast<uint32_t>(w * scale));
    h = std::max(1u, static_cast<uint32_t>(h * scale));
  }
  texture_ = display->CreateSurface(w, h, display_desc.bitsPerPixel, 0, 0);
  if (!texture_) return fail();
  OddiSurfaceDesc texture_desc{};
  // The description is read back from the created surface because format_ must match the layout it
  // really has; CopyMovieFrame drops pictures on a mismatch.
  texture_->GetDesc(&texture_desc);
  texture_width_ = texture_desc.width;
  texture_height_ = texture_desc.height;
  source_[0] = 0;
  source_[1] = 0;
  source_[2] = static_cast<int32_t>(texture_desc.width);
  source_[3] = static_cast<int32_t>(texture_desc.height);
  dest_[0] = 0;
  dest_[1] = 0;
  dest_[2] = static_cast<int32_t>(display_desc.width);
  dest_[3] = static_cast<int32_t>(display_desc.height);
  format_ = MovieFormatFor(texture_desc);
  if (platform::MoviePlayer::AttachTextureRenderer(slot_, 1, format_) != 0) return fail();

  if (sound_output_) {
    platform::WaveFormat device;
    sound_output_->GetFormat(&device);
    // A device that reports no rate gets 22050, and a channel count other than 1 is treated as
    // stereo.
    const uint32_t rate = device.samples_per_sec ? device.samples_per_sec : 22050;
    const uint16_t channels = device.channels == 1 ? 1 : 2;
    platform::SoundBufferDesc desc;
    desc.format = platform::PcmFormat(rate, channels, 16);
    sound_block_ = desc.format.block_align;
    // Half a second of sound in whole blocks: at 22050 Hz, stereo, 16 bits, that is 11025 * 4 =
    // 44100 bytes.
    desc.buffer_bytes = rate / 2 * sound_block_;
    desc.flags = platform::kBufferCtrlVolume;
    if (platform::MoviePlayer::SetSoundFormat(slot_, rate, channels) == 0 &&
        sound_output_->CreateSoundBuffer(desc, &sound_) == platform::kSoundOk) {
      sound_bytes_ = desc.buffer_bytes;
      sound_write_ = 0;
      // A refill writes at most a quarter of the buffer.
      sound_samples_.reserve(sound_bytes_ / 4 / 2 + sound_block_);
      sound_->Play(platform::kPlayLooping);
    } else {
      sound_ = nullptr;  // the movie plays silent
    }
  }
  // Started last, when the picture's texture and the sound buffer are already in place.
  if (platform::MoviePlayer::Run(slot_) != 0) return fail();
  playing_ = 1;
  return true;
}

void MovieGlue::Stop() {
  if (!playing_) return;
  Release();
  platform::MoviePlayer::Shutdown();
  playing_ = 0;
  paused_by_deactivation_ = 0;
}

// Treats the buffer as a ring: tops up the sound ahead of the play cursor to a quarter of the
// buffer, about an eighth of a second, then silences another quarter beyond it.
void MovieGlue::RefillSound() {
  if (!sound_ || sound_bytes_ == 0) return;
  uint32_t play = 0, write = 0;
  if (sound_->GetCurrentPosition(&play, &write) != platform::kSoundOk) return;
  // Rounded down to whole blocks, so that a write never splits a sample frame: 44100 / 4 = 11025
  // becomes 11024.
  const uint32_t target = sound_bytes_ / 4 / sound_block_ * sound_block_;
  // Adding the size first keeps the unsigned subtraction from wrapping: written to 1000 with the
  // cursor at 43000 gives 2100 bytes ahead.
  uint32_t ahead = (sound_write_ + sound_bytes_ - play) % sound_bytes_;
  // A refill leaves at most a quarter ahead, so more than half can only mean the cursor has
  // overtaken: written to 1000 with the cursor at 1400 gives 43700.
  if (ahead > sound_bytes_ / 2) {
    // The cursor ran past what was written: go on from the cursor.
    sound_write_ = play;
    ahead = 0;
  }
  if (ahead < target) {
    const uint32_t frames = (target - ahead) / sound_block_;
    std::vector<int16_t>& samples = sound_samples_;
    samples.resize(static_cast<size_t>(frames) * (sound_block_ / 2));
    const size_t got = platform::MoviePlayer::ReadSound(slot_, samples.data(), frames);
    // The decoder may deliver fewer frames than asked; only what it gave is written and counted.
    const uint32_t bytes = static_cast<uint32_t>(got) * sound_block_;
    if (bytes > 0) {
      void *r1 = nullptr, *r2 = nullptr;
      uint32_t b1 = 0, b2 = 0;
      if (sound_->Lock(sound_write_, bytes, &r1, &b1, &r2, &b2, 0) == platform::kSoundOk) {
        // A lock that crosses the buffer's end comes back as two ranges: 400 bytes from 44000 in a
        // buffer of 44100 split into 100 and 300.
        std::memcpy(r1, samples.data(), b1);
        if (r2) std::memcpy(r2, reinterpret_cast<const uint8_t*>(samples.data()) + b1, b2);
        sound_->Unlock(r1, b1, r2, b2);
      }
      sound_write_ = (sound_write_ + bytes) % sound_bytes_;
    }
  }
  // What lies just past the written sound has played before: silence it, so a late
  // decoder gives a gap rather than an echo.
  void *r1 = nullptr, *r2 = nullptr;
  uint32_t b1 = 0, b2 = 0;
  // sound_write_ stays where it is, so the next refill overwrites this silence with real samples.
  if (sound_->Lock(sound_write_, target, &r1, &b1, &r2, &b2, 0) == platform::kSoundOk) {
    std::memset(r1, 0, b1);
    if (r2) std::memset(r2, 0, b2);
    sound_->Unlock(r1, b1, r2, b2);
  }
}

void MovieGlue::Update() {
  if (!playing_) return;
  // The state is read before the picture: a movie whose last picture arrives and which
  // stops between the two reads still shows that picture before it is closed.
  uint32_t state = platform::kMovieStopped;
  platform::MoviePlayer::GetState(slot_, &state);
  uint32_t fresh = 0;
  if (platform::MoviePlayer::HasNewFrame(slot_, &fresh) == 0 && fresh) {
    const void* pixels = nullptr;
    platform::MovieFrameDesc frame_desc;
    if (platform::MoviePlayer::LockFrame(slot_, &pixels, &frame_desc) == 0) {
      if (void* target = texture_->Lock()) {
        OddiSurfaceDesc texture_desc{};
        texture_->GetDesc(&texture_desc);
        CopyMovieFrame(pixels, frame_desc, format_, target, texture_desc);
        texture_->Unlock();
      }
      // The frame is given back even when the texture could not be locked; the texture's earlier
      // contents are then drawn again.
      platform::MoviePlayer::UnlockFrame(slot_);
      if (OddiDisplay* display = opal3d::GetRenderDisplay()) {
        const OddiRect source{source_[0], source_[1], source_[2], source_[3]};
        const OddiRect dest{dest_[0], dest_[1], dest_[2], dest_[3]};
        display->DrawSurface(texture_, &source, &dest, 0);
        display->Present(0);
      }
    }
  }
  RefillSound();
  std::this_thread::yield();
  // Stop comes last because it releases the texture, the sound and the slot used above.
  if (state == platform::kMovieStopped) Stop();
}

// The flag pairs the calls: repeated losses pause once, and a regain without an earlier loss does
// nothing. The sound buffer loops by itself, so it has to be stopped along with the player or it
// would play on over a still picture.
void MovieGlue::SetActive(bool active) {
  if (!playing_) return;
  if (!active) {
    if (!paused_by_deactivation_) {
      paused_by_deactivation_ = 1;
      platform::MoviePlayer::Pause(slot_);
      if (sound_) sound_->Stop();
    }
  } else if (paused_by_deactivation_) {
    paused_by_deactivation_ = 0;
    platform::MoviePlayer::Run(slot_);
    if (sound_) sound_->Play(platform::kPlayLooping);
  }
}

}  // namespace render
