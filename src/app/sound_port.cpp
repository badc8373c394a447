/*
 * Forwards the shell's sound calls to the sound manager, the dispatcher and the colour commentary,
 * and hooks the screens and the arena effects up to them. The hooks exist only between
 * InitSoundManager and ShutdownSoundManager. Calls that need the sound device or the commentary
 * check for it first.
 */
#include "app/sound_port.h"

#include <memory>

#include "app/app.h"
#include "gui/screen_engine.h"
#include "render/sound_event_sink.h"
#include "sound/colour_commentary.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "sound/sound_screen.h"
#include "tympan/sound_device.h"

namespace app {

namespace {

// The arena's show effects (a firework burst in view) sound through the dispatcher.
class ArenaSoundSink : public render::SoundEventSink {
 public:
  // The casts keep the bit pattern, so -1 arrives as 0xFFFFFFFF; the dispatcher's result is
  // dropped.
  void Dispatch(int32_t event, int32_t a, int32_t b, int32_t c) override {
    sound::DispatchSoundEvent(event, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b),
                              static_cast<std::uint32_t>(c));
  }
};

ArenaSoundSink g_arena_sound;

// Made at the first QspHost and deleted at shutdown.
std::unique_ptr<sound::ScriptHostCallbacks> g_script_host;

}  // namespace

void ManagerSoundPort::InitSoundManager(platform::Window* /*window*/) {
  sound::SetSoundActive(app_active.load() != 0);
  sound::InitSoundManager();
  gui::ScreenEngine::SetSoundHook(&sound::PlayScreenSound);
  render::SetSoundEventSink(&g_arena_sound);
}

// Takes the steps of InitSoundManager in reverse: both hooks go first, so no screen or arena sound
// comes through them while the manager shuts down.
void ManagerSoundPort::ShutdownSoundManager() {
  render::SetSoundEventSink(nullptr);
  gui::ScreenEngine::SetSoundHook({});
  sound::ShutdownSoundManager();
  sound::StopColourCommentary();
  g_script_host.reset();
}

void ManagerSoundPort::SetActive(bool active) { sound::SetSoundActive(active); }

platform::SoundOutput* ManagerSoundPort::MovieSoundOutput() {
  return sound::g_SoundDevice ? sound::g_SoundDevice->output() : nullptr;
}

std::int32_t ManagerSoundPort::DispatchSoundEvent(int event, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3) {
  return sound::DispatchSoundEvent(event, p1, p2, p3);
}

// The commentary may not exist yet, in which case only the sound manager's side learns the league.
void ManagerSoundPort::SetMatchLeague(const league::League* league) {
  sound::SetSoundLeague(league);
  if (sound::g_ColourCommentary) sound::g_ColourCommentary->SetLeague(league);
}

// Later calls reuse the same host, so its table is taken from one object until shutdown deletes
// it.
qSP_Callbacks ManagerSoundPort::QspHost() {
  if (!g_script_host) g_script_host = std::make_unique<sound::ScriptHostCallbacks>();
  return g_script_host->table();
}

void ManagerSoundPort::StartCommentary() { sound::StartColourCommentary(); }

void ManagerSoundPort::ResetSpeechState() {
  if (sound::g_ColourCommentary) sound::g_ColourCommentary->ResetSpeechState();
}

}  // namespace app
