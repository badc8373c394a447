#include "frontend/fe_sides.h"

#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_items.h"
#include "frontend/fe_league.h"
#include "frontend/fe_selection.h"
#include "gui/language_text.h"
#include "gui/screen_engine.h"
#include "input/controller.h"

namespace frontend {

namespace {

constexpr int kShownSlots = 6;
constexpr std::uint16_t kSideItem = 25014, kUsedItem = 25023, kDeviceItem = 25029;
constexpr std::uint16_t kSlotName = 31163, kSlotSide = 31169, kSlotStep = 31182;
constexpr std::uint16_t kSidesAway = 26313, kSidesHome = 26314;
// Texts: "Keyboard" and "Gamepad" (numbered after them), and the three sides.
constexpr std::uint32_t kTextKeyboard = 100040, kTextGamepad = 100041;
constexpr std::uint32_t kTextSideAway = 100042, kTextSideNone = 100043, kTextSideHome = 100044;

const char* Text(std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

// The selector value that shows a side byte: 0 away, 2 home, 1 none.
std::uint32_t SelectorOf(std::uint8_t side) { return side == core::kSideAway ? 0 : side == core::kSideHome ? 2 : 1; }

bool JoystickPresent(std::uint32_t number) {
  const input::Controller* c = input::GetController(static_cast<std::int32_t>(number));
  return c && c->active;
}

// 25014-25019: 0 puts the slot on the away side, 2 on the home side, anything else on
// no side (1 is stored back).
void SlotSide(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  const int slot = row->id - kSideItem;
  core::GameSetup* setup = core::g_GameSetup;
  if (slot < 0 || slot >= kShownSlots || !setup) return;
  std::uint8_t& side = setup->controller_slots[static_cast<std::size_t>(slot)].team_side;
  if (value == 0) {
    side = core::kSideAway;
  } else if (value == 2) {
    side = core::kSideHome;
  } else {
    side = core::kSideNone;
    row->value = 1;
  }
  PublishSlotSide(slot);
}

void SlotSetup(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  SetUpControllerSlots(static_cast<std::uint16_t>(gui::ScreenEngine::GetInt(kItemScreen)));
}

// 31182-31187: the step a slot's own controller asks for, 1 towards home, 2 towards
// away.
void SlotStep(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  if (value == 1 || value == 2) StepSlotSide(row->id - kSlotStep, value == 1 ? 1 : -1);
}

// 26315: both teams' place names, and every slot off its side.
void SidesReset(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return;
  PublishSideTeamNames();
  for (core::ControllerSlot& slot : setup->controller_slots) slot.team_side = core::kSideNone;
  for (int s = 0; s < kShownSlots; ++s) gui::ScreenEngine::SetInt(static_cast<std::uint16_t>(kSideItem + s), 1);
}

}  // namespace

void PublishSideTeamNames() {
  const core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return;
  FeLeague& league = GetFeLeague();
  gui::ScreenEngine::SetText(kSidesAway, FeUpper(league.TeamPlaceName(setup->away_team)).c_str());
  gui::ScreenEngine::SetText(kSidesHome, FeUpper(league.TeamPlaceName(setup->home_team)).c_str());
}

void StepSlotSide(int slot, int delta) {
  if (slot < 0 || slot >= kShownSlots || gui::ScreenEngine::GetInt(static_cast<std::uint16_t>(kUsedItem + slot)) == 0)
    return;
  const auto item = static_cast<std::uint16_t>(kSideItem + slot);
  std::int32_t value = gui::ScreenEngine::GetInt(item) + delta;
  value = value < 0 ? 0 : value > 2 ? 2 : value;
  gui::ScreenEngine::SetInt(item, static_cast<std::uint32_t>(value));
}

void PublishSlotSide(int slot) {
  const core::GameSetup* setup = core::g_GameSetup;
  if (!setup || slot < 0 || slot >= kShownSlots) return;
  const core::ControllerSlot& s = setup->controller_slots[static_cast<std::size_t>(slot)];
  const char* text = "";
  if (s.device != core::kNoController) {
    const std::uint32_t selector = SelectorOf(s.team_side);
    text = Text(selector == 0 ? kTextSideAway : selector == 2 ? kTextSideHome : kTextSideNone);
  }
  gui::ScreenEngine::SetText(static_cast<std::uint16_t>(kSlotSide + slot), text);
}

void SetUpControllerSlots(std::uint16_t screen) {
  core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return;
  std::size_t n = 0;
  for (std::uint32_t number = input::kFirstJoystickNumber; number < input::kFirstRemoteNumber; ++number)
    if (JoystickPresent(number)) setup->controller_slots[n++].device = number;
  for (std::uint32_t player = 0; player < 2 && n < kShownSlots; ++player) setup->controller_slots[n++].device = player;
  if (screen == 7 || screen == 15) {
    for (std::size_t s = n; s < core::kControllerSlotCount; ++s) {
      setup->controller_slots[s].device = core::kNoController;
      setup->controller_slots[s].team_side = core::kSideNone;
    }
  }
  for (int s = 0; s < kShownSlots; ++s) {
    const core::ControllerSlot& slot = setup->controller_slots[static_cast<std::size_t>(s)];
    const bool used = slot.device != core::kNoController;
    gui::ScreenEngine::SetInt(static_cast<std::uint16_t>(kUsedItem + s), used ? 1 : 0);
    char name[32] = "";
    if (used) {
      gui::ScreenEngine::SetInt(static_cast<std::uint16_t>(kDeviceItem + s), slot.device);
      if (slot.device < input::kFirstJoystickNumber)
        core::FormatString(name, "%s %d", Text(kTextKeyboard), static_cast<int>(slot.device) + 1);
      else
        core::FormatString(name, "%s %d", Text(kTextGamepad),
                           static_cast<int>(slot.device - input::kFirstJoystickNumber) + 1);
    }
    gui::ScreenEngine::SetText(static_cast<std::uint16_t>(kSlotName + s), name);
    gui::ScreenEngine::SetInt(static_cast<std::uint16_t>(kSideItem + s), used ? SelectorOf(slot.team_side) : 1);
  }
}

void RegisterSideHandlers() {
  RegisterFeHandler(FeHandler::SlotSide, SlotSide);
  RegisterFeHandler(FeHandler::SlotSetup, SlotSetup);
  RegisterFeHandler(FeHandler::SidesReset, SidesReset);
  RegisterFeHandler(FeHandler::SlotStep, SlotStep);
}

}  // namespace frontend
