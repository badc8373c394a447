#include "frontend/fe_options.h"

#include <array>

#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_items.h"
#include "frontend/fe_shell.h"
#include "frontend/frontend_manager.h"
#include "gui/language_text.h"
#include "gui/screen_engine.h"
#include "gui/screen_variables.h"

namespace frontend {

namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::SetInt;

constexpr std::uint16_t kLevelItem = 26700, kSwitchItem = 26708, kOpenItem = 26716, kCancelItem = 26717;
constexpr std::uint16_t kLineItem = 26720;
constexpr int kMaxLevel = 10;
// The sound event that turns the menus' music on or off.
constexpr int kSoundMenuMusicOnOff = 182;
// Texts: "On" and "Off".
constexpr std::uint32_t kTextOn = 100094, kTextOff = 100095;

// A channel: its volume and switch in the set-up, and the volume of one level.
struct Channel {
  std::uint16_t core::GameSetup::*volume;
  std::uint8_t core::GameSetup::*on;
  std::uint16_t step;
};
// Announcer, menu effects, menu music, arena effects, arena music, crowd, commentary.
constexpr int kMenuMusic = 2;
constexpr Channel kChannels[kSoundChannels] = {
    {&core::GameSetup::announcer_volume, &core::GameSetup::announcer_on, core::kAnnouncerFactor},
    {&core::GameSetup::fe_fx_volume, &core::GameSetup::fe_fx_on, core::kFeFxFactor},
    {&core::GameSetup::fe_music_volume, &core::GameSetup::fe_music_on, core::kFeMusicFactor},
    {&core::GameSetup::arena_fx_volume, &core::GameSetup::arena_fx_on, core::kArenaFxFactor},
    {&core::GameSetup::arena_music_volume, &core::GameSetup::arena_music_on, core::kArenaMusicFactor},
    {&core::GameSetup::crowd_volume, &core::GameSetup::crowd_on, core::kCrowdFactor},
    {&core::GameSetup::color_com_volume, &core::GameSetup::color_com_on, core::kColorComFactor},
};

// The volumes as the screen found them, for Cancel.
std::array<std::uint16_t, kSoundChannels> g_saved{};
// Set while the screen writes its own items: the values are shown, not applied.
bool g_showing = false;

const char* Text(std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }

int LevelOf(const core::GameSetup& setup, int channel) {
  const Channel& c = kChannels[channel];
  const int level = (setup.*c.volume) / c.step;
  return level > kMaxLevel ? kMaxLevel : level;
}

// The channel's line: its level and its switch.
void Show(const core::GameSetup& setup, int channel) {
  const Channel& c = kChannels[channel];
  char line[48];
  core::FormatString(line, "%d   %s", LevelOf(setup, channel), Text(setup.*c.on ? kTextOn : kTextOff));
  gui::ScreenEngine::SetText(static_cast<std::uint16_t>(kLineItem + channel), line);
}

// Writes a channel's items without applying them.
void ShowItems(const core::GameSetup& setup, int channel) {
  g_showing = true;
  SetInt(static_cast<std::uint16_t>(kLevelItem + channel), static_cast<std::uint32_t>(LevelOf(setup, channel)));
  SetInt(static_cast<std::uint16_t>(kSwitchItem + channel), (setup.*kChannels[channel].on) ? 1 : 0);
  g_showing = false;
  Show(setup, channel);
}

void MenuMusicEvent(const core::GameSetup& setup) {
  if (g_FrontEndManager) g_FrontEndManager->shell().SoundEvent(kSoundMenuMusicOnOff, setup.fe_music_on);
}

// 26700-26706: a channel's level 0-10 (anything else puts the shown level back): the
// volume becomes level x step and the channel is on while it is above 0.
void SoundLevel(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  core::GameSetup* setup = core::g_GameSetup;
  const int channel = row->id - kLevelItem;
  if (g_showing || !setup || channel < 0 || channel >= kSoundChannels) return;
  if (value > kMaxLevel) {
    row->value = static_cast<std::uint32_t>(LevelOf(*setup, channel));
    return;
  }
  const Channel& c = kChannels[channel];
  setup->*c.volume = static_cast<std::uint16_t>(value * c.step);
  setup->*c.on = value != 0;
  ShowItems(*setup, channel);
  if (channel == kMenuMusic) MenuMusicEvent(*setup);
}

// 26708-26714: a channel's switch (0 off, anything else on).
void SoundSwitch(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  core::GameSetup* setup = core::g_GameSetup;
  const int channel = row->id - kSwitchItem;
  if (g_showing || !setup || channel < 0 || channel >= kSoundChannels) return;
  setup->*kChannels[channel].on = value != 0;
  row->value = value != 0;
  Show(*setup, channel);
  if (channel == kMenuMusic) MenuMusicEvent(*setup);
}

// 26716: the volumes are copied aside and every channel shown.
void SoundOpen(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  const core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return;
  for (int channel = 0; channel < kSoundChannels; ++channel) {
    g_saved[static_cast<std::size_t>(channel)] = setup->*kChannels[channel].volume;
    ShowItems(*setup, channel);
  }
}

// 26717: the volumes as they were when the screen opened. The switches stay as they are
// (one turned off by hand stays off).
void SoundCancel(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return;
  for (int channel = 0; channel < kSoundChannels; ++channel) {
    setup->*kChannels[channel].volume = g_saved[static_cast<std::size_t>(channel)];
    ShowItems(*setup, channel);
  }
}

// The rules. Each rule's item holds the value shown (the period length as 0-2 for 5, 10
// and 20 minutes); the set-up changes only when OK stores them.
constexpr std::uint16_t kModeItem = 26600, kPeriodItem = 26603, kRuleChangedItem = 26617, kRulesLoadItem = 26618,
                        kRulesApplyItem = 26619, kRuleLineItem = 26640;
constexpr int kModeCustom = 2;
constexpr std::uint8_t kPeriodMinutes[3] = {5, 10, 20};

// How a rule's value reads.
enum class RuleText { kOnOff, kMode, kDifficulty, kPeriod, kPenalties, kLineChange, kCoaching, kGoalie };
constexpr std::uint32_t kTextMode = 100520, kTextDifficulty = 100523, kTextMinutes = 100526, kTextByHand = 100528,
                        kTextComputer = 100529, kTextPlayer = 100530, kTextPenaltyLevel = 100531;

struct Rule {
  std::uint16_t item;
  std::uint8_t core::GameSetup::*setting;  // null for the mode and the period length
  int count;                               // the values the row steps through
  RuleText text;
};
// In the screen's order: the away side's coaching and goalie before the home side's.
constexpr Rule kRules[kRuleRows] = {
    {kModeItem, nullptr, 3, RuleText::kMode},
    {26601, &core::GameSetup::difficulty, 3, RuleText::kDifficulty},
    {kPeriodItem, nullptr, 3, RuleText::kPeriod},
    {26604, &core::GameSetup::offsides, 2, RuleText::kOnOff},
    {26605, &core::GameSetup::two_line_pass, 2, RuleText::kOnOff},
    {26606, &core::GameSetup::icing, 2, RuleText::kOnOff},
    {26607, &core::GameSetup::injuries, 2, RuleText::kOnOff},
    {26608, &core::GameSetup::penalties, 7, RuleText::kPenalties},
    {26609, &core::GameSetup::fighting, 2, RuleText::kOnOff},
    {26611, &core::GameSetup::penalty_shots, 2, RuleText::kOnOff},
    {26612, &core::GameSetup::line_change, 3, RuleText::kLineChange},
    {26613, &core::GameSetup::away_coaching, 2, RuleText::kCoaching},
    {26614, &core::GameSetup::home_coaching, 2, RuleText::kCoaching},
    {26616, &core::GameSetup::away_goalie, 2, RuleText::kGoalie},
    {26615, &core::GameSetup::home_goalie, 2, RuleText::kGoalie},
};

// The rules of the two presets (Simulation, Arcade) by item, after the mode's own; both
// then leave coaching and goalies to the computer.
constexpr std::uint16_t kPresetItems[10] = {26601, 26603, 26604, 26605, 26606, 26607, 26608, 26609, 26611, 26612};
constexpr std::uint32_t kPresetValues[2][10] = {{1, 1, 1, 1, 1, 1, 3, 1, 1, 2}, {1, 0, 0, 0, 0, 0, 2, 1, 1, 0}};
constexpr std::uint16_t kComputerItems[4] = {26613, 26614, 26615, 26616};

// Line changes: none, by hand, by the computer.
constexpr std::uint32_t kLineChangeText[3] = {kTextOff, kTextByHand, kTextComputer};

// A rule's value as the screen reads it; a value the rule does not know shows as a number.
void RuleValueText(const Rule& rule, std::uint32_t value, char (&out)[48]) {
  const auto in = [&](std::uint32_t n) { return value < n; };
  switch (rule.text) {
    case RuleText::kOnOff:
      if (in(2)) return void(core::FormatString(out, "%s", Text(value ? kTextOn : kTextOff)));
      break;
    case RuleText::kMode:
      if (in(3)) return void(core::FormatString(out, "%s", Text(kTextMode + value)));
      break;
    case RuleText::kDifficulty:
      if (in(3)) return void(core::FormatString(out, "%s", Text(kTextDifficulty + value)));
      break;
    case RuleText::kPeriod:
      if (in(3))
        return void(core::FormatString(out, core::RuntimeFormat{Text(kTextMinutes)}, int{kPeriodMinutes[value]}));
      break;
    case RuleText::kPenalties:
      if (value == 0) return void(core::FormatString(out, "%s", Text(kTextOff)));
      if (in(7))
        return void(core::FormatString(out, core::RuntimeFormat{Text(kTextPenaltyLevel)}, static_cast<int>(value)));
      break;
    case RuleText::kLineChange:
      if (in(3)) return void(core::FormatString(out, "%s", Text(kLineChangeText[value])));
      break;
    case RuleText::kCoaching:
      if (in(2)) return void(core::FormatString(out, "%s", Text(value ? kTextComputer : kTextByHand)));
      break;
    case RuleText::kGoalie:
      if (in(2)) return void(core::FormatString(out, "%s", Text(value ? kTextComputer : kTextPlayer)));
      break;
  }
  core::FormatString(out, "%u", value);
}

// Every rule's line from its item.
void ShowRules() {
  for (int row = 0; row < kRuleRows; ++row) {
    char line[48];
    RuleValueText(kRules[row], static_cast<std::uint32_t>(GetInt(kRules[row].item)), line);
    gui::ScreenEngine::SetText(static_cast<std::uint16_t>(kRuleLineItem + row), line);
  }
}

// 26600: modes 0 and 1 set the rules of their preset; 2 (custom) and any other value keep
// the rules shown.
void RulesPreset(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value < 2) {
    for (int i = 0; i < 10; ++i) SetInt(kPresetItems[i], kPresetValues[value][i]);
    for (const std::uint16_t item : kComputerItems) SetInt(item, 1);
  }
  ShowRules();
}

// 26617: a rule changed by hand makes the mode of play custom.
void RuleChanged(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) { SetInt(kModeItem, kModeCustom); }

// 26618: the stored rules into their items; a period length other than 5, 10 or 20
// leaves its item as it was. The mode goes last, so a preset mode shows its preset.
void RulesLoad(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  const core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return;
  for (const Rule& rule : kRules)
    if (rule.setting) SetInt(rule.item, setup->*rule.setting);
  for (std::uint32_t i = 0; i < 3; ++i)
    if (setup->period_length == kPeriodMinutes[i]) SetInt(kPeriodItem, i);
  SetInt(kModeItem, setup->mode_of_play);
}

// 26619: the rules as shown into the set-up; the period length item 0 is 5 minutes, 1 is
// 10 and anything else 20.
void RulesApply(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return;
  const auto byte = [](std::int32_t v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  for (const Rule& rule : kRules)
    if (rule.setting) setup->*rule.setting = byte(GetInt(rule.item));
  const std::int32_t period = GetInt(kPeriodItem);
  setup->period_length = kPeriodMinutes[period == 0 ? 0 : period == 1 ? 1 : 2];
  setup->mode_of_play = byte(GetInt(kModeItem));
}

// The display and graphics options. The items hold what the screen shows; the settings
// and the display set-up change only when OK applies them.
constexpr std::uint16_t kModeShownItem = 26813, kModeCountItem = 26814, kGfxLoadItem = 26825, kGfxApplyItem = 26826,
                        kDeviceItem = 26827, kDeviceCountItem = 26829, kDeviceNameItem = 26830,
                        kModeNameItem = 26831, kDepthCountItem = 26832, kDepthItem = 26833,
                        kDepthModeNameItem = 26834, kGfxAutoItem = 26835, kDisplayLineItem = 26840;
constexpr std::uint32_t kTextLevel = 100560, kTextDepth = 100564, kTextNone = 100566;

// How a graphics row's value reads.
enum class GfxText { kOnOff, kLevel, kShadow };
struct Graphic {
  std::uint16_t item;
  std::uint8_t core::GameSetup::*setting;
  int count;
  GfxText text;
};
// The screen's rows after the device, resolution and depth, in their order.
constexpr Graphic kGraphics[kGraphicRows] = {
    {26818, &core::GameSetup::stadium_detail, 3, GfxText::kLevel},
    {26820, &core::GameSetup::texture_detail, 3, GfxText::kLevel},
    {26812, &core::GameSetup::shadow_detail, 4, GfxText::kShadow},
    {26819, &core::GameSetup::player_detail, 2, GfxText::kLevel},
    {26807, &core::GameSetup::ice_texture, 2, GfxText::kOnOff},
    {26805, &core::GameSetup::player_labels, 2, GfxText::kOnOff},
    {26800, &core::GameSetup::puck_glow, 2, GfxText::kOnOff},
    {26823, &core::GameSetup::puck_lumitrail, 2, GfxText::kOnOff},
    {26821, &core::GameSetup::passing_arrows, 2, GfxText::kOnOff},
    {26822, &core::GameSetup::passing_target, 2, GfxText::kOnOff},
    {26824, &core::GameSetup::shot_radar, 2, GfxText::kOnOff},
    {26817, &core::GameSetup::air, 2, GfxText::kOnOff},
};
// What reaches the renderer on apply, in the order it is sent: each item with its
// graphic (the rest are only stored).
struct Sent {
  std::uint16_t item;
  FeGraphic graphic;
};
constexpr Sent kSentGraphics[] = {
    {26818, FeGraphic::kStadium}, {26805, FeGraphic::kPlayerLabels}, {26820, FeGraphic::kTexture},
    {26812, FeGraphic::kShadow},  {26819, FeGraphic::kPlayer},       {26807, FeGraphic::kIce},
    {26800, FeGraphic::kPuckGlow}, {26823, FeGraphic::kPuckTrail},
};

// The display set-up as the shell reported it when the screen loaded (its depth list is
// the one last applied, kept from one visit to the next), and the device and depth list
// shown.
FeDisplays g_displays;
int g_shown_device = -1, g_shown_list = 0;
bool g_display_showing = false;

FeShell* Shell() { return g_FrontEndManager ? &g_FrontEndManager->shell() : nullptr; }

const FeDisplayDevice* DeviceAt(int d) {
  return d >= 0 && d < static_cast<int>(g_displays.devices.size()) ? &g_displays.devices[static_cast<std::size_t>(d)]
                                                                  : nullptr;
}
const std::vector<FeDisplayMode>* ListOf(const FeDisplayDevice* device, int list) {
  return device && list >= 0 && list < device->list_count ? &device->lists[list] : nullptr;
}
const FeDisplayMode* ModeAt(const FeDisplayDevice* device, int list, int position) {
  const std::vector<FeDisplayMode>* modes = ListOf(device, list);
  return modes && position >= 0 && position < static_cast<int>(modes->size())
             ? &(*modes)[static_cast<std::size_t>(position)]
             : nullptr;
}
// The first depth list of a device holding a mode, or -1: a device without one cannot
// be chosen.
int FirstUsableList(const FeDisplayDevice* device) {
  for (int list = 0; device && list < device->list_count; ++list)
    if (!device->lists[list].empty()) return list;
  return -1;
}

// The mode of `modes` the screen moves to from `previous`: the same size when the list
// has it, else the last 640 x 480 met, else `position` as it was (the first mode when
// the list is shorter).
int KeepResolution(const std::vector<FeDisplayMode>& modes, const FeDisplayMode* previous, int position) {
  if (position < 0 || position >= static_cast<int>(modes.size())) position = 0;
  if (!previous) return position;
  const FeDisplayMode& here = modes[static_cast<std::size_t>(position)];
  if (here.width == previous->width || here.height == previous->height) return position;
  int vga = -1;
  for (int i = 0; i < static_cast<int>(modes.size()); ++i) {
    const FeDisplayMode& m = modes[static_cast<std::size_t>(i)];
    if (m.width == previous->width && m.height == previous->height) return i;
    if (m.width == 640 && m.height == 480) vga = i;
  }
  return vga >= 0 ? vga : position;
}

void SetDisplayText(std::uint16_t item, const std::string& text) { gui::ScreenEngine::SetText(item, text.c_str()); }

// The value lines of every row from the items.
void ShowDisplayLines() {
  char line[64];
  const FeDisplayDevice* device = DeviceAt(GetInt(kDeviceItem));
  core::FormatString(line, "%s", device ? device->name.c_str() : Text(kTextNone));
  gui::ScreenEngine::SetText(kDisplayLineItem, line);
  const FeDisplayMode* mode = ModeAt(device, GetInt(kDepthItem), GetInt(kModeShownItem));
  core::FormatString(line, "%s", mode ? mode->text.c_str() : Text(kTextNone));
  gui::ScreenEngine::SetText(kDisplayLineItem + 1, line);
  if (mode)
    core::FormatString(line, core::RuntimeFormat{Text(kTextDepth)}, static_cast<int>(mode->bpp));
  else
    core::FormatString(line, "%s", Text(kTextNone));
  gui::ScreenEngine::SetText(kDisplayLineItem + 2, line);
  for (int row = 0; row < kGraphicRows; ++row) {
    const Graphic& g = kGraphics[row];
    const std::int32_t value = GetInt(g.item);
    if (value < 0 || value >= g.count)
      core::FormatString(line, "%d", value);
    else if (g.text == GfxText::kOnOff)
      core::FormatString(line, "%s", Text(value ? kTextOn : kTextOff));
    else if (g.text == GfxText::kShadow)
      core::FormatString(line, "%s", Text(value == 0 ? kTextOff : kTextLevel + static_cast<std::uint32_t>(value - 1)));
    else
      core::FormatString(line, "%s", Text(kTextLevel + static_cast<std::uint32_t>(value * 2 / (g.count - 1))));
    gui::ScreenEngine::SetText(static_cast<std::uint16_t>(kDisplayLineItem + kDisplayFirstGraphicRow + row), line);
  }
}

// Writes a display item without running its handler.
void ShowDisplayItem(std::uint16_t item, std::int32_t value) {
  g_display_showing = true;
  SetInt(item, static_cast<std::uint32_t>(value));
  g_display_showing = false;
}

// Shows mode `position` of list `list` of the device shown.
void ShowMode(int list, int position) {
  const FeDisplayDevice* device = DeviceAt(g_shown_device);
  const std::vector<FeDisplayMode>* modes = ListOf(device, list);
  g_shown_list = list;
  ShowDisplayItem(kDepthItem, list);
  ShowDisplayItem(kModeCountItem, modes ? static_cast<std::int32_t>(modes->size()) : 0);
  ShowDisplayItem(kModeShownItem, position);
  const FeDisplayMode* mode = ModeAt(device, list, position);
  SetDisplayText(kModeNameItem, mode ? mode->text : std::string());
  SetDisplayText(kDepthModeNameItem, mode ? mode->text : std::string());
  ShowDisplayLines();
}

// 26825: the display set-up and the stored graphics settings into the items.
void GraphicsLoad(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  FeShell* shell = Shell();
  const core::GameSetup* setup = core::g_GameSetup;
  g_displays = shell ? shell->Displays() : FeDisplays{};
  if (setup)
    for (const Graphic& g : kGraphics) ShowDisplayItem(g.item, setup->*g.setting);
  g_shown_device = g_displays.device;
  const FeDisplayDevice* device = DeviceAt(g_shown_device);
  ShowDisplayItem(kDeviceCountItem, static_cast<std::int32_t>(g_displays.devices.size()));
  ShowDisplayItem(kDeviceItem, g_shown_device);
  SetDisplayText(kDeviceNameItem, device ? device->name : std::string());
  ShowDisplayItem(kDepthCountItem, device ? device->list_count : 0);
  // The list last applied when it still has modes, else the device's first with any.
  int list = g_displays.list;
  if (!ListOf(device, list) || ListOf(device, list)->empty()) list = FirstUsableList(device);
  ShowMode(list < 0 ? 0 : list, list == g_displays.list ? g_displays.mode : 0);
}

// 26827, a device chosen: its name and depth lists; the colour depth and the resolution
// shown before are kept where the device has them. A device without a mode is refused.
void DisplayDeviceChosen(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  if (g_display_showing) return;
  const int d = static_cast<int>(value);
  const FeDisplayDevice* device = value < g_displays.devices.size() ? DeviceAt(d) : nullptr;
  if (!device || FirstUsableList(device) < 0) {
    row->value = static_cast<std::uint32_t>(g_shown_device);
    return;
  }
  const FeDisplayMode* previous = ModeAt(DeviceAt(g_shown_device), g_shown_list, GetInt(kModeShownItem));
  int position = GetInt(kModeShownItem);
  int list = g_shown_list;
  // The same depth: when the mode at this place of the list differs in depth (or the
  // list is empty), the first list whose first mode has the previous depth.
  const FeDisplayMode* here = ModeAt(device, list, position < 0 ? 0 : position);
  if (!here) here = ModeAt(device, list, 0);
  if (previous && (!here || here->bpp != previous->bpp))
    for (int l = 0; l < device->list_count; ++l)
      if (const FeDisplayMode* first = ModeAt(device, l, 0); first && first->bpp == previous->bpp) {
        list = l;
        break;
      }
  if (!ListOf(device, list) || ListOf(device, list)->empty()) list = FirstUsableList(device);
  position = KeepResolution(*ListOf(device, list), previous, position);
  g_shown_device = d;
  SetDisplayText(kDeviceNameItem, device->name);
  ShowDisplayItem(kDepthCountItem, device->list_count);
  ShowMode(list, position);
}

// 26833, a depth list chosen: the resolution shown is kept where the list has it. A
// list the device lacks, or an empty one, is refused.
void DisplayDepthChosen(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  if (g_display_showing) return;
  const FeDisplayDevice* device = DeviceAt(g_shown_device);
  const std::vector<FeDisplayMode>* modes = value < 2 ? ListOf(device, static_cast<int>(value)) : nullptr;
  if (!modes || modes->empty()) {
    row->value = static_cast<std::uint32_t>(g_shown_list);
    return;
  }
  const FeDisplayMode* previous = ModeAt(device, g_shown_list, GetInt(kModeShownItem));
  ShowMode(static_cast<int>(value), KeepResolution(*modes, previous, GetInt(kModeShownItem)));
}

// 26813, a mode chosen: its name; a place beyond the list is refused.
void DisplayModeChosen(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  if (g_display_showing) return;
  const FeDisplayMode* mode = value < 0x10000 ? ModeAt(DeviceAt(g_shown_device), g_shown_list, static_cast<int>(value))
                                              : nullptr;
  if (!mode) {
    row->value = 0;
    const FeDisplayMode* first = ModeAt(DeviceAt(g_shown_device), g_shown_list, 0);
    SetDisplayText(kModeNameItem, first ? first->text : std::string());
    ShowDisplayLines();
    return;
  }
  SetDisplayText(kModeNameItem, mode->text);
  ShowDisplayLines();
}

// 26826: the graphics settings as shown are stored; a device other than the one in use
// is chosen (the display is re-created as the screen is left), and the mode shown is
// the one the next match starts in; then the renderer is told, one command a setting.
void GraphicsApply(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  core::GameSetup* setup = core::g_GameSetup;
  FeShell* shell = Shell();
  if (!setup || !shell) return;
  const auto byte = [](std::int32_t v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  for (const Graphic& g : kGraphics) setup->*g.setting = byte(GetInt(g.item));
  const int device = GetInt(kDeviceItem);
  const FeDisplayDevice* shown = DeviceAt(device);
  if (shown && FirstUsableList(shown) >= 0) {
    if (device != g_displays.device) shell->SelectDisplayDevice(device);
    const int list = GetInt(kDepthItem), position = GetInt(kModeShownItem);
    if (ModeAt(shown, list, position)) {
      shell->SelectDisplayMode(position, list);
    }
    g_displays.device = device;
    g_displays.list = list;
    g_displays.mode = position;
  }
  for (const Sent& sent : kSentGraphics) shell->ApplyGraphic(sent.graphic, byte(GetInt(sent.item)));
}

// 26835: the five detail settings automatic detail would choose for the device shown,
// into their items only: nothing is stored or sent before OK.
void GraphicsAuto(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  FeShell* shell = Shell();
  if (!shell) return;
  const FeDetailChoice c = shell->ChooseDetail(GetInt(kDeviceItem));
  ShowDisplayItem(26807, c.ice);
  ShowDisplayItem(26818, c.stadium);
  ShowDisplayItem(26819, c.player);
  ShowDisplayItem(26820, c.texture);
  ShowDisplayItem(26812, c.shadow);
  ShowDisplayLines();
}
}  // namespace

void RegisterOptionHandlers() {
  // A new front end starts from the display set-up as the shell has it.
  g_displays = {};
  g_shown_device = -1;
  g_shown_list = 0;
  RegisterFeHandler(FeHandler::RulesPreset, RulesPreset);
  RegisterFeHandler(FeHandler::RuleChanged, RuleChanged);
  RegisterFeHandler(FeHandler::RulesLoad, RulesLoad);
  RegisterFeHandler(FeHandler::RulesApply, RulesApply);
  RegisterFeHandler(FeHandler::SoundLevel, SoundLevel);
  RegisterFeHandler(FeHandler::SoundSwitch, SoundSwitch);
  RegisterFeHandler(FeHandler::SoundOpen, SoundOpen);
  RegisterFeHandler(FeHandler::SoundCancel, SoundCancel);
  RegisterFeHandler(FeHandler::GraphicsLoad, GraphicsLoad);
  RegisterFeHandler(FeHandler::GraphicsApply, GraphicsApply);
  RegisterFeHandler(FeHandler::GraphicsAuto, GraphicsAuto);
  RegisterFeHandler(FeHandler::DisplayDeviceChosen, DisplayDeviceChosen);
  RegisterFeHandler(FeHandler::DisplayDepthChosen, DisplayDepthChosen);
  RegisterFeHandler(FeHandler::DisplayModeChosen, DisplayModeChosen);
}

void EnterSound(FrontEndManager&) { SetInt(kOpenItem, 1); }

void SoundRowGo(int row) {
  if (row >= 0 && row < kSoundChannels) {
    const auto item = static_cast<std::uint16_t>(kSwitchItem + row);
    SetInt(item, GetInt(item) ? 0 : 1);
  } else if (row == kSoundCancelRow) {
    SetInt(kCancelItem, 1);
    SetInt(kItemBack, 1);
  }
}

void SoundRowStep(int row, int delta) {
  if (row < 0 || row >= kSoundChannels) return;
  const auto item = static_cast<std::uint16_t>(kLevelItem + row);
  const std::int32_t level = GetInt(item) + delta;
  if (level >= 0 && level <= kMaxLevel) SetInt(item, static_cast<std::uint32_t>(level));
}

void EnterRules(FrontEndManager&) { SetInt(kRulesLoadItem, 1); }

void EnterDisplay(FrontEndManager&) { SetInt(kGfxLoadItem, 1); }

void DisplayRowGo(int row) {
  if (row >= 0 && row < kDisplayAutoRow) {
    DisplayRowStep(row, 1);
  } else if (row == kDisplayAutoRow) {
    SetInt(kGfxAutoItem, 1);
  } else if (row == kDisplayOkRow || row == kDisplayCancelRow) {
    if (row == kDisplayOkRow) SetInt(kGfxApplyItem, 1);
    SetInt(kItemBack, 1);
  }
}

void DisplayRowStep(int row, int delta) {
  // The device, mode and depth rows step to the next value their handler accepts (a
  // device without modes, an empty depth list are passed over).
  const auto step_choice = [delta](std::uint16_t item, int count) {
    if (count <= 0) return;
    const std::int32_t from = GetInt(item);
    for (int n = 1; n < count; ++n) {
      const std::int32_t to = ((from + delta * n) % count + count) % count;
      SetInt(item, static_cast<std::uint32_t>(to));
      if (GetInt(item) == to) return;
    }
  };
  if (row == kDisplayDeviceRow) {
    step_choice(kDeviceItem, GetInt(kDeviceCountItem));
  } else if (row == kDisplayModeRow) {
    step_choice(kModeShownItem, GetInt(kModeCountItem));
  } else if (row == kDisplayDepthRow) {
    step_choice(kDepthItem, GetInt(kDepthCountItem));
  } else if (row >= kDisplayFirstGraphicRow && row < kDisplayFirstGraphicRow + kGraphicRows) {
    const Graphic& g = kGraphics[row - kDisplayFirstGraphicRow];
    const std::int32_t value = GetInt(g.item);
    const std::int32_t from = value >= 0 && value < g.count ? value : 0;
    SetInt(g.item, static_cast<std::uint32_t>((from + delta + g.count) % g.count));
    ShowDisplayLines();
  }
}

void RulesRowGo(int row) {
  if (row >= 0 && row < kRuleRows) {
    RulesRowStep(row, 1);
  } else if (row == kRulesOkRow || row == kRulesCancelRow) {
    if (row == kRulesOkRow) SetInt(kRulesApplyItem, 1);
    SetInt(kItemBack, 1);
  }
}

void RulesRowStep(int row, int delta) {
  if (row < 0 || row >= kRuleRows) return;
  const Rule& rule = kRules[row];
  const std::int32_t value = GetInt(rule.item);
  const std::int32_t from = value >= 0 && value < rule.count ? value : 0;
  SetInt(rule.item, static_cast<std::uint32_t>((from + delta + rule.count) % rule.count));
  // The mode's own write sets its preset; any other rule makes the mode custom.
  if (rule.item != kModeItem) SetInt(kRuleChangedItem, 1);
}

}  // namespace frontend
