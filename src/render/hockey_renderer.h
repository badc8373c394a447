#pragma once
// HockeyRenderer: what the render-command queue needs of the renderer. ArenaRenderer
// draws the match; the null renderer below, used when no renderer is installed, draws
// the 2D layer alone and keeps the window loop paced.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class SoundOutput;
}

namespace render {

class Canvas2D;
class PlayerVisuals;
class PuckModel;
class SceneCommandQueue;
class ScreenImageStore;
class StadiumModel;
class ScopedEnginePoses;

// The start-up values of the renderer (the video-memory flag of the display set-up is
// not among them: no renderer uses it).
struct RendererInit {
  void* console = nullptr;
  void* window = nullptr;
  std::string driver;
  int32_t width = 640;
  int32_t height = 480;
  int32_t bits_per_pixel = 16;
  int32_t windowed = 1;
  int32_t display = 1;
};

class HockeyRenderer {
 public:
  virtual ~HockeyRenderer() = default;
  virtual void Init(const RendererInit& init) = 0;
  virtual void Release() = 0;
  // Draws one frame from the renderer's current state (window thread).
  virtual void Frame() = 0;
  // The renderer's window-message hook.
  virtual intptr_t HandleWindowMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;
  // True when the last key pressed went to the open developer console (window thread):
  // the game's own keyboard reading should not see it.
  virtual bool KeyTakenByConsole() const { return false; }
  // Something the renderer cannot see changed the shown picture (the display's gamma):
  // the next frames are drawn and presented even when the scene and the 2D layer rest.
  virtual void RequestRepaint() {}
  // Switches the running display to another mode.
  virtual void SetDisplayMode(int32_t /*width*/, int32_t /*height*/, int32_t /*bits_per_pixel*/) {}
  // Whether each frame starts by clearing the screen.
  virtual void SetClears(bool /*on*/) {}
  // Off: a loaded scene is not drawn (the loading screen covers it), so a frame of the
  // loading screen alone can rest. On again when the match shows.
  virtual void SetSceneShown(bool /*on*/) {}
  // The store the 2D replay commands change (window thread); null without one.
  virtual Canvas2D* GetScreenImageStore() { return nullptr; }

  // Plays a movie over the whole display while *playing stays 1; writes 0 into it when
  // the movie ends, and stops the movie when its owner writes 0 (window thread). A
  // renderer without a movie player ends the movie at once.
  virtual void PlayMovie(const char* /*path*/, std::atomic<uint8_t>* playing) {
    if (playing) playing->store(0);
  }
  // Where a movie's sound goes (null: movies play silent).
  virtual void SetMovieSoundOutput(platform::SoundOutput* /*output*/) {}

  // The match scene, as the scene commands change it (window thread). Each does
  // nothing until the renderer that draws the rink takes it over.
  // Loads props, players, stadium, wipes and cursor from the art manifest.
  virtual void LoadScene(const char* /*manifest*/) {}
  // Forgets the match scene: props, jumbotron and wipes.
  virtual void UnloadScene() {}
  // A manifest variable the next scene load reads ("home", "away", "home_jersey", ...).
  virtual void SetManifestVariable(const char* /*name*/, const char* /*value*/) {}
  // The back-name colour (ARGB) of side 0 (home) or 1 (away).
  virtual void SetNameColour(int32_t /*side*/, uint32_t /*argb*/) {}
  // 0 none, 1 name, 2 number, 3 number and name.
  virtual void SetPlayerLabels(int32_t /*mode*/) {}
  // The scene clock of frames, props and effects; the camera clock of the next view.
  virtual void SetSceneClock(uint32_t /*milliseconds*/) {}
  virtual void SetCameraClock(uint32_t /*milliseconds*/) {}
  // The next camera change is taken without blending.
  virtual void CutCamera() {}
  // A screen wipe (1, 2 or 3) that starts at the next frame.
  virtual void SetWipe(int32_t /*kind*/) {}
  // The flag the screen wipes set to 1 once a wipe covers the screen.
  virtual void SetWipeDoneFlag(std::atomic<int32_t>* /*flag*/) {}
  virtual void SetPuckScale(float /*scale*/) {}
  virtual void ClearPuckHighlight() {}
  virtual void StartProp(int32_t /*index*/) {}
  virtual void StopProp(int32_t /*index*/) {}
  virtual void DimHouseLights() {}
  virtual void RaiseHouseLights() {}
  virtual void SetPropsVisible(uint8_t /*on*/) {}
  virtual void SetPlayersVisible(uint8_t /*on*/) {}
  virtual void SetOffscreenArrows(uint8_t /*on*/) {}
  // The stadium's upper-arena flag: whether the hanging scoreboard is shown.
  virtual void SetStadiumFlag(uint8_t /*on*/) {}
  // A goal: the goal lights flash.
  virtual void LightGoalLamps() {}
  // Paints a text (at most 15 characters) into jumbotron slot 0..22.
  virtual void SetJumbotronText(int32_t /*slot*/, const char* /*text*/) {}
  // How many penalty-box sitters each side shows.
  virtual void SetPenaltyBoxCounts(int32_t /*home*/, int32_t /*away*/) {}

  // The camera: lens (fields of view across and up), the newest camera matrix (rotation
  // rows, then the position) stamped with the camera clock, and whether the drawn camera
  // is blended toward it.
  virtual void SetCameraLens(float /*horizontal*/, float /*vertical*/) {}
  virtual void SetCameraTarget(const float* /*matrix12*/) {}
  virtual void SetCameraInterpolation(bool /*on*/) {}
  // Named models placed with their own matrices, slots 0..31 (others do nothing).
  virtual void CreatePlacedObject(int32_t /*slot*/, const char* /*name*/) {}
  virtual void DeletePlacedObject(int32_t /*slot*/) {}
  virtual void ShowPlacedObject(int32_t /*slot*/) {}
  virtual void SetPlacedObjectMatrix(int32_t /*slot*/, const float* /*matrix12*/) {}
  // The pointer marker on the ice: shown or not, and its placement.
  virtual void ShowPointer(uint8_t /*on*/) {}
  virtual void SetPointerMatrix(const float* /*matrix12*/) {}
  // Loads an art file's skeletons and clips into the engine (untagged: the clips outlive
  // the scene) so the game's figures can pose through them.
  virtual void LoadPlayerArt(const char* /*path*/) {}
  // The figures and the puck the player and puck commands reach; null without a scene.
  virtual PlayerVisuals* GetPlayerVisuals() { return nullptr; }
  virtual PuckModel* GetPuck() { return nullptr; }
  // The stadium the detail and ice settings reach; null without one.
  virtual StadiumModel* GetStadium() { return nullptr; }
};

// One line of the scene log, printf-style: "Scene: " and the change
// ("Scene: LoadScene art/manifest.txt").
std::string SceneLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The board's clock slots (0..2) change every second of play: their texts stay out of
// the scene log.
constexpr int32_t kLastClockJumboSlot = 2;

// Sleeps until the next 1/60 s deadline after `next_frame_ns` (steady clock), so a
// window loop never spins; a long stall starts a new cadence.
void WaitForNextFrame(int64_t& next_frame_ns);

// Draws no scene: each frame clears (while clears are on), presents the renderer's
// screen image store of 512 entries over it and shows the frame, then waits for the
// next 1/60 s deadline so the loop never spins. The window, when given, is the game's
// platform::Window, and Init starts the chosen render driver on it; a driver that
// cannot start fails the start as the real renderer's would. Release shuts it down.
// While it runs, the game's skeleton poses sample through the engine.
class NullHockeyRenderer : public HockeyRenderer {
 public:
  NullHockeyRenderer();
  ~NullHockeyRenderer() override;
  void Init(const RendererInit& init) override;
  void Release() override;
  void Frame() override;
  intptr_t HandleWindowMessage(void*, uint32_t, uintptr_t, intptr_t) override { return 0; }
  void SetDisplayMode(int32_t width, int32_t height, int32_t bits_per_pixel) override;
  void SetClears(bool on) override { clears_ = on; }
  Canvas2D* GetScreenImageStore() override;

  // The scene is not drawn: each change is written to the log instead (the clocks,
  // which change every frame, and the board's clock texts are left out of it).
  void LoadScene(const char* manifest) override;
  void UnloadScene() override;
  void SetManifestVariable(const char* name, const char* value) override;
  void SetNameColour(int32_t side, uint32_t argb) override;
  void SetPlayerLabels(int32_t mode) override;
  void SetSceneClock(uint32_t milliseconds) override;
  void SetCameraClock(uint32_t milliseconds) override;
  void CutCamera() override;
  void SetCameraLens(float horizontal, float vertical) override;
  void SetCameraTarget(const float* matrix12) override;
  void SetWipe(int32_t kind) override;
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

 protected:
  // Where the scene changes go: one line each ("Scene: LoadScene art/manifest.txt").
  // A change made every frame is logged only by a renderer that asks for it.
  virtual void Note(std::string_view line, bool every_frame);

 private:
  void DrawStore();

  void* window_ = nullptr;
  bool clears_ = true;
  std::unique_ptr<ScreenImageStore> store_;
  int64_t next_frame_ns_ = 0;
  std::unique_ptr<ScopedEnginePoses> poses_;
};

}  // namespace render
