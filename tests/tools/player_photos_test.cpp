// The player card's photos: one for every player of the default league, each his own
// face (varied in skin, hair and features, the same from build to build), and clear
// refusals of a players file the tool cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "o3d/recipe.h"
#include "o3dtool/player_photos.h"
#include "support/scratch_dir.h"

namespace {

const std::string kPhotos = std::string(GLACIER_DATA_DIR) + "/art/Fe/photos/";
const std::string kLeague = std::string(GLACIER_TEST_SOURCE_DIR) + "/../../data/league/";

TEST(PlayerPhotos, EveryPlayerOfTheDefaultLeagueHasHisOwnPhoto) {
  std::vector<o3dtool::PhotoSubject> players;
  std::string error;
  ASSERT_TRUE(o3dtool::ReadPhotoSubjects(kLeague + "skaters.tsv", &players, &error)) << error;
  ASSERT_TRUE(o3dtool::ReadPhotoSubjects(kLeague + "goalies.tsv", &players, &error)) << error;
  ASSERT_GT(players.size(), 100u);
  std::set<std::vector<uint32_t>> seen;
  for (size_t n = 0; n < players.size(); ++n) {
    const o3dtool::PhotoSubject& p = players[n];
    char name[16];
    std::snprintf(name, sizeof name, "c_%04d.png", p.id);
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    ASSERT_TRUE(o3d::ReadPictureFile(kPhotos + name, &width, &height, &argb, &error)) << name << ": " << error;
    EXPECT_EQ(width, o3dtool::kPhotoSide);
    EXPECT_EQ(height, o3dtool::kPhotoSide);
    // The file is the drawing of this player (every 16th drawn again here), and no other
    // player's photo is the same.
    if (n % 16 == 0) {
      EXPECT_EQ(argb, o3dtool::DrawPlayerPhoto(p)) << name;
    }
    EXPECT_TRUE(seen.insert(argb).second) << name << " is another player's photo too";
  }
}

TEST(PlayerPhotos, FacesVaryInSkinHairAndBuild) {
  // The cheek's and the crown's colours over a hundred players: many skins and many
  // hair colours, not one face recoloured.
  std::set<uint32_t> cheeks, crowns;
  auto at = [](const std::vector<uint32_t>& argb, int x, int yFromTop) {
    return argb[static_cast<size_t>(o3dtool::kPhotoSide - 1 - yFromTop) * o3dtool::kPhotoSide + static_cast<size_t>(x)];
  };
  for (int id = 1; id <= 100; ++id) {
    const std::vector<uint32_t> argb = o3dtool::DrawPlayerPhoto({id, 190, 1970});
    cheeks.insert(at(argb, 25, 34) & 0xF0F0F0);
    crowns.insert(at(argb, 32, 13) & 0xF0F0F0);
  }
  EXPECT_GE(cheeks.size(), 5u);
  EXPECT_GE(crowns.size(), 5u);
  // A heavier man's face is wider: count the face's pixels across the cheekbones.
  auto width = [&](int weight) {
    const std::vector<uint32_t> argb = o3dtool::DrawPlayerPhoto({7, weight, 1970});
    const uint32_t backdrop = at(argb, 1, 30);
    int n = 0;
    for (int x = 0; x < o3dtool::kPhotoSide; ++x) n += at(argb, x, 30) != backdrop;
    return n;
  };
  EXPECT_GT(width(235), width(165) + 2);
}

TEST(PlayerPhotos, APlayersFileTheToolCannotUseIsRefusedWithItsLine) {
  const support::ScratchDir dir;
  struct Case {
    const char* text;
    const char* fault;
  } cases[] = {
      {"", ":1: no header row"},
      {"name\tweight\nA\t190\n", ":1: no playerId column"},
      {"playerId\tweight\n7\t190\n0\t180\n", ":3: a player needs an id"},
      {"playerId\tweight\n9999\t190\n", ":2: a player needs an id"},
      {"playerId\tweight\n7\theavy\n", ":2: a player needs an id"},
  };
  for (const Case& c : cases) {
    const std::string path = (dir / "players.tsv").string();
    std::ofstream(path, std::ios::binary) << c.text;
    std::vector<o3dtool::PhotoSubject> players;
    std::string error;
    EXPECT_FALSE(o3dtool::ReadPhotoSubjects(path, &players, &error)) << c.text;
    EXPECT_NE(error.find(path + c.fault), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(o3dtool::WritePlayerPhotos({(dir / "missing.tsv").string()}, dir.str(), &error), 2);
  EXPECT_NE(error.find("cannot read the players"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir / "art/Fe/photos"));
}

}  // namespace
