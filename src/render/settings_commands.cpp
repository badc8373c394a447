/*
 * Passes one settings value at a time to the part of the renderer that draws with it. Texture
 * detail goes to the shared renderer state and gamma to the driver, while the other values go to
 * the stadium, the player visuals or the puck. When the renderer has no such part the value is
 * dropped, not kept for later.
 */
#include "render/settings_commands.h"

#include <algorithm>
#include <cmath>

#include "opal3d/render_state.h"
#include "render/hockey_renderer.h"
#include "render/player_visuals.h"
#include "render/puck_model.h"
#include "render/renderer_state.h"
#include "render/stadium.h"

namespace render {

// Clamping first keeps the result within 0.5 to 1.5: level 5 gives 1.0, and level 12 counts as 10
// and gives 1.5.
float GammaForLevel(int32_t level) { return static_cast<float>(std::clamp(level, 0, 10)) * 0.1f + 0.5f; }

void SetDriverGamma(float value) {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!rc || !std::isfinite(value)) return;
  const float rgb[3] = {value, value, value};
  rc->EscapeWithPointer(kOddiEscGamma, rgb);
}

void ApplyTextureDetail(HockeyRenderer& /*renderer*/, int32_t level) { GetRendererState().SetTextureDetail(level); }

void ApplyStadiumDetail(HockeyRenderer& renderer, int32_t level) {
  if (StadiumModel* stadium = renderer.GetStadium()) stadium->SetDetail(level);
}

void ApplyIceTexture(HockeyRenderer& renderer, int32_t value) {
  if (StadiumModel* stadium = renderer.GetStadium()) stadium->SetIceTexture(value);
}

void ApplyShadowDetail(HockeyRenderer& renderer, int32_t level) {
  if (PlayerVisuals* visuals = renderer.GetPlayerVisuals()) visuals->SetShadowDetail(static_cast<uint32_t>(level));
}

void ApplyPlayerDetail(HockeyRenderer& renderer, int32_t level) {
  // The cast turns -1 into 4294967295, so a negative level arrives as a very high one.
  if (PlayerVisuals* visuals = renderer.GetPlayerVisuals()) visuals->SetPlayerDetail(static_cast<uint32_t>(level));
}

void ApplyPuckGlow(HockeyRenderer& renderer, int32_t value) {
  if (PuckModel* puck = renderer.GetPuck()) puck->SetGlow(value != 0);
}

void ApplyLumitrail(HockeyRenderer& renderer, int32_t value) {
  if (PuckModel* puck = renderer.GetPuck()) puck->SetTrail(value != 0);
}

void ApplyGamma(HockeyRenderer& renderer, int32_t level) {
  SetDriverGamma(GammaForLevel(level));
  renderer.RequestRepaint();
}

}  // namespace render
