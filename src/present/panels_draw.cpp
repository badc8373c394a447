/*
 * Draws overlay quads and texts on a shared canvas and keeps a small list of clip rectangles for
 * them. EmitQuad records a queued quad's placement and then draws it; FlushQueue later applies the
 * clips, and ResetQueue must run before the next frame's quads because flushing does not empty the
 * list. The state is static, so its users share one canvas and one queue.
 */
#include "present/panels_draw.h"

#include <algorithm>

#include "core/format.h"
#include "opal3d/names.h"
#include "platform/log.h"
#include "present/overlay_layout.h"
#include "render/canvas2d.h"

namespace present {

render::Canvas2D* OverlayPanels::canvas_ = nullptr;
QueuedPlacement OverlayPanels::queue_[OverlayPanels::kQueueCapacity];
int OverlayPanels::count_ = 0;

void OverlayPanels::SetQuadRect(OverlayQuad& quad, float x, float y, float w, float h) {
  quad.corners[0] = {x, y};
  quad.corners[1] = {x + w, y};
  quad.corners[2] = {x + w, y + h};
  quad.corners[3] = {x, y + h};
}

void OverlayPanels::SetQuadImage(const char* name, OverlayQuad& quad) {
  quad.SetColours(Argb(255, 255, 255, 255));
  quad.flags |= OverlayQuad::kImage;
  quad.image = opal3d::NameHash(name);
}

void OverlayPanels::QueueQuad(const OverlayQuad& quad, std::uint32_t tag) {
  if (count_ >= kQueueCapacity) {
    // The panels queue a few placements a frame; more means a caller queues every
    // frame without the queue being reset.
    platform::LogF("Overlay panels: placement of tag %u dropped, the queue holds %d", tag, kQueueCapacity);
    return;
  }
  const float left = quad.corners[0].x;
  const float top = quad.corners[0].y;
  QueuedPlacement& p = queue_[count_++];
  p.tag = tag;
  p.top = top;
  p.left = left;
  // A right corner left of the left one gives zero width: left 0.5 and corner 0.3 make right 0.5.
  p.right = std::max(0.0f, left + std::max(0.0f, quad.corners[1].x - left));
  // The clip's depth comes from extra_height, not from the quad's own height.
  p.lower = top + quad.extra_height;
}

void OverlayPanels::EmitQuad(const OverlayQuad& quad, std::uint32_t tag) {
  const float x = quad.corners[0].x;
  const float y = quad.corners[0].y;
  const float w = std::max(0.0f, quad.corners[1].x - x);
  const float h = std::max(0.0f, quad.corners[3].y - quad.corners[1].y);
  // Queued before the canvas test, so placements are recorded even when nothing can be drawn.
  if (quad.flags & OverlayQuad::kQueued) QueueQuad(quad, tag);
  if (canvas_ == nullptr) return;
  // Filled wins when both flags are set; with neither, nothing is drawn.
  if (quad.flags & OverlayQuad::kFilled)
    canvas_->DrawQuad(x, y, w, h, quad.colours, tag);
  else if (quad.flags & OverlayQuad::kImage)
    canvas_->DrawImage(x, y, w, h, quad.image, quad.colours, tag);
}

void OverlayPanels::ResetQueue() {
  count_ = 0;
  if (canvas_ == nullptr) return;
  canvas_->Remove(0);
  canvas_->Remove(kScoreBoxKey);
  canvas_->Remove(kScorePanelKey);
}

void OverlayPanels::FlushQueue() {
  if (canvas_ == nullptr) return;
  for (int i = 0; i < count_; ++i) {
    const QueuedPlacement& p = queue_[i];
    canvas_->SetClip(p.tag, p.top, p.left, p.lower, p.right);
  }
}

void OverlayPanels::DrawText(const char* text, float x, float y, std::uint32_t font_flags, std::uint32_t tag) {
  if (canvas_ == nullptr || text == nullptr) return;
  // Bits 8-10 pick the font: flags 0x300 give index 3.
  const std::uint32_t font = GetOverlayFontHash((font_flags >> 8) & 7);
  canvas_->DrawText(x, y, text, font, Argb(255, 255, 255, 255), tag);
}

void OverlayPanels::DrawNumber(int value, float x, float y, std::uint32_t font_flags, std::uint32_t tag) {
  char text[16];
  core::FormatString(text, "%d", value);
  DrawText(text, x, y, font_flags, tag);
}

}  // namespace present
