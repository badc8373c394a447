#include "app/sound_port.h"

#include "app/app.h"
#include "gui/screen_engine.h"
#include "render/sound_event_sink.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"
#include "sound/sound_screen.h"

namespace app {

namespace {

// The arena's show effects (a firework burst in view) sound through the dispatcher.
class ArenaSoundSink : public render::SoundEventSink {
 public:
  void Dispatch(int32_t event, int32_t a, int32_t b, int32_t c) override {
    sound::DispatchSoundEvent(event, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b),
                              static_cast<std::uint32_t>(c));
  }
};

ArenaSoundSink g_arena_sound;

}  // namespace

void ManagerSoundPort::InitSoundManager(platform::Window* /*window*/) {
  sound::SetSoundActive(app_active.load() != 0);
  sound::InitSoundManager();
  gui::ScreenEngine::SetSoundHook(&sound::PlayScreenSound);
  render::SetSoundEventSink(&g_arena_sound);
}

void ManagerSoundPort::ShutdownSoundManager() {
  render::SetSoundEventSink(nullptr);
  gui::ScreenEngine::SetSoundHook({});
  sound::ShutdownSoundManager();
}

void ManagerSoundPort::SetActive(bool active) { sound::SetSoundActive(active); }

std::int32_t ManagerSoundPort::DispatchSoundEvent(int event, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3) {
  return sound::DispatchSoundEvent(event, p1, p2, p3);
}

void ManagerSoundPort::SetMatchLeague(const league::League* league) { sound::SetSoundLeague(league); }

}  // namespace app
