/*
 * Holds the data that the player and referee passes draw from: it loads a scene's shared models,
 * materials, fonts and pictures, and keeps each model's own textures, pose, motion and marker.
 * Load fills the shared pointers from the manifest, then remakes the materials and textures of
 * player models kept from before; Unload frees what is owned and clears the borrowed pointers.
 * Models reach the shared assets through their owner pointer, so the owner must outlive them.
 * SetPlayer leads to a player's textures and the first SetPose creates the node instance, without
 * which a model is not drawn.
 */
#include "render/player_visuals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "opal3d/bitmap_font.h"
#include "opal3d/geometry.h"
#include "opal3d/image_file.h"
#include "opal3d/image_font.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/render_state.h"
#include "opal3d/skeleton.h"
#include "opal3d/texture.h"
#include "platform/log.h"
#include "render/manifest.h"
#include "render/pose_copy.h"
#include "render/renderer_state.h"

namespace render {

namespace {

// The cast is unchecked, so the section passed in must be one that holds objects of type T.
template <typename T>
T* Find(Manifest* manifest, uint32_t section, const std::string& name) {
  return static_cast<T*>(manifest->FindObject(section, name.c_str()));
}

uint32_t SectionOf(const char* name) { return opal3d::g_Inventory.FindSection(name); }

// Shadows and the blob: a flat tint blended over the ice.
void MakeShadowMaterial(opal3d::tMaterial* m) {
  // No colour is set here: DrawProjectedShadows gives the material each projection's colour just
  // before drawing.
  if (!m || !m->GetShader()) return;
  m->SetTexture(nullptr);
  m->GetShader()->SetShaderMode(0);
  m->GetShader()->SetBlendFactors(kOddiBlendSrcAlpha, kOddiBlendInvSrcAlpha);
  m->GetShader()->SetShaderOption(8, 1);
}

void StripColoursAndNormals(opal3d::tSkeleton* s) {
  if (!s || !s->GetGeometry()) return;
  s->GetGeometry()->SetColours(nullptr, 0);
  s->GetGeometry()->SetNormals(nullptr, 0);
}

// Starts the instance the first time a pose arrives, with the rest data of `rest`.
void MakeInstance(const PoseCopy& pose, const opal3d::tSkeleton* rest, std::unique_ptr<opal3d::tNodeArray>* out) {
  // The first pose fixes the node count for the instance's whole life; ApplyPose cuts a longer one
  // to fit.
  if (*out) return;
  const uint32_t count = std::min(pose.count, PoseCopy::kMaxNodes);
  auto instance = std::make_unique<opal3d::tNodeArray>(count);
  // Rest data is copied for the nodes that both sides have. Without a rest skeleton the count is 0
  // and the instance starts with none.
  const uint32_t restCount = rest ? std::min(rest->GetNodeCount(), count) : 0;
  for (uint32_t i = 0; i < restCount; ++i) {
    const opal3d::tNode* from = rest->GetNode(i);
    opal3d::tNode* to = instance->GetNode(i);
    if (!from || !to) continue;
    to->uid = from->uid;
    std::copy(from->position, from->position + 3, to->position);
    std::copy(from->rotation, from->rotation + 3, to->rotation);
  }
  *out = std::move(instance);
}

// Writes the smallest of the three counts, so a short pose leaves the remaining nodes at their
// earlier matrices. Node i here is joint i in DrawSkinnedModel, so pose and skeleton must share
// one order.
void ApplyPose(const PoseCopy& pose, opal3d::tNodeArray* instance) {
  const uint32_t count = std::min({pose.count, PoseCopy::kMaxNodes, instance->GetNodeCount()});
  for (uint32_t i = 0; i < count; ++i) {
    const PoseCopy::Node& n = pose.nodes[i];
    opal3d::tNode* node = instance->GetNodeAt(i);
    // Joint angles are applied in YZX order, while a player's placement in Update uses XYZ; the
    // two are not interchangeable.
    opal3d::MatrixSetRotationYZX(n.angles[0], n.angles[1], n.angles[2], &node->matrix);
    opal3d::MatrixSetTranslation(n.position[0], n.position[1], n.position[2], &node->matrix);
  }
}

}  // namespace

// ---- MaterialSet ----

MaterialSet::MaterialSet(opal3d::tGeometry* skin) : skin_(skin) { saved_.resize(skin ? skin->GetGroupCount() : 0); }

MaterialSet::~MaterialSet() = default;

// Records texture, colour and blend factors for each material group. There is one level of saving:
// a second Save before Restore overwrites the first, so a tint already applied would be kept as
// the original.
void MaterialSet::Save() {
  for (uint32_t i = 0; i < saved_.size(); ++i) {
    opal3d::tMaterial* m = skin_->GetGroupMaterial(i);
    if (!m || !m->GetShader()) continue;
    Saved& s = saved_[i];
    s.texture = m->GetTexture();
    m->GetShader()->GetColour(&s.colour);
    m->GetShader()->GetBlendFactors(&s.source, &s.dest);
  }
}

// Walks the groups exactly as Save does, so entry i goes back to the material it came from. It
// needs a Save before it.
void MaterialSet::Restore() {
  for (uint32_t i = 0; i < saved_.size(); ++i) {
    opal3d::tMaterial* m = skin_->GetGroupMaterial(i);
    if (!m || !m->GetShader()) continue;
    const Saved& s = saved_[i];
    m->SetTexture(s.texture);
    m->GetShader()->SetColour(s.colour);
    m->GetShader()->SetBlendFactors(s.source, s.dest);
  }
}

// The materials belong to the skin, not to this set, so the colour shows wherever they are used
// until Restore.
void MaterialSet::SetColour(uint32_t argb) {
  for (uint32_t i = 0; i < saved_.size(); ++i)
    if (opal3d::tMaterial* m = skin_->GetGroupMaterial(i); m && m->GetShader()) m->GetShader()->SetColour(argb);
}

void MaterialSet::SetBlendFactors(uint32_t source, uint32_t dest) {
  for (uint32_t i = 0; i < saved_.size(); ++i)
    if (opal3d::tMaterial* m = skin_->GetGroupMaterial(i); m && m->GetShader())
      m->GetShader()->SetBlendFactors(source, dest);
}

// ---- PlayerModel ----

PlayerModel::PlayerModel(PlayerVisuals* owner) : owner(owner) {
  // Position and angles are flagged here; scale is not, though PushTransform stores it in each
  // sample too.
  motion.snap_distance = MotionInterpolator::kPlayerSnapDistance;
  motion.flags = MotionInterpolator::kPosition | MotionInterpolator::kAngles;
  opal3d::MatrixIdentity(&world);
  opal3d::MatrixIdentity(&rootWorld);
  // Load calls this again for a model that already exists, since the blob picture may not have
  // been found yet at this point.
  MakeMaterials();
}

PlayerModel::~PlayerModel() {
  // Materials first: they hold the textures below.
  DropMaterials();
}

void PlayerModel::MakeMaterials() {
  blobMaterial = std::make_unique<opal3d::tMaterial>();
  blobMaterial->SetTexture(owner->blob);
  if (OddiShader* s = blobMaterial->GetShader()) {
    s->SetBlendFactors(kOddiBlendSrcAlpha, kOddiBlendInvSrcAlpha);
    s->SetShaderOption(8, 1);
  }
  markerMaterial = std::make_unique<opal3d::tMaterial>();
  markerMaterial->SetAlpha(0.5f);
  if (OddiShader* s = markerMaterial->GetShader()) s->SetBlendFactors(kOddiBlendSrcAlpha, kOddiBlendInvSrcAlpha);
  arrowMaterial = std::make_unique<opal3d::tMaterial>();
}

// SetMarker tests markerMaterial to recognise this state, so the three are dropped and made
// together.
void PlayerModel::DropMaterials() {
  blobMaterial.reset();
  markerMaterial.reset();
  arrowMaterial.reset();
}

// Stores who the player is, then builds the textures at once. A long name is cut to kNameMax
// characters, and a null name becomes an empty one.
void PlayerModel::SetPlayer(uint32_t id, uint32_t s, uint32_t g, const char* n, uint32_t num, uint32_t f, bool v) {
  const size_t length = n ? strnlen(n, kNameMax) : 0;
  // memcpy needs a valid source even for zero bytes, hence the empty string in place of null.
  std::memcpy(name, n ? n : "", length);
  name[length] = '\0';
  number = num;
  goalie = g;
  // Only the lowest bit counts, 0 for home and 1 for away, so a value of 3 is stored as 1.
  side = s & 1;
  playerId = id;
  faceChoice = f;
  visorWanted = v;
  // Lets MakeTextures run; Load calls it for each kept model, including one that has not been
  // given a player.
  hasPlayer = true;
  MakeTextures();
}

void PlayerModel::MakeTextures() {
  if (!hasPlayer) return;
  const bool software = GetRendererState().software_rendering != 0;
  // Goalies get the cage in either renderer; a skater gets the visor on request, in hardware
  // rendering alone.
  headAttachment = goalie ? owner->cage : (visorWanted && !software ? owner->visor : nullptr);
  opal3d::tImageConverter converter;
  converter.mipMaps = owner->jerseyMipMaps;
  // Creates the texture the first time, refills it after (a new one when the size changed).
  auto upload = [&](opal3d::tImage* image, std::unique_ptr<opal3d::tTexture>* texture) {
    opal3d::tTexture* t = texture->get();
    OddiTexture* driver = t ? t->GetDriverTexture() : nullptr;
    // A refill needs equal width and height. Refilling keeps the same texture object, so pointers
    // to it stay valid, while the branch below replaces it.
    if (driver && driver->GetWidth() == static_cast<uint32_t>(image->GetWidth()) &&
        driver->GetHeight() == static_cast<uint32_t>(image->GetHeight())) {
      converter.UpdateTexture(image, t);
      return;
    }
    texture->reset(converter.CreateTexture(image));
  };
  if (std::unique_ptr<opal3d::tImage> face(owner->LoadFaceImage(playerId, faceChoice)); face) {
    if (owner->halveJerseyImages) {
      auto* picture = static_cast<opal3d::tTrueColourImage*>(face.get());
      // Source and destination are the same picture, so it is reduced in place before the upload
      // compares sizes.
      picture->Downsample(*picture, nullptr);
    }
    upload(face.get(), &faceTexture);
  }
  if (std::unique_ptr<opal3d::tImage> back(owner->RenderJerseyBack(side, name, number)); back) {
    auto* picture = static_cast<opal3d::tTrueColourImage*>(back.get());
    if (owner->halveJerseyImages) picture->Downsample(*picture, &kColourKeyDownsample);
    // Tested after the halving, because the reduced size is the one that reaches the driver.
    if (IsPowerOfTwo(picture->GetWidth()) && IsPowerOfTwo(picture->GetHeight())) {
      upload(picture, &backTexture);
      if (backTexture) backTexture->SetName(name);
    } else {
      platform::LogF("GCHPRO:  Jersey back of %dx%d is not a texture size; skipped.", picture->GetWidth(),
                     picture->GetHeight());
    }
  }
}

void PlayerModel::DropTextures() {
  faceTexture.reset();
  backTexture.reset();
  headAttachment = nullptr;
}

// Samples are stamped with the camera clock, but Update evaluates the motion at the scene clock,
// so the two clocks must share one time scale.
void PlayerModel::PushTransform(const float position[3], const uint16_t angles[3], const float scale[3]) {
  TransformSample s;
  s.time = GetRendererState().camera_clock;
  std::copy(position, position + 3, s.position);
  std::copy(scale, scale + 3, s.scale);
  std::copy(angles, angles + 3, s.angles);
  motion.Push(s);
}

void PlayerModel::SetPose(const PoseCopy& pose) {
  if (!instance) {
    // Factor 0 asks for the least detailed model that the bias allows. With no models loaded the
    // instance is made without rest data.
    const PlayerLOD* lod = owner->PickLOD(goalie != 0, false, 0.0f, false);
    MakeInstance(pose, lod ? lod->skeleton : nullptr, &instance);
  }
  ApplyPose(pose, instance.get());
}

void PlayerModel::SetMarker(uint32_t mode, uint32_t colour) {
  // Mode and colour are kept even while the materials are gone; Load uses them to set the marker
  // up again.
  markerMode = mode;
  markerColour = colour;
  if (!markerMaterial) return;  // between a scene's unload and the next load
  // The mode indexes the five marker textures; 5 and above draw the marker untextured.
  markerMaterial->SetTexture(mode < 5 ? owner->markerTextures[mode] : nullptr);
  if (OddiShader* s = markerMaterial->GetShader()) s->SetColour(colour);
  if (OddiShader* s = arrowMaterial->GetShader()) s->SetColour(colour);
}

// Mode 0 alone stops DrawMarker; clearing the count keeps old arrows from returning with the next
// SetMarker.
void PlayerModel::ClearMarker() {
  markerMode = 0;
  arrowCount = 0;
}

// Extra arrows beyond kMaxArrows are dropped, and a null angle list points them all at angle 0.
void PlayerModel::SetArrows(uint32_t count, const uint16_t* angles) {
  arrowCount = std::min(count, kMaxArrows);
  for (uint32_t i = 0; i < arrowCount; ++i) arrowAngles[i] = angles ? angles[i] : 0;
}

// ---- RefereeModel ----

RefereeModel::~RefereeModel() = default;

void RefereeModel::SetMatrix(const float matrix[12]) { std::copy(matrix, matrix + 12, placement.m); }

// The referee skeleton gives the rest data, and the pose is applied on the same call that creates
// the instance.
void RefereeModel::SetPose(const PoseCopy& pose) {
  MakeInstance(pose, owner->referee, &instance);
  ApplyPose(pose, instance.get());
}

// ---- PlayerVisuals ----

PlayerVisuals::PlayerVisuals() : multiply(opal3d::MatrixMultiply) {
  SetPlayerDetail(2);
  for (ShadowProjection& p : projections) opal3d::MatrixIdentity(&p.matrix);
}

PlayerVisuals::~PlayerVisuals() {
  // Runs while the models still exist, since it goes through the slots to drop their materials and
  // textures.
  Unload();
  for (auto& p : players_) p.reset();
  for (auto& r : referees_) r.reset();
}

// A model already in the slot is destroyed, so pointers to it from an earlier call become invalid.
// The returned pointer is borrowed; the slot owns the model.
PlayerModel* PlayerVisuals::CreatePlayerModel(uint32_t slot) {
  if (slot >= kPlayerSlots) return nullptr;
  players_[slot] = std::make_unique<PlayerModel>(this);
  return players_[slot].get();
}

void PlayerVisuals::DeletePlayerModel(uint32_t slot) {
  if (slot < kPlayerSlots) players_[slot].reset();
}

RefereeModel* PlayerVisuals::CreateRefereeModel(uint32_t slot) {
  if (slot >= kRefereeSlots) return nullptr;
  referees_[slot] = std::make_unique<RefereeModel>(this);
  return referees_[slot].get();
}

void PlayerVisuals::DeleteRefereeModel(uint32_t slot) {
  if (slot < kRefereeSlots) referees_[slot].reset();
}

// Builds the matrix that slides each point along the light direction d until it reaches height 0.
void PlayerVisuals::SetShadowProjection(uint32_t slot, const opal3d::Vec3& d, uint32_t colour) {
  if (slot >= kShadowProjections) return;
  ShadowProjection& p = projections[slot];
  // Light parallel to the ice never reaches it, so the slot is switched off. The negated test
  // catches a y that is not a number as well.
  if (!(std::fabs(d.y) >= 1e-6f)) {
    p.enabled = 0;
    return;
  }
  // For d = (1, -2, 0) the second row is (0.5, 0, 0), so a point 10 above the ice lands 5 further
  // along x at height 0.
  const float rows[12] = {1, 0, 0, -d.x / d.y, 0, -d.z / d.y, 0, 0, 1, 0, 0, 0};
  std::copy(rows, rows + 12, p.matrix.m);
  p.colour = colour;
  p.enabled = 1;
}

void PlayerVisuals::SetShadowDetail(uint32_t level) {
  shadowDetail = level;
  // The mirror passes test this flag, so reflections of players and referees appear at level 3
  // alone.
  fullShadows = level == 3;
}

void PlayerVisuals::SetPlayerDetail(uint32_t level) {
  struct Row {
    float low, high;
    int32_t bias;
  };
  // Each row holds the screen shares for least and most detail, and the bias. Level 1 needs 40
  // percent of the screen for its top detail, level 3 just 10. The bias -1 keeps skaters off the
  // finest model, and 1 keeps them off the coarsest.
  static constexpr Row kRows[4] = {{0.0f, 0.0f, 0}, {0.01f, 0.4f, -1}, {0.0001f, 0.35f, -1}, {0.0001f, 0.1f, 1}};
  const Row& r = kRows[std::min<uint32_t>(level, 3)];
  // The limits change at once, but the fighter model is chosen from this value in LoadLODs and
  // waits for the next load.
  playerDetail = level;
  detailAreaLow = r.low;
  detailAreaHigh = r.high;
  lodBias = r.bias;
}

// Order matters: the jersey pictures and the fist texture must exist before the steps that look
// them up, and kept player models come last because they use the blob, fonts and marker textures
// found on the way.
void PlayerVisuals::Load(Manifest* m) {
  manifest = m;
  faces_.clear();
  const RendererState& state = GetRendererState();
  const bool software = state.software_rendering != 0;
  // 1. Jersey detail.
  const uint8_t halve = state.texture_detail < 2;
  skaterRegions.halveTextures = goalieRegions.halveTextures = halve;
  halveJerseyImages = halve;
  uint32_t filter = 0;
  if (OddiRenderContext* rc = opal3d::GetRenderContext()) filter = rc->GetFilter();
  // Software rendering takes mip maps regardless; hardware needs both the driver's capability and
  // a filter within the mip-mapping range. Without a context the filter counts as 0.
  jerseyMipMaps = software || ((state.driver_capabilities & kOddiCapMipMaps) && filter >= kOddiFilterMipMap &&
                               filter <= kOddiFilterMipMapTrilinear);
  skaterRegions.converter.mipMaps = goalieRegions.converter.mipMaps = jerseyMipMaps;
  // 2-3. The models and the region files.
  m->LoadSection("players");
  skaterRegions.LoadFile("art/players/skater_region.txt");
  goalieRegions.LoadFile("art/players/goalie_region.txt");
  // 4. Jerseys. Their pictures and textures carry the players section's tag, so they go
  // when the scene's sections are purged.
  const uint8_t previousTag = opal3d::g_Inventory.loadTag;
  const int32_t tag = m->GetSectionTag("players");
  // The tag is stored in one byte, so a section number out of range leaves the previous tag in
  // place.
  if (tag > 0 && tag <= Manifest::kSectionNumberMax) opal3d::g_Inventory.loadTag = static_cast<uint8_t>(tag);
  ColourKeyToAlpha skates;
  auto jersey = [&](TextureRegionList* list, const char* kind) {
    const char* prefixes[2] = {"home_", "away_"};
    const char* teams[2] = {"$(home)$(home_jersey)", "$(away)$(away_jersey)"};
    for (int side = 0; side < 2; ++side) {
      std::string path;
      if (!m->ExpandPath(std::string("art/players/jersey/") + teams[side] + kind + ".png", &path)) continue;
      list->SetPrefix(prefixes[side]);
      LoadJerseyTemplate(path.c_str(), list);
    }
  };
  skaterRegions.SetHandler("skates", &skates);
  jersey(&skaterRegions, "player");
  // The handler is a local object, so the list must let go of it before Load returns; this also
  // keeps it away from the goalie jerseys.
  skaterRegions.SetHandler("skates", nullptr);
  jersey(&goalieRegions, "goalie");
  backImages[0] = static_cast<opal3d::tImage*>(m->FindObjectOrDefault(opal3d::INVIMG, "home_back"));
  backImages[1] = static_cast<opal3d::tImage*>(m->FindObjectOrDefault(opal3d::INVIMG, "away_back"));
  {
    opal3d::tImageFileFactory factory;
    // Puts the texture in the inventory, where LoadLODs later finds it as "fist". It is loaded
    // before the tag is put back, so it carries the players section's tag.
    factory.storeInInventory = 1;
    factory.LoadTexture("art/players/faces/fist0.tga", "fist");
  }
  opal3d::g_Inventory.loadTag = previousTag;
  // 5. Fonts.
  m->LoadSection("fonts");
  labelFont = Find<opal3d::tBitmapFont>(m, SectionOf("INVFNT"), "14SW_BP.FON");
  nameFont = Find<opal3d::tImageFont>(m, SectionOf("INVIFNT"), "jersey_font");
  if (nameFont && nameFont->GetPicture()) {
    nameFont->GetPicture()->colourKey = 0;
    nameFont->GetPicture()->keyEnabled = 1;
  }
  const char* numbers[2] = {"art/players/jersey/$(home)$(home_jersey)num.png",
                            "art/players/jersey/$(away)$(away_jersey)num.png"};
  for (int side = 0; side < 2; ++side) {
    std::string path;
    // A path that cannot be expanded leaves that side without a number font, and also drops the
    // previous one.
    numberFonts[side].reset(m->ExpandPath(numbers[side], &path) ? LoadNumberFont(path.c_str()) : nullptr);
  }
  // 6. Detail models, looked up without the manifest's log.
  const int32_t logMode = m->GetLogMode();
  m->SetLogMode(0);
  LoadLODs();
  m->SetLogMode(logMode);
  // 7. Shadows.
  blob = Find<opal3d::tTexture>(m, opal3d::INVTEX, software ? "blob_sw" : "blob");
  skaterShadow = Find<opal3d::tSkeleton>(m, opal3d::INVSTR, "Skater_Shadow");
  refereeShadow = Find<opal3d::tSkeleton>(m, opal3d::INVSTR, "referee_shadow");
  for (opal3d::tSkeleton* s : {skaterShadow, refereeShadow}) {
    StripColoursAndNormals(s);
    if (s && s->GetGeometry() && s->GetGeometry()->GetGroupCount() > 0)
      MakeShadowMaterial(s->GetGeometry()->GetGroupMaterial(0));
  }
  // 8. Referee.
  referee = Find<opal3d::tSkeleton>(m, opal3d::INVSTR, "PC_Referee_LOD_1");
  if (referee && referee->GetGeometry()) {
    referee->GetGeometry()->SetColours(nullptr, 0);
    // Made from the referee's own skin, so DrawRefereeMirrors can tint the materials and put them
    // back; without it that pass draws nothing.
    refereeSet = std::make_unique<MaterialSet>(referee->GetGeometry());
  }
  // 9. Markers.
  arrow = Find<opal3d::tGeometry>(m, opal3d::INVGEO, "arrow");
  if (arrow) {
    arrow->SetColours(nullptr, 0);
    if (arrow->GetGroupCount() > 0)
      if (opal3d::tMaterial* a = arrow->GetGroupMaterial(0); a && a->GetShader()) {
        a->SetTexture(nullptr);
        a->GetShader()->SetShaderMode(2);
      }
  }
  opal3d::tTexture* off = Find<opal3d::tTexture>(m, opal3d::INVTEX, "icon_off");
  opal3d::tTexture* on = Find<opal3d::tTexture>(m, opal3d::INVTEX, "icon_on");
  // Indexed by marker mode: mode 0 has no picture, mode 2 shows the "on" icon, and 1, 3 and 4 the
  // "off" icon.
  opal3d::tTexture* marks[5] = {nullptr, off, on, off, off};
  std::copy(marks, marks + 5, markerTextures);
  // 10-11.
  stick = Find<opal3d::tMaterial>(m, opal3d::INVMAT, "stick");
  fist = Find<opal3d::tMaterial>(m, opal3d::INVMAT, "fist");
  playersDrawn = 1;
  // Models kept across a reload get the new driver's materials and the new scene's
  // textures.
  for (auto& p : players_)
    if (p) {
      p->MakeMaterials();
      // New materials start without the marker's picture and colour, so this has to follow
      // MakeMaterials.
      if (p->markerMode != 0) p->SetMarker(p->markerMode, p->markerColour);
      p->MakeTextures();
    }
}

void PlayerVisuals::LoadLODs() {
  // A second load starts from empty lists; otherwise the new models would be appended after the
  // old ones.
  if (!skaterLODs.empty() || !goalieLODs.empty() || fighterLOD) UnloadLODs();
  Manifest* m = manifest;
  auto attach = [&](opal3d::tSkeleton* s, const char* joint, const char* stickName) {
    opal3d::tGeometry* geometry = Find<opal3d::tGeometry>(m, opal3d::INVGEO, stickName);
    // The stick hangs on the joint found by the hash of its name; a skeleton without that joint is
    // left as it is.
    if (auto* j = static_cast<opal3d::tJoint*>(s->FindByUid(opal3d::NameHash(joint)))) j->attachment = geometry;
  };
  // Missing numbers are skipped and the list closes up, so an index is not always the number less
  // one: without number 2, number 3 becomes entry 1.
  for (int n = 1; n <= static_cast<int>(kMaxLODs); ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%i", "PC_Skater_LOD_", n);
    if (auto* s = Find<opal3d::tSkeleton>(m, opal3d::INVSTR, name)) {
      attach(s, "STICK", n <= 2 ? "skater_stick_lod_1" : "skater_stick_lod_2");
      skaterLODs.push_back(std::make_unique<PlayerLOD>(s, m));
    }
    std::snprintf(name, sizeof name, "%s%i", "PC_Goalie_LOD_", n);
    if (auto* s = Find<opal3d::tSkeleton>(m, opal3d::INVSTR, name)) {
      attach(s, "GSTICK", n == 1 ? "goalie_stick_lod_1" : "goalie_stick_lod_2");
      goalieLODs.push_back(std::make_unique<PlayerLOD>(s, m));
    }
  }
  visor = Find<opal3d::tGeometry>(m, opal3d::INVGEO, "Visor");
  cage = Find<opal3d::tGeometry>(m, opal3d::INVGEO, "CAGE");
  if (cage && cage->GetGroupCount() > 0)
    if (opal3d::tMaterial* c = cage->GetGroupMaterial(0); c && c->GetShader())
      c->GetShader()->SetBlendFactors(kOddiBlendSrcAlpha, kOddiBlendInvSrcAlpha);
  opal3d::tSkeleton* fighter = nullptr;
  // The finer fighter is tried at detail levels 2 and 3; if it is not found, the other one stands
  // in.
  if (playerDetail == 2 || playerDetail == 3) fighter = Find<opal3d::tSkeleton>(m, opal3d::INVSTR, "PC_Fighter_LOD_2");
  if (!fighter) fighter = Find<opal3d::tSkeleton>(m, opal3d::INVSTR, "PC_Fighter_LOD_1");
  if (fighter) fighterLOD = std::make_unique<PlayerLOD>(fighter, m);
  if (auto* f = Find<opal3d::tMaterial>(m, opal3d::INVMAT, "fist"); f && f->GetShader()) {
    f->SetTexture(Find<opal3d::tTexture>(m, opal3d::INVTEX, "fist"));
    f->GetShader()->SetColour(0xFFFFFFFF);
  }
  if (auto* s = Find<opal3d::tMaterial>(m, opal3d::INVMAT, "skates"); s && s->GetShader())
    s->GetShader()->SetBlendFactors(kOddiBlendSrcAlpha, kOddiBlendInvSrcAlpha);
  // Both sets are taken from a single skin of their kind. If either is missing, DrawPlayerMirrors
  // returns at once.
  if (PlayerLOD* lod = PickLOD(false, false, 0.0f, false); lod && lod->skin)
    skaterSet = std::make_unique<MaterialSet>(lod->skin);
  if (PlayerLOD* lod = PickLOD(true, false, 0.0f, false); lod && lod->skin)
    goalieSet = std::make_unique<MaterialSet>(lod->skin);
}

void PlayerVisuals::UnloadLODs() {
  skaterLODs.clear();
  goalieLODs.clear();
  fighterLOD.reset();
  // A set keeps a bare pointer to its skin, so the sets go together with the detail models.
  skaterSet.reset();
  goalieSet.reset();
}

// Leaves the player models in their slots with their identity, pose and marker, so that Load can
// dress them again. A second call finds nothing left to free, which the destructor relies on.
void PlayerVisuals::Unload() {
  faces_.clear();
  UnloadLODs();
  refereeSet.reset();
  numberFonts[0].reset();
  numberFonts[1].reset();
  // These pointers were looked up through the manifest and are not owned here, so they are cleared
  // and not deleted.
  referee = nullptr;
  visor = cage = arrow = nullptr;
  std::fill(std::begin(markerTextures), std::end(markerTextures), nullptr);
  blob = nullptr;
  skaterShadow = refereeShadow = nullptr;
  stick = fist = nullptr;
  backImages[0] = backImages[1] = nullptr;
  nameFont = nullptr;
  labelFont = nullptr;
  // The kept models' materials are the driver's objects: they go before the driver
  // may (a display re-creation or the program's end), and Load makes them again.
  for (auto& p : players_)
    if (p) {
      p->DropMaterials();
      p->DropTextures();
    }
}

}  // namespace render
