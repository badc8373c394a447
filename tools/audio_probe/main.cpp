// audio_probe: opens the sound output with a given format and plays a generated
// tone at a chosen volume and pan, through SDL audio or, with --capture, into a
// WAVE file. Prints the opened format, the frames the output consumed and the
// peak of each channel.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/sound_output.h"
#include "platform/sound/wave_file_writer.h"

namespace {

constexpr const char* kUsage =
    "usage: audio_probe [options]\n"
    "  --tone HZ         tone frequency (default 1000)\n"
    "  --seconds S       how long to play (default 1)\n"
    "  --volume V        buffer volume, -10000..0 hundredths of a dB (default 0)\n"
    "  --pan P           buffer pan, -10000..10000 (default 0)\n"
    "  --rate HZ         output rate (default 22050)\n"
    "  --channels N      output channels, 1 or 2 (default 2)\n"
    "  --bits N          output bits, 8 or 16 (default 16)\n"
    "  --driver NAME     SDL audio driver (default: SDL's choice)\n"
    "  --capture FILE    render into a WAVE file instead of the sound card\n"
    "  --help            this text\n";

struct Options {
  double tone = 1000;
  double seconds = 1;
  int volume = 0;
  int pan = 0;
  unsigned rate = 22050;
  unsigned channels = 2;
  unsigned bits = 16;
  std::string driver;
  std::string capture;
};

bool Number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && end != text && *end == '\0' && std::isfinite(out);
}

// 0 ok, 1 help, 2 bad command line.
int Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") return 1;
    if (i + 1 >= argc) return 2;
    const char* value = argv[++i];
    double n = 0;
    if (arg == "--driver") {
      o.driver = value;
    } else if (arg == "--capture") {
      o.capture = value;
    } else if (!Number(value, n)) {
      return 2;
    } else if (arg == "--tone" && n > 0 && n < 100000) {
      o.tone = n;
    } else if (arg == "--seconds" && n > 0 && n <= 3600) {
      o.seconds = n;
    } else if (arg == "--volume" && n >= platform::kVolumeMin && n <= platform::kVolumeMax) {
      o.volume = static_cast<int>(n);
    } else if (arg == "--pan" && n >= platform::kPanLeft && n <= platform::kPanRight) {
      o.pan = static_cast<int>(n);
    } else if (arg == "--rate" && n >= 4000 && n <= 192000) {
      o.rate = static_cast<unsigned>(n);
    } else if (arg == "--channels" && (n == 1 || n == 2)) {
      o.channels = static_cast<unsigned>(n);
    } else if (arg == "--bits" && (n == 8 || n == 16)) {
      o.bits = static_cast<unsigned>(n);
    } else {
      return 2;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  switch (Parse(argc, argv, o)) {
    case 1:
      std::fputs(kUsage, stdout);
      return 0;
    case 2:
      std::fputs(kUsage, stderr);
      return 2;
  }
  std::unique_ptr<platform::AudioSink> sink;
  platform::CaptureSink* capture = nullptr;
  platform::SdlAudioSink* sdl = nullptr;
  if (!o.capture.empty()) {
    auto c = std::make_unique<platform::CaptureSink>();
    capture = c.get();
    sink = std::move(c);
  } else {
    auto s = std::make_unique<platform::SdlAudioSink>(o.driver);
    sdl = s.get();
    sink = std::move(s);
  }
  auto output = platform::SoundOutput::Create(std::move(sink));
  if (!output) {
    std::fprintf(stderr, "audio_probe: the sound output does not open\n");
    return 1;
  }
  const platform::WaveFormat wanted =
      platform::PcmFormat(o.rate, static_cast<std::uint16_t>(o.channels), static_cast<std::uint16_t>(o.bits));
  if (output->SetFormat(wanted) != platform::kSoundOk) {
    std::fprintf(stderr, "audio_probe: the output refuses %u Hz, %u channels, %u bits%s%s\n", o.rate, o.channels,
                 o.bits, sdl ? ": " : "", sdl ? sdl->LastError().c_str() : "");
    return 1;
  }
  platform::WaveFormat format;
  output->GetFormat(&format);
  std::printf("output: %s, %u Hz, %u channels, %u bits\n", output->sink()->Name(), format.samples_per_sec,
              format.channels, format.bits_per_sample);

  // One second of the tone as 16-bit mono at the output rate, played looping.
  const std::uint32_t frames = format.samples_per_sec;
  platform::SoundBuffer* buffer = nullptr;
  const platform::WaveFormat tone_format = platform::PcmFormat(format.samples_per_sec, 1, 16);
  if (output->CreateSoundBuffer({0xE8, frames * 2, tone_format}, &buffer) != platform::kSoundOk) {
    std::fprintf(stderr, "audio_probe: cannot make the tone buffer\n");
    return 1;
  }
  void* region = nullptr;
  std::uint32_t bytes = 0;
  buffer->Lock(0, frames * 2, &region, &bytes, nullptr, nullptr, 0);
  auto* out = static_cast<std::uint8_t*>(region);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const auto v = static_cast<std::int16_t>(std::lround(32767.0 * std::sin(2 * M_PI * o.tone * i / frames)));
    out[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
    out[2 * i + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  }
  buffer->Unlock(region, bytes, nullptr, 0);
  buffer->SetVolume(o.volume);
  buffer->SetPan(o.pan);
  buffer->Play(platform::kPlayLooping);

  const auto total = static_cast<std::size_t>(std::llround(o.seconds * format.samples_per_sec));
  if (capture) {
    std::vector<std::uint8_t> pcm;
    for (std::size_t done = 0; done < total; done += 512) {
      const auto block = capture->Render(std::min<std::size_t>(512, total - done));
      pcm.insert(pcm.end(), block.begin(), block.end());
    }
    std::string error;
    if (!platform::WriteWaveFile(o.capture, format, pcm, platform::WaveEncoding::kPcm, &error)) {
      std::fprintf(stderr, "audio_probe: %s\n", error.c_str());
      return 1;
    }
  } else {
    std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
    output->SetActive(false);
  }
  const platform::OutputMeter meter = output->Meter();
  std::printf("frames: %llu\n", static_cast<unsigned long long>(meter.frames));
  std::printf("peak left: %d\n", meter.peak[0]);
  if (format.channels == 2) std::printf("peak right: %d\n", meter.peak[1]);
  return 0;
}
