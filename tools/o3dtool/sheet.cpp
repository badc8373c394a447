#include "o3dtool/sheet.h"

#include <cfenv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "o3d/recipe.h"
#include "opal3d/animation.h"
#include "opal3d/art_file.h"
#include "opal3d/inventory.h"
#include "opal3d/matrix.h"
#include "opal3d/render_state.h"
#include "opal3d/skeleton.h"
#include "platform/log.h"

namespace o3dtool {

namespace {

constexpr int kCellW = 128, kCellH = 160;
constexpr uint32_t kPaper = 0xFF404850;  // a cold grey, like the ice in shadow

struct Sheet {
  int columns, rows;
  o3d::LoosePicture picture;
  Sheet(int c, int r) : columns(c), rows(r) {
    picture.width = c * kCellW;
    picture.height = r * kCellH;
    picture.argb.assign(static_cast<size_t>(picture.width) * picture.height, kPaper);
  }
  // Copies the driver's front surface (top line first, 5-6-5) into a cell.
  void Take(int column, int row) {
    OddiSurface* surface = opal3d::GetRenderDisplay()->GetFrontSurface();
    OddiSurfaceDesc desc{};
    surface->GetDesc(&desc);
    const auto* p = static_cast<const uint8_t*>(surface->Lock());
    for (int y = 0; y < kCellH; ++y)
      for (int x = 0; x < kCellW; ++x) {
        uint16_t v;
        std::memcpy(&v, p + y * desc.pitch + x * 2, 2);
        const uint32_t r = (v >> 11) * 255 / 31, g = ((v >> 5) & 63) * 255 / 63, b = (v & 31) * 255 / 31;
        const uint32_t argb = (r | g | b) ? 0xFF000000u | r << 16 | g << 8 | b : kPaper;
        // Pictures keep their bottom row first.
        const int sy = picture.height - 1 - (row * kCellH + y);
        picture.argb[static_cast<size_t>(sy) * picture.width + column * kCellW + x] = argb;
      }
    surface->Unlock();
  }
};

// Draws a skeleton turned by `yaw` (16-bit) and seen level from `distance` units.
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
  s->Draw();
  opal3d::GetRenderContext()->EndScene();
  opal3d::EndFrame(1);
}

bool Load(const std::string& path, std::vector<std::vector<uint8_t>>* keep) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  keep->emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t>& bytes = keep->back();
  return opal3d::LoadArtFile(opal3d::DefaultLoaderList(), bytes.data(), static_cast<uint32_t>(bytes.size()), 0) == 0;
}

}  // namespace

int WriteSheets(const std::string& data, const std::string& out) {
  platform::SetLogQuiet(true);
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
    if (!Load(players + "player_pose.o3d", &files) || !Load(players + "anim_win.o3d", &files) ||
        !Load(players + "players.o3d", &files))
      fail("cannot load " + players + "player_pose.o3d, anim_win.o3d and players.o3d");
  }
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
  if (rc) opal3d::g_Inventory.RemoveDynamicSections();
  opal3d::ShutdownRenderDriver();
  std::fesetround(rounding);
  platform::SetLogQuiet(false);
  return status;
}

}  // namespace o3dtool
