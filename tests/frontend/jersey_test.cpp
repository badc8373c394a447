// The jersey choice: a kind 0-3 becomes the set-up's jersey and its picture is asked by
// the team id in two digits and the kind; a kind past 3 changes nothing. Every team's
// offered kinds have a built picture under the name the screen asks for.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/game_setup.h"
#include "frontend/fe_jerseys.h"
#include "frontend/fe_selection.h"
#include "frontend_fixture.h"
#include "opal3d/names.h"
#include "support/scoped_game_setup.h"

namespace frontend_test {
namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::SetInt;

constexpr std::uint16_t kHomeJersey = 30702, kAwayJersey = 30703, kHomePicture = 30700, kAwayPicture = 30701;

TEST(JerseyNames, TeamIdInTwoDigitsThenTheKind) {
  struct Case {
    int team, kind;
    const char* name;
  };
  const Case cases[] = {{9, 0, "09home"}, {31, 0, "31home"}, {5, 1, "05away"}, {12, 2, "123rd"},
                        {0, 3, "004th"},  {5, 4, ""},        {5, -1, ""},       {-1, 0, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(frontend::JerseyImageName(c.team, c.kind), c.name) << c.team << " " << c.kind;
}

class Jersey : public FrontEndTest {
 protected:
  support::ScopedGameSetup setup;
};

TEST_F(Jersey, AKindBecomesTheJerseyAndAsksForItsPictureAKindPastThreeChangesNothing) {
  setup->home_team = 9;
  setup->away_team = 31;
  SetInt(kHomeJersey, 2);
  SetInt(kAwayJersey, 1);
  EXPECT_EQ(setup->home_jersey, 2);
  EXPECT_EQ(setup->away_jersey, 1);
  EXPECT_EQ(static_cast<std::uint32_t>(GetInt(kHomePicture)), opal3d::NameToUid("093rd"));
  EXPECT_EQ(static_cast<std::uint32_t>(GetInt(kAwayPicture)), opal3d::NameToUid("31away"));
  for (std::uint32_t past : {4u, 255u, 0x80000000u}) {
    SetInt(kHomeJersey, past);
    EXPECT_EQ(setup->home_jersey, 2) << past;
    EXPECT_EQ(GetInt(kHomeJersey), 2) << "the row keeps the kind the set-up has";
    EXPECT_EQ(static_cast<std::uint32_t>(GetInt(kHomePicture)), opal3d::NameToUid("093rd"));
  }
}

// The shipped data: every team the front end offers has a built picture (a PNG) of each
// of the four kinds, named as the handler asks for it, so whichever two to four kinds its
// card offers are there.
TEST(JerseyPictures, EveryTeamOfTheFrontEndHasAllFourBuilt) {
  for (int position = 0; position < frontend::kFeTeamCount; ++position) {
    const int team = frontend::FeTeamAt(position);
    for (int kind = 0; kind < 4; ++kind) {
      const std::string name = frontend::JerseyImageName(team, kind);
      const std::filesystem::path file = std::filesystem::path(GLACIER_DATA_DIR) / "art/Fe/jersey" / (name + ".png");
      std::ifstream in(file, std::ios::binary);
      char signature[4] = {};
      in.read(signature, 4);
      EXPECT_TRUE(in && std::string(signature + 1, 3) == "PNG") << file;
    }
  }
}

}  // namespace
}  // namespace frontend_test
