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
}  // namespace

void RegisterOptionHandlers() {
  RegisterFeHandler(FeHandler::RulesPreset, RulesPreset);
  RegisterFeHandler(FeHandler::RuleChanged, RuleChanged);
  RegisterFeHandler(FeHandler::RulesLoad, RulesLoad);
  RegisterFeHandler(FeHandler::RulesApply, RulesApply);
  RegisterFeHandler(FeHandler::SoundLevel, SoundLevel);
  RegisterFeHandler(FeHandler::SoundSwitch, SoundSwitch);
  RegisterFeHandler(FeHandler::SoundOpen, SoundOpen);
  RegisterFeHandler(FeHandler::SoundCancel, SoundCancel);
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
