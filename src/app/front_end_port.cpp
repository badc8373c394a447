/*
 * Joins the shell and the front end in both directions: the shell starts, ticks and stops the
 * front end and the pause menu through this object, and the front end calls back through it for
 * mode requests, sound, displays and graphics options. Display queries and choices go to
 * g_DisplaySetup, while graphics options are written to core::g_GameSetup. Calls made while their
 * target does not exist mostly do nothing, so the shell can tick without first asking what is
 * running.
 */
#include "app/front_end_port.h"

#include "app/app.h"
#include "app/detail_auto.h"
#include "app/display_setup.h"
#include "app/settings.h"
#include "core/game_setup.h"
#include "frontend/frontend_main.h"
#include "core/play_state.h"
#include "frontend/frontend_manager.h"
#include "frontend/pause/pause_menu.h"
#include "game/match_services.h"
#include "net/net_game.h"
#include "app/match_overlays.h"
#include "present/replay_manager.h"
#include "platform/log.h"
#include "render/recording_renderer_2d.h"
#include "render/scene_command_queue.h"

namespace app {

void FrontEndShellPort::StartFrontEnd() {
  // Passing this object makes it the FeShell the front end calls back. A failed start is only
  // logged; the caller gets no result.
  if (!frontend::StartFrontEnd(*this, app_.canvas2d)) platform::LogF("Front end: could not start");
}

void FrontEndShellPort::StopFrontEnd() { frontend::StopFrontEnd(); }

bool FrontEndShellPort::FrontEndExists() { return frontend::g_FrontEndManager != nullptr; }

bool FrontEndShellPort::MessageBoxShowing() {
  // With no front end main object there is no box, so the answer is false.
  return frontend::g_FrontEndMain && frontend::g_FrontEndMain->message_box_showing();
}

void FrontEndShellPort::PollKeyboard() {
  if (frontend::FrontEndManager* manager = frontend::g_FrontEndManager) manager->PollKeyboard();
}

void FrontEndShellPort::Tick() {
  if (frontend::FrontEndManager* manager = frontend::g_FrontEndManager) manager->Tick();
}

namespace {

// The pause menu is opened by the info boxes' listener (events 33 and 166); its close
// hands the covered box back to them.
void BindPauseHooks(frontend::FeShell* shell) {
  // Hooks() is shared by the class, not held by one menu, so it can be filled before a menu
  // exists.
  frontend::PauseMenuHooks& hooks = frontend::PauseMenu::Hooks();
  hooks.repost_saved = &RepostSavedInfoBox;
  hooks.shell = shell;
  hooks.net_command = [](std::int32_t code, std::int32_t argument) { game::NetCommand(code, argument); };
  // The role is read at each call, not when bound, and goes out as a number: 1 for the server, 2
  // for a client, 0 for anything else.
  hooks.net_role = [] {
    const core::NetRole role = core::CurrentNetRole();
    return static_cast<std::uint8_t>(role == core::NetRole::kServer ? 1 : role == core::NetRole::kClient ? 2 : 0);
  };
  hooks.set_net_role = [](std::uint8_t role) {
    // Without a net game the new role is dropped.
    if (net::NetGame* game = net::GetNetGame()) game->SetRole(role);
  };
  hooks.replay_state = [] { return static_cast<std::int32_t>(present::GetReplayManager().state()); };
}

}  // namespace

bool FrontEndShellPort::PauseMenuIsOpen() { return frontend::PauseMenu::IsOpen(); }

void FrontEndShellPort::PauseMenuTick() { frontend::PauseMenu::Tick(); }

void FrontEndShellPort::PauseMenuDestroy() {
  if (!frontend::PauseMenu::Exists()) return;
  frontend::PauseMenu::Destroy();
}

void FrontEndShellPort::PauseMenuCreate() {
  // A repeated call keeps the existing menu and leaves its hooks as they were bound.
  if (frontend::PauseMenu::Exists()) return;
  // Bound first, so the hooks are in place by the time Create runs.
  BindPauseHooks(this);
  frontend::PauseMenu::Create(app_.canvas2d);
}

void FrontEndShellPort::PauseMenuLoadArt() { frontend::PauseMenu::LoadArt(); }

// Only records the wish in the app; no mode is changed inside this call.
void FrontEndShellPort::RequestMode(std::int32_t mode) { app_.requested_mode = mode; }

// The front end's modal loops (a question, the progress display) run inside the game
// tick, whose batch would hold their drawing until the tick ends: each pass hands what it
// drew to the window thread first.
void FrontEndShellPort::PauseFiveMs() {
  render::FlushSceneBatch();
  // The app:: is needed: the bare name would find this method and call itself without end.
  app::PauseFiveMs();
}

void FrontEndShellPort::StartMovie(const char* name) { app_.StartMovie(name); }

void FrontEndShellPort::ResetDisplay() { app_.ResetDisplay(); }

bool FrontEndShellPort::Running() { return running.load() != 0; }

void FrontEndShellPort::SoundEvent(int event, std::uint32_t p1) {
  // Without a sound port the event is dropped.
  if (SoundPort* sound = app_.ports().sound) sound->DispatchSoundEvent(event, p1);
}

frontend::FeDisplays FrontEndShellPort::Displays() {
  // Device d of the front end is the set-up's device index d.
  frontend::FeDisplays out;
  for (int index = 0; index < g_DisplaySetup.device_count; ++index) {
    // The entry is added before the device is looked up, so a missing device leaves an empty entry
    // and the later ones keep their index: with device 1 missing, device 2 still lands at
    // out.devices[2].
    frontend::FeDisplayDevice& device = out.devices.emplace_back();
    const DisplayDevice* d = g_DisplaySetup.GetDevice(index);
    if (!d) continue;
    device.name = d->kind_text.empty() ? d->name : d->kind_text;
    // Held within 0 to 2 because mode_lists has two entries and is indexed unchecked below: a
    // count of 3 becomes 2, and -1 becomes 0.
    device.list_count = d->list_count < 0 ? 0 : d->list_count > 2 ? 2 : d->list_count;
    for (int list = 0; list < device.list_count; ++list)
      for (const DisplayMode& m : d->mode_lists[static_cast<std::size_t>(list)])
        device.lists[list].push_back({m.width, m.height, m.bpp, m.text});
  }
  // Without a selected device or mode, the matching field of the result keeps its default.
  if (const DisplayDevice* selected = g_DisplaySetup.selected_device()) out.device = selected->index;
  out.list = g_DisplaySetup.depth_list;
  if (const auto& mode = g_DisplaySetup.selected_mode()) out.mode = static_cast<int>(mode->position);
  return out;
}

void FrontEndShellPort::SelectDisplayDevice(int device) { g_DisplaySetup.SelectDevice(device); }

void FrontEndShellPort::SelectDisplayMode(int position, int list) { g_DisplaySetup.SelectMode(position, list); }

bool FrontEndShellPort::DisplayChanged() { return g_DisplaySetup.display_changed != 0; }

frontend::FeDetailChoice FrontEndShellPort::ChooseDetail(int device) {
  const DisplayDevice* d = g_DisplaySetup.GetDevice(device);
  if (!d) return {};
  // Qualified because inside the class the bare name finds the member, which takes an index and
  // not a device.
  const DetailChoice c = app::ChooseDetail(*d);
  return {c.stadium, c.texture, c.shadow, c.player, c.ice};
}

void FrontEndShellPort::ApplyGraphic(frontend::FeGraphic which, int value) {
  core::GameSetup* setup = core::g_GameSetup;
  // Without a game setup the change is dropped whole: nothing is stored and nothing is queued.
  if (!setup) return;
  const auto queue = [value](DetailCommand kind) {
    // Without a render sink the option is still stored in the setup, just not passed on.
    if (SettingsRenderSink* sink = GetSettingsServices().render) sink->QueueDetail(kind, value);
  };
  const auto byte = static_cast<std::uint8_t>(value);
  using G = frontend::FeGraphic;
  switch (which) {
    case G::kStadium:
      SetStadiumDetail(value, *setup);
      break;
    case G::kTexture:
      SetTextureDetail(value, *setup);
      break;
    case G::kShadow:
      SetShadowDetail(value, *setup);
      break;
    case G::kPlayer:
      SetPlayerDetail(value, *setup);
      break;
    case G::kIce:
      SetIceTexture(value, *setup);
      break;
    // This option and the next two have no setter of their own, so the byte is stored here and the
    // detail command queued by hand.
    case G::kPlayerLabels:
      setup->player_labels = byte;
      queue(DetailCommand::kPlayerLabels);
      break;
    case G::kPuckGlow:
      setup->puck_glow = byte;
      queue(DetailCommand::kPuckGlow);
      break;
    case G::kPuckTrail:
      setup->puck_lumitrail = byte;
      queue(DetailCommand::kPuckTrail);
      break;
    case G::kGamma:
      SetGammaLevel(value, *setup);
      break;
  }
}

}  // namespace app
