#include "frontend/fe_jerseys.h"

#include <cstdint>

#include "core/game_setup.h"
#include "frontend/fe_items.h"
#include "gui/language_text.h"
#include "gui/screen_engine.h"

namespace frontend {

namespace {

constexpr std::uint32_t kJerseyKinds = 4;
// "Home", "Away", "Third", "Fourth".
constexpr std::uint32_t kTextJersey = 100050;
constexpr std::uint16_t kAwayJerseyName = 31175, kHomeJerseyName = 31176;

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
}

void HomeJersey(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  ChooseJersey(row, value, true);
}
void AwayJersey(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  ChooseJersey(row, value, false);
}

}  // namespace

void RegisterJerseyHandlers() {
  RegisterFeHandler(FeHandler::HomeJersey, HomeJersey);
  RegisterFeHandler(FeHandler::AwayJersey, AwayJersey);
}

}  // namespace frontend
