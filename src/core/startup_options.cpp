#include "core/startup_options.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/object_scripter.h"

namespace core {

namespace {

std::array<StartupOption, kStartupOptionRows> g_options{};
// Set for the first character of every defined row's name: most words that name no
// option are turned away by it before any name is compared.
std::array<bool, 256> g_name_starts{};
tObjectScripter* g_scripter = nullptr;

struct ValueName {
  const char* name;
  std::int32_t value;
};

// Defined in this order as int variables of the scripter.
constexpr ValueName kValueNames[] = {
    // truth
    {"YES", 1}, {"NO", 0}, {"ON", 1}, {"OFF", 0}, {"TRUE", 1}, {"FALSE", 0},
    // game modes
    {"RIVAL", 0}, {"EXHIB", 1}, {"SEASON", 2}, {"PLAYOFF", 3}, {"ALLSTAR", 4}, {"WORLD", 5}, {"HEAD", 6},
    // camera styles
    {"CLASSIC", 0}, {"KIV1", 1}, {"KIV2", 2}, {"TV", 3}, {"SKY", 4}, {"DIAGONAL", 5}, {"SIDESCROLLER", 6},
    {"PRESS_BOX", 7}, {"CHASE", 8}, {"GOALIEMASK", 9},
    // network roles
    {"NONE", 0}, {"SERVER", 1}, {"CLIENT", 2},
    // protocols
    {"IPX", 0}, {"TCP/IP", 1}, {"MODEM", 2}, {"SERIAL", 3},
};

struct OptionDefault {
  int row;
  const char* name;
  std::int32_t value;
};

constexpr OptionDefault kOptionDefaults[] = {
    {kOptFrontEnd, "FRONTEND", 1},       {kOptIntroMovie, "INTROMOVIE", 1},
    {kOptCccc, "CCCC", 1},               {kOptStory, "STORY", 0},
    {kOptAutoSeason, "AUTOSEASON", 0},   {kOptNetType, "NETTYPE", 0},
    {kOptProtocol, "PROTOCOL", 1},       {kOptLocalPlayers, "LPLAYERS", 0},
    {kOptRemotePlayers, "RPLAYERS", 0},  {kOptTicker, "TICKER", 0},
    {kOptShowDialog, "SHOW_DIALOG", 0},  {kOptOverlays, "OVERLAYS", 1},
    {kOptNoLogic, "NOLOGIC", 0},         {kOptShootingGallery, "SHOOTING_GALLERY", 0},
    {kOptPlayerAnimTest, "PLAYER_ANIMTEST", 0},
};

}  // namespace

void RegisterStartupOptions(tObjectScripter& scripter) {
  g_scripter = &scripter;
  g_options.fill(StartupOption{});
  g_name_starts.fill(false);
  for (const ValueName& v : kValueNames) scripter.SetInt(v.name, v.value);
  for (const OptionDefault& o : kOptionDefaults) {
    RegisterStartupOption(o.row, o.name, o.value);
    // Row 4 has no name and so no variable: nothing can change it.
    if (o.row == kOptAutoSeason) g_options[kOptReplayClip].value = 1;
  }
}

void RegisterStartupOption(int row, std::string_view name, std::int32_t value) {
  if (row < 0 || row >= kStartupOptionRows) return;
  StartupOption& option = g_options[static_cast<std::size_t>(row)];
  option.defined = 1;
  std::size_t n = std::min<std::size_t>(name.size(), kStartupOptionNameMax);
  if (n) std::memcpy(option.name, name.data(), n);
  option.name[n] = '\0';
  option.value = value;
  g_name_starts[static_cast<unsigned char>(option.name[0])] = true;
  if (g_scripter) g_scripter->RegisterVariable("int", option.name, &option.value);
}

std::int32_t GetStartupOption(int /*group*/, std::uint16_t row) {
  return row < kStartupOptionRows ? g_options[row].value : 0;
}

void SetStartupOption(int /*group*/, std::uint16_t row, std::int32_t value) {
  if (row < kStartupOptionRows) g_options[row].value = value;
}

const StartupOption* FindStartupOption(std::uint16_t row) {
  return row < kStartupOptionRows ? &g_options[row] : nullptr;
}

bool IsStartupOptionName(std::string_view name) {
  if (name.empty()) return false;
  // The first character rules out most words and rows before the names are compared.
  const char first = name[0];
  if (!g_name_starts[static_cast<unsigned char>(first)]) return false;
  return std::any_of(g_options.begin(), g_options.end(), [name, first](const StartupOption& o) {
    return o.defined && o.name[0] == first && name == o.name;
  });
}

tObjectScripter* StartupScripter() { return g_scripter; }

void SetStartupScripter(tObjectScripter* scripter) { g_scripter = scripter; }

}  // namespace core
