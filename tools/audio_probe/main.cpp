// audio_probe: opens the sound output and plays either a generated tone at a
// chosen volume and pan, (with --set) an effect of a sound set through the
// audio library's device and effect player, (with --clip) a WAVE through the
// clip manager, (with --stream) a WAVE through the music stream player, or (with
// --speech) a list of phrases of the speech archives on a speech voice,
// with the 16 ms sound tick run under the sound lock; --mixer soft mixes the
// voices in software instead of through the voice controller. Output goes to SDL audio or, with --capture, into a
// WAVE file. Prints the opened format, the sample's format, the frames the
// output consumed and the peak and RMS of each channel.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/core_file.h"
#include "core/data_files.h"
#include "core/timer_wheel.h"
#include "platform/sound/sound_output.h"
#include "platform/sound/wave_file_writer.h"
#include "tympan/cd_stream_player.h"
#include "tympan/clip_player.h"
#include "tympan/effect_player.h"
#include "tympan/io_request.h"
#include "tympan/io_service.h"
#include "tympan/sound_device.h"
#include "tympan/sound_mixer.h"
#include "tympan/sound_voice.h"
#include "tympan/vivedaz.h"

namespace {

// main prints this text to stdout for --help and to stderr with exit code 2 for a bad command
// line. The ranges and defaults written here are repeated by hand in Options, Parse and the play
// functions, so a change to one needs the other.
constexpr const char* kUsage =
    "usage: audio_probe [options]\n"
    "  --tone HZ         tone frequency (default 1000)\n"
    "  --seconds S       how long to play (default 1; with --set: until the effect ends,\n"
    "                    2 s for a looping one)\n"
    "  --volume V        tone: buffer volume, -10000..0 hundredths of a dB (default 0);\n"
    "                    with --set: effect volume 0..65535 (default 65535)\n"
    "  --pan P           tone: buffer pan, -10000..10000 (default 0);\n"
    "                    with --set: effect pan -127..127 (default 0)\n"
    "  --rate HZ         output rate of the tone (default 22050)\n"
    "  --channels N      output channels of the tone, 1 or 2 (default 2)\n"
    "  --bits N          output bits of the tone, 8 or 16 (default 16)\n"
    "  --set DIR         a sound set's folder (qsgio.wap and its banks)\n"
    "  --play ID         the sound id to play from the set\n"
    "  --bank-set ID     the bank set to load (default 0xFFFFFF)\n"
    "  --spread MS       play the effect as a left/right pair, MS apart\n"
    "  --clip FILE       play a WAVE through the clip manager (until it ends, or\n"
    "                    --seconds; 2 s for a looping one)\n"
    "  --loop            loop the clip\n"
    "  --stream FILE     play a WAVE (22050 Hz, stereo, 16 bits) through the music\n"
    "                    stream player, with the cues of the .cds file beside it,\n"
    "                    printing every callback code with its tick\n"
    "  --speech DIR      the speech archives' folder (qsann0.anc, qsann1.anc, qscom0.anc),\n"
    "  --say ID,ID,...   with --speech: speak these phrases on a speech voice, printing\n"
    "                    each phrase's start tick (an id no archive holds is skipped)\n"
    "  --mixer KIND      with --set, --clip, --stream or --speech: the renderer that mixes the\n"
    "                    voices, controller (default: a buffer per voice) or soft\n"
    "                    (the software mixer's one looping output)\n"
    "  --driver NAME     SDL audio driver (default: SDL's choice)\n"
    "  --capture FILE    render into a WAVE file instead of the sound card\n"
    "  --help            this text\n";

// One command line's settings, filled by Parse and only read afterwards. Volume and pan use two
// scales: the sound buffer's for the tone, and 0..65535 with -127..127 for the audio library, so
// their ranges are checked after the whole line is read.
struct Options {
  double tone = 1000;
  // 0 means not given, which a user cannot ask for because Parse accepts only values above 0. Each
  // play function then picks its own limit.
  double seconds = 0;
  // Needed because 0 is a legal volume on both scales while the default differs: 0 for the tone,
  // 65535 for the other sources.
  bool volume_given = false;
  double volume = 0;
  double pan = 0;
  unsigned rate = 22050;
  unsigned channels = 2;
  unsigned bits = 16;
  std::string set;
  // Kept apart from the id because sound 0 is a valid request.
  bool play_given = false;
  std::uint32_t play = 0;
  // PlayEffect reads this from the top byte down, one byte per bank level, and stops at 0xFF. The
  // default therefore names a single level, whose byte is 0x00.
  std::uint32_t bank_set = 0x00FFFFFF;
  int spread = 0;
  std::string driver;
  std::string capture;
  std::string clip;
  bool loop = false;
  std::string stream;
  std::string speech;
  std::vector<std::uint16_t> say;
  bool soft_mixer = false;
};

// "6001,6099,6117": phrase ids 0-65535, at least one.
bool PhraseIds(const char* text, std::vector<std::uint16_t>& out) {
  out.clear();
  std::string list(text);
  // The bound is <= so that a trailing comma is noticed: for "6001," the second pass starts at 5,
  // the list's length, finds an empty part and refuses the list. An empty list fails the same way
  // on its first pass.
  for (std::size_t at = 0; at <= list.size();) {
    // Without a further comma find gives npos, which min cuts to the list's length. The last part
    // then ends there, and at moves one past the length to end the loop.
    const std::size_t end = std::min(list.find(',', at), list.size());
    const std::string part = list.substr(at, end - at);
    char* stop = nullptr;
    const unsigned long id = std::strtoul(part.c_str(), &stop, 10);
    // The empty part has to be tested by itself, since strtoul turns "" into 0 with nothing left
    // over, and it would pass as phrase 0. The *stop test refuses text after the digits, as in
    // "12x".
    if (part.empty() || *stop != '\0' || id > 0xFFFF) return false;
    out.push_back(static_cast<std::uint16_t>(id));
    at = end + 1;
  }
  return !out.empty();
}

// Reads the whole text as a decimal first, so "010" is ten and not an octal eight. What that
// refuses goes to the integer reader; "inf" ends there too and fails, as it holds no digits. out
// is written even when the result is false, so callers must test the result before using it.
bool Number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  if (end && end != text && *end == '\0' && std::isfinite(out)) return true;
  // Ids may be given in hexadecimal.
  const unsigned long long value = std::strtoull(text, &end, 0);
  out = static_cast<double>(value);
  return end && end != text && *end == '\0';
}

// 0 ok, 1 help, 2 bad command line.
int Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") return 1;
    if (arg == "--loop") {
      o.loop = true;
      continue;
    }
    if (i + 1 >= argc) return 2;
    // The next word is taken as the value whatever it looks like, which lets --pan -50 through. It
    // also means that in "--set --help" the second word is a folder name.
    const char* value = argv[++i];
    // Text options are matched first; otherwise the value must read as a number. Each range test
    // shares its condition with the option's name, so --bits 12 matches no branch and reaches the
    // last return 2 just like an unknown option.
    double n = 0;
    if (arg == "--driver") {
      o.driver = value;
    } else if (arg == "--mixer") {
      if (std::strcmp(value, "soft") != 0 && std::strcmp(value, "controller") != 0) return 2;
      o.soft_mixer = std::strcmp(value, "soft") == 0;
    } else if (arg == "--capture") {
      o.capture = value;
    } else if (arg == "--set") {
      o.set = value;
    } else if (arg == "--clip") {
      o.clip = value;
    } else if (arg == "--stream") {
      o.stream = value;
    } else if (arg == "--speech") {
      o.speech = value;
    } else if (arg == "--say") {
      if (!PhraseIds(value, o.say)) return 2;
    } else if (!Number(value, n)) {
      return 2;
    } else if (arg == "--tone" && n > 0 && n < 100000) {
      o.tone = n;
    } else if (arg == "--seconds" && n > 0 && n <= 3600) {
      o.seconds = n;
    } else if (arg == "--volume") {
      o.volume = n;
      o.volume_given = true;
    } else if (arg == "--pan") {
      o.pan = n;
    } else if (arg == "--rate" && n >= 4000 && n <= 192000) {
      // The cast drops a fraction: 22050.9 becomes 22050.
      o.rate = static_cast<unsigned>(n);
    } else if (arg == "--channels" && (n == 1 || n == 2)) {
      o.channels = static_cast<unsigned>(n);
    } else if (arg == "--bits" && (n == 8 || n == 16)) {
      o.bits = static_cast<unsigned>(n);
    } else if (arg == "--play" && n >= 0 && n <= 0xFFFFFFFF) {
      o.play = static_cast<std::uint32_t>(n);
      o.play_given = true;
    } else if (arg == "--bank-set" && n >= 0 && n <= 0xFFFFFFFF) {
      o.bank_set = static_cast<std::uint32_t>(n);
    } else if (arg == "--spread" && n >= -1000 && n <= 1000) {
      o.spread = static_cast<int>(n);
    } else {
      return 2;
    }
  }
  if (o.set.empty() != !o.play_given) return 2;  // --set and --play go together
  if (o.speech.empty() != o.say.empty()) return 2;  // so do --speech and --say
  // Each test counts as 0 or 1, so the sum is the number of sources named. Two or more are
  // refused; none means the tone. main relies on this when it picks the first source that is set.
  if ((!o.set.empty()) + (!o.clip.empty()) + (!o.stream.empty()) + (!o.speech.empty()) > 1) return 2;
  if (o.loop && o.clip.empty()) return 2;
  // The tone goes straight to the sound output without the library's renderers, so asking for the
  // software mixer there is an error.
  if (o.soft_mixer && o.set.empty() && o.clip.empty() && o.stream.empty() && o.speech.empty()) return 2;
  if (!o.clip.empty() || !o.stream.empty() || !o.speech.empty()) {
    if (!o.volume_given) o.volume = 65535;
    return o.volume >= 0 && o.volume <= 65535 && o.pan >= -127 && o.pan <= 127 ? 0 : 2;
  }
  // The tone's volume and pan go to a sound buffer unchanged and are checked against that buffer's
  // limits.
  if (o.set.empty()) {
    if (!o.volume_given) o.volume = 0;
    return o.volume >= platform::kVolumeMin && o.volume <= platform::kVolumeMax && o.pan >= platform::kPanLeft &&
                   o.pan <= platform::kPanRight
               ? 0
               : 2;
  }
  if (!o.volume_given) o.volume = 65535;
  return o.volume >= 0 && o.volume <= 65535 && o.pan >= -127 && o.pan <= 127 ? 0 : 2;
}

// Makes the capture sink when a file is named, else the SDL one, and reports which through the
// matching pointer. The other pointer is left alone, so callers set both to null first and later
// test them to tell the two cases apart. The returned unique_ptr owns the sink; the raw pointers
// are valid only while its new owner keeps it.
std::unique_ptr<platform::AudioSink> MakeSink(const Options& o, platform::CaptureSink** capture,
                                              platform::SdlAudioSink** sdl) {
  if (!o.capture.empty()) {
    auto c = std::make_unique<platform::CaptureSink>();
    *capture = c.get();
    return c;
  }
  auto s = std::make_unique<platform::SdlAudioSink>(o.driver);
  *sdl = s.get();
  return s;
}

// The level is the root of the mean square in 16-bit units, measured against 32768. A full-scale
// sine has an RMS near 23170, which prints as -3.0 dBFS. The meter and names arrays are indexed by
// channel here, for one or two channels.
void PrintMeter(platform::SoundOutput& output, unsigned channels) {
  const platform::OutputMeter meter = output.Meter();
  std::printf("frames: %llu\n", static_cast<unsigned long long>(meter.frames));
  std::printf("peak left: %d\n", meter.peak[0]);
  if (channels == 2) std::printf("peak right: %d\n", meter.peak[1]);
  const char* names[2] = {"left", "right"};
  // With no frames consumed the loop is skipped, which avoids a division by zero. A channel of
  // pure silence takes the other branch below, because the logarithm of 0 is not finite.
  for (unsigned c = 0; c < channels && meter.frames > 0; ++c) {
    const double rms = std::sqrt(meter.sum_squares[c] / static_cast<double>(meter.frames));
    if (rms > 0) {
      std::printf("rms %s: %.1f dBFS\n", names[c], 20.0 * std::log10(rms / 32768.0));
    } else {
      std::printf("rms %s: silent\n", names[c]);
    }
  }
}

// The device's first renderer question (mix in software?) answers yes.
std::int32_t SoftMixerAnswer(std::uint32_t question, std::uint32_t) {
  // Other questions get 0, and the second argument plays no part in the answer.
  return question == tympan::kAudioOptionSoftwareMixer ? 1 : 0;
}

// The general renderer the device built, as the probe prints it.
const char* RendererName(const tympan::SoundDevice& device) {
  // Tells the kinds apart by type: whatever is not a SoundMixer gets the second name, a null
  // pointer included. The callers have refused a null renderer before they print this.
  return dynamic_cast<const tympan::SoundMixer*>(device.general_renderer) ? "software mixer" : "voice controller";
}

// Writes the collected samples in one go at the end of a run. The format must be the one the sink
// rendered in, or the file's header would not describe its data.
bool SaveCapture(const std::string& path, const platform::WaveFormat& format, const std::vector<std::uint8_t>& pcm) {
  std::string error;
  if (platform::WriteWaveFile(path, format, pcm, platform::WaveEncoding::kPcm, &error)) return true;
  std::fprintf(stderr, "audio_probe: %s\n", error.c_str());
  return false;
}

// Works on the sound output directly: sets its format, fills one looping buffer with a second of
// sine, then either pulls frames out of the capture sink or sleeps while the sound card plays.
int PlayTone(const Options& o) {
  platform::CaptureSink* capture = nullptr;
  platform::SdlAudioSink* sdl = nullptr;
  auto output = platform::SoundOutput::Create(MakeSink(o, &capture, &sdl));
  if (!output) {
    std::fprintf(stderr, "audio_probe: the sound output does not open\n");
    return 1;
  }
  const platform::WaveFormat wanted =
      platform::PcmFormat(o.rate, static_cast<std::uint16_t>(o.channels), static_cast<std::uint16_t>(o.bits));
  if (output->SetFormat(wanted) != platform::kSoundOk) {
    // sdl is null when capturing, and the message then leaves out SDL's reason.
    std::fprintf(stderr, "audio_probe: the output refuses %u Hz, %u channels, %u bits%s%s\n", o.rate, o.channels,
                 o.bits, sdl ? ": " : "", sdl ? sdl->LastError().c_str() : "");
    return 1;
  }
  platform::WaveFormat format;
  // From here on the code uses the format the output reports and not the one requested, so the
  // tone's pitch and the capture's header follow the real rate.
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
  // The lock starts at 0 and spans the full buffer, so it cannot wrap and the second region's
  // pointers may be null.
  buffer->Lock(0, frames * 2, &region, &bytes, nullptr, nullptr, 0);
  auto* out = static_cast<std::uint8_t*>(region);
  for (std::uint32_t i = 0; i < frames; ++i) {
    // The amplitude is 32767 because 16 bits hold -32768 but not +32768; both peaks of the sine
    // then fit. The product is a double before the division, so i / frames is not an integer
    // division.
    const auto v = static_cast<std::int16_t>(std::lround(32767.0 * std::sin(2 * M_PI * o.tone * i / frames)));
    // 16-bit PCM is stored low byte first; writing the bytes one by one gives that order on any
    // host.
    out[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
    out[2 * i + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  }
  buffer->Unlock(region, bytes, nullptr, 0);
  buffer->SetVolume(static_cast<int>(o.volume));
  buffer->SetPan(static_cast<int>(o.pan));
  buffer->Play(platform::kPlayLooping);

  const double seconds = o.seconds > 0 ? o.seconds : 1.0;
  const auto total = static_cast<std::size_t>(std::llround(seconds * format.samples_per_sec));
  if (capture) {
    std::vector<std::uint8_t> pcm;
    // Capture does not wait for real time: it asks for blocks of 512 frames until the total is
    // reached. One second at 22050 Hz is 43 full blocks and a last one of 34.
    for (std::size_t done = 0; done < total; done += 512) {
      const auto block = capture->Render(std::min<std::size_t>(512, total - done));
      pcm.insert(pcm.end(), block.begin(), block.end());
    }
    if (!SaveCapture(o.capture, format, pcm)) return 1;
  } else {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    output->SetActive(false);
  }
  PrintMeter(*output, format.channels);
  return 0;
}

// Names the first file of the set that is missing, else says the set is bad.
void ReportSetFailure(const std::filesystem::path& dir, const char* file) {
  std::error_code ec;
  // The error_code overload does not throw, so a path that cannot be examined is reported as
  // missing.
  if (!std::filesystem::exists(dir / file, ec)) {
    std::fprintf(stderr, "audio_probe: %s: missing\n", (dir / file).string().c_str());
  } else {
    std::fprintf(stderr, "audio_probe: %s: not a usable sound file\n", (dir / file).string().c_str());
  }
}

// Runs 16 ms ticks, service(tick) under the sound lock, until done() (asked
// after each tick, under the lock) or the limit; renders the ticks' audio into a
// capture (waiting for the file service after each, so the output is the same
// every run) or paces them to real time; then saves the capture and prints the meter.
template <typename Service, typename Done>
bool RunTicks(const Options& o, tympan::SoundDevice& device, platform::CaptureSink* capture, tympan::IoService* io,
              double limit, Service service, Done done) {
  const std::uint32_t rate = device.output_format.samples_per_sec;
  std::vector<std::uint8_t> pcm;
  std::uint64_t rendered = 0;
  // Ticks are paced against this one starting point, so a late wake-up shortens the next wait and
  // does not add up over the run.
  const auto start = std::chrono::steady_clock::now();
  // The software mixer's output runs up to five blocks ahead of what is heard:
  // after the last voice those blocks play out.
  const bool soft = dynamic_cast<const tympan::SoundMixer*>(device.general_renderer) != nullptr;
  // Counts ticks still to run after done() first says yes. With 8, the finishing tick is followed
  // by eight more, 128 ms, before the test below lets the loop end; with 0 the loop ends on the
  // finishing tick itself.
  int tail = soft ? 8 : 0;
  bool finished = false;
  for (std::uint64_t tick = 1;; ++tick) {
    {
      // Held for the service and done calls only. FilePlayback starts the file service with this
      // same lock, so waiting in Flush below has to happen after it is released.
      std::lock_guard guard(core::g_SoundLock);
      service(tick);
      // Once true it stays true: done is not asked again during the tail, while service goes on
      // running.
      if (!finished) finished = done();
    }
    // The cap cuts the last tick short. With a limit of 1 s, tick 62 ends at 0.992 s and tick 63
    // at 1.0 s instead of 1.008 s, so the capture has exactly the requested length.
    const double elapsed = std::min(static_cast<double>(tick) * 0.016, limit);
    if (capture) {
      if (io) io->Flush();
      // The frame count is worked out from the start of the run, so rounding does not pile up. A
      // tick at 22050 Hz is 352.8 frames: the totals due are 353, 706 and 1058, and the blocks are
      // 353, 353 and 352 frames.
      const auto due = static_cast<std::uint64_t>(std::llround(elapsed * rate));
      const auto block = capture->Render(static_cast<std::size_t>(due - rendered));
      rendered = due;
      pcm.insert(pcm.end(), block.begin(), block.end());
    } else {
      std::this_thread::sleep_until(start + std::chrono::duration<double>(elapsed));
    }
    // tail is lowered only when finished is true, because && skips its right side otherwise. The
    // test comes after the rendering, so the finishing tick's audio is kept, and the limit ends
    // the run even inside the tail.
    if ((finished && tail-- <= 0) || elapsed >= limit) break;
  }
  if (capture) {
    if (!SaveCapture(o.capture, device.output_format, pcm)) return false;
  } else {
    // What the sound card still holds plays out before the output closes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    device.output()->SetActive(false);
  }
  PrintMeter(*device.output(), device.output_format.channels);
  return true;
}

// Loads the set's sound file and banks, starts one effect and runs ticks until the player has no
// voices. The order matters: folder, device, sound file, banks, sample, voice.
int PlayEffect(const Options& o) {
  namespace fs = std::filesystem;
  const fs::path dir(o.set);
  // The set's files are found in its folder.
  core::DataFileLocator::RecordStartup(dir.string(), "");
  // Follows RecordStartup, so that the file system starts with the set's folder already recorded.
  core::InitFileSystem();

  platform::CaptureSink* capture = nullptr;
  platform::SdlAudioSink* sdl = nullptr;
  tympan::SoundDevice device;
  if (device.Init(0, MakeSink(o, &capture, &sdl)) != 0) {
    std::fprintf(stderr, "audio_probe: the sound output does not open%s%s\n", sdl ? ": " : "",
                 sdl ? sdl->LastError().c_str() : "");
    return 1;
  }
  // Loading, creating the voice and starting it happen under one hold of the lock. An early return
  // frees it through the destructor; the normal path unlocks by hand before RunTicks.
  std::unique_lock lock(core::g_SoundLock);
  tympan::IoRequest request;
  request.operation = tympan::kIoOpen;
  request.name = "qsgio.wap";
  // Has to be in place before the load, since the general renderer is expected to exist when
  // LoadSoundFile returns and the question is asked while the device builds it.
  if (o.soft_mixer) tympan::SetAudioOptionHook(&SoftMixerAnswer);
  if (device.LoadSoundFile(&request) != 0 || !device.general_renderer) {
    ReportSetFailure(dir, "qsgio.wap");
    return 1;
  }
  tympan::EffectPlayer player(device);
  if (device.LoadBankSet(o.bank_set, "") != 0) {
    // The first bank that is missing, else the first the device refused.
    std::string named;
    // Walks the bank set's bytes from the top. For 0x00FFFFFF, level 0 has byte 0x00 and is looked
    // up, then level 1 has 0xFF and ends the walk.
    for (std::uint32_t level = 0; level < tympan::kBankLevels && ((o.bank_set >> (24 - 8 * level)) & 0xFF) != 0xFF;
         ++level) {
      const std::string name = tympan::SoundDevice::BankFileName(o.bank_set, level);
      std::error_code ec;
      if (named.empty()) named = name;
      if (!fs::exists(dir / name, ec)) {
        named = name;
        break;
      }
    }
    ReportSetFailure(dir, named.c_str());
    return 1;
  }
  // The pointer is used again below for the time limit, so the set must stay loaded in the device
  // until then.
  const tympan::Sample* sample = device.FindSample(o.play);
  if (!sample) {
    std::fprintf(stderr, "audio_probe: %s has no sound %u\n", o.set.c_str(), o.play);
    return 1;
  }
  const platform::WaveFormat& f = sample->format;
  std::printf("output: %s, %u Hz, %u channels, %u bits\n", device.output()->sink()->Name(),
              device.output_format.samples_per_sec, device.output_format.channels,
              device.output_format.bits_per_sample);
  std::printf("renderer: %s\n", RendererName(device));
  std::printf("sample %u: %u Hz, %u channels, %u bits, %u bytes%s%s\n", o.play, f.samples_per_sec, f.channels,
              f.bits_per_sample, sample->data_size, sample->loop ? ", looping" : "",
              sample->not_resident ? ", not resident" : "");
  tympan::SoundVoice* voice = player.CreateVoice(o.play);
  if (!voice) {
    std::fprintf(stderr, "audio_probe: no voice is free for sound %u\n", o.play);
    return 1;
  }
  // Parse has kept these within 0..65535 and -127..127, so the casts cannot overflow; they only
  // drop a fraction. Volume, pan and spread are set before PlayVoice so that the effect starts
  // with them.
  voice->SetVolumePan(static_cast<std::uint16_t>(o.volume), static_cast<std::int8_t>(o.pan));
  voice->stereo_spread = o.spread;
  player.PlayVoice(voice);
  // RunTicks takes the lock itself for each tick, so it is given up here first.
  lock.unlock();

  // The sound tick every 16 ms: the device's renderers, then the player.
  const double limit = o.seconds > 0 ? o.seconds : (sample->loop ? 2.0 : 60.0);
  const bool ok = RunTicks(
      o, device, capture, nullptr, limit,
      [&](std::uint64_t) {
        device.Update();
        player.Service();
      },
      [&] { return player.voices.head() == nullptr; });
  std::lock_guard guard(core::g_SoundLock);
  device.Release();
  return ok ? 0 : 1;
}

// The device in the ring's format (22050 Hz, stereo, 16 bits) and the file
// service, for a WAVE played from its own folder.
struct FilePlayback {
  // At most one of these two is set, by MakeSink. They point into the sink the device was given
  // and do not own it.
  platform::CaptureSink* capture = nullptr;
  platform::SdlAudioSink* sdl = nullptr;
  tympan::SoundDevice device;
  tympan::IoService io;
  // The file name without its folder. The folder becomes the startup folder in Open, and the
  // players ask for the file by this name.
  std::string name;

  // Call Open first, then Run, then Close, with the players that use device and io created after
  // Open and destroyed before Close. Prints a message and returns false if the device or its
  // format cannot be had.
  bool Open(const Options& o, const std::string& file) {
    namespace fs = std::filesystem;
    const fs::path path(file);
    // "music/a.wav" gives the folder "music" and the name "a.wav"; a bare "a.wav" has no parent,
    // and the current folder stands in for it.
    core::DataFileLocator::RecordStartup(path.has_parent_path() ? path.parent_path().string() : ".", "");
    core::InitFileSystem();
    name = path.filename().string();
    if (device.Init(0, MakeSink(o, &capture, &sdl)) != 0) {
      std::fprintf(stderr, "audio_probe: the sound output does not open%s%s\n", sdl ? ": " : "",
                   sdl ? sdl->LastError().c_str() : "");
      return false;
    }
    std::lock_guard lock(core::g_SoundLock);
    if (o.soft_mixer) tympan::SetAudioOptionHook(&SoftMixerAnswer);
    // The default record is the format named in the message below. The hook above comes first
    // because the renderer has to exist once this call succeeds.
    if (device.ApplyOutputFormat(tympan::OutputFormatRecord{}, "audio_probe") != 0 || !device.general_renderer) {
      std::fprintf(stderr, "audio_probe: the output does not open as 22050 Hz, 2 channels, 16 bits\n");
      return false;
    }
    std::printf("output: %s, %u Hz, %u channels, %u bits\n", device.output()->sink()->Name(),
                device.output_format.samples_per_sec, device.output_format.channels,
                device.output_format.bits_per_sample);
    std::printf("renderer: %s\n", RendererName(device));
    // Started last, when the device is ready. It receives the address of the sound lock, which it
    // shares with the tick loop.
    return io.Start(&core::g_SoundLock) == 0;
  }

  // Here the player's service runs before the device's update, so what the player changes in a
  // tick is there when the device updates in that tick. PlayEffect uses the opposite order.
  // Passing io makes a capture wait for file reads after each tick.
  template <typename Service, typename Done>
  bool Run(const Options& o, double limit, Service service, Done done) {
    return RunTicks(
        o, device, capture, &io, limit,
        [&](std::uint64_t tick) {
          service(tick);
          device.Update();
        },
        done);
  }

  // The file service is stopped before the lock is taken, because it works with that same lock and
  // might need it to finish. The device goes only after that, when no request can still be
  // running.
  void Close() {
    io.Stop();
    std::lock_guard guard(core::g_SoundLock);
    device.Release();
  }
};

int PlayClipFile(const Options& o) {
  FilePlayback playback;
  if (!playback.Open(o, o.clip)) return 1;
  int result = 0;
  {
    // This block ends before Close, so the manager is gone while the device and the file service
    // it refers to still exist.
    tympan::ClipPlayerManager clips(playback.device, playback.io);
    tympan::IoRequest request;
    request.name = playback.name;
    tympan::ClipVoice* clip = nullptr;
    {
      std::lock_guard lock(core::g_SoundLock);
      if (clips.CreateClip(&request, &clip, 0) != 0) {
        std::fprintf(stderr, "audio_probe: %s: does not load as a clip\n", o.clip.c_str());
        result = 1;
      } else {
        const platform::WaveFormat& f = clip->wave_format;
        // A streamed clip is not held in memory as a whole, so its length comes from total and not
        // from data_size.
        std::printf("clip: %u Hz, %u channels, %u bits, %llu bytes%s\n", f.samples_per_sec, f.channels,
                    f.bits_per_sample, static_cast<unsigned long long>(clip->streaming ? clip->total : clip->data_size),
                    clip->streaming ? ", streamed" : "");
        clip->SetVolumePan(static_cast<std::uint16_t>(o.volume), static_cast<std::int8_t>(o.pan));
        clips.PlayClip(clip, o.loop ? 1 : 0);
      }
    }
    if (result == 0) {
      // A clip that does not loop normally ends by itself; one hour is a bound in case it does
      // not.
      const double limit = o.seconds > 0 ? o.seconds : (o.loop ? 2.0 : 3600.0);
      if (!playback.Run(
              o, limit, [&](std::uint64_t) { clips.Service(); },
              [&] {
                // RunTicks already holds this lock when it calls here, so the code depends on the
                // owner being able to lock it again.
                std::lock_guard guard(core::g_SoundLock);
                // The finished state ends the run only for a clip that is not streamed. A streamed
                // one must be reported as no longer playing.
                return clips.IsClipPlaying(clip) == 0 || (clip->state == tympan::kVoiceFinished && !clip->streaming);
              }))
        result = 1;
    }
    std::lock_guard lock(core::g_SoundLock);
    clips.ReleaseClip(&clip);
  }
  playback.Close();
  return result;
}

// Shared by the tick loop and the stream callback: the loop writes tick before it services the
// player, so a code is printed with the tick that caused it. A code sent during Play itself,
// before the first tick, shows tick 0.
struct StreamCalls {
  std::uint64_t tick = 0;
  bool opened = false;
  bool closed = false;
};

// Codes other than the four named ones are printed as cues. context is the StreamCalls passed to
// Play, and the two flags set here end the run and decide the exit code.
void PrintStreamCode(std::uint32_t code, void* context) {
  auto* calls = static_cast<StreamCalls*>(context);
  const char* what = code == tympan::kStreamOpened    ? " (open)"
                     : code == tympan::kStreamStarted ? " (playing)"
                     : code == tympan::kStreamStopped ? " (stopped)"
                     : code == tympan::kStreamClosed  ? " (closed)"
                                                      : " (cue)";
  std::printf("tick %llu: %u%s\n", static_cast<unsigned long long>(calls->tick), code, what);
  // Flushed for each code, so that the lines appear as the music plays even when stdout is a pipe.
  std::fflush(stdout);
  if (code == tympan::kStreamOpened) calls->opened = true;
  if (code == tympan::kStreamClosed) calls->closed = true;
}

int PlayStreamFile(const Options& o) {
  FilePlayback playback;
  if (!playback.Open(o, o.stream)) return 1;
  // Lives outside the player's block because the player keeps a pointer to it for the callback,
  // and opened is still read after the player is gone.
  StreamCalls calls;
  bool ok = true;
  {
    tympan::CdStreamPlayer player(playback.device, playback.io);
    {
      std::lock_guard lock(core::g_SoundLock);
      if (player.Open(tympan::StreamFormat{}) != 0) {
        std::fprintf(stderr, "audio_probe: the stream ring does not open\n");
        ok = false;
      } else {
        player.ready = 1;
        player.voice()->SetVolumePan(static_cast<std::uint16_t>(o.volume), static_cast<std::int8_t>(o.pan));
        player.Play(playback.name, &PrintStreamCode, &calls);
      }
    }
    if (ok) {
      const double limit = o.seconds > 0 ? o.seconds : 3600.0;
      // Ends when the callback has seen the closed code, not when the sound falls silent, so cues
      // up to the close are printed.
      ok = playback.Run(
          o, limit,
          [&](std::uint64_t tick) {
            calls.tick = tick;
            player.Service();
          },
          [&] { return calls.closed; });
      std::lock_guard lock(core::g_SoundLock);
      player.Stop();
    }
  }
  playback.Close();
  // A run can end in order without the file having opened. That case is told by the missing open
  // code and made a failure.
  if (ok && !calls.opened) {
    std::fprintf(stderr, "audio_probe: %s: does not play as music (see above)\n", o.stream.c_str());
    return 1;
  }
  return ok ? 0 : 1;
}

// The phrases on a speech voice of the speech player, over the archives of the folder.
int SaySpeech(const Options& o) {
  namespace fs = std::filesystem;
  FilePlayback playback;
  // Open only needs a path whose parent is the speech folder. It does not open the named archive,
  // which may therefore be absent.
  if (!playback.Open(o, (fs::path(o.speech) / "qsann0.anc").string())) return 1;
  int result = 0;
  {
    tympan::ClipPlayerManager clips(playback.device, playback.io);
    tympan::Vivedaz speech(&clips);
    std::vector<std::string> archives;
    // Keeps the archives that exist, in this order. A folder with some of them is enough; with
    // none, the test below reports the failure.
    for (const char* name : {"qsann0.anc", "qsann1.anc", "qscom0.anc"}) {
      std::error_code ec;
      if (fs::exists(fs::path(o.speech) / name, ec)) archives.push_back(name);
    }
    // Sized once and not grown, because the slots are linked by address. They must also stay alive
    // while the voice speaks them.
    std::vector<tympan::PhraseSlot> slots(o.say.size());
    tympan::SpeechVoice* voice = nullptr;
    {
      std::lock_guard lock(core::g_SoundLock);
      if (archives.empty() || speech.LoadAnnouncerArchives(archives) != 0) {
        std::fprintf(stderr, "audio_probe: %s: no speech archive opens (see above)\n", o.speech.c_str());
        result = 1;
      } else {
        for (std::size_t i = 0; i < slots.size(); ++i) {
          slots[i].id = o.say[i];
          // Builds a chain ended by null: ids 6001,6099 give slot 0 pointing to slot 1, and slot 1
          // to nothing.
          slots[i].next = i + 1 < slots.size() ? &slots[i + 1] : nullptr;
        }
        voice = speech.CreateVoice(0);
        speech.SetVoiceVolume(static_cast<std::uint16_t>(o.volume), static_cast<std::int8_t>(o.pan), voice);
        // slots[0] exists because Parse refuses --speech without at least one phrase id.
        speech.PlayPhrases(&slots[0], voice);
        // Read after PlayPhrases, which leaves size at 0 for a phrase it did not find.
        for (const tympan::PhraseSlot& slot : slots)
          if (slot.size == 0) std::printf("phrase %u: skipped (no archive holds it)\n", slot.id);
      }
    }
    if (result == 0) {
      // How many entries of voice->spoken have been printed. The list is compared with it after
      // both services have run, so a phrase is printed once, with the tick in which it was added.
      std::size_t reported = 0;
      const double limit = o.seconds > 0 ? o.seconds : 3600.0;
      if (!playback.Run(
              o, limit,
              [&](std::uint64_t tick) {
                // Already held by RunTicks at this point; see the same nested lock in
                // PlayClipFile.
                std::lock_guard guard(core::g_SoundLock);
                speech.Service();
                clips.Service();
                for (; reported < voice->spoken.size(); ++reported)
                  std::printf("tick %llu: phrase %u\n", static_cast<unsigned long long>(tick), voice->spoken[reported]);
              },
              [&] {
                std::lock_guard guard(core::g_SoundLock);
                return voice->busy == 0;
              }))
        result = 1;
    }
    std::lock_guard lock(core::g_SoundLock);
    // voice is still null when no archive could be loaded.
    if (voice) speech.DestroyVoice(voice);
  }
  playback.Close();
  return result;
}

}  // namespace

// Parse's 0 matches no case and falls out of the switch to the players. Exit codes are 0 for
// success, 1 for a failure while playing and 2 for a bad command line.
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
  if (!o.clip.empty()) return PlayClipFile(o);
  if (!o.stream.empty()) return PlayStreamFile(o);
  if (!o.speech.empty()) return SaySpeech(o);
  return o.set.empty() ? PlayTone(o) : PlayEffect(o);
}
