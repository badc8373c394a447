#pragma once
// The renderer's players and referees. PlayerVisuals loads everything they are drawn
// with (the detail models of skaters, goalies and fighters with their sticks and head
// pieces, the jerseys of both sides, the number and name fonts, shadows and markers),
// keeps one PlayerModel per player slot and one RefereeModel per referee slot, and
// offers what the render commands call on the window thread. Each frame UpdateModels
// places and culls the models; the draw passes then draw players, shadows, ice
// reflections, markers and labels (player_draw.cpp).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "opal3d/image.h"
#include "opal3d/material.h"
#include "opal3d/matrix.h"
#include "opal3d/skeleton.h"
#include "opal3d/texture.h"
#include "render/jersey.h"
#include "render/motion.h"

namespace opal3d {
class tBitmapFont;
class tImageFont;
}  // namespace opal3d

namespace render {

class Manifest;
class PlayerVisuals;
struct PoseCopy;

// The matrix product every joint goes through (the first factor applied first).
using MatrixMultiplyFn = void (*)(const opal3d::Matrix& a, const opal3d::Matrix& b, opal3d::Matrix* out);

// Draws a skeleton in the pose of a node array: the joints' world matrices from the
// pose and the current top matrix, the skin's joint ranges, the skin, then each joint's
// attachment (at most four) under its joint's matrix. An instance with fewer nodes than
// the skeleton has joints binds the streams and draws nothing; drawing ends at the
// first joint whose parent index is not below its own.
void DrawSkinnedModel(opal3d::tSkeleton* skeleton, const opal3d::tNodeArray* instance,
                      MatrixMultiplyFn multiply = nullptr);

// One level of detail of a player: its skeleton, the skin's back and face materials,
// the head joint and, per skin material, the texture each side wears.
class PlayerLOD {
 public:
  // Strips the skin's colours and normals and finds each skin material's "home_" and
  // "away_" texture in the manifest (the default texture standing in).
  PlayerLOD(opal3d::tSkeleton* skeleton, Manifest* manifest);
  virtual ~PlayerLOD() = default;
  PlayerLOD(const PlayerLOD&) = delete;
  PlayerLOD& operator=(const PlayerLOD&) = delete;

  void SelectSide(uint32_t side);
  void SetBackTexture(opal3d::tTexture* texture);
  void SetFaceTexture(opal3d::tTexture* texture);
  // The visor or cage drawn with the head joint; nothing without a head joint.
  void SetHeadAttachment(opal3d::tGeometry* geometry);
  virtual void Draw(const opal3d::tNodeArray* instance, MatrixMultiplyFn multiply = nullptr);

  float scale = 1.0f;
  opal3d::tSkeleton* skeleton = nullptr;
  opal3d::tGeometry* skin = nullptr;
  opal3d::tJoint* head = nullptr;
  opal3d::tMaterial* back = nullptr;
  opal3d::tMaterial* face = nullptr;
  std::vector<opal3d::tTexture*> textures[2];  // per skin material, null: leave it
};

// The skin materials of one skeleton with a saved copy of each one's texture, colour
// and blend factors, so the mirror pass can tint them and put them back.
class MaterialSet {
 public:
  explicit MaterialSet(opal3d::tGeometry* skin);
  ~MaterialSet();
  MaterialSet(const MaterialSet&) = delete;
  MaterialSet& operator=(const MaterialSet&) = delete;
  void Save();
  void Restore();
  void SetColour(uint32_t argb);
  void SetBlendFactors(uint32_t source, uint32_t dest);
  uint32_t GetCount() const { return static_cast<uint32_t>(saved_.size()); }

 private:
  struct Saved {
    opal3d::tTexture* texture = nullptr;
    uint32_t colour = 0xFFFFFFFF;
    uint32_t source = 1, dest = 0;
  };
  opal3d::tGeometry* skin_;
  std::vector<Saved> saved_;
};

class PlayerModel {
 public:
  static constexpr size_t kNameMax = 63;
  static constexpr uint32_t kMaxArrows = 5;

  explicit PlayerModel(PlayerVisuals* owner);
  virtual ~PlayerModel();
  PlayerModel(const PlayerModel&) = delete;
  PlayerModel& operator=(const PlayerModel&) = delete;

  // Stores the player's fields and chooses the head piece, then makes the face and
  // jersey back textures. The name is cut to 63 characters.
  void SetPlayer(uint32_t playerId, uint32_t side, uint32_t goalie, const char* name, uint32_t number, uint32_t face,
                 bool visor);
  // Rebuilds the face and back textures from the stored fields.
  void MakeTextures();
  // Drops the face and back textures (the scene is unloading).
  void DropTextures();
  void PushTransform(const float position[3], const uint16_t angles[3], const float scale[3]);
  void SetPose(const PoseCopy& pose);
  void SetMarker(uint32_t mode, uint32_t colour);
  void ClearMarker();
  void SetArrows(uint32_t count, const uint16_t* angles);

  void Update();
  void Draw();
  void DrawShadow();
  void DrawMarker();

  uint8_t visible = 0;
  PlayerVisuals* owner;
  char name[kNameMax + 1] = {};
  uint32_t number = 0;
  uint32_t goalie = 0;
  uint32_t side = 0;
  uint32_t playerId = 0;
  uint32_t faceChoice = 0;
  bool visorWanted = false;
  uint8_t fighter = 0;
  bool hasPlayer = false;  // SetPlayer was called: the textures can be rebuilt
  // The blob shadow's, the marker's and the pass arrows' materials: driver objects, made
  // with the model, dropped by PlayerVisuals::Unload and made again by its Load (null in
  // between, when nothing draws).
  void MakeMaterials();
  void DropMaterials();
  std::unique_ptr<opal3d::tMaterial> blobMaterial;
  opal3d::tGeometry* headAttachment = nullptr;
  std::unique_ptr<opal3d::tTexture> backTexture;
  std::unique_ptr<opal3d::tTexture> faceTexture;
  std::unique_ptr<opal3d::tNodeArray> instance;
  MotionInterpolator motion;
  opal3d::Matrix world{};
  opal3d::Matrix rootWorld{};
  opal3d::Vec3 viewPosition{0, 0, 0};
  uint8_t inView = 0;
  uint32_t markerMode = 0;
  uint32_t markerColour = 0xFFFF0000;
  std::unique_ptr<opal3d::tMaterial> markerMaterial;
  std::unique_ptr<opal3d::tMaterial> arrowMaterial;
  uint32_t arrowCount = 0;
  uint16_t arrowAngles[kMaxArrows] = {};
  uint16_t arrowSpin = 0;

 private:
  void DrawOffScreenArrow();
};

class RefereeModel {
 public:
  explicit RefereeModel(PlayerVisuals* owner) : owner(owner) {}
  virtual ~RefereeModel();
  RefereeModel(const RefereeModel&) = delete;
  RefereeModel& operator=(const RefereeModel&) = delete;

  void SetMatrix(const float matrix[12]);
  void SetPose(const PoseCopy& pose);
  void Draw();
  void DrawShadow();

  uint8_t visible = 0;
  PlayerVisuals* owner;
  std::unique_ptr<opal3d::tNodeArray> instance;
  opal3d::Matrix placement{};
  uint8_t inView = 1;
};

struct ShadowProjection {
  uint8_t enabled = 0;
  opal3d::Matrix matrix{};
  uint32_t colour = 0;
};

class PlayerVisuals {
 public:
  static constexpr uint32_t kPlayerSlots = 24;
  static constexpr uint32_t kRefereeSlots = 3;
  static constexpr uint32_t kMaxLODs = 8;
  static constexpr uint32_t kShadowProjections = 3;

  PlayerVisuals();
  ~PlayerVisuals();
  PlayerVisuals(const PlayerVisuals&) = delete;
  PlayerVisuals& operator=(const PlayerVisuals&) = delete;

  // Loads the "players" and "fonts" sections and everything players are drawn with;
  // models already in their slots get new face and back textures.
  void Load(Manifest* manifest);
  // Drops what Load made; player and referee models stay, without their textures.
  void Unload();

  PlayerModel* CreatePlayerModel(uint32_t slot);
  void DeletePlayerModel(uint32_t slot);
  RefereeModel* CreateRefereeModel(uint32_t slot);
  void DeleteRefereeModel(uint32_t slot);
  PlayerModel* GetPlayerModel(uint32_t slot) const { return slot < kPlayerSlots ? players_[slot].get() : nullptr; }
  RefereeModel* GetRefereeModel(uint32_t slot) const { return slot < kRefereeSlots ? referees_[slot].get() : nullptr; }

  // A projection along the light's direction onto the ice; a light with no downward
  // part (|dy| below 1e-6) leaves the projection off.
  void SetShadowProjection(uint32_t slot, const opal3d::Vec3& direction, uint32_t colour);
  void SetShadowDetail(uint32_t level);
  void SetPlayerDetail(uint32_t level);

  // A copy of the side's jersey back with the name (upper case) and number painted
  // on; null without a back picture or fonts.
  opal3d::tImage* RenderJerseyBack(uint32_t side, const char* name, uint32_t number) const;
  // The player's own face picture, else the generic face of the choice; null when
  // neither can be read or its halved size is not a texture size. The caller owns the
  // picture. Each face is read once per Load (and kept until the next Load or Unload): a
  // replay that binds players again and again reads no files on the window thread.
  opal3d::tImage* LoadFaceImage(uint32_t playerId, uint32_t faceChoice) const;

  // Per frame, before any pass.
  void UpdateModels();
  float GetDetailFactor(const opal3d::Vec3& centre, float radius, float low, float high) const;
  PlayerLOD* PickLOD(bool goalie, bool fighter, float t, bool ignoreBias) const;

  void DrawPlayers();
  void DrawPlayerShadows();
  void DrawPlayerMirrors();
  void DrawMarkers();
  void DrawReferees();
  void DrawRefereeShadows();
  void DrawRefereeMirrors();

  // Shared by player and referee shadows: the flattened copies of a skeleton placed by
  // `placement`, one per enabled projection, from depth 0.95 down by 0.05 each.
  void DrawProjectedShadows(opal3d::tSkeleton* shadow, const opal3d::Matrix& placement,
                            const opal3d::tNodeArray* instance);
  // The flat quad on the ice under the current matrix.
  static void DrawFlatQuad(float a, float b, opal3d::tMaterial* material);

  TextureRegionList skaterRegions;
  TextureRegionList goalieRegions;
  MatrixMultiplyFn multiply;

  std::vector<std::unique_ptr<PlayerLOD>> skaterLODs;
  std::vector<std::unique_ptr<PlayerLOD>> goalieLODs;
  std::unique_ptr<PlayerLOD> fighterLOD;
  opal3d::tSkeleton* referee = nullptr;
  std::unique_ptr<MaterialSet> refereeSet;
  opal3d::tGeometry* visor = nullptr;
  opal3d::tGeometry* cage = nullptr;
  uint8_t playersDrawn = 1;
  uint8_t offScreenArrows = 1;
  opal3d::tGeometry* arrow = nullptr;
  opal3d::tTexture* markerTextures[5] = {};
  opal3d::tTexture* blob = nullptr;
  opal3d::tSkeleton* skaterShadow = nullptr;
  opal3d::tSkeleton* refereeShadow = nullptr;
  std::unique_ptr<MaterialSet> skaterSet;
  std::unique_ptr<MaterialSet> goalieSet;
  opal3d::tMaterial* stick = nullptr;
  opal3d::tMaterial* fist = nullptr;
  ShadowProjection projections[kShadowProjections];
  uint32_t nameColours[2] = {0xFF080808, 0xFFFFFFFF};
  opal3d::tImage* backImages[2] = {nullptr, nullptr};  // the inventory's
  std::unique_ptr<opal3d::tImageFont> numberFonts[2];
  opal3d::tImageFont* nameFont = nullptr;    // the inventory's
  opal3d::tBitmapFont* labelFont = nullptr;  // the inventory's
  ViewFrustum frustum;
  uint8_t halveJerseyImages = 0;
  uint8_t jerseyMipMaps = 0;
  uint32_t shadowDetail = 3;
  uint8_t fullShadows = 1;
  uint32_t playerDetail = 2;
  float detailAreaLow = 0.0001f;
  float detailAreaHigh = 0.35f;
  int32_t lodBias = -1;
  uint32_t labelMode = 1;
  Manifest* manifest = nullptr;  // the one Load used, for texture lookups

 private:
  void LoadLODs();
  void UnloadLODs();
  opal3d::tImage* ReadFaceImage(uint32_t playerId, uint32_t faceChoice) const;

  // The faces read since the last Load or Unload, found or not; at most kKeptFaces, more
  // than two teams' rosters, after which the oldest half goes.
  struct KeptFace {
    uint32_t id = 0;
    uint32_t choice = 0;
    bool halved = false;
    std::unique_ptr<opal3d::tTrueColourImage> image;  // null: no face
  };
  static constexpr size_t kKeptFaces = 128;
  mutable std::vector<KeptFace> faces_;

  std::unique_ptr<PlayerModel> players_[kPlayerSlots];
  std::unique_ptr<RefereeModel> referees_[kRefereeSlots];
};

}  // namespace render
