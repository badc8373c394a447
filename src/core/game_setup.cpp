#include "core/game_setup.h"

#include "core/startup_options.h"

namespace core {

GameSetup* g_GameSetup = nullptr;

GameSetup::GameSetup() {
  ticker = static_cast<std::uint8_t>(GetStartupOption(1, kOptTicker));
  intro_flag = static_cast<std::uint8_t>(GetStartupOption(1, kOptIntroMovie));
}

namespace {

// The block's fields in their wire order.
constexpr std::uint8_t GameSetup::*kRulesFields[kRulesBlockSize] = {
    &GameSetup::mode_of_play,  &GameSetup::difficulty,    &GameSetup::rules_spare1,
    &GameSetup::period_length, &GameSetup::offsides,      &GameSetup::two_line_pass,
    &GameSetup::icing,         &GameSetup::injuries,      &GameSetup::penalties,
    &GameSetup::fighting,      &GameSetup::rules_spare2,  &GameSetup::penalty_shots,
    &GameSetup::line_change,   &GameSetup::home_coaching, &GameSetup::away_coaching,
    &GameSetup::home_goalie,   &GameSetup::away_goalie,
};

}  // namespace

void PackRulesBlock(const GameSetup& setup, std::span<std::uint8_t, kRulesBlockSize> out) {
  for (std::size_t i = 0; i < kRulesBlockSize; ++i) out[i] = setup.*kRulesFields[i];
}

void UnpackRulesBlock(std::span<const std::uint8_t, kRulesBlockSize> in, GameSetup& setup) {
  for (std::size_t i = 0; i < kRulesBlockSize; ++i) setup.*kRulesFields[i] = in[i];
}

}  // namespace core
