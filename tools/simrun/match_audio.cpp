/*
 * Runs the sound layer in step with a match and collects what it plays. The constructor starts the
 * sound manager with a manual timer, so time passes for it only in Frame, which ticks it and
 * renders or sleeps. Two remainders, ms_ and samples_, carry the fractions from one frame to the
 * next. Finish ends the sound and writes the collected samples once; the destructor calls it for
 * callers that did not, then shuts the manager down.
 */
#include "simrun/match_audio.h"

#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/sound/audio_sink.h"
#include "platform/sound/wave_file_writer.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "tympan/io_service.h"
#include "tympan/sound_misses.h"

namespace simrun {

namespace {

constexpr std::uint32_t kFrameMs = 33;
constexpr std::uint32_t kTickMs = 16;
constexpr std::uint64_t kRate = 22050;

}  // namespace

bool ParseAudioChoice(const std::string& text, AudioChoice& choice, std::string& error) {
  if (text == "null") {
    choice.sink = AudioChoice::Sink::kNull;
  } else if (text == "sdl") {
    choice.sink = AudioChoice::Sink::kSdl;
  } else if (text.rfind("capture:", 0) == 0 && text.size() > 8) {
    choice.sink = AudioChoice::Sink::kCapture;
    // The prefix "capture:" is 8 characters long, and the size test above makes sure a name
    // follows it. Later colons belong to the name: "capture:C:m.wav" gives "C:m.wav".
    choice.file = text.substr(8);
  } else {
    error = "bad --audio (capture:FILE, null or sdl)";
    return false;
  }
  return true;
}

std::string StemFileName(const std::string& file, platform::SoundStem stem) {
  const std::filesystem::path path(file);
  std::filesystem::path name = path.stem();
  name += std::string(".") + platform::SoundStemName(stem);
  name += path.extension();
  return (path.parent_path() / name).string();
}

MatchAudio::MatchAudio(const AudioChoice& choice, const league::League* league) : choice_(choice) {
  sound::SoundManagerOptions options;
  options.timer = sound::SoundTimerKind::kManual;
  options.sink = choice.sink == AudioChoice::Sink::kCapture ? sound::SoundSinkKind::kCapture
                 : choice.sink == AudioChoice::Sink::kSdl   ? sound::SoundSinkKind::kSdl
                                                            : sound::SoundSinkKind::kNull;
  tympan::ResetSoundMisses();
  sound::InitSoundManager(options);
  saved_league_ = sound::SetSoundLeague(league);
  sound::DispatchSoundEvent(51, 2);
  next_frame_ = std::chrono::steady_clock::now();
}

MatchAudio::~MatchAudio() {
  std::string ignored;
  // A destructor has nobody to report to, so the message is dropped. A caller that wants to hear
  // of a failed write must call Finish itself first.
  Finish(ignored);
  sound::ShutdownSoundManager();
  sound::SetSoundLeague(saved_league_);
}

void MatchAudio::Frame() {
  if (finished_) return;
  ms_ += kFrameMs;
  // The file thread's work is done before each tick and before each mix: what the
  // match asked for since the last frame (a music stream's preparation), what a tick
  // asked for (the speech's phrase loads) and what the mix asked for (the stream's
  // next chunks). So the same match gives the same capture.
  const auto flush = [] {
    if (sound::g_IoService && sound::g_IoService->running()) sound::g_IoService->Flush();
  };
  // 33 ms holds two ticks and leaves 1 ms over. The remainder grows by 1 each frame until the
  // 16th, where 15 + 33 = 48 gives three ticks and leaves 0.
  for (; ms_ >= kTickMs; ms_ -= kTickMs) {
    flush();
    sound::SoundTimerTick();
  }
  flush();
  if (platform::CaptureSink* capture = sound::SoundCaptureSink()) {
    // 33 x 22050 = 727650, so the first frame renders 727 samples and keeps 650. The second has
    // 728300 and renders 728. Dropping the remainder would make the capture slowly fall behind the
    // match.
    samples_ += kFrameMs * kRate;
    const std::size_t frames = static_cast<std::size_t>(samples_ / 1000);
    samples_ %= 1000;
    if (choice_.stems) {
      platform::CaptureSink::StemBlocks stems;
      const std::vector<std::uint8_t> block = capture->Render(frames, stems);
      pcm_.insert(pcm_.end(), block.begin(), block.end());
      for (std::size_t s = 0; s < stems.size(); ++s)
        stem_pcm_[s].insert(stem_pcm_[s].end(), stems[s].begin(), stems[s].end());
    } else {
      const std::vector<std::uint8_t> block = capture->Render(frames);
      pcm_.insert(pcm_.end(), block.begin(), block.end());
    }
    flush();
  } else if (choice_.sink == AudioChoice::Sink::kSdl) {
    // The deadline moves on from the previous deadline and not from the current time, so a slow
    // frame is made up by shorter sleeps and the pace does not drift.
    next_frame_ += std::chrono::milliseconds(kFrameMs);
    std::this_thread::sleep_until(next_frame_);
  }
}

bool MatchAudio::Finish(std::string& error) {
  if (finished_) return true;
  // Set before the work, so a later call neither dispatches event 52 again nor rewrites files,
  // even after a failed write, and Frame does nothing from here on.
  finished_ = true;
  platform::CaptureSink* capture = sound::SoundCaptureSink();
  const platform::WaveFormat format = capture ? capture->format() : platform::WaveFormat{};
  sound::DispatchSoundEvent(52);
  // What the match asked of the sound data and did not get (0 for a complete set).
  std::fprintf(stderr, "simrun: sound misses: %s\n", tympan::DescribeSoundMisses(tympan::SoundMisses()).c_str());
  if (choice_.sink != AudioChoice::Sink::kCapture) return true;
  if (!capture) {
    error = "no sound device: nothing captured";
    return false;
  }
  const auto write = [&](const std::string& file, const std::vector<std::uint8_t>& pcm) {
    std::string why;
    if (platform::WriteWaveFile(file, format, pcm, platform::WaveEncoding::kPcm, &why)) return true;
    error = file + ": " + why;
    return false;
  };
  if (!write(choice_.file, pcm_)) return false;
  if (!choice_.stems) return true;
  for (std::size_t s = 0; s < stem_pcm_.size(); ++s)
    if (!write(StemFileName(choice_.file, static_cast<platform::SoundStem>(s)), stem_pcm_[s])) return false;
  return true;
}

}  // namespace simrun
