/*
 * Loads a match's overlay pictures, fonts and club logos into the panels' canvas, lays out the
 * loading screen's quads and texts, queues them on request and releases the art again. Load has to
 * come before DrawLoadingScreen, since it places the quads and creates the texts that are drawn.
 * The logo names go into g_OverlayImageNames, which the overlay pages read too. Missing logos,
 * rosters or names leave placeholders or empty texts, and loading goes on.
 */
#include "present/overlay_art.h"

#include <string>
#include <type_traits>

#include "core/data_files.h"
#include "core/format.h"
#include "core/game_setup.h"
#include "league/league.h"
#include "league/record_table.h"
#include "platform/log.h"
#include "present/overlay_layout.h"
#include "present/overlay_text_sources.h"
#include "present/overlay_text_subjects.h"
#include "render/canvas2d.h"

namespace present {

namespace {

// A plain pointer that owns nothing: whoever sets it keeps the object alive while it is set.
OverlayArt* g_Art = nullptr;

constexpr const char* kOverlayDirectory = "art/overlays/";
constexpr const char* kLogoDirectory = "art/overlays/logos/";

// Overlay strings of the loading screen.
constexpr std::uint32_t kTitleText = 7141315;
constexpr std::uint32_t kVersusText = 4349795;
constexpr std::uint32_t kWeightUnit = 4018886;

// Image-name entries of the logos.
constexpr int kAwayMediumEntry = 1, kHomeMediumEntry = 2, kHomeSmallEntry = 3, kAwaySmallEntry = 4;
// Names hold at most 13 characters.
constexpr std::size_t kImageNameLength = 13;

// Changes ASCII letters only, whatever the locale, so a file name comes out the same on every
// system.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Longer names are cut: with a three-letter club "07ABC_MED.BMP" fits exactly, with four letters
// "07ABCD_MED.BMP" is stored as "07ABCD_MED.BM".
void SetImageName(int entry, const std::string& name) {
  g_OverlayImageNames[entry] = name.substr(0, kImageNameLength);
}

// Does nothing without a canvas. The tag is what lets Free release these images together.
void LoadImage(const std::string& path) {
  if (render::Canvas2D* canvas = OverlayPanels::canvas()) canvas->LoadImage(path.c_str(), kOverlayArtTag);
}

// Loads a logo file when it exists under the data roots; false (with one log line)
// when it does not.
bool LoadLogo(const std::string& file) {
  const std::string path = std::string(kLogoDirectory) + file + ".o3d";
  std::string resolved;
  if (core::DataFileLocator::ResolvePath(path.c_str(), resolved) != 1) {
    platform::LogF("Overlay art: logo %s is missing, the placeholder shows", path.c_str());
    return false;
  }
  LoadImage(path);
  return true;
}

league::League* ArtLeague() { return OverlayLeague(); }

// A side's team id as the medium logos and titles take it: side 0's 60 (a club playing
// itself) is side 1's club.
int TitleTeamId(int side) {
  const int id = HeaderTeamId(side);
  return side == 0 && id == 60 ? HeaderTeamId(1) : id;
}

}  // namespace

// The abbreviation becomes part of a file path, so path separators, dots and spaces must not get
// through. An empty one is refused too.
bool IsLogoAbbreviation(const std::string& a) {
  if (a.empty() || a.size() > 4) return false;
  for (const char c : a) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

OverlayArt* GetOverlayArt() { return g_Art; }
void SetOverlayArt(OverlayArt* art) { g_Art = art; }

// Both names start as the placeholder and are replaced one by one when their own file is found, so
// a club can show its small logo and still lack the medium one. Club 7 with "ABC" looks for
// "abc_sml" and "07ABC_med"; the entries then read "abc_sml" and "07ABC_MED.BMP".
void OverlayArt::LoadLogos() {
  struct Side {
    int side, small_entry, medium_entry, quad;
  };
  // The lower row's club (side 0) first, as the art's order has it.
  const Side sides[] = {{0, kAwaySmallEntry, kAwayMediumEntry, 11}, {1, kHomeSmallEntry, kHomeMediumEntry, 10}};
  for (const Side& s : sides) {
    const std::string abbreviation = TeamAbbreviation(HeaderTeamId(s.side));
    // The number may come from the other side while the abbreviation does not: with 60 on side 0
    // and 7 on side 1, side 0 builds its medium name from 07 and the abbreviation of 60.
    const int id = TitleTeamId(s.side);
    std::string small = kPlaceholderLogo;
    std::string medium = kPlaceholderLogo;
    if (IsLogoAbbreviation(abbreviation) && id >= 0 && id <= 63) {
      const std::string small_name = Lower(abbreviation) + "_sml";
      if (LoadLogo(small_name)) small = small_name;
      char file[24];
      // The checks above bound this: two digits, at most four characters and "_med" make ten
      // characters, well inside the buffer.
      core::FormatString(file, "%02d%s_med", id, abbreviation.c_str());
      if (LoadLogo(file)) medium = Upper(std::string(file) + ".bmp");
    } else {
      platform::LogF("Overlay art: club %d's abbreviation \"%s\" names no logo, the placeholder shows",
                     HeaderTeamId(s.side), abbreviation.c_str());
    }
    SetImageName(s.small_entry, small);
    SetImageName(s.medium_entry, medium);
    // The quad takes the name from the entry, after SetImageName has cut it, so both use the same
    // spelling.
    OverlayPanels::SetQuadImage(g_OverlayImageNames[s.medium_entry].c_str(), quads_[s.quad]);
  }
}

// Writes into texts_, which must exist by now. A row whose line slot or player record is not found
// is skipped and stays empty, because the buffers start zeroed.
void OverlayArt::BuildRosters() {
  league::League* l = ArtLeague();
  if (l == nullptr) return;
  auto* skaters = l->Get<league::GameSkaterTable>(league::slot::kGameSkaters);
  auto* goalies = l->Get<league::GameGoalieTable>(league::slot::kGameGoalies);
  const bool line_changes = core::g_GameSetup != nullptr && core::g_GameSetup->line_change != 0;
  // Both slot lists run in the order of the labels in kLineFormats and end with the goalie, which
  // is why the last row reads the goalie tables.
  static constexpr int kLineSlots[kRows] = {7, 8, 9, 19, 20, 43};
  static constexpr int kPlainSlots[kRows] = {1, 2, 3, 4, 5, 6};
  static constexpr const char* kLineFormats[kRows] = {"LW %d  %s %s", "C  %d  %s %s", "RW %d  %s %s",
                                                      "LD %d  %s %s", "RD %d  %s %s", "G  %d  %s %s"};
  const int* slots = line_changes ? kLineSlots : kPlainSlots;
  for (int side = 0; side < 2; ++side) {
    const int team = HeaderTeamId(side);
    for (int row = 0; row < kRows; ++row) {
      const bool goalie = row == kRows - 1;
      const league::LineSlot* slot = l->FindLineSlot(team, slots[row]);
      if (slot == nullptr) continue;
      const int player = slot->Get(league::LineSlot::playerId);
      const league::RosterSlot* roster =
          goalie ? l->FindGoalieRosterSlot(team, player) : l->FindSkaterRosterSlot(team, player);
      // A player without a roster slot is still listed, with number 0.
      const int number = roster ? roster->Get(league::RosterSlot::jerseyNumber) : 0;
      std::string first, last;
      int feet = 0, inches = 0, weight = 0;
      // Generic because skater and goalie records are different types, each with its own field
      // constants. A null record leaves last empty, and the row is then skipped. Stored values 1,
      // 2 and 45 give 6 feet, 2 inches and a weight of 2 * 45 + 100 = 190.
      auto read = [&](const auto* p) {
        if (p == nullptr) return;
        first = std::string(p->Text(std::remove_pointer_t<decltype(p)>::shortFirstName));
        last = std::string(p->Text(std::remove_pointer_t<decltype(p)>::lastName));
        feet = 5 + p->Get(std::remove_pointer_t<decltype(p)>::heightFeet);
        inches = p->Get(std::remove_pointer_t<decltype(p)>::heightInches);
        // The record keeps the weight's bits 25-31: twice that is bits 24-31.
        weight = 2 * p->Get(std::remove_pointer_t<decltype(p)>::weight) + 100;
      };
      if (goalie)
        read(goalies ? goalies->FindByPlayer(player) : nullptr);
      else
        read(skaters ? skaters->FindByPlayer(player) : nullptr);
      if (last.empty()) continue;
      core::FormatString(texts_->lines[side][row], core::RuntimeFormat{kLineFormats[row]}, number, first.c_str(),
                         last.c_str());
      core::FormatString(texts_->measures[side][row], "%d'%d\" %d %s", feet, inches, weight,
                         LookupOverlayString(kWeightUnit));
    }
  }
}

// Fills the quads first, then the texts. The titles and rosters are copied into buffers here, so a
// later change in the league does not reach the loading screen until the next Load.
void OverlayArt::Load() {
  quads_[10].flags = 0;
  quads_[11].flags = 0;
  LoadLogos();
  // The overlay's own pictures, then its fonts.
  LoadImage(std::string(kOverlayDirectory) + "ovart.o3d");
  for (const char* font : {"art/overlays/14sw_wp.o3d", "art/overlays/14sw_bp.o3d", "art/overlays/22fg_wp.o3d"})
    LoadImage(font);
  // The loading screen's quads.
  OverlayPanels::SetQuadImage("loadscr", quads_[0]);
  OverlayPanels::SetQuadRect(quads_[0], 0.0f, 0.0f, 1.0f, 1.0f);
  quads_[1].flags = OverlayQuad::kFilled;
  quads_[1].SetColours(Argb(128, 0, 0, 0));
  // The last two numbers are width and height: this panel starts at 0.3583333 and is 0.5541667
  // high, so it ends at 0.9125, just where the fifth line (quad 6) begins.
  OverlayPanels::SetQuadRect(quads_[1], 0.0f, 0.3583333f, 1.0f, 0.5541667f);
  static constexpr float kLineY[6] = {0.0458333f, 0.1041667f, 0.2916667f, 0.3520833f, 0.9125f, 0.9541667f};
  static constexpr float kLineH[6] = {0.00625f, 0.0104167f, 0.00625f, 0.0104167f, 0.00625f, 0.0104167f};
  for (int i = 0; i < 6; ++i) {
    quads_[2 + i].flags = OverlayQuad::kFilled;
    quads_[2 + i].SetColours(Argb(255, 0, 0, 0));
    OverlayPanels::SetQuadRect(quads_[2 + i], 0.0f, kLineY[i], 1.0f, kLineH[i]);
  }
  for (int i : {8, 9}) {
    quads_[i].flags = OverlayQuad::kFilled;
    quads_[i].SetColours(Argb(128, 189, 189, 206));
  }
  // The bars sit between the lines: 0.2916667 + 0.00625 puts this one's top at 0.2979167, directly
  // under the third line, and the next bar fills the gap between the last two.
  OverlayPanels::SetQuadRect(quads_[8], 0.0f, 0.2979167f, 1.0f, 0.05625f);
  OverlayPanels::SetQuadRect(quads_[9], 0.0f, 0.91875f, 1.0f, 0.0354167f);
  OverlayPanels::SetQuadRect(quads_[10], 0.2015625f, 0.1583333f, 0.1953125f, 0.0895833f);
  OverlayPanels::SetQuadRect(quads_[11], 0.521875f, 0.1583333f, 0.1953125f, 0.0895833f);
  // The texts: rosters, then the titles ("city nickname"; club 0 puts its nickname first).
  texts_ = std::make_unique<Texts>();
  // BuildRosters writes through texts_, so the buffers have to be made first.
  BuildRosters();
  for (int side = 0; side < 2; ++side) {
    const int id = TitleTeamId(side);
    const std::string city = TeamCity(id);
    league::League* l = ArtLeague();
    auto* teams = l ? l->Get<league::GameTeamTable>(league::slot::kGameTeams) : nullptr;
    const league::GameTeam* t = teams ? teams->FindByTeam(id) : nullptr;
    // An unknown team gives an empty nickname, and the title keeps just the city and the space
    // between them.
    const std::string nickname = t ? std::string(t->Text(league::GameTeam::nickname)) : "";
    if (id == 0)
      core::FormatString(texts_->titles[side], "%s %s", nickname.c_str(), city.c_str());
    else
      core::FormatString(texts_->titles[side], "%s %s", city.c_str(), nickname.c_str());
  }
}

// Starts from an emptied queue. Before Load or after Free there are no texts, so the quads alone
// are queued.
void OverlayArt::DrawLoadingScreen() {
  OverlayPanels::ResetQueue();
  // Not in index order: the picture, the dark panel, the two bars and the logos go first, the six
  // black lines last.
  for (int i : {0, 1, 8, 9, 10, 11, 2, 3, 4, 5, 6, 7}) OverlayPanels::EmitQuad(quads_[i], 0);
  if (!texts_) return;
  constexpr std::uint32_t kFont1 = 0x100, kFont2 = 0x200;
  OverlayPanels::DrawText(LookupOverlayString(kTitleText), 0.325f, 0.05625f, kFont2, 0);
  OverlayPanels::DrawText(LookupOverlayString(kVersusText), 0.4375f, 0.1854167f, kFont2, 0);
  OverlayPanels::DrawText(texts_->titles[0], 0.584375f, 0.3020833f, kFont2, 0);
  OverlayPanels::DrawText(texts_->titles[1], 0.078125f, 0.3020833f, kFont2, 0);
  for (int row = 0; row < kRows; ++row) {
    // Rows are 0.08125 apart: the goalie's, row 5, lies at 0.4208333 + 0.40625 = 0.8270833, still
    // above the panel's lower edge at 0.9125.
    const float y = 0.4208333f + 0.08125f * static_cast<float>(row);
    OverlayPanels::DrawText(texts_->lines[1][row], 0.015625f, y, kFont1, 0);
    OverlayPanels::DrawText(texts_->lines[0][row], 0.50625f, y, kFont1, 0);
    OverlayPanels::DrawText(texts_->measures[1][row], 0.31875f, y, kFont1, 0);
    OverlayPanels::DrawText(texts_->measures[0][row], 0.8140625f, y, kFont1, 0);
  }
}

// The texts go even when there is no canvas left. The quads keep their contents, and a second call
// finds no texts to drop.
void OverlayArt::Free() {
  texts_.reset();
  render::Canvas2D* canvas = OverlayPanels::canvas();
  if (canvas == nullptr) return;
  for (std::uint32_t key : {0u, kScoreBoxKey, kScorePanelKey}) canvas->Remove(key);
  canvas->ReleaseImages(kOverlayArtTag);
}

}  // namespace present
