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

}  // namespace

void RegisterOptionHandlers() {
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

}  // namespace frontend
