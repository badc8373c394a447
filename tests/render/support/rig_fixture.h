#pragma once
// Small player art written into a test's data root: skater, goalie, fighter and referee
// rigs of four joints with box skins, their sticks, visor and cage as joint
// attachments, shadow skeletons, marker and blob textures (art/players/players.o3d);
// a 512 x 256 jersey template per side with its region files, a number picture per
// side and two faces; an image name font and a bitmap label font (art/fonts/fonts.o3d);
// and a manifest with "players" and "fonts" over them. The home side is "t7", the away
// side "t5".
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace render {
class Manifest;
}

namespace render_test {

struct RigColours {
  static constexpr uint32_t kHomeBody = 0xFF1030A0;   // the home template's jersey
  static constexpr uint32_t kAwayBody = 0xFFE0E0E0;   // the away template's jersey
  static constexpr uint32_t kHomeDigit = 0xFFFFD000;  // the home number picture's digits
  static constexpr uint32_t kAwayDigit = 0xFF202020;
  static constexpr uint32_t kFace42 = 0xFF30C030;       // f_0042n.tga
  static constexpr uint32_t kGenericFace = 0xFFC09070;  // generic0n.tga
};

// Writes the whole fixture under root.
void WriteRigFixture(const std::filesystem::path& root);

// A manifest over the fixture with every loader the player art needs and the sides'
// variables set (home t7 "home", away t5 "away").
std::unique_ptr<render::Manifest> OpenRigManifest();

// The ten region names of the fixture's skater template.
const std::vector<std::string>& SkaterRegionNames();

}  // namespace render_test
