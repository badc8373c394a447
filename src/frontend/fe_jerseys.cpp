#include "frontend/fe_jerseys.h"

#include <cstdint>
#include <string>

#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_items.h"
#include "gui/language_text.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "opal3d/names.h"

namespace frontend {

namespace {

constexpr std::uint32_t kJerseyKinds = 4;
// "Home", "Away", "Third", "Fourth".
constexpr std::uint32_t kTextJersey = 100050;
constexpr std::uint16_t kAwayJerseyName = 31175, kHomeJerseyName = 31176;
constexpr std::uint16_t kHomePicture = 30700, kAwayPicture = 30701;
// The jersey kinds as the pictures' names end.
constexpr const char* kKindNames[kJerseyKinds] = {"home", "away", "3rd", "4th"};

// A kind 0-3 becomes the set-up's jersey and is shown by name; any other value is no
// jersey the screens offer: the row keeps the kind the set-up has.
void ChooseJersey(gui::ScreenVariable* row, std::uint32_t value, bool home) {
  core::GameSetup* setup = core::g_GameSetup;
  if (!setup) return;
  std::uint8_t& jersey = home ? setup->home_jersey : setup->away_jersey;
  if (value >= kJerseyKinds) {
    row->value = jersey;
    return;
  }
  jersey = static_cast<std::uint8_t>(value);
  const char* name = gui::g_LanguageText ? gui::g_LanguageText->GetText(kTextJersey + value) : "";
  gui::ScreenEngine::SetText(home ? kHomeJerseyName : kAwayJerseyName, name);
  // The jersey's picture, loaded into the screen and shown by its name's id (a missing
  // file shows nothing).
  const std::string image = JerseyImageName(home ? setup->home_team : setup->away_team, static_cast<int>(value));
  char path[64];
  core::FormatString(path, "art/Fe/jersey/%s.png", image.c_str());
  if (gui::ScreenApp* app = gui::ScreenEngine::GetApp()) app->LoadScreenImage(path);
  gui::ScreenEngine::SetInt(home ? kHomePicture : kAwayPicture, opal3d::NameToUid(image.c_str()));
}

void HomeJersey(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  ChooseJersey(row, value, true);
}
void AwayJersey(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  ChooseJersey(row, value, false);
}

}  // namespace

std::string JerseyImageName(int team, int kind) {
  if (team < 0 || kind < 0 || kind >= static_cast<int>(kJerseyKinds)) return "";
  char name[32];
  core::FormatString(name, "%02d%s", team, kKindNames[kind]);
  return name;
}

void RegisterJerseyHandlers() {
  RegisterFeHandler(FeHandler::HomeJersey, HomeJersey);
  RegisterFeHandler(FeHandler::AwayJersey, AwayJersey);
}

}  // namespace frontend
