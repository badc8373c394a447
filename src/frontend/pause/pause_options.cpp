// The pause menu's option pages: the camera (its choice and zoom, previewed as they
// change), the rules, the graphics (two halves), the sound and the controllers. Each
// change goes into the game set-up at once and the running match takes it: the camera
// through game events, graphics through the shell's settings commands, volumes through
// sound events.
#include <array>
#include <cstdio>

#include "core/event_catalogue.h"
#include "core/game_setup.h"
#include "frontend/fe_shell.h"
#include "frontend/fe_sides.h"
#include "frontend/pause/pause_items.h"
#include "frontend/pause/pause_main.h"
#include "frontend/pause/pause_menu.h"
#include "game/game_controller.h"
#include "game/team.h"

namespace frontend {

namespace {

using gui::ScreenVariable;
using gui::ScreenVariableTable;

// Set while a page's enter callback fills its widgets: the values are shown, not applied.
bool g_filling = false;

void Fill(std::uint16_t widget, std::uint32_t value) {
  g_filling = true;
  PauseMenu::SetInt(widget, value);
  g_filling = false;
}

void ShowOptionsList() {
  PauseMenu::SetInt(kPauseLayer0, 1);
  PauseMenu::SetInt(kPauseLayer1, 15);
  PauseMenu::SetInt(kPauseCommand, kPauseLoadPages);
}

void ShowMainList() {
  PauseMenu::SetInt(kPauseLayer0, 1);
  PauseMenu::SetInt(kPauseLayer1, 2);
  PauseMenu::SetInt(kPauseCommand, kPauseLoadPages);
}

std::uint8_t Bit(std::uint32_t value) { return value != 0 ? 1 : 0; }

// --- Camera ---------------------------------------------------------------------------

struct CameraState {
  std::uint8_t entered = 0;
  std::uint8_t changed = 0;
};
CameraState g_camera;

constexpr std::array<std::uint8_t core::GameSetup::*, 6> kZooms = {
    &core::GameSetup::chase_zoom,   &core::GameSetup::default_zoom,   &core::GameSetup::overhead_zoom,
    &core::GameSetup::rafter_zoom, &core::GameSetup::broadcase_zoom, &core::GameSetup::press_zoom};
constexpr std::uint32_t kCameraItem = 11;  // items 11 to 16 name the six cameras

// The zoom byte of the chosen camera; null for a camera without one.
std::uint8_t* CurrentZoom() {
  core::GameSetup* setup = core::g_GameSetup;
  if (!setup || setup->camera >= kZooms.size()) return nullptr;
  return &(setup->*kZooms[setup->camera]);
}

void CameraPage(ScreenVariableTable*, ScreenVariable* row, std::uint32_t value) {
  if (g_filling) return;
  core::GameSetup* setup = core::g_GameSetup;
  switch (row->id) {
    case kCameraEnter: {
      g_camera.entered = 1;
      const std::uint8_t* zoom = CurrentZoom();
      Fill(kCameraZoom, zoom ? ZoomSlider(*zoom) : 0);
      break;
    }
    case kCameraCell: {
      char text[64] = "";
      if (value < kZooms.size())
        std::snprintf(text, sizeof text, "%s", PauseItemText(kCameraItem + value));
      PauseMenu::SetText(kCameraText, text);
      break;
    }
    case kCameraChoice:
      // Only the six cameras with a zoom.
      if (!setup || value >= kZooms.size()) break;
      setup->camera = value;
      Fill(kCameraZoom, ZoomSlider(*CurrentZoom()));
      PauseMenu::PostEvent(core::kEvtCameraSettings);
      g_camera.changed = 1;
      break;
    case kCameraZoom: {
      std::uint8_t* zoom = CurrentZoom();
      // A slider past 10 would not fit the byte; it and a camera without a zoom change
      // nothing, and the slider shows the zoom as it is.
      if (!zoom || value > 10) {
        row->value = zoom ? ZoomSlider(*zoom) : 0;
        break;
      }
      *zoom = static_cast<std::uint8_t>(value * 255 / 10);
      PauseMenu::PostEvent(core::kEvtCameraSettings);
      g_camera.changed = 1;
      break;
    }
    case kCameraDone:
      if (!g_camera.entered) break;
      g_camera.entered = 0;
      if (g_camera.changed) PauseMenu::PostEvent(core::kEvtCameraPreviewEnds);
      g_camera.changed = 0;
      ShowMainList();
      break;
    default:
      break;
  }
}

// --- Rules ----------------------------------------------------------------------------

// A rule's values run below `count` (the rules screen's own ranges); a switch stores 1
// for any non-zero value, the others refuse a value past their range.
struct RuleWidget {
  std::uint16_t widget;
  std::uint8_t core::GameSetup::*setting;
  bool flag;
  std::uint8_t count;
};
constexpr std::array<RuleWidget, 8> kRuleWidgets = {{
    {4402, &core::GameSetup::penalties, false, 7},
    {4403, &core::GameSetup::injuries, false, 2},
    {4404, &core::GameSetup::offsides, true, 2},
    {4405, &core::GameSetup::two_line_pass, true, 2},
    {4406, &core::GameSetup::icing, true, 2},
    {4407, &core::GameSetup::fighting, true, 2},
    {4408, &core::GameSetup::penalty_shots, true, 2},
    {4409, &core::GameSetup::line_change, false, 3},
}};

void RulesPage(ScreenVariableTable*, ScreenVariable* row, std::uint32_t value) {
  if (g_filling) return;
  core::GameSetup* setup = core::g_GameSetup;
  if (row->id == kRulesEnter) {
    if (setup)
      for (const RuleWidget& r : kRuleWidgets) Fill(r.widget, setup->*r.setting);
    Fill(kRulesServer, PauseMenu::NetRole() == 1 ? 1 : 0);
    return;
  }
  if (row->id == kRulesBack) {
    ShowOptionsList();
    return;
  }
  for (const RuleWidget& r : kRuleWidgets)
    if (r.widget == row->id && setup) {
      if (r.flag)
        setup->*r.setting = Bit(value);
      else if (value < r.count)
        setup->*r.setting = static_cast<std::uint8_t>(value);
      row->value = setup->*r.setting;
    }
}

// --- Graphics -------------------------------------------------------------------------

// A setting is either only stored (the match reads it as it goes) or handed to the
// shell, which stores it and tells the renderer. Values run below `count` (the display
// options' ranges; gamma 0 to 10); a value past it is refused.
enum class GfxApply { kStore, kShell };
struct GraphicWidget {
  std::uint16_t widget;
  std::uint8_t core::GameSetup::*setting;  // null: gamma (atomic)
  GfxApply apply;
  FeGraphic graphic;  // for kShell
  std::uint8_t count;
};
// 4504 to 4510 are the first half's, 4511 to 4515 the second's.
constexpr std::array<GraphicWidget, 12> kGraphicWidgets = {{
    {4504, &core::GameSetup::air, GfxApply::kStore, FeGraphic::kStadium, 2},
    {4505, &core::GameSetup::passing_arrows, GfxApply::kStore, FeGraphic::kStadium, 2},
    {4506, &core::GameSetup::passing_target, GfxApply::kStore, FeGraphic::kStadium, 2},
    {4507, &core::GameSetup::shot_radar, GfxApply::kStore, FeGraphic::kStadium, 2},
    {4508, &core::GameSetup::puck_lumitrail, GfxApply::kShell, FeGraphic::kPuckTrail, 2},
    {4509, &core::GameSetup::player_labels, GfxApply::kShell, FeGraphic::kPlayerLabels, 2},
    {4510, nullptr, GfxApply::kShell, FeGraphic::kGamma, 11},
    {4511, &core::GameSetup::puck_glow, GfxApply::kShell, FeGraphic::kPuckGlow, 2},
    {4512, &core::GameSetup::stadium_detail, GfxApply::kShell, FeGraphic::kStadium, 3},
    {4513, &core::GameSetup::player_detail, GfxApply::kShell, FeGraphic::kPlayer, 2},
    {4514, &core::GameSetup::ice_texture, GfxApply::kShell, FeGraphic::kIce, 2},
    {4515, &core::GameSetup::shadow_detail, GfxApply::kShell, FeGraphic::kShadow, 4},
}};

std::uint32_t GraphicValue(const core::GameSetup& setup, const GraphicWidget& g) {
  return g.setting ? setup.*g.setting : setup.gamma_level.load();
}

void GraphicsPage(ScreenVariableTable*, ScreenVariable* row, std::uint32_t value) {
  if (g_filling) return;
  core::GameSetup* setup = core::g_GameSetup;
  switch (row->id) {
    case kGraphicsEnterFirst:
      if (setup)
        for (std::size_t i = 0; i < 7; ++i) Fill(kGraphicWidgets[i].widget, GraphicValue(*setup, kGraphicWidgets[i]));
      Fill(kGraphicsNetworked, PauseMenu::NetRole() != 0 ? 1 : 0);
      return;
    case kGraphicsEnterSecond:
      if (setup)
        for (std::size_t i = 7; i < kGraphicWidgets.size(); ++i)
          Fill(kGraphicWidgets[i].widget, GraphicValue(*setup, kGraphicWidgets[i]));
      return;
    case kGraphicsHalf: {
      const std::int32_t shown = PauseMenu::GetInt(kPauseLayer1);
      if (shown != 18 && shown != 19) return;
      PauseMenu::SetInt(kPauseLayer0, 1);
      PauseMenu::SetInt(kPauseLayer1, shown == 18 ? 19 : 18);
      PauseMenu::SetInt(kPauseCommand, kPauseLoadPages);
      return;
    }
    case kGraphicsBack:
      ShowOptionsList();
      return;
    default:
      break;
  }
  if (!setup) return;
  for (const GraphicWidget& g : kGraphicWidgets) {
    if (g.widget != row->id) continue;
    const auto byte = static_cast<std::uint8_t>(value);
    if (value >= g.count) {
      // Refused: the widget shows the setting as it is.
      row->value = GraphicValue(*setup, g);
    } else if (g.apply == GfxApply::kStore) {
      setup->*g.setting = byte;
    } else if (FeShell* shell = PauseMenu::Hooks().shell) {
      // The shell stores the setting and hands it to the renderer (gamma: the display).
      shell->ApplyGraphic(g.graphic, byte);
    } else if (g.setting) {
      setup->*g.setting = byte;
    }
  }
}

// --- Sound ----------------------------------------------------------------------------

struct Volume {
  std::uint16_t widget;
  std::uint16_t core::GameSetup::*volume;
  std::uint8_t core::GameSetup::*on;  // null: the channel has no switch
  std::uint16_t step;
  int event;
};
constexpr std::array<Volume, 5> kVolumes = {{
    {4602, &core::GameSetup::arena_fx_volume, &core::GameSetup::arena_fx_on, core::kArenaFxFactor, 57},
    {4603, &core::GameSetup::arena_music_volume, &core::GameSetup::arena_music_on, core::kArenaMusicFactor, 58},
    {4604, &core::GameSetup::crowd_volume, &core::GameSetup::crowd_on, core::kCrowdFactor, 59},
    {4605, &core::GameSetup::announcer_volume, nullptr, core::kAnnouncerFactor, 60},
    {4606, &core::GameSetup::color_com_volume, &core::GameSetup::color_com_on, core::kColorComFactor, 61},
}};

void SoundPage(ScreenVariableTable*, ScreenVariable* row, std::uint32_t value) {
  if (g_filling) return;
  core::GameSetup* setup = core::g_GameSetup;
  if (row->id == kSoundEnter) {
    if (setup)
      for (const Volume& v : kVolumes) Fill(v.widget, (setup->*v.volume) / v.step);
    return;
  }
  if (row->id == kSoundBack) {
    ShowOptionsList();
    return;
  }
  for (const Volume& v : kVolumes) {
    if (v.widget != row->id || !setup) continue;
    // Sliders run 0 to 10: a larger value would overflow the volume; it changes nothing.
    if (value > static_cast<std::uint32_t>(core::kMaxVolumeLevel)) {
      row->value = (setup->*v.volume) / v.step;
      return;
    }
    const auto volume = static_cast<std::uint16_t>(value * v.step);
    setup->*v.volume = volume;
    if (v.on) setup->*v.on = Bit(value);
    if (FeShell* shell = PauseMenu::Hooks().shell) shell->SoundEvent(v.event, volume);
  }
}

// --- Controllers ----------------------------------------------------------------------

constexpr std::size_t kShownSlots = 6;

std::uint32_t PositionOf(std::uint8_t side) {
  return side == core::kSideAway ? 0 : side == core::kSideHome ? 2 : 1;
}

void ControllerPage(ScreenVariableTable*, ScreenVariable* row, std::uint32_t value) {
  if (g_filling) return;
  core::GameSetup* setup = core::g_GameSetup;
  if (row->id == kControllersEnter) {
    const PauseMatchState state = ReadPauseMatchState();
    PauseMenu::SetInt(kLogoA, PauseLogoNumber(state.team_a));
    PauseMenu::SetInt(kLogoB, PauseLogoNumber(state.team_b));
    if (!setup) return;
    // The same slot order as the front end's sides: pads first, then the keyboard players.
    const std::size_t used = AssignControllerSlots(*setup);
    for (std::size_t s = used; s < core::kControllerSlotCount; ++s) setup->controller_slots[s].team_side = core::kSideNone;
    for (std::size_t i = 0; i < kShownSlots; ++i) {
      const core::ControllerSlot& slot = setup->controller_slots[i];
      const auto n = static_cast<std::uint16_t>(i);
      Fill(static_cast<std::uint16_t>(kSlotUsed + n), i < used ? 1 : 0);
      // An unused slot's controller shows as none.
      Fill(static_cast<std::uint16_t>(kSlotDevice + n), i < used ? slot.device : core::kNoController);
      if (i < used) {
        char name[sizeof slot.name + 1] = {};
        std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof slot.name), slot.name);
        PauseMenu::SetText(static_cast<std::uint16_t>(kSlotName + n), name);
      }
      // The position shown, and the page's own position widget starting from it.
      Fill(static_cast<std::uint16_t>(kSlotPosition + n), PositionOf(slot.team_side));
      Fill(static_cast<std::uint16_t>(kSlotPositionFirst + n), PositionOf(slot.team_side));
    }
    return;
  }
  if (row->id >= kSlotPositionFirst && row->id < kSlotPositionFirst + kShownSlots) {
    if (!setup) return;
    const std::size_t slot = row->id - kSlotPositionFirst;
    // 0 team B, 2 team A, any other value neither.
    setup->controller_slots[slot].team_side =
        value == 0 ? core::kSideAway : value == 2 ? core::kSideHome : core::kSideNone;
    row->value = PositionOf(setup->controller_slots[slot].team_side);
    return;
  }
  if (row->id == kControllersDone) {
    for (game::Team* team : game::g_Teams)
      if (team) team->ResetStrategyChange();
    if (game::g_GameController) game::g_GameController->RefreshTeamControllers();
    PauseMenu::SetInt(kHeaderFlag, 1);
    ShowMainList();
  }
}

}  // namespace

std::uint32_t ZoomSlider(std::uint8_t zoom) { return static_cast<std::uint32_t>(0.5 + zoom * 10.0 / 255.0); }

int PauseHumanControllers(int team) {
  const core::GameSetup* setup = core::g_GameSetup;
  if (!setup || (team != 0 && team != 1)) return 0;
  int count = 0;
  for (const core::ControllerSlot& slot : setup->controller_slots)
    if (slot.team_side == team) ++count;
  return count;
}

void ResetPauseOptionPages() { g_camera = {}; }

void RegisterPauseOptionHandlers() {
  RegisterPauseHandler(PauseHandler::CameraPage, CameraPage);
  RegisterPauseHandler(PauseHandler::RulesPage, RulesPage);
  RegisterPauseHandler(PauseHandler::GraphicsPage, GraphicsPage);
  RegisterPauseHandler(PauseHandler::SoundPage, SoundPage);
  RegisterPauseHandler(PauseHandler::ControllerPage, ControllerPage);
}

}  // namespace frontend
