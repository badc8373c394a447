#pragma once
// What the renderer draws over the arena besides the 2D layer: the screen wipes (TV-style
// fades between scenes, which tell the game through a flag once the screen is covered, and
// the box wipe, a snapshot of the last picture on the face of a box that tips over and
// slides away),
// the pointer marker lying on the ice, and the named models it places with their own
// matrices (the goal nets among them). Window thread only.
#include <atomic>
#include <cstdint>
#include <memory>

#include "opal3d/matrix.h"

class OddiSurface;

namespace opal3d {
class tMaterial;
class tTexture;
class tGeometry;
}  // namespace opal3d

namespace render {

class Manifest;

class ScreenWipes {
 public:
  enum State : uint32_t { kBox = 5, kWhiteFade = 7, kBlackFade = 8, kIdle = 10 };
  static constexpr float kFadeSeconds = 1.4f;
  static constexpr float kBoxSeconds = 1.1f;
  static constexpr uint32_t kSnapshotSide = 256;
  // The box wipe's art in the manifest's props.
  static constexpr const char* kBoxModel = "WipeBox";
  static constexpr const char* kBoxScreenMaterial = "WipeBoxScreen";
  static constexpr const char* kBoxLogoMaterial = "WipeBoxLogo";
  static constexpr const char* kBoxLogoTexture = "kivwipe";

  struct Vertex {
    float x, y, z, rhw;
    uint32_t colour, specular;
    float u, v;
  };

  ScreenWipes() = default;
  ~ScreenWipes();
  ScreenWipes(const ScreenWipes&) = delete;
  ScreenWipes& operator=(const ScreenWipes&) = delete;

  // At scene load: the full-screen quad, the wipe material, the 256 x 256 16-bit snapshot
  // texture and the capture surface, then the box. False when the snapshot texture cannot
  // be made.
  bool Load(Manifest* manifest);
  // Finds the box wipe's model, materials and logo among the loaded art; the screen face
  // shows the snapshot. The model's vertices are rewritten once into the box's own frame:
  // (x, y, z) becomes (-0.05 x, 0.05 (z - 16), -0.05 y).
  void SetUpBox();
  // Copies the last presented picture, scaled, into the snapshot texture (upright: the
  // texture's row 0 is the picture's bottom row).
  void CaptureScreen();
  // The box's world matrix at a progress (0 to 1) for a camera's near plane and projection
  // factors: it tips over a quarter turn while bobbing, then slides sideways off screen.
  static opal3d::Matrix BoxMatrix(float progress, float near_plane, float kx, float ky);
  // Forgets the wipe objects; state idle, no start. Harmless twice.
  void Unload();
  // Once per frame, before the scene: starts a requested wipe and runs the current one.
  void Update();
  // After the scene: the fade's quad over the whole screen, or the box.
  void Draw();
  // Follows the pointer in states 0 and 1, which no request starts: nothing to do.
  void TrackPointer() {}

  void* window = nullptr;
  uint8_t start = 0;
  std::atomic<int32_t>* covered = nullptr;  // the game's flag, set once the screen is covered
  uint32_t requested = 0;
  uint32_t state = kIdle;
  float progress = 0.0f;
  float frame_seconds = 0.0f;

  bool loaded() const { return material_ != nullptr; }
  const Vertex* quad() const { return quad_.get(); }
  opal3d::tTexture* snapshot() const { return texture_; }
  OddiSurface* capture_surface() const { return surface_; }
  opal3d::tGeometry* box() const { return box_; }

 private:
  void BuildQuad();
  void Cover();
  void DrawBox();

  Manifest* manifest_ = nullptr;
  opal3d::tTexture* texture_ = nullptr;
  OddiSurface* surface_ = nullptr;
  opal3d::tMaterial* material_ = nullptr;
  std::unique_ptr<Vertex[]> quad_;
  opal3d::tGeometry* box_ = nullptr;  // the inventory's
  opal3d::tGeometry* box_rewritten_ = nullptr;  // the model whose vertices were rewritten
  opal3d::tTexture* box_logo_ = nullptr;
  opal3d::tMaterial* box_screen_ = nullptr;
  opal3d::tMaterial* box_logo_material_ = nullptr;
};

// A flat marker square lying on the ice at the game's position, half see-through.
class PointerCursor {
 public:
  PointerCursor() = default;
  ~PointerCursor();
  PointerCursor(const PointerCursor&) = delete;
  PointerCursor& operator=(const PointerCursor&) = delete;

  // The "ircursor" texture on a new material of that name, kept in the material section.
  void Load(Manifest* manifest);
  void Draw();
  void Release();

  uint8_t shown = 0;
  opal3d::Matrix matrix{};

 private:
  opal3d::tMaterial* material_ = nullptr;  // the inventory's
};

// A named model of the inventory drawn with its own placement matrix.
class PlacedObject {
 public:
  // The geometry of that name, or none (then it draws nothing).
  explicit PlacedObject(const char* name);
  void Draw() const;

  opal3d::tGeometry* model = nullptr;
  opal3d::Matrix matrix{};
  uint8_t visible = 0;
};

}  // namespace render
