#pragma once
// The seated players on the two team benches (seven each) and in the two penalty
// boxes (up to three each), dressed in their team's colours. Each is one of four
// seated models at a fixed spot, turned to face the ice, culled by its bounding
// sphere. Owned, loaded and drawn by the stadium. Window thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "render/motion.h"

namespace opal3d {
class tGeometry;
class tMaterial;
class tTexture;
}  // namespace opal3d

namespace render {

class Manifest;
class PlayerVisuals;

class BenchSitters {
 public:
  static constexpr int32_t kBenchSize = 7;
  static constexpr int32_t kBoxSize = 3;
  static constexpr int32_t kModelCount = 4;

  BenchSitters();
  ~BenchSitters();
  BenchSitters(const BenchSitters&) = delete;
  BenchSitters& operator=(const BenchSitters&) = delete;

  void Load(Manifest* manifest);
  void Release();
  void SetDetail(int32_t level) { detail_ = level; }
  // Sitters shown in the penalty boxes, each count held to 0..3.
  void SetPenaltyCounts(int32_t home, int32_t away);
  void Draw();

  PlayerVisuals* visuals = nullptr;  // set by the renderer; gives the sitters' face

  bool IsLoaded() const { return loaded_ != 0; }
  int32_t GetHomeBoxCount() const { return home_box_count_; }
  int32_t GetAwayBoxCount() const { return away_box_count_; }
  opal3d::tGeometry* GetModel(int32_t i) const { return i >= 0 && i < kModelCount ? models_[i] : nullptr; }
  opal3d::tTexture* GetFaceTexture() const { return face_texture_.get(); }
  opal3d::tTexture* GetBackTexture(int side) const { return back_textures_[side & 1].get(); }

 private:
  struct Group {
    int32_t count;  // seats in the group
    uint16_t angle;
    float position[kBenchSize][3];
    uint8_t visible[kBenchSize];
    int32_t model[kBenchSize];
  };
  void BindTeam(int team);
  void UpdateVisibility(Group& group, int32_t shown);
  void DrawGroup(const Group& group, int32_t shown);

  uint8_t loaded_ = 0;
  Group home_bench_{}, away_bench_{}, home_box_{}, away_box_{};
  int32_t home_box_count_ = 0;
  int32_t away_box_count_ = 0;
  opal3d::tGeometry* models_[kModelCount] = {};
  std::vector<opal3d::tTexture*> team_textures_[2];
  std::unique_ptr<opal3d::tTexture> back_textures_[2];
  opal3d::tMaterial* back_material_ = nullptr;
  opal3d::tTexture* helmet_textures_[2] = {};
  opal3d::tMaterial* helmet_material_ = nullptr;
  std::unique_ptr<opal3d::tTexture> face_texture_;
  opal3d::tMaterial* face_material_ = nullptr;
  int32_t detail_ = 2;
  std::unique_ptr<ViewFrustum> frustum_;
};

}  // namespace render
