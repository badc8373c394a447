/*
 * Loads the arena's meshes, materials and textures through the manifest and draws them pass by
 * pass. Load fills the mesh table, the jumbotron slots and the reflection quads; Release empties
 * them again but leaves the detail and ice settings as they were. The mesh passes go through
 * DrawMesh, which culls part by part and either draws at once or, between BeginBatch and EndBatch,
 * collects geometry for a later flush. The detail level decides which passes are skipped and which
 * use a simpler mesh.
 */
#include "render/stadium.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/object_scripter.h"
#include "opal3d/drawables.h"
#include "opal3d/geometry.h"
#include "opal3d/image.h"
#include "opal3d/image_file.h"
#include "opal3d/image_font.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/render_state.h"
#include "opal3d/texture.h"
#include "render/arena_art.h"
#include "render/manifest.h"
#include "render/renderer_state.h"

namespace render {

namespace {

// The order must match the Mesh enum: Load stores the mesh found under name i at index i, and the
// passes look it up by enum value.
constexpr const char* kMeshNames[StadiumModel::kMeshCount] = {"ice",     "ice_flat", "ice_lines", "boards",
                                                              "glass",   "bowl",     "bowl_sw",   "roof",
                                                              "roof_sw", "flags",    "jumbo8",    "jumbo4"};

// The six house lights over the rink (x, z); each is mirrored in the ice as one quad
// well under the surface, so it seems to lie deep in the ice.
constexpr float kLights[StadiumModel::kReflections][2] = {{-400, 1000}, {400, 1000},   {-400, 0},
                                                          {400, 0},     {-400, -1000}, {400, -1000}};

uint32_t DeviceKind() {
  const OddiDeviceInfo* info = nullptr;
  opal3d::GetDeviceInfo(&info);
  return info ? info->kind : 0;
}

}  // namespace

// Returns a reference so that Load can register the variable's address with the scripter. Being
// static, it outlives every StadiumModel, so the registered address stays valid.
int32_t& StadiumCullMode() {
  static int32_t mode = 1;
  return mode;
}

StadiumModel::StadiumModel()
    : frustum_(std::make_unique<ViewFrustum>()),
      sitters_(std::make_unique<BenchSitters>()),
      batch_(std::make_unique<MeshBatch>(800, 8000)),
      animations_(std::make_unique<ArenaAnimations>()) {
  // A starting view volume, in place until UpdateFrustum rebuilds it from the camera. DrawMesh
  // tests against whichever was built last.
  frustum_->Build(0.4f, 0.3f, 1.0f, 10000.0f);
  SetDetail(2);
  SetIceTexture(1);
}

StadiumModel::~StadiumModel() = default;

void StadiumModel::SetDetail(int32_t level) {
  detail_ = level;
  sitters_->SetDetail(level);
  // Any level other than 0 or 1 counts as full detail, negative ones included. The passes test
  // detail_ themselves: 0 skips the bowl, roof and flags, 1 takes the simple bowl and roof.
  full_detail_ = (level == 0 || level == 1) ? 0 : 1;
}

void StadiumModel::RaiseHouseLights() {
  reflections_lit_ = 1;
  // The fade's starting point, from which DrawReflections works out the alpha.
  raise_time_ = static_cast<float>(GetRendererState().scene_clock);
}

// When a step fails the texture stays null, but the logo material is still set up below and is
// then given that null texture.
void StadiumModel::LoadLogo() {
  std::string path;
  opal3d::tTexture* texture = nullptr;
  if (manifest_->ExpandPath("art/stadium/logos/logo$(home)t.png", &path)) {
    opal3d::tImageFileFactory factory;
    std::unique_ptr<opal3d::tImage> loaded(factory.LoadImage(path.c_str()));
    std::unique_ptr<opal3d::tTrueColourImage> image(TrueColourCopy(loaded.get()));
    if (image) {
      if (GetRendererState().texture_detail == 0) HalveImage(image.get(), 1);
      image->alphaUsed = 1;
      opal3d::tImageConverter converter;
      converter.alphaThreshold = 64;
      texture = TextureOfPicture(image.get(), &converter, "Home logo");
      if (texture) {
        texture->SetName(image->GetName());
        // If the inventory refuses the texture it still belongs to this method, so it is deleted
        // here; clearing the pointer keeps the material from being handed a deleted texture.
        if (opal3d::g_Inventory.Store(opal3d::INVTEX, texture, 1) == opal3d::kNoIndex) {
          delete texture;
          texture = nullptr;
        }
      }
    }
  }
  if (auto* logo = FindIn<opal3d::tMaterial>(manifest_, opal3d::INVMAT, "logochi"); logo && logo->GetShader()) {
    logo->GetShader()->SetShaderOption(2, 1);
    logo->SetTexture(texture);
    logo->GetShader()->SetBlendFactors(6, 7);
  }
}

void StadiumModel::Load(Manifest* manifest) {
  manifest_ = manifest;
  if (!manifest) return;
  manifest->LoadSection("Stadium");
  manifest->LoadSection("jumbotron");
  LoadLogo();
  for (const char* name : {"rail", "raftalph8", "jumbocab", "jumbogird", "lightbar", "net_mesh_PC"})
    if (auto* m = FindIn<opal3d::tMaterial>(manifest, opal3d::INVMAT, name); m && m->GetShader()) {
      m->GetShader()->SetBlendFactors(6, 7);
      m->GetShader()->SetShaderOption(4, 1);
    }
  for (int i = 0; i < kMeshCount; ++i) meshes_[i] = FindIn<opal3d::tNodeTree>(manifest, opal3d::INVETR, kMeshNames[i]);
  LoadJumboFonts();
  LoadJumboTextures();
  static constexpr struct {
    const char* name;
    int font;  // 0 number, 1 yellow number, 2 letter
  } kSlots[kJumboSlots] = {{"j8clock1", 0},    {"colon", 0},    {"j8clock2", 0}, {"j8homtm", 2},  {"j8awteam", 2},
                           {"j8hmscor", 0},    {"j8awscor", 0}, {"j8hmshot", 1}, {"j8awshot", 1}, {"j8period", 1},
                           {"j8periodtxt", 2}, {"hmpen#1", 1},  {"hmpen#2", 1},  {"hmpen#3", 1},  {"hmpencl1", 0},
                           {"hmpencl2", 0},    {"hmpencl3", 0}, {"awpen#1", 1},  {"awpen#2", 1},  {"awpen#3", 1},
                           {"awpencl1", 0},    {"awpencl2", 0}, {"awpencl3", 0}};
  // Must follow LoadJumboFonts, which fills these pointers. The second value in kSlots is the
  // index here, so "j8period" with 1 gets the yellow number font.
  opal3d::tImageFont* fonts[3] = {number_font_.get(), yellow_font_.get(), letter_font_.get()};
  for (int i = 0; i < kJumboSlots; ++i) slots_[i].reset(MakeJumboTextSlot(kSlots[i].name, fonts[kSlots[i].font], 0, 0));
  LoadJumboMovie();
  animations_->Load(manifest);
  sitters_->Load(manifest);

  // Registered only if the name is still unknown, so loading another scene does not register it
  // twice.
  if (core::tObjectScripter* scripter = GetRendererState().interpreter;
      scripter && !scripter->FindVariable("stadiumCullMode"))
    scripter->RegisterVariable("int", "stadiumCullMode", &StadiumCullMode());

  // raise_time_ is left alone, so the fade counts from the last RaiseHouseLights, or from clock
  // zero if there was none.
  reflections_lit_ = 1;
  reflection_material_ = std::make_unique<opal3d::tMaterial>();
  reflection_material_->SetTexture(FindOrDefaultIn<opal3d::tTexture>(manifest, opal3d::INVTEX, "light_refl"));
  if (OddiShader* shader = reflection_material_->GetShader()) {
    if (GetRendererState().software_rendering)
      shader->SetShaderOption(4, 1);
    else
      shader->SetBlendFactors(6, 7);
  }
  // Each light takes 12 position floats and 8 UV floats. Light 1 at (400, 1000) therefore fills
  // position floats 12 to 23, with x from 350 to 450 and z from 900 to 1100.
  reflection_corners_ = std::make_unique<float[]>(kReflections * 4 * 3);
  reflection_uvs_ = std::make_unique<float[]>(kReflections * 4 * 2);
  for (int i = 0; i < kReflections; ++i) {
    const float x = kLights[i][0], z = kLights[i][1];
    const float corners[12] = {x - 50, -700, z + 100, x + 50, -700, z + 100,
                               x + 50, -700, z - 100, x - 50, -700, z - 100};
    const float uvs[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    std::copy(corners, corners + 12, reflection_corners_.get() + i * 12);
    std::copy(uvs, uvs + 8, reflection_uvs_.get() + i * 8);
  }

  const char* marks[4] = {"smredline", "blulin_a", "redlin_a", "bluefacoff"};
  for (int i = 0; i < 4; ++i) markings_[i] = FindIn<opal3d::tMaterial>(manifest, opal3d::INVMAT, marks[i]);
  for (int i : {1, 2})
    if (markings_[i] && markings_[i]->GetShader()) markings_[i]->GetShader()->SetBlendFactors(6, 7);
}

void StadiumModel::Release() {
  animations_->Release();
  number_font_.reset();
  yellow_font_.reset();
  letter_font_.reset();
  movie_image_.reset();
  movie_sheet_.reset();
  movie_texture_ = nullptr;
  // Meshes and markings are only forgotten, since they were looked up through the manifest; what
  // the unique_ptr members hold is destroyed.
  std::fill(std::begin(meshes_), std::end(meshes_), nullptr);
  for (auto& slot : slots_) slot.reset();
  upper_arena_ = 1;
  movie_ready_ = 0;
  sitters_->Release();
  reflection_material_.reset();
  reflection_corners_.reset();
  reflection_uvs_.reset();
  std::fill(std::begin(markings_), std::end(markings_), nullptr);
}

void StadiumModel::UpdateFrustum() { BuildFrustumFromCamera(frustum_.get()); }

void StadiumModel::DrawIce() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!rc) return;
  // Read before the change so that the old mode can be put back after the ice, leaving later
  // passes with the addressing they expect.
  const uint32_t addressing = rc->GetTextureAddress();
  const bool clamp = DeviceKind() == kOddiKindDirect3D;
  if (clamp) rc->SetTextureAddress(kOddiAddressClamp);
  DrawMesh(meshes_[ice_texture_ == 1 ? kIce : kIceFlat]);
  if (clamp) rc->SetTextureAddress(addressing);
}

void StadiumModel::DrawReflections() {
  OddiRenderContext* rc = opal3d::GetRenderContext();
  // The material check also covers the corner and UV arrays, which Load creates and Release drops
  // together with it.
  if (detail_ == 0 || !reflection_material_ || !reflections_lit_ || !rc) return;
  const float elapsed = static_cast<float>(GetRendererState().scene_clock) - raise_time_;
  // 1050 ms after the raise the alpha is 0.5; from 2100 ms on it is held at 1.
  reflection_material_->SetAlpha(std::min(elapsed * (1.0f / kReflectionFadeMs), 1.0f));
  // The strides are in bytes: 12 for three floats, 8 for two. Both streams hold 24 corners, which
  // make the six quads.
  rc->SetStream(kOddiStreamPosition, reflection_corners_.get(), 12, kReflections * 4);
  rc->SetStream(kOddiStreamUV, reflection_uvs_.get(), 8, kReflections * 4);
  rc->DrawSequential(reflection_material_->GetShader(), kOddiPrimQuads, kReflections);
}

void StadiumModel::BeginBatch() {
  // With software rendering the flag stays clear, so DrawMesh draws each part at once.
  if (!GetRendererState().software_rendering) batching_ = 1;
}

void StadiumModel::EndBatch() {
  batching_ = 0;
  batch_->Flush();
}

void StadiumModel::DrawBowl() {
  // Sent before the detail test, so the driver gets it even at detail 0, when no bowl is drawn.
  if (OddiRenderContext* rc = opal3d::GetRenderContext()) rc->Escape(kOddiEscFrame, 0);
  if (detail_ != 0) DrawMesh(meshes_[detail_ == 1 ? kBowlSimple : kBowl]);
}

void StadiumModel::DrawRoof() {
  if (detail_ != 0 && upper_arena_) DrawMesh(meshes_[detail_ == 1 ? kRoofSimple : kRoof]);
}

void StadiumModel::DrawFlags() {
  if (detail_ != 0 && upper_arena_) DrawMesh(meshes_[kFlags]);
}

void StadiumModel::DrawBoards() {
  DrawMesh(meshes_[kBoards]);
  sitters_->Draw();
}

void StadiumModel::DrawGlass() { DrawMesh(meshes_[kGlass]); }

void StadiumModel::UpdateAnimations() { animations_->Update(GetRendererState().scene_clock); }

void StadiumModel::DrawShow() {
  animations_->DrawGoalLights();
  if (detail_ != 0 && upper_arena_) animations_->DrawJumboExtras();
}

void StadiumModel::DrawMesh(opal3d::tNodeTree* mesh) {
  if (!mesh) return;
  const int32_t mode = StadiumCullMode();
  opal3d::tTreeNode* nodes = mesh->GetNodes();
  for (uint32_t i = 0; nodes && i < mesh->GetNodeCount(); ++i) {
    opal3d::tTreeNode& node = nodes[i];
    if (!node.drawable) continue;
    // Null for a drawable that is not geometry. Such a node is not tested in mode 1, keeps its
    // flag, and is drawn directly even while batching.
    auto* part = dynamic_cast<opal3d::tGeometry*>(node.drawable);
    // The flag stays on the node between frames. Switching from mode 1 to, say, 2 therefore
    // freezes the last culling result, while switching from 0 to 2 keeps everything visible.
    if (mode == 0) {
      node.flags |= opal3d::kNodeDraw;
    } else if (mode == 1 && part) {
      const float* sphere = part->GetBoundingSphere();
      opal3d::Vec3 centre{};
      // The centre is moved into view space, where the frustum test works; the radius is passed
      // unchanged.
      opal3d::TransformToView({sphere[0], sphere[1], sphere[2]}, &centre);
      if (frustum_->TestSphere(centre.x, centre.y, centre.z, sphere[3]))
        node.flags |= opal3d::kNodeDraw;
      else
        node.flags &= ~opal3d::kNodeDraw;
    }
    if (!(node.flags & opal3d::kNodeDraw)) continue;
    if (batching_ && part)
      batch_->Add(part);
    else
      node.drawable->Draw();
  }
}

}  // namespace render
