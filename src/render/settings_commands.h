#pragma once
// The render commands the Graphics settings send: texture, stadium, shadow and player
// detail, the ice texture, the puck's glow and light trail, and the display's gamma.
// Each carries one value; its Apply changes the renderer's part that draws with it, on
// the window thread, where every driver call stays. A renderer without that part (the
// stand-in that draws no scene) ignores the value.
#include <cstdint>

#include "render/scene_command.h"

namespace render {

// The driver's gamma for a settings level: level * 0.1 + 0.5 on red, green and blue,
// the level held to 0..10.
float GammaForLevel(int32_t level);
// Sends the gamma escape (the same value on red, green and blue) to the running driver;
// nothing without a driver or for a value that is not finite.
void SetDriverGamma(float value);

// What each setting does to the renderer (window thread).
// Texture detail 0 to 2 (other levels are clamped); read at the next scene load.
void ApplyTextureDetail(HockeyRenderer& renderer, int32_t level);
void ApplyStadiumDetail(HockeyRenderer& renderer, int32_t level);
// 1: the textured ice; any other value: the flat ice.
void ApplyIceTexture(HockeyRenderer& renderer, int32_t value);
// The players' shadow detail; 3 gives full shadows.
void ApplyShadowDetail(HockeyRenderer& renderer, int32_t level);
// The players' level of detail (0 to 3; other values draw as 3).
void ApplyPlayerDetail(HockeyRenderer& renderer, int32_t level);
// Non-zero: the puck glows on the ice.
void ApplyPuckGlow(HockeyRenderer& renderer, int32_t value);
// Non-zero: a shot puck draws its light trail.
void ApplyLumitrail(HockeyRenderer& renderer, int32_t value);
// The settings' gamma level (0 to 10) on the running driver.
void ApplyGamma(HockeyRenderer& renderer, int32_t level);

// A command that carries one settings value to its effect.
template <void (*Effect)(HockeyRenderer&, int32_t)>
class SettingsCommand : public SceneCommand {
 public:
  explicit SettingsCommand(int32_t value) : value_(value) {}
  void Apply(HockeyRenderer* renderer) override {
    if (renderer) Effect(*renderer, value_);
  }
  int32_t value() const { return value_; }

 private:
  int32_t value_;
};

class SetTextureDetailCommand final : public SettingsCommand<&ApplyTextureDetail> {
  using SettingsCommand::SettingsCommand;
};
class SetStadiumDetailCommand final : public SettingsCommand<&ApplyStadiumDetail> {
  using SettingsCommand::SettingsCommand;
};
class SetIceTextureCommand final : public SettingsCommand<&ApplyIceTexture> {
  using SettingsCommand::SettingsCommand;
};
class SetShadowDetailCommand final : public SettingsCommand<&ApplyShadowDetail> {
  using SettingsCommand::SettingsCommand;
};
class SetPlayerDetailCommand final : public SettingsCommand<&ApplyPlayerDetail> {
  using SettingsCommand::SettingsCommand;
};
class SetPuckGlowCommand final : public SettingsCommand<&ApplyPuckGlow> {
  using SettingsCommand::SettingsCommand;
};
class SetLumitrailCommand final : public SettingsCommand<&ApplyLumitrail> {
  using SettingsCommand::SettingsCommand;
};
class SetGammaCommand final : public SettingsCommand<&ApplyGamma> {
  using SettingsCommand::SettingsCommand;
};

}  // namespace render
