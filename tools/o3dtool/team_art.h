#pragma once
// o3dtool team-art: one team's art from its jersey colours in the league's team texts
// and the measures of a layout file (data/art/players/team_art.txt): for each of its four
// jerseys the skater and goalie templates cut by the region files and the back-number
// picture, its centre-ice logo and the scoreboard's movie sheet of that logo.
#include <cstdint>
#include <string>
#include <vector>

namespace o3dtool {

// One record of a region file: kind (0 image, 1 texture), name, and the rectangle in
// template pixels, y counted from the top.
struct TemplateRegion {
  int kind = 0;
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
};

// Reads a region file and checks it against a template of width x height: every
// region inside it, not empty, a power of two on each side, and no two regions of
// different names overlapping (one name may be listed as an image and as a texture
// over the same rectangle). False with "path:line: why".
bool ReadTemplateRegions(const std::string& path, int width, int height, std::vector<TemplateRegion>* out,
                         std::string* error);

// Writes team `teamId`'s files under dataRoot/art/; sources gets every file read.
// 0 on success; 2 with the message in *error.
int WriteTeamArt(const std::string& layoutPath, const std::string& textsPath, int teamId, const std::string& dataRoot,
                 std::vector<std::string>* sources, std::string* error);

}  // namespace o3dtool
