#include "o3dtool/sheet.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "core/data_files.h"
#include "o3d/recipe.h"
#include "opal3d/animation.h"
#include "opal3d/art_file.h"
#include "opal3d/bitmap_font.h"
#include "opal3d/camera.h"
#include "opal3d/drawables.h"
#include "opal3d/geometry.h"
#include "opal3d/image_font.h"
#include "opal3d/inventory.h"
#include "opal3d/material.h"
#include "opal3d/matrix.h"
#include "opal3d/render_state.h"
#include "opal3d/scene_loaders.h"
#include "opal3d/skeleton.h"
#include "platform/log.h"
#include "render/manifest.h"
#include "render/player_visuals.h"
#include "render/props.h"
#include "render/puck_model.h"
#include "render/renderer_state.h"
#include "render/stadium.h"

namespace o3dtool {

namespace {

constexpr int kCellW = 128, kCellH = 160;    // a figure's cell
constexpr int kSceneW = 320, kSceneH = 240;  // a view of the arena or a prop
constexpr uint32_t kPaper = 0xFF404850;      // a cold grey, like the ice in shadow

struct Sheet {
  int columns, rows, cellW, cellH;
  o3d::LoosePicture picture;
  Sheet(int c, int r, int w = kCellW, int h = kCellH) : columns(c), rows(r), cellW(w), cellH(h) {
    picture.width = c * cellW;
    picture.height = r * cellH;
    picture.argb.assign(static_cast<size_t>(picture.width) * picture.height, kPaper);
  }
  // Copies the driver's front surface (top line first, 5-6-5) into a cell.
  void Take(int column, int row) {
    OddiSurface* surface = opal3d::GetRenderDisplay()->GetFrontSurface();
    OddiSurfaceDesc desc{};
    surface->GetDesc(&desc);
    const auto* p = static_cast<const uint8_t*>(surface->Lock());
    for (int y = 0; y < cellH; ++y)
      for (int x = 0; x < cellW; ++x) {
        uint16_t v;
        std::memcpy(&v, p + y * desc.pitch + x * 2, 2);
        const uint32_t r = (v >> 11) * 255 / 31, g = ((v >> 5) & 63) * 255 / 63, b = (v & 31) * 255 / 31;
        const uint32_t argb = (r | g | b) ? 0xFF000000u | r << 16 | g << 8 | b : kPaper;
        // Pictures keep their bottom row first.
        const int sy = picture.height - 1 - (row * cellH + y);
        picture.argb[static_cast<size_t>(sy) * picture.width + column * cellW + x] = argb;
      }
    surface->Unlock();
  }
};

// The pose a clip left in a skeleton's joints, as the node array the renderer draws.
std::unique_ptr<opal3d::tNodeArray> PosedInstance(const opal3d::tSkeleton& s) {
  auto instance = std::make_unique<opal3d::tNodeArray>(s.GetNodeCount());
  for (uint32_t i = 0; i < s.GetNodeCount(); ++i) {
    const opal3d::tJoint* j = s.GetJoint(i);
    opal3d::tNode* node = instance->GetNodeAt(i);
    opal3d::MatrixSetRotationYZX(j->rotation[0], j->rotation[1], j->rotation[2], &node->matrix);
    opal3d::MatrixSetTranslation(j->position[0], j->position[1], j->position[2], &node->matrix);
  }
  return instance;
}

// Draws a skeleton in its posed joints as the renderer draws players, turned by `yaw`
// (16-bit) and seen level from `distance` units.
void DrawFigure(opal3d::tSkeleton* s, uint16_t yaw, float distance) {
  opal3d::Matrix turn, flip, world;
  opal3d::MatrixRotationY(yaw, &turn);
  opal3d::MatrixIdentity(&flip);
  flip.m[4] = -1;  // view y points down
  opal3d::MatrixMultiply(turn, flip, &world);
  opal3d::MatrixSetTranslation(0, 28, distance, &world);
  opal3d::LoadMatrix(world);
  opal3d::BeginFrame();
  opal3d::GetRenderContext()->BeginScene();
  const std::unique_ptr<opal3d::tNodeArray> instance = PosedInstance(*s);
  render::DrawSkinnedModel(s, instance.get());
  opal3d::GetRenderContext()->EndScene();
  opal3d::EndFrame(1);
}

// A camera at `eye` looking toward `target` (world y up), its viewport made current, so
// the arena's culling and markings see where it stands and its view is on the stack.
struct SceneCamera {
  opal3d::tMatrixCamera camera;
  opal3d::tViewport viewport;
  SceneCamera() {
    camera.SetFieldOfView(0.9f, 0.675f);
    camera.SetFarPlane(6000.0f);
    viewport.SetCamera(&camera);
  }
  ~SceneCamera() { opal3d::SetCurrentViewport(nullptr); }
  void LookAt(const opal3d::Vec3& eye, const opal3d::Vec3& target) {
    // Rows: right, up, forward, then the eye; the engine turns the view's y down.
    opal3d::Matrix world;
    opal3d::MatrixFromForwardUp({target.x - eye.x, target.y - eye.y, target.z - eye.z}, {0, 1, 0}, &world);
    opal3d::MatrixSetTranslation(eye.x, eye.y, eye.z, &world);
    camera.SetMatrix(world);
    viewport.MarkDirty();
    viewport.Render();
  }
};

bool Load(const std::string& path, std::vector<std::vector<uint8_t>>* keep) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  keep->emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t>& bytes = keep->back();
  return opal3d::LoadArtFile(opal3d::DefaultLoaderList(), bytes.data(), static_cast<uint32_t>(bytes.size()), 0) == 0;
}

template <typename T>
T* Find(uint16_t section, const char* name) {
  return static_cast<T*>(opal3d::g_Inventory.Find(section, opal3d::NameToUid(name)));
}

// Draws `what` placed by a turn about y (16-bit) and a move, seen through `view`.
template <typename T>
void Place(T* what, const opal3d::Matrix& view, uint16_t yaw, float x, float y, float z) {
  if (!what) return;
  opal3d::Matrix model, both;
  opal3d::MatrixRotationY(yaw, &model);
  opal3d::MatrixSetTranslation(x, y, z, &model);
  opal3d::MatrixMultiply(model, view, &both);
  opal3d::LoadMatrix(both);
  what->Draw();
}

struct Camera {
  opal3d::Vec3 eye, target;
};

std::vector<std::string> JerseyStems(const std::string& data);
void LoadTeams(render::PlayerVisuals* visuals, render::Manifest* m, const std::string& home, const std::string& away);

// A manifest over the data's art with the renderer's chain of scene loaders.
std::unique_ptr<render::Manifest> SceneManifest() {
  auto m = std::make_unique<render::Manifest>(32);
  opal3d::SceneLoaders loaders = opal3d::MakeSceneLoaders();
  for (auto& loader : loaders.list) m->AddLoader(std::move(loader));
  m->Load("art/manifest.txt");
  m->SetLogMode(0);
  return m;
}

// The arena and the props, each view in a 320 x 240 cell. arena.png shows the arena as
// the renderer's arena objects draw it at full detail (the stadium with its sitters,
// markings, reflections and jumbotron texts, the nets and the puck), from the broadcast
// camera, behind a goal, high over the ice, at the home bench, close to the scoreboard
// and low in a corner; props.png the net from the front and the side, the puck close
// up, the show effects and the bench sitters.
int SceneSheets(const std::string& data, const std::string& out) {
  opal3d::tDisplayParams params;
  params.driver = "oddisftr";
  params.setup = OddiDisplaySetup{kSceneW, kSceneH, 16, 1, 2, 3, 0, 0};
  opal3d::InitRenderDriver(params);
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!rc) {
    std::fprintf(stderr, "o3dtool sheet: the software render driver did not start\n");
    return 2;
  }
  int status = 0;
  opal3d::InitInventory();
  rc->SetCullMode(kOddiCullNormal);
  rc->EnableState(kOddiStateClears, 1);
  rc->EnableState(kOddiStateZBuffer, 1);
  // The hardware path: batched meshes and the show effects, drawn here in software.
  render::RendererState& state = render::GetRendererState();
  const render::RendererState saved = state;
  state.software_rendering = 0;
  state.scene_clock = state.camera_clock = 0;
  std::unique_ptr<render::Manifest> manifest = SceneManifest();
  const std::vector<std::string> stems = JerseyStems(data);
  auto visuals = std::make_unique<render::PlayerVisuals>();
  manifest->LoadSection("default");
  if (!stems.empty()) LoadTeams(visuals.get(), manifest.get(), stems.front(), stems.back());
  auto stadium = std::make_unique<render::StadiumModel>();
  stadium->sitters().visuals = visuals.get();
  stadium->Load(manifest.get());
  stadium->sitters().SetPenaltyCounts(2, 1);
  const char* texts[render::StadiumModel::kJumboSlots] = {
      "12", ":", "34",    "RIMEWOLVES", "FLOEMASTER", " 3", " 2", "21", "18",    "2", "PERIOD", "17",
      "",   "",  " 2:00", "",           "",           "4",  "",   "",   " 0:45", "",  ""};
  for (int i = 0; i < render::StadiumModel::kJumboSlots; ++i) stadium->SetJumboText(i, texts[i]);
  manifest->LoadSection("props");
  render::PuckModel puck;
  puck.Load();
  puck.Show();
  const float at[3] = {0, 0, 0};
  const uint32_t turn[2] = {0, 0};
  puck.PushTransform(at, turn);
  render::PropSet props;
  props.Load(manifest.get());
  SceneCamera camera;
  auto frame = [&](const std::function<void(const opal3d::Matrix&)>& draw, const Camera& c) {
    opal3d::BeginFrame();
    camera.LookAt(c.eye, c.target);
    const opal3d::Matrix view = *opal3d::GetTopMatrix();
    rc->BeginScene();
    draw(view);
    rc->EndScene();
    opal3d::EndFrame(1);
  };
  if (status == 0) {
    auto* net = Find<opal3d::tGeometry>(opal3d::INVGEO, "net");
    // The passes in the frame's order, then the nets at the simulation's goal lines and
    // the puck at centre ice.
    auto arena = [&](const opal3d::Matrix& view) {
      state.scene_clock += 40;
      stadium->UpdateFrustum();
      // The ice layer goes down without the z-buffer, as the frame draws it, so the
      // reflections (deep under the surface) and the painted lines lie on the ice.
      rc->EnableState(kOddiStateZBuffer, 0);
      rc->SetDepthWrite(0);
      stadium->DrawIce();
      stadium->DrawReflections();
      stadium->DrawMarkings();
      opal3d::LoadMatrix(view);
      puck.DrawGround();
      rc->EnableState(kOddiStateZBuffer, 1);
      rc->SetDepthWrite(1);
      stadium->BeginBatch();
      stadium->DrawBowl();
      stadium->DrawRoof();
      stadium->DrawFlags();
      stadium->DrawBoards();
      stadium->EndBatch();
      stadium->DrawJumbotron();
      Place(net, view, 0, 0, 0, -860.0f);
      Place(net, view, 0x8000, 0, 0, 860.0f);
      opal3d::LoadMatrix(view);
      puck.Draw();
      stadium->DrawGlass();
    };
    const Camera arenaViews[] = {{{-850, 300, 0}, {0, 0, 0}},        {{0, 380, -1350}, {0, 0, -300}},
                                 {{0, 1300, -900}, {0, 0, 0}},       {{-465, 190, -100}, {-515, 15, -180}},
                                 {{-55, 625, -235}, {-3, 650, -60}}, {{350, 40, 880}, {-100, 20, 700}}};
    Sheet sheet(3, 2, kSceneW, kSceneH);
    for (int v = 0; v < 6; ++v) {
      frame(arena, arenaViews[v]);
      sheet.Take(v % 3, v / 3);
    }
    std::string error;
    if (!o3d::WriteLoosePicture(out + "/arena.png", sheet.picture, &error)) {
      std::fprintf(stderr, "o3dtool sheet: %s\n", error.c_str());
      status = 2;
    }
  }
  if (status == 0) {
    auto net = [&](const opal3d::Matrix& view) {
      Place(Find<opal3d::tGeometry>(opal3d::INVGEO, "net"), view, 0, 0, 0, 0);
    };
    auto puckView = [&](const opal3d::Matrix& view) {
      rc->EnableState(kOddiStateZBuffer, 0);
      Place(Find<opal3d::tNodeTree>(opal3d::INVETR, "ice"), view, 0, 0, 0, 0);
      opal3d::LoadMatrix(view);
      puck.DrawGround();
      rc->EnableState(kOddiStateZBuffer, 1);
      puck.Draw();
    };
    // The searchlights and fireworks as the prop set runs them, a second into the show.
    props.GetProp(render::PropSet::kSearchlights)->Start(0);
    if (auto* fireworks = dynamic_cast<render::Firework*>(props.GetProp(render::PropSet::kFireworks)))
      fireworks->Seed(2026);
    props.GetProp(render::PropSet::kFireworks)->Start(0);
    props.Update(1100);
    auto effects = [&](const opal3d::Matrix& view) {
      Place(Find<opal3d::tNodeTree>(opal3d::INVETR, "ice"), view, 0, 0, 0, 0);
      opal3d::LoadMatrix(view);
      props.Draw();
    };
    // The four bench sitters side by side, facing -z as they are modelled, from the
    // front and from their right.
    auto sitters = [&](const opal3d::Matrix& view) {
      const char* names[] = {"SitterPC1", "SitterPC2", "SitterPC3", "SitterPC4"};
      for (int i = 0; i < 4; ++i)
        Place(Find<opal3d::tGeometry>(opal3d::INVGEO, names[i]), view, 0, -45.0f + 30.0f * static_cast<float>(i), 0, 0);
    };
    Sheet sheet(3, 2, kSceneW, kSceneH);
    frame(sitters, {{0, 45, -170}, {0, 22, 0}});
    sheet.Take(2, 0);
    frame(sitters, {{170, 50, -60}, {0, 22, 0}});
    sheet.Take(2, 1);
    frame(net, {{0, 35, 110}, {0, 18, -15}});
    sheet.Take(0, 0);
    frame(net, {{110, 45, -10}, {0, 18, -15}});
    sheet.Take(1, 0);
    frame(puckView, {{0, 8, 14}, {0, 0.5f, 0}});
    sheet.Take(0, 1);
    frame(effects, {{0, 250, -1900}, {0, 450, 0}});
    sheet.Take(1, 1);
    std::string error;
    if (!o3d::WriteLoosePicture(out + "/props.png", sheet.picture, &error)) {
      std::fprintf(stderr, "o3dtool sheet: %s\n", error.c_str());
      status = 2;
    }
  }
  props.Clear();
  puck.Release();
  stadium->Release();
  stadium.reset();
  visuals.reset();
  manifest.reset();
  state = saved;
  opal3d::g_Inventory.RemoveDynamicSections();
  opal3d::ShutdownRenderDriver();
  return status;
}

// The team art stems that have jerseys, from the home player templates.
std::vector<std::string> JerseyStems(const std::string& data) {
  std::vector<std::string> stems;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(data + "/art/players/jersey", ec)) {
    const std::string file = entry.path().filename().string();
    if (file.size() > 14 && file.compare(file.size() - 14, 14, "homeplayer.png") == 0)
      stems.push_back(file.substr(0, file.size() - 14));
  }
  std::sort(stems.begin(), stems.end());
  return stems;
}

// A manifest over the data's art with the loaders player art needs.
std::unique_ptr<render::Manifest> PlayerManifest() {
  auto m = std::make_unique<render::Manifest>(16);
  m->AddLoader(std::make_unique<opal3d::tTextureLoader>());
  m->AddLoader(std::make_unique<opal3d::tMaterialLoader>());
  m->AddLoader(std::make_unique<opal3d::tGeometryLoader>());
  m->AddLoader(std::make_unique<opal3d::tSkeletonLoader>());
  m->AddLoader(std::make_unique<opal3d::tImageLoader>());
  auto imageFont = std::make_unique<opal3d::tImageFontLoader>();
  imageFont->passThrough = 1;
  m->AddLoader(std::move(imageFont));
  m->AddLoader(std::make_unique<opal3d::tFontLoader>());
  m->AddLoader(std::make_unique<opal3d::tNullLoader>());
  m->Load("art/manifest.txt");
  m->SetLogMode(0);
  return m;
}

// Loads the player art with `home` at home and `away` away, each in its own jersey.
void LoadTeams(render::PlayerVisuals* visuals, render::Manifest* m, const std::string& home, const std::string& away) {
  m->SetVariable("home", home.c_str());
  m->SetVariable("home_jersey", "home");
  m->SetVariable("away", away.c_str());
  m->SetVariable("away_jersey", "away");
  visuals->Load(m);
}

// Drops the loaded player art as a scene unload does.
void UnloadTeams(render::PlayerVisuals* visuals, render::Manifest* m) {
  visuals->Unload();
  for (uint8_t tag : m->LoadedSectionTags()) opal3d::g_Inventory.PurgeTag(tag);
  m->ClearLoadedTags();
}

// jerseys.png: every team's home and away back as a player wears it, composed from the
// team's template and painted with a name and the number 17 by the player visuals, at a
// quarter of its size.
int JerseySheet(const std::string& data, const std::string& out) {
  const std::vector<std::string> stems = JerseyStems(data);
  if (stems.empty()) {
    std::fprintf(stderr, "o3dtool sheet: no jerseys under %s/art/players/jersey\n", data.c_str());
    return 2;
  }
  opal3d::tDisplayParams params;
  params.driver = "oddisftr";
  params.setup = OddiDisplaySetup{kCellW, kCellH, 16, 1, 2, 3, 0, 0};
  opal3d::InitRenderDriver(params);
  if (!opal3d::GetRenderContext()) {
    std::fprintf(stderr, "o3dtool sheet: the software render driver did not start\n");
    return 2;
  }
  opal3d::InitInventory();
  std::unique_ptr<render::Manifest> manifest = PlayerManifest();
  constexpr int kScale = 4, kColumns = 8;
  o3d::LoosePicture sheet;
  int cw = 0, ch = 0, status = 0;
  const int cells = static_cast<int>(stems.size()) * 2, rows = (cells + kColumns - 1) / kColumns;
  {
    render::PlayerVisuals visuals;
    for (size_t t = 0; t < stems.size() && status == 0; ++t) {
      LoadTeams(&visuals, manifest.get(), stems[t], stems[t]);
      for (uint32_t side = 0; side < 2 && status == 0; ++side) {
        std::unique_ptr<opal3d::tImage> back(visuals.RenderJerseyBack(side, "Glacier", 17));
        if (!back) {
          std::fprintf(stderr, "o3dtool sheet: no jersey back for %s\n", stems[t].c_str());
          status = 2;
          break;
        }
        if (sheet.argb.empty()) {
          cw = back->GetWidth() / kScale;
          ch = back->GetHeight() / kScale;
          sheet.width = kColumns * cw;
          sheet.height = rows * ch;
          sheet.argb.assign(static_cast<size_t>(sheet.width) * sheet.height, kPaper);
        }
        // Both pictures keep their bottom row first.
        const int cell = static_cast<int>(t) * 2 + static_cast<int>(side);
        const int ox = (cell % kColumns) * cw, oy = sheet.height - (cell / kColumns + 1) * ch;
        for (int y = 0; y < ch; ++y)
          for (int x = 0; x < cw; ++x)
            sheet.argb[static_cast<size_t>(oy + y) * sheet.width + ox + x] =
                back->GetPixel(x * kScale, y * kScale) | 0xFF000000u;
      }
      UnloadTeams(&visuals, manifest.get());
    }
  }
  manifest.reset();
  opal3d::g_Inventory.RemoveDynamicSections();
  opal3d::ShutdownRenderDriver();
  std::string error;
  if (status == 0 && !o3d::WriteLoosePicture(out + "/jerseys.png", sheet, &error)) {
    std::fprintf(stderr, "o3dtool sheet: %s\n", error.c_str());
    return 2;
  }
  return status;
}

}  // namespace

int WriteSheets(const std::string& data, const std::string& out) {
  platform::SetLogQuiet(true);
  // The player visuals read their art by data name.
  const std::string startup = core::DataFileLocator::StartupDir(), root = core::DataFileLocator::DataRoot();
  core::DataFileLocator::RecordStartup("", data);
  const int rounding = std::fegetround();
  std::fesetround(FE_TOWARDZERO);  // the window thread's float-to-integer mode
  opal3d::tDisplayParams params;
  params.driver = "oddisftr";
  params.setup = OddiDisplaySetup{kCellW, kCellH, 16, 1, 2, 3, 0, 0};
  opal3d::InitRenderDriver(params);
  int status = 0;
  std::vector<std::vector<uint8_t>> files;
  auto fail = [&](const std::string& message) {
    std::fprintf(stderr, "o3dtool sheet: %s\n", message.c_str());
    status = 2;
  };
  OddiRenderContext* rc = opal3d::GetRenderContext();
  if (!rc) {
    fail("the software render driver did not start");
  } else {
    opal3d::InitInventory();
    rc->SetFieldOfView(0.8f, 1.0f);
    rc->SetNearPlane(1.0f);
    rc->SetFarPlane(1000.0f);
    rc->SetViewport(0, 0, 1, 1);
    rc->SetCullMode(kOddiCullNormal);
    rc->EnableState(kOddiStateClears, 1);
    rc->EnableState(kOddiStateZBuffer, 1);
    const std::string players = data + "/art/players/";
    if (!Load(players + "player_pose.o3d", &files) || !Load(players + "anim_win.o3d", &files))
      fail("cannot load " + players + "player_pose.o3d and anim_win.o3d");
  }
  // The detail models as the renderer loads them, the first two clubs dressed.
  std::unique_ptr<render::Manifest> manifest;
  std::unique_ptr<render::PlayerVisuals> visuals;
  const std::vector<std::string> stems = JerseyStems(data);
  if (status == 0 && stems.size() < 2) fail("no jerseys under " + data + "/art/players/jersey");
  if (status == 0) {
    manifest = PlayerManifest();
    visuals = std::make_unique<render::PlayerVisuals>();
    LoadTeams(visuals.get(), manifest.get(), stems[0], stems[1]);
  }
  // Each detail model wears the home jersey from the front, the away one from behind.
  auto dress = [&](opal3d::tSkeleton* s, uint32_t side) {
    if (!visuals) return;
    for (auto* list : {&visuals->skaterLODs, &visuals->goalieLODs})
      for (auto& lod : *list)
        if (lod->skeleton == s) lod->SelectSide(side);
    if (visuals->fighterLOD && visuals->fighterLOD->skeleton == s) visuals->fighterLOD->SelectSide(side);
  };
  auto skeleton = [](const char* name) {
    return static_cast<opal3d::tSkeleton*>(opal3d::g_Inventory.Find(opal3d::INVSTR, opal3d::NameToUid(name)));
  };
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (status == 0) {
    // Each pose and each model in the first frame of its family's stance, from the
    // front, the side and the back.
    struct Figure {
      const char* name;
      const char* stance;
    };
    const Figure figures[] = {
        {"skater_pose", "AF_SKAT32"},      {"goalie_pose", "AF_GMOV03"},      {"referee_pose", "AF_Rstand"},
        {"PC_Skater_LOD_1", "AF_SKAT32"},  {"PC_Skater_LOD_2", "AF_SKAT32"},  {"PC_Skater_LOD_4", "AF_SKAT32"},
        {"PC_Skater_LOD_8", "AF_SKAT32"},  {"PC_Goalie_LOD_1", "AF_GMOV03"},  {"PC_Goalie_LOD_2", "AF_GMOV03"},
        {"PC_Fighter_LOD_1", "AF_FGHT01"}, {"PC_Fighter_LOD_2", "AF_FGHT01"}, {"PC_Referee_LOD_1", "AF_Rstand"},
        {"Skater_Shadow", "AF_SKAT32"},    {"referee_shadow", "AF_Rstand"}};
    const int count = static_cast<int>(std::size(figures));
    Sheet sheet(3, count);
    for (int f = 0; f < count && status == 0; ++f) {
      opal3d::tSkeleton* s = skeleton(figures[f].name);
      auto* clip = static_cast<opal3d::tAnimation*>(
          opal3d::g_Inventory.Find(opal3d::INVANI, opal3d::NameToUid(figures[f].stance)));
      if (!s || !clip) {
        fail(std::string("missing ") + figures[f].name + " or " + figures[f].stance);
        break;
      }
      std::unique_ptr<opal3d::tController> c(clip->NewController());
      auto* pose = static_cast<opal3d::tPoseController*>(c.get());
      pose->Bind(s, clip);
      pose->SetFrame(0);
      pose->Update();
      const uint16_t views[] = {0, 16384, 32768};
      for (int v = 0; v < 3; ++v) {
        dress(s, v == 2 ? 1 : 0);
        DrawFigure(s, views[v], 75.0f);
        sheet.Take(v, f);
      }
    }
    std::string error;
    if (status == 0 && !o3d::WriteLoosePicture(out + "/figures.png", sheet.picture, &error)) fail(error);
  }
  if (status == 0) {
    // A row per family of clips, eight frames each, from the figure's right side.
    struct Row {
      const char* clip;
      const char* figure;
    };
    const Row rows[] = {{"AF_SKAT06", "skater_pose"}, {"AF_SKAT26", "skater_pose"}, {"AF_SHOT05", "skater_pose"},
                        {"AF_PASS01", "skater_pose"}, {"AF_CHEK01", "skater_pose"}, {"AF_CHKD01", "skater_pose"},
                        {"AF_GETU01", "skater_pose"}, {"AF_FGHT03", "skater_pose"}, {"AF_CELB01", "skater_pose"},
                        {"AF_GSAV01", "goalie_pose"}, {"AF_GSAV03", "goalie_pose"}, {"AF_REFS02", "referee_pose"}};
    Sheet sheet(8, static_cast<int>(std::size(rows)));
    for (int r = 0; r < static_cast<int>(std::size(rows)) && status == 0; ++r) {
      opal3d::tSkeleton* s = skeleton(rows[r].figure);
      auto* clip =
          static_cast<opal3d::tAnimation*>(opal3d::g_Inventory.Find(opal3d::INVANI, opal3d::NameToUid(rows[r].clip)));
      if (!s || !clip) {
        fail(std::string("missing ") + rows[r].figure + " or " + rows[r].clip);
        break;
      }
      std::unique_ptr<opal3d::tController> c(clip->NewController());
      auto* pose = static_cast<opal3d::tPoseController*>(c.get());
      pose->Bind(s, clip);
      for (int k = 0; k < 8; ++k) {
        pose->SetFrame(clip->GetFrameCount() * k / 7);
        pose->Update();
        DrawFigure(s, 49152, 80.0f);
        sheet.Take(k, r);
      }
    }
    std::string error;
    if (status == 0 && !o3d::WriteLoosePicture(out + "/clips.png", sheet.picture, &error)) fail(error);
  }
  visuals.reset();
  manifest.reset();
  if (rc) opal3d::g_Inventory.RemoveDynamicSections();
  opal3d::ShutdownRenderDriver();
  if (status == 0) status = SceneSheets(data, out);
  if (status == 0) status = JerseySheet(data, out);
  std::fesetround(rounding);
  core::DataFileLocator::RecordStartup(startup, root);
  platform::SetLogQuiet(false);
  return status;
}

}  // namespace o3dtool
