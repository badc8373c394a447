#pragma once
// Sound events named by compiled screens. A screen file is data, so its sound
// nodes reach only the events the front end and the pause menu send: the music
// and volume events, menu and pause-menu effects. Set loads, unloads and match
// events never come from a screen.
#include <cstdint>

namespace sound {

constexpr bool ScreenMayPlay(std::uint32_t event) {
  return (event >= 56 && event <= 61) || event == 83 || event == 84 || event == 87 || event == 182 ||
         (event >= 186 && event <= 188);
}

// The screen engine's sound hook: dispatches an allowed event with its scalar parameter.
void PlayScreenSound(std::uint32_t event, std::uint32_t param);

}  // namespace sound
