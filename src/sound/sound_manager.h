#pragma once
// The sound manager: creates the audio library's device and file service at
// start-up, runs the 16 ms sound timer, serialises sound work behind
// g_SoundLock, loads and unloads the two sound sets (front end and arena) and
// holds the global pointers through which the sound layer reaches its players.
//
// The timer always runs while the application is active: it advances
// g_CoreTicks and the sound timer wheel even without a sound device or
// between sets, so timed tasks never stop; the players, conversions and the
// device update run only while sound works and a set is ready.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {
class CaptureSink;
}
namespace tympan {
class SoundDevice;
class IoService;
class EffectPlayer;
class SoundVoice;
class ClipPlayerManager;
class CdStreamPlayer;
}  // namespace tympan

namespace sound {

// Where the manager's sound goes and who runs its timer.
enum class SoundSinkKind { kSdl, kNull, kCapture };
enum class SoundTimerKind { kPeriodic, kManual };
struct SoundManagerOptions {
  SoundSinkKind sink = SoundSinkKind::kSdl;
  SoundTimerKind timer = SoundTimerKind::kPeriodic;
  std::string sdl_driver;  // empty: SDL's choice
  // Fails the device on purpose (a machine without sound).
  bool no_device = false;
  // The application window, kept by the clip manager.
  void* window = nullptr;
};

// g_SoundError values.
inline constexpr std::uint8_t kSoundOk = 0;
inline constexpr std::uint8_t kSoundNotStarted = 1;
inline constexpr std::uint8_t kSoundSetFileFailed = 2;
inline constexpr std::uint8_t kSoundBanksFailed = 3;
inline constexpr std::uint8_t kSoundNoDevice = 4;
inline constexpr std::uint8_t kSoundNoFileService = 5;
inline constexpr std::uint8_t kSoundNoStreamPlayer = 10;
// g_SoundSetKind values.
inline constexpr std::uint32_t kNoSoundSet = 0;
inline constexpr std::uint32_t kFrontEndSet = 1;
inline constexpr std::uint32_t kArenaSet = 2;
// The bank set both sets load.
inline constexpr std::uint32_t kDefaultBankSet = 0xFFFFFF;

extern std::atomic<std::uint8_t> g_SoundError;
// The dispatcher's nesting count; nothing reads it (the lock knows its depth).
extern std::uint32_t g_SoundLockDepth;
extern std::atomic<std::uint32_t> g_SoundTimerId;
extern std::atomic<std::uint32_t> g_SoundTimerEnabled;
extern std::atomic<std::uint32_t> g_SoundSetReady;
extern std::atomic<std::uint32_t> g_SoundSetKind;
extern std::uint32_t g_GameSoundState;
extern tympan::SoundDevice* g_SoundDevice;
extern tympan::IoService* g_IoService;
extern tympan::EffectPlayer* g_lpEffectPlr;
extern tympan::SoundVoice* g_lpMenuLoop;
// The clip-player manager, from start-up to shutdown.
extern tympan::ClipPlayerManager* g_lpClipPlr;
// The set's stream player (music), opened with each set.
extern tympan::CdStreamPlayer* g_lpCDBuf;

// 0, or -1 with the reason in g_SoundError. The timer starts either way.
std::int32_t InitSoundManager(const SoundManagerOptions& options = {});
void ShutdownSoundManager();
// Starts the 16 ms timer (or, with a manual timer, only notes the callback).
std::uint32_t StartSoundTimer(void (*callback)());
void EnableSoundTimer();
void DisableSoundTimer();
// One 16 ms tick: ticks and the sound wheel while the application is active,
// the players and the device while sound works and a set is ready.
void SoundTimerTick();
// The application-active flag the timer and the output follow.
void SetSoundActive(bool active);
bool SoundActive();
bool LoadSoundSet(std::uint32_t set_id, const std::filesystem::path& directory);
// load 1 opens the stream player on a 512 KiB ring of 16-bit stereo at the rate
// (error 10 and false when it cannot); load 0 closes and deletes it.
bool LoadCDBuffer(bool load, std::uint32_t sample_rate);
// The clip manager lives from start-up: load 0 releases every clip. Always true.
bool LoadClipPlayer(bool load);
void UnloadAllSounds();
// The folder of a data file, as a data name ("sound/fetym" for
// "sound\\fetym\\qsgio.wap"; the whole name without a file name); empty when
// the file is not found under the data roots.
std::filesystem::path LocateDataDir(const std::string& path, const std::string& file_name);
std::filesystem::path JoinPath(const std::string& name, const std::filesystem::path& directory);
// The capture sink of a manager started on one (null otherwise).
platform::CaptureSink* SoundCaptureSink();

}  // namespace sound
