#include "frontend/fe_credits.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "core/data_files.h"
#include "core/format.h"
#include "core/random.h"
#include "frontend/fe_items.h"
#include "frontend/frontend_manager.h"
#include "gui/language_text.h"
#include "gui/screen_engine.h"
#include "gui/screen_variables.h"

namespace frontend {

namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

constexpr std::uint16_t kSetupItem = 26350, kSectionCell = 26352, kSectionItem = 26354, kScrollItem = 26377;
constexpr std::uint16_t kLineItem = 26379, kTitleItem = 26381, kTitleRequest = 26375;

// The sections' files and titles (text ids; section 3 keeps the engine's own name).
struct Section {
  const char* file;
  std::uint32_t title;
};
constexpr Section kSections[11] = {
    {"prog.txt", 100940},  {"artists.txt", 100941}, {"prod.txt", 100942}, {"opal3d.txt", 0},
    {"sound.txt", 100944}, {"qa.txt", 100945},      {"kiv.txt", 100946},  {"other.txt", 100947},
    {"special.txt", 100948}, {"", 0}, {"", 0},
};
constexpr std::uint32_t kShownSections = 7;
constexpr std::size_t kBufferSize = 4096;
// A shown line holds 79 characters; the rest of a longer one is skipped.
constexpr std::size_t kLineLength = 79;
constexpr int kVisibleLines = 12;

std::array<std::string, 9> g_titles;
std::array<std::uint32_t, kShownSections> g_order = {0, 1, 2, 3, 4, 5, 6};
std::array<char, kBufferSize> g_buffer{};
std::uint16_t g_line = 0, g_position = 0;

void RefreshTitles() {
  for (std::size_t i = 0; i < g_titles.size(); ++i) {
    const std::uint32_t id = kSections[i].title;
    g_titles[i] = i == 3 ? "Opal3D" : id && gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : "";
  }
}

// The title of the section at position `at` of the order; empty outside it.
const char* TitleAt(std::int32_t at) {
  if (at < 0 || at >= static_cast<std::int32_t>(kShownSections)) return "";
  return g_titles[g_order[static_cast<std::size_t>(at)]].c_str();
}

// 26350: the titles again and a new order, each of 0-6 once.
void CreditsSetup(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  RefreshTitles();
  std::array<bool, kShownSections> used{};
  for (std::uint32_t& slot : g_order) {
    std::uint32_t n = core::RandomRange(kShownSections);
    while (n >= kShownSections || used[n]) n = core::RandomRange(kShownSections);
    used[n] = true;
    slot = n;
  }
}

// 26353: the order's row `value` by title.
void CreditsSectionCell(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  SetText(kSectionCell, TitleAt(static_cast<std::int32_t>(value)));
}

// 26375: the chosen section's title.
void CreditsTitle(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  RefreshTitles();
  SetText(kTitleItem, TitleAt(GetInt(kSectionItem)));
}

// 26380: line `value` of the chosen section. Lines are asked in increasing order, so the
// scan goes on from where the last answer stopped; line 0 reads the file again. A blank
// line shows as a space, so a list asking row by row ends only at the file's end.
void CreditsLine(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value == 0) {
    const std::int32_t at = GetInt(kSectionItem);
    const std::uint32_t section =
        at >= 0 && at < static_cast<std::int32_t>(kShownSections) ? g_order[static_cast<std::size_t>(at)] : 9;
    LoadCreditsFile(section, g_buffer);
    g_line = 0;
    g_position = 0;
  }
  std::string line;
  while (true) {
    const char c = g_position < kBufferSize ? g_buffer[g_position] : '\0';
    if (g_position < kBufferSize) ++g_position;
    if (c == '\0') {
      // The end: a last line without its newline is still shown.
      if (!line.empty() && g_line == value) break;
      ++g_line;
      SetInt(kScrollItem, static_cast<std::uint32_t>(std::max(0, g_line - kVisibleLines)));
      SetText(kLineItem, "");
      return;
    }
    if (c == '\n') {
      if (g_line++ == value) break;
      line.clear();
      continue;
    }
    if (c != '\r' && line.size() < kLineLength) line.push_back(c);
  }
  SetText(kLineItem, line.empty() ? " " : line.c_str());
}

}  // namespace

void LoadCreditsFile(std::uint32_t section, std::span<char> buffer) {
  std::fill(buffer.begin(), buffer.end(), '\0');
  if (section >= std::size(kSections) || kSections[section].file[0] == '\0') return;
  char name[64];
  core::FormatString(name, "%s%s", "credits/", kSections[section].file);
  const std::int64_t size = core::DataFileSize(name);
  if (size <= 0) return;
  const std::size_t count = std::min(static_cast<std::size_t>(size), buffer.size());
  if (core::ReadDataFileRange(name, buffer.data(), 0, count) != 0) std::fill(buffer.begin(), buffer.end(), '\0');
}

void RegisterCreditsHandlers() {
  RegisterFeHandler(FeHandler::CreditsSetup, CreditsSetup);
  RegisterFeHandler(FeHandler::CreditsSectionCell, CreditsSectionCell);
  RegisterFeHandler(FeHandler::CreditsTitle, CreditsTitle);
  RegisterFeHandler(FeHandler::CreditsLine, CreditsLine);
}

void EnterCredits(FrontEndManager&) {
  SetInt(kSetupItem, 1);
  SetInt(kSectionItem, 0);
  SetInt(kTitleRequest, 1);
}

void StepCreditsSection(std::int32_t delta) {
  const std::int32_t n = static_cast<std::int32_t>(kShownSections);
  const std::int32_t at = std::clamp(GetInt(kSectionItem), 0, n - 1);
  SetInt(kSectionItem, static_cast<std::uint32_t>(((at + delta) % n + n) % n));
  SetInt(kTitleRequest, 1);
}

}  // namespace frontend
