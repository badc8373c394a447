#pragma once
// RecordingRenderer2D: the game thread's Canvas2D. Each call becomes a render command
// (one per operation, named after it) that the window thread replays on the renderer's
// screen image store after drawing the frame, so the game thread never touches the
// store. Arrays and texts are copied into the command arena (a text up to 1023 bytes),
// so a caller may change them at once. LoadImage waits with SyncScene until the images
// exist; the two size queries answer at once from the inventory, under its lock.
#include <bitset>
#include <cstdint>

#include "render/canvas2d.h"
#include "render/scene_command.h"

namespace render {

class SceneCommandQueue;

class RecordingRenderer2D : public Canvas2D {
 public:
  explicit RecordingRenderer2D(SceneCommandQueue* queue) : queue_(queue) {}

  void LoadImage(const char* name, std::uint32_t tag) override;
  void ReleaseImages(std::uint32_t tag) override;
  void DrawText(float x, float y, const char* text, std::uint32_t font_id, std::uint32_t colour,
                std::uint32_t key) override;
  void DrawQuad(float x, float y, float width, float height, const std::uint32_t* colours, std::uint32_t key) override;
  void DrawImage(float x, float y, float width, float height, std::uint32_t image_id, const std::uint32_t* colours,
                 std::uint32_t key) override;
  void DrawTriangle(const float* points, const std::uint32_t* colours, std::uint32_t key) override;
  void Clear() override;
  void Remove(std::uint32_t key) override;
  void Move(std::uint32_t key, float x, float y) override;
  void SetDepth(std::uint32_t key, float depth) override;
  void SetClip(std::uint32_t key, float top, float left, float bottom, float right) override;
  void GetTextSize(const char* text, std::uint32_t font_id, float* width, float* height) override;
  void GetImageSize(std::uint32_t image_id, float* width, float* height) override;
  void SetUseDirtyRects(std::uint8_t on) override;
  void MarkDirty(float x0, float y0, float x1, float y1) override;
  void SetLoadOption(std::uint8_t on) override;

  // Clear, then the release of every tag images were loaded under through this
  // recorder: the entries go first, so none keeps a freed sprite.
  void ClearImages();

  SceneCommandQueue* queue() const { return queue_; }

 private:
  template <class Command, class... Args>
  void Record(Args&&... args);

  SceneCommandQueue* queue_;
  std::bitset<256> loaded_tags_;
};

// The replay commands: each calls the same operation on the renderer's store.
class DrawTextCommand : public SceneCommand {
 public:
  DrawTextCommand(float x, float y, const char* text, std::uint32_t font_id, std::uint32_t colour, std::uint32_t key)
      : x_(x), y_(y), text_(text), font_id_(font_id), colour_(colour), key_(key) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  float x_, y_;
  const char* text_;  // in the command arena
  std::uint32_t font_id_, colour_, key_;
};

class DrawQuadCommand : public SceneCommand {
 public:
  DrawQuadCommand(float x, float y, float width, float height, const std::uint32_t* colours, std::uint32_t key);
  void Apply(HockeyRenderer* renderer) override;

 private:
  float x_, y_, width_, height_;
  std::uint32_t colours_[4];
  std::uint32_t key_;
};

class DrawImageCommand : public SceneCommand {
 public:
  DrawImageCommand(float x, float y, float width, float height, std::uint32_t image_id, const std::uint32_t* colours,
                   std::uint32_t key);
  void Apply(HockeyRenderer* renderer) override;

 private:
  float x_, y_, width_, height_;
  std::uint32_t image_id_;
  std::uint32_t colours_[4];
  std::uint32_t key_;
};

class DrawTriangleCommand : public SceneCommand {
 public:
  DrawTriangleCommand(const float* points, const std::uint32_t* colours, std::uint32_t key);
  void Apply(HockeyRenderer* renderer) override;

 private:
  float points_[9];
  std::uint32_t colours_[3];
  std::uint32_t key_;
};

class ClearCommand : public SceneCommand {
 public:
  void Apply(HockeyRenderer* renderer) override;
};

class RemoveCommand : public SceneCommand {
 public:
  explicit RemoveCommand(std::uint32_t key) : key_(key) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  std::uint32_t key_;
};

class MoveCommand : public SceneCommand {
 public:
  MoveCommand(std::uint32_t key, float x, float y) : key_(key), x_(x), y_(y) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  std::uint32_t key_;
  float x_, y_;
};

class SetDepthCommand : public SceneCommand {
 public:
  SetDepthCommand(std::uint32_t key, float depth) : key_(key), depth_(depth) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  std::uint32_t key_;
  float depth_;
};

class SetClipCommand : public SceneCommand {
 public:
  SetClipCommand(std::uint32_t key, float top, float left, float bottom, float right)
      : key_(key), top_(top), left_(left), bottom_(bottom), right_(right) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  std::uint32_t key_;
  float top_, left_, bottom_, right_;
};

class SetUseDirtyRectsCommand : public SceneCommand {
 public:
  explicit SetUseDirtyRectsCommand(std::uint8_t on) : on_(on) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  std::uint8_t on_;
};

class MarkDirtyCommand : public SceneCommand {
 public:
  MarkDirtyCommand(float x0, float y0, float x1, float y1) : x0_(x0), y0_(y0), x1_(x1), y1_(y1) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  float x0_, y0_, x1_, y1_;
};

class SetLoadOptionCommand : public SceneCommand {
 public:
  explicit SetLoadOptionCommand(std::uint8_t on) : on_(on) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  std::uint8_t on_;
};

class LoadImageCommand : public SceneCommand {
 public:
  LoadImageCommand(const char* name, std::uint32_t tag) : name_(name), tag_(tag) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  const char* name_;  // in the command arena
  std::uint32_t tag_;
};

class ReleaseImagesCommand : public SceneCommand {
 public:
  explicit ReleaseImagesCommand(std::uint32_t tag) : tag_(tag) {}
  void Apply(HockeyRenderer* renderer) override;

 private:
  std::uint32_t tag_;
};

}  // namespace render
