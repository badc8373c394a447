#pragma once
// The overlay art of a match: both clubs' small and medium logos, the overlay's own
// pictures (ovart.o3d) and its three fonts, loaded into the 2D canvas at game start under
// the overlay art's own image tag; the logos' names in entries 1-4 of the overlay image
// names; and the loading screen with both clubs' names and starting six.
//
// Sides: the left column and the left logo are the club of the game header's word 0
// (side 1, the captions' "home"), the right ones the club of word 1 (side 0).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "present/panels_draw.h"

namespace present {

// The image tag of the overlay art: outside the screens' tags (50-149, 255), so a match's
// art is released at its end and the next match loads its own.
inline constexpr std::uint32_t kOverlayArtTag = 40;
// The sprite a logo entry takes when its club's abbreviation names no file.
inline constexpr const char* kPlaceholderLogo = "nologo";

// Whether a club abbreviation may name a logo file: 1 to 4 letters or digits.
bool IsLogoAbbreviation(const std::string& abbreviation);

class OverlayArt {
 public:
  static constexpr int kQuadCount = 12;
  static constexpr int kRows = 6;

  // The loading screen's texts (26 buffers: two titles, twelve roster lines, twelve
  // measures); they exist from Load to Free.
  struct Texts {
    char titles[2][80] = {};          // away (side 0), home (side 1)
    char lines[2][kRows][40] = {};    // by side, then row
    char measures[2][kRows][16] = {};
  };

  // Loads the match's art through the panels' canvas and builds the loading screen.
  void Load();
  // Queues the loading screen's quads and texts once, under key 0.
  void DrawLoadingScreen();
  // Frees the texts, takes the overlay's entries off the canvas and releases the art's
  // images; again does nothing more.
  void Free();

  const OverlayQuad& quad(int i) const { return quads_[i]; }
  const Texts* texts() const { return texts_.get(); }

 private:
  void LoadLogos();
  void BuildRosters();

  std::array<OverlayQuad, kQuadCount> quads_{};
  std::unique_ptr<Texts> texts_;
};

// The program's overlay art (made by the app at start-up; null before).
OverlayArt* GetOverlayArt();
void SetOverlayArt(OverlayArt* art);

}  // namespace present
