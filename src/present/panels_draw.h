#pragma once
// The 2D panel routines shared by the score box, the TV panels and the loading screen:
// quads with four corners and four colours, drawn onto the app's Canvas2D as filled
// quads or images, and one placement queue that clips everything drawn under a key to
// a rectangle once a frame.
//
// Positions and sizes are fractions of the screen (0 to 1, y down); colours are ARGB.
// The queue is emptied at the start of each frame by the overlay manager's task and
// flushed by the last panel task of the frame.
#include <cstdint>

namespace render {
class Canvas2D;
}

namespace present {

// The score box's two canvas keys: the rising box, and the panel with its texts.
inline constexpr std::uint32_t kScoreBoxKey = 57972721;
inline constexpr std::uint32_t kScorePanelKey = 88232681;

// Colours as ARGB words from decimal bytes.
constexpr std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

struct OverlayQuad {
  static constexpr std::uint32_t kFilled = 1;
  static constexpr std::uint32_t kImage = 8;
  static constexpr std::uint32_t kQueued = 0x20;

  struct Point {
    float x = 0.0f, y = 0.0f;
  };
  // Top left, top right, bottom right, bottom left.
  Point corners[4];
  // How far below the top the queued clip rectangle reaches.
  float extra_height = 0.0f;
  std::uint32_t image = 0;
  std::uint32_t flags = 0;
  std::uint32_t colours[4] = {};

  void SetColours(std::uint32_t argb) {
    for (std::uint32_t& c : colours) c = argb;
  }
  void SetQueued(bool on) { flags = on ? (flags | kQueued) : (flags & ~kQueued); }
  bool queued() const { return (flags & kQueued) != 0; }
};

struct QueuedPlacement {
  std::uint32_t tag = 0;
  float top = 0.0f, left = 0.0f, right = 0.0f, lower = 0.0f;
};

class OverlayPanels {
 public:
  static constexpr int kQueueCapacity = 10;

  // The canvas every routine draws onto (the app's, or a test's); null draws nothing.
  static void SetCanvas(render::Canvas2D* canvas) { canvas_ = canvas; }
  static render::Canvas2D* canvas() { return canvas_; }

  static void SetQuadRect(OverlayQuad& quad, float x, float y, float w, float h);
  // Opaque white corners, the image flag and the image's name hash.
  static void SetQuadImage(const char* name, OverlayQuad& quad);
  // Queues the quad's placement when it has the queued flag, then draws it filled (flag
  // 1) or as its image (flag 8) under the tag.
  static void EmitQuad(const OverlayQuad& quad, std::uint32_t tag);
  // Appends {tag, top, left, right edge, top + extra height}; a placement past the
  // tenth of a frame is dropped.
  static void QueueQuad(const OverlayQuad& quad, std::uint32_t tag);
  // Empties the queue and takes the entries of key 0 and the score box's keys off the
  // canvas.
  static void ResetQueue();
  // Clips each queued tag's entries to its rectangle, in queue order.
  static void FlushQueue();
  // White text in the overlay font of index (flags / 256) & 7.
  static void DrawText(const char* text, float x, float y, std::uint32_t font_flags, std::uint32_t tag);
  static void DrawNumber(int value, float x, float y, std::uint32_t font_flags, std::uint32_t tag);

  static int queued_count() { return count_; }
  static const QueuedPlacement& queued(int i) { return queue_[i]; }
  // The ResetQueue hook of the overlay manager.
  static void ResetQueueHook(void*) { ResetQueue(); }

 private:
  static render::Canvas2D* canvas_;
  static QueuedPlacement queue_[kQueueCapacity];
  static int count_;
};

}  // namespace present
