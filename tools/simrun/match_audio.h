#pragma once
// simrun --audio: the whole sound layer runs beside the match. The manager
// starts with a manual timer on the chosen sink and loads the arena set before
// the first frame; each 33 ms frame then runs the 16 ms sound ticks it holds,
// waits for the file queue, and renders its share of 22050 Hz audio (capture),
// or sleeps to real time (sdl). The same match gives the same capture.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/audio_sink.h"
#include "simrun/core_services.h"

namespace league {
class League;
}

namespace simrun {

struct AudioChoice {
  enum class Sink { kNone, kCapture, kNull, kSdl };
  Sink sink = Sink::kNone;
  std::string file;    // the capture's WAVE file
  bool stems = false;  // each stem beside it, in StemFileName(file, stem)
};

// The capture's name with the stem's before the extension: "m.wav" gives
// "m.crowd.wav".
std::string StemFileName(const std::string& file, platform::SoundStem stem);

// "capture:FILE", "null" or "sdl"; false with a message for anything else.
bool ParseAudioChoice(const std::string& text, AudioChoice& choice, std::string& error);

class MatchAudio {
 public:
  // Starts the sound layer and loads the arena set; the event bus must exist.
  MatchAudio(const AudioChoice& choice, const league::League* league);
  ~MatchAudio();
  MatchAudio(const MatchAudio&) = delete;
  MatchAudio& operator=(const MatchAudio&) = delete;

  // After each scheduler frame.
  void Frame();
  // Unloads the set, prints the sound misses on stderr and writes the capture;
  // false with a message when it cannot.
  bool Finish(std::string& error);

 private:
  ScopedCoreServices services_;  // first in, last out: the layer runs on them
  AudioChoice choice_;
  bool finished_ = false;
  const league::League* saved_league_ = nullptr;
  std::uint32_t ms_ = 0;       // frame time not yet ticked, in ms
  std::uint64_t samples_ = 0;  // frame time not yet rendered, in ms x 22050
  std::vector<std::uint8_t> pcm_;
  platform::CaptureSink::StemBlocks stem_pcm_;
  std::chrono::steady_clock::time_point next_frame_;
};

}  // namespace simrun
