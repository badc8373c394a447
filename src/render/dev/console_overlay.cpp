/*
 * Draws the console panel and passes key events to the toggle, the line editor or the key
 * bindings. HandleKey sets the flags that a later Draw reads through visible_ and PanelHeight. The
 * lines live in a buffer this class points to but does not own; without one, added lines are
 * dropped and nothing is drawn.
 */
#include "render/dev/console_overlay.h"

#include <algorithm>

#include "core/console_buffer.h"
#include "core/key_bindings.h"
#include "opal3d/material.h"
#include "opal3d/oddi.h"
#include "opal3d/render_state.h"

namespace render {

void ConsoleWindowBase::AddLine(const char* text) {
  if (buffer_) buffer_->AddLine(text);
}

ConsoleOverlay::ConsoleOverlay(core::ConsoleBufferBase* buffer) : ConsoleWindowBase(buffer) {}

ConsoleOverlay::~ConsoleOverlay() = default;

void ConsoleOverlay::SetVisible(int visible) { visible_ = visible; }

int ConsoleOverlay::HandleKey(uint32_t key, int down) {
  // Only the press flips the console; the release goes on like other keys. Hiding clears full
  // height, so it does not carry over to the next showing.
  if (down && key == toggle_key_) {
    SetVisible(visible_ ? 0 : 1);
    if (!visible_) full_height_ = 0;
    return 1;
  }
  if (visible_ && buffer_ && buffer_->HandleKey(key, down) == 1) return 1;
  core::KeyBindings::Dispatch(static_cast<int32_t>(key), down);
  return 1;
}

int32_t ConsoleOverlay::PanelHeight(int32_t screen_height) const {
  return full_height_ ? screen_height : std::min(height_, screen_height);
}

void ConsoleOverlay::Draw() {
  if (!visible_ || !buffer_) return;
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!rc) return;
  if (!material_) material_ = std::make_unique<opal3d::tMaterial>();
  const auto width = static_cast<int32_t>(opal3d::GetScreenWidth());
  const auto screen_height = static_cast<int32_t>(opal3d::GetScreenHeight());
  const int32_t h = PanelHeight(screen_height);
  // The panel ignores depth and wire-frame settings a developer may have typed.
  const uint32_t depth_test = rc->IsStateEnabled(kOddiStateZBuffer);
  const uint32_t fill = rc->GetFillMode();
  rc->EnableState(kOddiStateZBuffer, 0);
  rc->SetFillMode(0);

  const auto top = static_cast<float>(screen_height - h);
  const auto right = static_cast<float>(width), bottom = static_cast<float>(screen_height);
  const OddiTLVertex quad[4] = {{0.0f, top, 0.0f, 1.0f, kPanelColour, 0, 0.0f, 0.0f},
                                {right, top, 0.0f, 1.0f, kPanelColour, 0, 1.0f, 0.0f},
                                {right, bottom, 0.0f, 1.0f, kPanelColour, 0, 1.0f, 1.0f},
                                {0.0f, bottom, 0.0f, 1.0f, kPanelColour, 0, 0.0f, 1.0f}};
  if (OddiShader* shader = material_->GetShader()) rc->DrawTLPolygon(shader, quad, 4);

  const int32_t n = std::max(0, (h - 30) / kLineHeight);
  int32_t line = std::max(0, buffer_->LineCount() - n);
  int32_t y = screen_height - h + 5;
  for (int32_t i = 0; i < n; ++i, ++line, y += kLineHeight)
    opal3d::DrawDebugText(20, y, buffer_->GetLine(line), kTextColour);

  // No return may come between the save above and this restore, or later drawing would inherit the
  // panel's depth and fill settings.
  rc->EnableState(kOddiStateZBuffer, depth_test);
  rc->SetFillMode(fill);
}

}  // namespace render
