#pragma once
// The arena around the rink: the ice and its painted markings, boards and glass, the
// seating bowl, the roof and its flags, the jumbotron with its painted texts and
// looping picture, the bench sitters and the reflections of the six house lights on
// the ice. The renderer owns one, loads it with the scene and calls its passes in the
// frame's fixed order; the game side changes it only through render commands, run on
// the window thread after the frame. Window thread only.
#include <cstdint>
#include <memory>

#include "render/arena_animations.h"
#include "render/bench_sitters.h"
#include "render/mesh_batch.h"
#include "render/motion.h"

namespace opal3d {
class tImage;
class tImageFont;
class tMaterial;
class tNodeTree;
class tTexture;
class tTrueColourImage;
}  // namespace opal3d

namespace render {

class Manifest;

// The console's "stadiumCullMode": 0 draws every mesh part, 1 culls parts against the
// view, any other value keeps each part's last visibility. 1 at start.
int32_t& StadiumCullMode();

// One painted text of the jumbotron: the canvas it is painted into (in INVIMG), the
// font and the texture showing the canvas (in INVTEX).
struct JumboTextSlot {
  opal3d::tImage* canvas = nullptr;
  opal3d::tImageFont* font = nullptr;
  opal3d::tTexture* texture = nullptr;
  int32_t x = 0;
  int32_t y = 0;
};

class StadiumModel {
 public:
  // The twelve meshes, in the order Load finds them.
  enum Mesh : int32_t {
    kIce,
    kIceFlat,
    kIceLines,
    kBoards,
    kGlass,
    kBowl,
    kBowlSimple,
    kRoof,
    kRoofSimple,
    kFlags,
    kJumbo8,
    kJumbo4,
    kMeshCount
  };
  static constexpr int32_t kJumboSlots = 23;
  static constexpr int32_t kReflections = 6;
  static constexpr float kReflectionFadeMs = 2100.0f;
  static constexpr uint32_t kMovieFrameMs = 50;
  static constexpr size_t kJumboTextMax = 63;

  StadiumModel();
  ~StadiumModel();
  StadiumModel(const StadiumModel&) = delete;
  StadiumModel& operator=(const StadiumModel&) = delete;

  void Load(Manifest* manifest);
  void Release();

  void SetDetail(int32_t level);
  // 1 shows the textured ice, anything else the flat one.
  void SetIceTexture(int32_t value) { ice_texture_ = value; }
  void DimHouseLights() { reflections_lit_ = 0; }
  void RaiseHouseLights();
  void SetUpperArena(bool on) { upper_arena_ = on ? 1 : 0; }
  // Plays the goal lights once from their first frame.
  void LightGoalLamps() { animations_->LightGoalLamps(); }

  // The jumbotron.
  void LoadJumboFonts();
  void LoadJumboTextures();
  JumboTextSlot* MakeJumboTextSlot(const char* name, opal3d::tImageFont* font, int32_t x, int32_t y);
  void LoadJumboMovie();
  // Paints at most 63 bytes of the text into the slot; slots outside 0..22 and slots
  // that were not made are ignored.
  void SetJumboText(int32_t slot, const char* text);
  void UpdateJumboMovie();

  // Per-frame passes, in the order the frame calls them.
  void UpdateFrustum();
  void DrawIce();
  void DrawMarkings();
  void DrawReflections();
  void BeginBatch();
  void EndBatch();
  void DrawBowl();
  void DrawRoof();
  void DrawFlags();
  void DrawBoards();
  void DrawJumbotron();
  void DrawGlass();
  // Advances the arena's own animations to the scene clock (banners, the jumbotron's
  // ring and band, the goal lights).
  void UpdateAnimations();
  // The goal lights, and with the jumbotron the extras hung under it.
  void DrawShow();
  // Walks a mesh's nodes, culls each part by "stadiumCullMode" and draws it or hands
  // it to the batch. Nothing for null.
  void DrawMesh(opal3d::tNodeTree* mesh);

  opal3d::tNodeTree* GetMesh(Mesh m) const { return meshes_[m]; }
  const JumboTextSlot* GetJumboSlot(int32_t slot) const {
    return slot >= 0 && slot < kJumboSlots ? slots_[slot].get() : nullptr;
  }
  opal3d::tImageFont* GetNumberFont() const { return number_font_.get(); }
  opal3d::tImageFont* GetYellowNumberFont() const { return yellow_font_.get(); }
  opal3d::tImageFont* GetLetterFont() const { return letter_font_.get(); }
  bool IsMovieReady() const { return movie_ready_ != 0; }
  int32_t GetMovieFrame() const { return movie_frame_; }
  const opal3d::tTrueColourImage* GetMovieFrameImage() const { return movie_image_.get(); }
  opal3d::tMaterial* GetReflectionMaterial() const { return reflection_material_.get(); }
  const float* GetReflectionCorners() const { return reflection_corners_.get(); }
  bool IsBatching() const { return batching_ != 0; }
  bool IsFullDetail() const { return full_detail_ != 0; }
  int32_t GetDetail() const { return detail_; }
  int32_t GetIceTexture() const { return ice_texture_; }
  BenchSitters& sitters() { return *sitters_; }
  MeshBatch& batch() { return *batch_; }
  ArenaAnimations& animations() { return *animations_; }
  opal3d::tMaterial* GetMarkingMaterial(int i) const { return i >= 0 && i < 4 ? markings_[i] : nullptr; }

 private:
  void LoadLogo();

  uint8_t upper_arena_ = 1;
  uint8_t full_detail_ = 0;
  Manifest* manifest_ = nullptr;
  std::unique_ptr<opal3d::tImageFont> number_font_, yellow_font_, letter_font_;
  opal3d::tTexture* movie_texture_ = nullptr;
  std::unique_ptr<opal3d::tTrueColourImage> movie_image_;
  std::unique_ptr<opal3d::tImage> movie_sheet_;
  int32_t movie_frame_ = 0;
  uint8_t movie_ready_ = 0;
  uint32_t movie_changed_at_ = 0;  // scene clock of the last frame change
  opal3d::tNodeTree* meshes_[kMeshCount] = {};
  std::unique_ptr<JumboTextSlot> slots_[kJumboSlots];
  std::unique_ptr<ViewFrustum> frustum_;
  std::unique_ptr<BenchSitters> sitters_;
  uint8_t reflections_lit_ = 0;
  float raise_time_ = 0.0f;
  std::unique_ptr<opal3d::tMaterial> reflection_material_;
  std::unique_ptr<float[]> reflection_corners_;  // 6 quads x 4 corners x 3
  std::unique_ptr<float[]> reflection_uvs_;      // 6 quads x 4 corners x 2
  opal3d::tMaterial* markings_[4] = {};          // smredline, blulin_a, redlin_a, bluefacoff
  int32_t detail_ = 2;
  int32_t ice_texture_ = 1;
  uint8_t batching_ = 0;
  std::unique_ptr<MeshBatch> batch_;
  std::unique_ptr<ArenaAnimations> animations_;
};

}  // namespace render
