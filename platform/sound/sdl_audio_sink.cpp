// The SDL side of the sound output: one SDL audio device whose callback pulls
// mixed frames from the sound-buffer device.
#include <SDL.h>

#include <cstring>

#include "platform/sound/audio_sink.h"

namespace platform {

// What the SDL callback needs. It lives on the heap behind state_, so the pointer given to SDL as
// userdata stays valid while the device is open. A device of 0 means closed.
struct SdlAudioSink::State {
  SDL_AudioDeviceID device = 0;
  FrameSource* source = nullptr;
  int block_align = 1;
};

namespace {

void SDLCALL PullFrames(void* user, Uint8* stream, int len) {
  // SDL counts in bytes and the source in frames: 2048 bytes of 16-bit stereo, 4 bytes a frame,
  // are 512 frames.
  auto* state = static_cast<SdlAudioSink::State*>(user);
  state->source->RenderFrames(stream, static_cast<std::size_t>(len / state->block_align));
}

// Starts SDL's audio subsystem, with the named driver when one is given. The
// hint overrides SDL_AUDIODRIVER only for this start and is reset after it.
bool StartAudio(const std::string& driver, std::string& error) {
  if (SDL_WasInit(SDL_INIT_AUDIO)) {
    // SDL counts the starts of a subsystem, so this one is taken even though audio runs already;
    // each success here is paired with one SDL_QuitSubSystem.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = SDL_GetError();
      return false;
    }
    const char* current = SDL_GetCurrentAudioDriver();
    if (!driver.empty() && (!current || driver != current)) {
      // Gives back the count just taken, leaving the other user's audio running.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      error = "audio already runs on another driver";
      return false;
    }
    return true;
  }
  if (!driver.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
  const int result = SDL_InitSubSystem(SDL_INIT_AUDIO);
  if (!driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (result != 0) {
    error = SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace

SdlAudioSink::SdlAudioSink(std::string driver) : state_(std::make_unique<State>()), driver_(std::move(driver)) {}

SdlAudioSink::~SdlAudioSink() { Close(); }

bool SdlAudioSink::Open(const WaveFormat& format, FrameSource* source) {
  // Makes a second Open start afresh; without it the old device would stay open with its handle
  // lost.
  Close();
  error_.clear();
  if (!source || !IsPlayablePcm(format)) {
    error_ = "unplayable output format";
    return false;
  }
  if (!StartAudio(driver_, error_)) return false;
  SDL_AudioSpec want;
  std::memset(&want, 0, sizeof want);
  want.freq = static_cast<int>(format.samples_per_sec);
  want.format = format.bits_per_sample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  want.channels = static_cast<Uint8>(format.channels);
  // Counted in frames: at 22050 Hz one callback covers about 23 ms.
  want.samples = 512;
  want.callback = PullFrames;
  want.userdata = state_.get();
  // Set before the device is opened, so the callback finds both fields ready. SDL opens a device
  // paused, and pulling waits for SetPaused(false).
  state_->source = source;
  state_->block_align = format.block_align;
  SDL_AudioSpec have;
  state_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (state_->device == 0) {
    error_ = SDL_GetError();
    state_->source = nullptr;
    // Undoes StartAudio, since Close does nothing while the device is 0.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

void SdlAudioSink::Close() {
  if (state_->device == 0) return;
  // Returns once the callback has finished, so the source may be cleared only after it.
  SDL_CloseAudioDevice(state_->device);
  state_->device = 0;
  state_->source = nullptr;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioSink::SetPaused(bool paused) {
  if (state_->device != 0) SDL_PauseAudioDevice(state_->device, paused ? 1 : 0);
}

// ---------------------------------------------------------------- CaptureSink

bool CaptureSink::Open(const WaveFormat& format, FrameSource* source) {
  if (!source || !IsPlayablePcm(format)) return false;
  format_ = format;
  source_ = source;
  // A newly opened sink starts paused, as the SDL one does.
  paused_ = true;
  return true;
}

// The format is kept, so a later Render still returns silence of the right size.
void CaptureSink::Close() { source_ = nullptr; }

std::vector<std::uint8_t> CaptureSink::Render(std::size_t frames) {
  // Unsigned 8-bit samples rest at 0x80, 16-bit ones at 0.
  std::vector<std::uint8_t> out(frames * format_.block_align, format_.bits_per_sample == 8 ? 0x80 : 0);
  if (source_ && !paused_) source_->RenderFrames(out.data(), frames);
  return out;
}

std::vector<std::uint8_t> CaptureSink::Render(std::size_t frames, StemBlocks& stems) {
  const std::uint8_t silence = format_.bits_per_sample == 8 ? 0x80 : 0;
  std::vector<std::uint8_t> out(frames * format_.block_align, silence);
  std::array<std::uint8_t*, kSoundStemCount> targets{};
  for (std::size_t s = 0; s < kSoundStemCount; ++s) {
    // Each stem block is given the size of the mix before its pointer is taken, as resizing could
    // move the data.
    stems[s].assign(out.size(), silence);
    targets[s] = stems[s].data();
  }
  if (source_ && !paused_) source_->RenderFramesAndStems(out.data(), targets.data(), frames);
  return out;
}

const char* SoundStemName(SoundStem stem) {
  switch (stem) {
    case SoundStem::kEffects:
      return "effects";
    case SoundStem::kCrowd:
      return "crowd";
    case SoundStem::kMusic:
      return "music";
    case SoundStem::kSpeech:
      return "speech";
  }
  // Reached only by a value outside the enumerators, which is then named like an untagged sound.
  return "effects";
}

}  // namespace platform
