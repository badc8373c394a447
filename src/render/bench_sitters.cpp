/*
 * Draws seated figures in four groups, a bench and a penalty box for each of two teams, from four
 * shared models. The constructor fixes the seats, Load finds the models and records which texture
 * each team puts on each material, and Draw does the work of a frame. Both teams use the same
 * materials, so Draw binds one team's textures, draws its groups, then rebinds for the other. Load
 * must come before Draw, which does nothing until then and again after Release.
 */
#include "render/bench_sitters.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "opal3d/geometry.h"
#include "opal3d/image.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/render_state.h"
#include "opal3d/texture.h"
#include "render/arena_art.h"
#include "render/manifest.h"
#include "render/player_visuals.h"

namespace render {

namespace {

constexpr const char* kTeamMaterials[] = {"shoulder", "front",  "pants",   "r_arm",    "r_sock",
                                          "l_arm",    "l_sock", "s_glove", "s_helmet", "s_skate"};

// The match is exact and case-sensitive; a material outside the table gets no per-team texture
// slot in Load.
bool IsTeamMaterial(const char* name) {
  return std::any_of(std::begin(kTeamMaterials), std::end(kTeamMaterials),
                     [&](const char* t) { return std::strcmp(t, name) == 0; });
}

std::string Lower(std::string s) {
  // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
  // which a plain char above 127 can become.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A back picture at a quarter of its size in each direction, as a texture.
opal3d::tTexture* QuarterBack(Manifest* manifest, const char* name) {
  auto* image = FindOrDefaultIn<opal3d::tImage>(manifest, opal3d::INVIMG, name);
  std::unique_ptr<opal3d::tTrueColourImage> copy(TrueColourCopy(image));
  if (!copy) return nullptr;
  HalveImage(copy.get(), 2);
  opal3d::tImageConverter converter;
  return TextureOfPicture(copy.get(), &converter, name);
}

}  // namespace

BenchSitters::BenchSitters() {
  home_bench_.count = away_bench_.count = kBenchSize;
  home_box_.count = away_box_.count = kBoxSize;
  home_bench_.angle = away_bench_.angle = 0xC000;
  home_box_.angle = away_box_.angle = 0x4000;
  for (int i = 0; i < kBenchSize; ++i) {
    // Seats are 30 units apart along z. Home bench seats run away from z = 0 (-92.8, -122.8, ...),
    // while home box seats start toward it (-92.8, -62.8, ...); the away groups mirror both in z.
    const float step = 30.0f * static_cast<float>(i);
    const float home[3] = {-512.8f, -3.0f, -92.8f - step}, away[3] = {-512.8f, -3.0f, 92.8f + step};
    std::copy(home, home + 3, home_bench_.position[i]);
    std::copy(away, away + 3, away_bench_.position[i]);
    // The boxes are filled inside the bench loop, so kBoxSize must not exceed kBenchSize or the
    // last box seats would get no position here.
    if (i < kBoxSize) {
      const float hb[3] = {515.0f, -3.0f, -92.8f + step}, ab[3] = {515.0f, -3.0f, 92.8f - step};
      std::copy(hb, hb + 3, home_box_.position[i]);
      std::copy(ab, ab + 3, away_box_.position[i]);
    }
  }
}

BenchSitters::~BenchSitters() = default;

// The counts later serve as loop limits over the box arrays, so they are clamped here: -1 becomes
// 0, and anything above kBoxSize becomes kBoxSize.
void BenchSitters::SetPenaltyCounts(int32_t home, int32_t away) {
  home_box_count_ = std::clamp(home, 0, kBoxSize);
  away_box_count_ = std::clamp(away, 0, kBoxSize);
}

void BenchSitters::Load(Manifest* manifest) {
  const char* names[kModelCount] = {"SitterPC1", "SitterPC2", "SitterPC3", "SitterPC4"};
  for (int i = 0; i < kModelCount; ++i) {
    models_[i] = FindOrDefaultIn<opal3d::tGeometry>(manifest, opal3d::INVGEO, names[i]);
    if (models_[i]) models_[i]->SetColours(nullptr, 0);
  }
  for (int i = 0; i < kBenchSize; ++i) home_bench_.model[i] = away_bench_.model[i] = i % 4;
  for (int i = 0; i < kBoxSize; ++i) {
    home_box_.model[i] = i % 4;
    // Runs through the models in the opposite order to the home box: seats 0, 1, 2 take models 0,
    // 3, 2.
    away_box_.model[i] = (4 - i) % 4;
  }
  // Only the first model's materials are examined. Each team's list has one entry per material
  // group, under the group's own index, which BindTeam relies on; null means the group has no team
  // texture.
  opal3d::tGeometry* first = models_[0];
  const uint32_t n = first ? first->GetGroupCount() : 0;
  team_textures_[0].assign(n, nullptr);
  team_textures_[1].assign(n, nullptr);
  for (uint32_t i = 0; i < n; ++i) {
    opal3d::tMaterial* m = first->GetGroupMaterial(i);
    if (!m) continue;
    const std::string name = m->GetName();
    if (IsTeamMaterial(name.c_str())) {
      // The texture name is the team prefix plus the material name, so "pants" looks up
      // "home_pants" and "away_pants".
      team_textures_[0][i] = FindOrDefaultIn<opal3d::tTexture>(manifest, opal3d::INVTEX, Lower("home_" + name).c_str());
      team_textures_[1][i] = FindOrDefaultIn<opal3d::tTexture>(manifest, opal3d::INVTEX, Lower("away_" + name).c_str());
    }
    if (name == "face___neck") {
      face_material_ = m;
      if (m->GetShader()) m->GetShader()->SetColour(0xFFFFFFFF);
    } else if (name == "back") {
      back_material_ = m;
    } else if (name == "s_stick") {
      m->SetTexture(FindOrDefaultIn<opal3d::tTexture>(manifest, opal3d::INVTEX, "s_stick"));
    } else if (name == "s_helmet") {
      helmet_material_ = m;
      helmet_textures_[0] = FindOrDefaultIn<opal3d::tTexture>(manifest, opal3d::INVTEX, "home_s_helmet");
      helmet_textures_[1] = FindOrDefaultIn<opal3d::tTexture>(manifest, opal3d::INVTEX, "away_s_helmet");
    }
  }
  back_textures_[0].reset(QuarterBack(manifest, "home_back"));
  back_textures_[1].reset(QuarterBack(manifest, "away_back"));
  if (visuals) {
    // One face, shrunk by a single halving, serves every sitter of both teams. If the loaded image
    // is not true-colour the cast gives null and no bench face is made.
    std::unique_ptr<opal3d::tImage> face(visuals->LoadFaceImage(0, 0));
    auto* picture = dynamic_cast<opal3d::tTrueColourImage*>(face.get());
    if (picture) {
      HalveImage(picture, 1);
      picture->SetName("benchFace");
      opal3d::tImageConverter converter;
      face_texture_.reset(TextureOfPicture(picture, &converter, "benchFace"));
      if (face_texture_) face_texture_->SetName("benchFace");
    }
    if (face_material_ && face_texture_) face_material_->SetTexture(face_texture_.get());
  }
  loaded_ = 1;
  frustum_ = std::make_unique<ViewFrustum>();
}

// Clearing loaded_ makes Draw return before it reaches the frustum, which is freed below. The team
// and helmet textures are plain pointers here, so they are dropped, not deleted.
void BenchSitters::Release() {
  loaded_ = 0;
  home_box_count_ = away_box_count_ = 0;
  // Materials still holding the textures about to go let them go first.
  if (back_material_ && back_material_->GetTexture() &&
      (back_material_->GetTexture() == back_textures_[0].get() ||
       back_material_->GetTexture() == back_textures_[1].get()))
    back_material_->SetTexture(nullptr);
  if (face_material_ && face_texture_ && face_material_->GetTexture() == face_texture_.get())
    face_material_->SetTexture(nullptr);
  back_textures_[0].reset();
  back_textures_[1].reset();
  face_texture_.reset();
  team_textures_[0].clear();
  team_textures_[1].clear();
  back_material_ = helmet_material_ = face_material_ = nullptr;
  helmet_textures_[0] = helmet_textures_[1] = nullptr;
  frustum_.reset();
}

// Changes the shared materials themselves, so the binding lasts until the next call. A null entry
// leaves that material's texture as it was.
void BenchSitters::BindTeam(int team) {
  opal3d::tGeometry* first = models_[0];
  if (!first) return;
  const std::vector<opal3d::tTexture*>& textures = team_textures_[team];
  for (size_t i = 0; i < textures.size() && i < first->GetGroupCount(); ++i)
    if (textures[i] && first->GetGroupMaterial(static_cast<uint32_t>(i)))
      first->GetGroupMaterial(static_cast<uint32_t>(i))->SetTexture(textures[i]);
  if (helmet_material_ && helmet_textures_[team]) helmet_material_->SetTexture(helmet_textures_[team]);
  if (back_material_ && back_textures_[team]) back_material_->SetTexture(back_textures_[team].get());
  if (face_material_ && face_texture_) face_material_->SetTexture(face_texture_.get());
}

// Tests a sphere around each seat's position, using only the radius from the model's bounding
// sphere. It must run before DrawGroup with the same count, since flags past `shown` are not
// refreshed.
void BenchSitters::UpdateVisibility(Group& group, int32_t shown) {
  for (int32_t i = 0; i < shown; ++i) {
    opal3d::tGeometry* model = models_[group.model[i]];
    opal3d::Vec3 view{};
    opal3d::TransformToView({group.position[i][0], group.position[i][1], group.position[i][2]}, &view);
    const float radius = model ? model->GetBoundingSphere()[3] : 0.0f;
    group.visible[i] = frustum_->TestSphere(view.x, view.y, view.z, radius) ? 1 : 0;
  }
}

void BenchSitters::DrawGroup(const Group& group, int32_t shown) {
  for (int32_t i = 0; i < shown; ++i) {
    opal3d::tGeometry* model = models_[group.model[i]];
    if (!group.visible[i] || !model) continue;
    // The push and pop keep one sitter's placement from carrying over to the next.
    opal3d::PushMatrix();
    opal3d::Translate(group.position[i][0], group.position[i][1], group.position[i][2]);
    opal3d::RotateY(group.angle);
    model->Draw();
    opal3d::PopMatrix();
  }
}

void BenchSitters::Draw() {
  if (!loaded_) return;
  // The frustum is rebuilt from the camera each frame, before the visibility tests that read it.
  BuildFrustumFromCamera(frustum_.get());
  UpdateVisibility(home_bench_, kBenchSize);
  UpdateVisibility(away_bench_, kBenchSize);
  UpdateVisibility(home_box_, home_box_count_);
  UpdateVisibility(away_box_, away_box_count_);
  BindTeam(0);
  // A detail_ of 0 drops the benches only; penalised players are still drawn in the boxes.
  if (detail_ != 0) DrawGroup(home_bench_, kBenchSize);
  if (home_box_count_ > 0) DrawGroup(home_box_, home_box_count_);
  BindTeam(1);
  if (detail_ != 0) DrawGroup(away_bench_, kBenchSize);
  if (away_box_count_ > 0) DrawGroup(away_box_, away_box_count_);
}

}  // namespace render
