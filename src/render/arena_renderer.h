#pragma once
// ArenaRenderer: the game's renderer. It starts the render driver on the game's window,
// owns the camera, viewport and light, the art manifest and its loaders, and everything
// drawn in a match: the stadium, the player visuals, the props, the puck, the pointer
// marker, the screen wipes, 32 placed objects and the screen image store under all 2D
// drawing. It loads and unloads the arena scene and draws one frame per pass of the
// window loop (DrawPass). Window thread only: the game thread reaches it through the
// render-command queue.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "opal3d/matrix.h"
#include "render/draw_pass.h"
#include "render/hockey_renderer.h"

class OddiDevice;

namespace core {
class tObjectScripter;
}
namespace opal3d {
class tMatrixCamera;
class tViewport;
class tLight;
class tTextureLoader;
}  // namespace opal3d

namespace render {

class ArtViewer;
class ConsoleOverlay;
class Manifest;
class MovieGlue;
class PlacedObject;
class PointerCursor;
class PropSet;
class ScreenWipes;
class StadiumModel;

class ArenaRenderer : public HockeyRenderer {
 public:
  static constexpr int32_t kPlacedSlots = 32;
  static constexpr float kStartFarPlane = 3500.0f;

  // `scripter` is where the app keeps its scripter (read at Init): the console commands
  // go there and "render.cfg" runs on it. Null: no console.
  explicit ArenaRenderer(void* const* scripter = nullptr);
  ~ArenaRenderer() override;

  // Tests start the renderer on a driver made in-process instead of the named one.
  void UseDevice(OddiDevice* device) { device_ = device; }

  void Init(const RendererInit& init) override;
  void Release() override;
  // DrawPass, then the wait for the next 1/60 s deadline, so the window loop never spins.
  void Frame() override;
  intptr_t HandleWindowMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  void SetDisplayMode(int32_t width, int32_t height, int32_t bits_per_pixel) override;
  void SetClears(bool on) override;
  void SetSceneShown(bool on) override {
    scene_shown_ = on;
    RequestRepaint();
  }
  Canvas2D* GetScreenImageStore() override;

  void LoadScene(const char* manifest) override;
  void UnloadScene() override;
  void SetManifestVariable(const char* name, const char* value) override;
  void SetNameColour(int32_t side, uint32_t argb) override;
  void SetPlayerLabels(int32_t mode) override;
  void SetSceneClock(uint32_t milliseconds) override;
  void SetCameraClock(uint32_t milliseconds) override;
  void CutCamera() override { interpolator_.Cut(); }
  void SetWipe(int32_t kind) override { pending_wipe_ = kind; }
  void SetWipeDoneFlag(std::atomic<int32_t>* flag) override;
  void SetPuckScale(float scale) override;
  void ClearPuckHighlight() override;
  void StartProp(int32_t index) override;
  void StopProp(int32_t index) override;
  void DimHouseLights() override;
  void RaiseHouseLights() override;
  void SetPropsVisible(uint8_t on) override;
  void SetPlayersVisible(uint8_t on) override;
  void SetOffscreenArrows(uint8_t on) override;
  void SetStadiumFlag(uint8_t on) override;
  void LightGoalLamps() override;
  void SetJumbotronText(int32_t slot, const char* text) override;
  void SetPenaltyBoxCounts(int32_t home, int32_t away) override;
  void SetCameraLens(float horizontal, float vertical) override;
  void SetCameraTarget(const float* matrix12) override;
  void SetCameraInterpolation(bool on) override { interpolator_.enabled = on ? 1 : 0; }
  void CreatePlacedObject(int32_t slot, const char* name) override;
  void DeletePlacedObject(int32_t slot) override;
  void ShowPlacedObject(int32_t slot) override;
  void SetPlacedObjectMatrix(int32_t slot, const float* matrix12) override;
  void ShowPointer(uint8_t on) override;
  void SetPointerMatrix(const float* matrix12) override;
  void LoadPlayerArt(const char* path) override;
  PlayerVisuals* GetPlayerVisuals() override { return visuals_.get(); }
  PuckModel* GetPuck() override { return puck_.get(); }
  StadiumModel* GetStadium() override { return stadium_.get(); }

  // A movie over the whole screen: while the caller's flag is set the frames show the
  // movie alone; clearing it stops the movie. No movie player exists yet, so the flag is
  // cleared at once and frames go on.
  void PlayMovie(const char* path, std::atomic<uint8_t>* playing) override;
  void SetMovieSoundOutput(platform::SoundOutput* output) override;

  // One frame: the camera, the arena in its layers, the 2D layers, the wipes, the present.
  void DrawPass();
  // Draws every texture of the texture section once, so the first real frame after a
  // load does not stall on uploads.
  void WarmUpTextures();
  // Whether this frame would show what the window already shows: no scene, no wipe, no
  // console or art viewer, and the 2D layer unchanged since the frames drawn after its
  // last change. Such a frame is neither drawn nor presented (a menu at rest, a loading
  // screen). Counts the frame as drawn when it is not still.
  bool FrameIsStill();
  void RequestRepaint() override { repaint_frames_ = kRepaintFrames; }
  // Frames left undrawn because nothing had changed.
  uint64_t still_frames() const { return still_frames_; }

  bool initialised() const { return initialised_ != 0; }
  bool active() const { return active_ != 0; }
  bool scene_loaded() const { return scene_loaded_ != 0; }
  bool first_frame() const { return first_frame_ != 0; }
  const float* scene_bounds() const { return bounds_.data(); }
  Manifest* manifest() { return manifest_.get(); }
  StadiumModel* stadium() { return stadium_.get(); }
  PropSet* props() { return props_.get(); }
  ScreenWipes* wipes() { return wipes_.get(); }
  MovieGlue* movie() { return movie_.get(); }
  CameraInterpolator& interpolator() { return interpolator_; }
  opal3d::tMatrixCamera* camera() { return camera_.get(); }
  opal3d::tTextureLoader* texture_loader() { return texture_loader_; }
  PlacedObject* placed(int32_t slot) const;
  PointerCursor* pointer() { return pointer_.get(); }
  core::tObjectScripter* interpreter() const { return interpreter_; }
  // The developer console on screen; null before Init, after Release and without a scripter.
  ConsoleOverlay* console_overlay() const { return overlay_.get(); }
  bool KeyTakenByConsole() const override { return key_taken_; }
  ArtViewer* art_viewer() const { return viewer_.get(); }
  // The frame timer's previous reading (low 32 bits).
  uint32_t previous_count() const { return previous_count_; }
  void set_previous_count(uint32_t count) { previous_count_ = count; }
  double last_frame_ms() const { return frame_ms_; }

  // Texture quality on the loader, its converter and the context (each scene load).
  void ApplyTextureQuality();
  // The default render state (Init and every display-mode change).
  static void ApplyDefaultRenderState();

 private:
  void RegisterCommands();
  void UnloadParts();
  void ClearSections();
  void ComputeSceneBounds();
  void HandleKey(uint32_t key, bool down, uint32_t modifiers);

  void* const* scripter_source_;
  OddiDevice* device_ = nullptr;
  core::tObjectScripter* interpreter_ = nullptr;
  std::unique_ptr<opal3d::tMatrixCamera> camera_;
  std::unique_ptr<opal3d::tViewport> viewport_;
  std::unique_ptr<opal3d::tLight> light_;
  int32_t initialised_ = 0;
  int32_t active_ = 0;
  std::unique_ptr<Manifest> manifest_;
  std::unique_ptr<StadiumModel> stadium_;
  std::unique_ptr<PlayerVisuals> visuals_;
  std::unique_ptr<PropSet> props_;
  std::unique_ptr<PuckModel> puck_;
  std::unique_ptr<PointerCursor> pointer_;
  std::unique_ptr<ScreenWipes> wipes_;
  std::unique_ptr<MovieGlue> movie_;
  int32_t pending_wipe_ = 0;
  std::array<std::unique_ptr<PlacedObject>, kPlacedSlots> placed_;
  std::unique_ptr<ScreenImageStore> store_;
  CameraInterpolator interpolator_;
  opal3d::tTextureLoader* texture_loader_ = nullptr;
  std::atomic<uint8_t>* movie_flag_ = nullptr;
  uint8_t first_frame_ = 1;
  uint8_t scene_loaded_ = 0;
  std::array<float, 6> bounds_{};  // min x, y, z, then max x, y, z
  bool clears_ = true;
  uint32_t previous_count_ = 0;
  double frame_ms_ = 0.0;
  int64_t next_frame_ns_ = 0;
  std::unique_ptr<ScopedEnginePoses> poses_;
  std::unique_ptr<ConsoleOverlay> overlay_;
  bool key_taken_ = false;  // the last key press went to the open console
  std::unique_ptr<ArtViewer> viewer_;
  void* window_ = nullptr;
  // After a change the picture is drawn twice: a page-flipped display shows either page.
  static constexpr uint32_t kRepaintFrames = 2;
  uint32_t repaint_frames_ = kRepaintFrames;
  uint64_t shown_changes_ = 0;
  bool shown_overlay_ = false;
  uint64_t still_frames_ = 0;
  uint64_t drawn_frames_ = 0;
  bool scene_shown_ = true;
};

}  // namespace render
