// The instant replay page: the manual replay's control word from the page's transport,
// step and display widgets, the clip name and replay time it shows, and the way back to
// the main list. The manual replay reaches the page through ReplayControls.
#include <array>
#include <string>

#include "core/evt_man.h"
#include "core/format.h"
#include "frontend/pause/pause_items.h"
#include "frontend/pause/pause_main.h"
#include "frontend/pause/pause_menu.h"
#include "present/replay_manager.h"

namespace frontend {

namespace {

using gui::ScreenVariable;
using gui::ScreenVariableTable;

// The four running states of the transport (modes 0 to 3), and the bits raised as one
// starts and as it ends.
constexpr std::array<std::uint32_t, 4> kRunning = {0x80, 0x200, 0x400, 0x100};
// All three tables are indexed by the same mode, so entry 0 means running bit 0x80, start bit
// 0x4000 and end bit 0x2000. Reordering one table means reordering the others.
constexpr std::array<std::uint32_t, 4> kStartBit = {0x4000, 0x40000, 0x10000, 0x100000};
constexpr std::array<std::uint32_t, 4> kEndBit = {0x2000, 0x20000, 0x8000, 0x80000};
// This must stay the union of kRunning, because TransportWord uses it to drop whichever mode was
// running before.
constexpr std::uint32_t kAllRunning = 0x80 | 0x200 | 0x400 | 0x100;

// Turns a whole new word into the two masks the manager takes, touching just the bits that differ.
// With old 0x80 and word 0x40200, it clears 0x80 and then sets 0x40200.
void SetWord(std::uint32_t word) {
  present::ReplayManager& manager = present::GetReplayManager();
  const std::uint32_t old = manager.control_flags();
  manager.ClearControlFlags(old & ~word);
  manager.SetControlFlags(word & ~old);
}

void ShowReplayInfo() {
  present::ReplayManager& manager = present::GetReplayManager();
  PauseMenu::SetText(kReplayClipName, manager.GetCaption().c_str());
  PauseMenu::SetText(kReplayTime, ReplayTimeText(manager.live().game_time()).c_str());
}

void ReplayEnter(ScreenVariableTable*, ScreenVariable*, std::uint32_t) {
  PauseMenu* m = PauseMenu::Get();
  if (!m) return;
  // The two flags have separate jobs: replay_active lets UpdateReplayInfo refresh the texts, and
  // replay_return arms a single run of ReturnFromReplay.
  m->replay_active = 1;
  m->replay_return = 1;
  ShowReplayInfo();
}

// A mode of 4 or more stops the transport, since TransportWord then takes its stopping path. The
// shown value is the mode as it was asked for.
void ReplayTransport(ScreenVariableTable*, ScreenVariable*, std::uint32_t mode) {
  SetWord(TransportWord(present::GetReplayManager().control_flags(), mode));
  PauseMenu::SetInt(kReplayModeShown, mode);
}

// Steps are requests that are raised here and not cleared here. A value other than 1 or 2 does
// nothing.
void ReplayStep(ScreenVariableTable*, ScreenVariable*, std::uint32_t value) {
  if (value == 1) present::GetReplayManager().SetControlFlags(0x800);
  if (value == 2) present::GetReplayManager().SetControlFlags(0x1000);
}

void ReplayToggle(ScreenVariableTable*, ScreenVariable* row, std::uint32_t value) {
  if (!row) return;
  std::uint32_t bit = 0;
  // The widget id selects the display bit. Id 4714 has no case and so changes nothing, like an id
  // outside the group.
  switch (row->id) {
    case 4710: bit = 0x01; break;
    case 4711: bit = 0x02; break;
    case 4712: bit = 0x04; break;
    case 4713: bit = 0x08; break;
    case 4715: bit = 0x20; break;
    case 4716: bit = 0x40; break;
    default: return;
  }
  if (value == 0)
    present::GetReplayManager().ClearControlFlags(bit);
  else
    present::GetReplayManager().SetControlFlags(bit);
}

void ReplayPanel(ScreenVariableTable*, ScreenVariable*, std::uint32_t) {
  PauseMenu* m = PauseMenu::Get();
  if (!m) return;
  PauseMenu::SetInt(kPauseLayer0, 0);
  // Page 3 on layer 1 is the one UpdateReplayInfo refreshes, so this flips between it and page 4.
  // The layers are written before the load command.
  PauseMenu::SetInt(kPauseLayer1, m->page[1] == 3 ? 4 : 3);
  PauseMenu::SetInt(kPauseCommand, kPauseLoadPages);
}

void ReplayReturn(ScreenVariableTable*, ScreenVariable*, std::uint32_t) { PauseMenu::ReturnFromReplay(); }

// The manual replay's view of the page.
class PauseReplayControls final : public present::ReplayControls {
 public:
  bool IsOpen() const override { return PauseMenu::IsReplayActive(); }
  // The arguments are not needed, because ShowReplayInfo reads the caption and time from the
  // replay manager itself.
  void Refresh(std::int32_t, std::uint8_t, std::int32_t) override { PauseMenu::UpdateReplayInfo(); }
  void Return() override { PauseMenu::ReturnFromReplay(); }
};

// One static object serves the whole program. PauseReplayPage hands out its address, so a caller
// must not delete it.
PauseReplayControls g_controls;

}  // namespace

std::uint32_t TransportWord(std::uint32_t word, std::uint32_t mode) {
  if (mode < kRunning.size()) {
    // The start bit is raised just on entry into a mode, so asking again for the running mode adds
    // nothing. From 0x80, mode 1 gives 0x40200: 0x200 running plus 0x40000 started.
    const bool was_running = (word & kRunning[mode]) != 0;
    word = (word & ~kAllRunning) | kRunning[mode];
    if (!was_running) word |= kStartBit[mode];
    return word;
  }
  // Stopping raises the end bit of the mode that was running and then drops the running bits.
  // 0x40200 becomes 0x60000, and a word with no running bit comes back unchanged.
  for (std::size_t k = 0; k < kRunning.size(); ++k)
    if (word & kRunning[k]) word |= kEndBit[k];
  return word & ~kAllRunning;
}

std::string ReplayTimeText(std::uint32_t game_time) {
  // The time is in seconds with 16 fraction bits. 0x5B8000 gives s = 91 and a fraction of 64/128,
  // which is 50 hundredths, so the text is "1:31.50".
  const std::uint32_t s = game_time >> 16;
  // The fraction in 1/128 s (bits 9 to 15) as hundredths, cut.
  const std::uint32_t hundredths = ((game_time >> 9) & 0x7F) * 100 / 128;
  char text[24];
  core::FormatString(text, "%d:%d%d.%d%d", static_cast<int>(s / 60), static_cast<int>(s % 60 / 10),
                     static_cast<int>(s % 60 % 10), static_cast<int>(hundredths / 10), static_cast<int>(hundredths % 10));
  return text;
}

present::ReplayControls* PauseReplayPage() { return &g_controls; }

void PauseMenu::UpdateReplayInfo() {
  PauseMenu* m = PauseMenu::Get();
  if (m && m->open && m->replay_active && m->page[1] == 3) ShowReplayInfo();
}

void PauseMenu::ReturnFromReplay() {
  PauseMenu* m = PauseMenu::Get();
  if (!m || !m->replay_return) return;
  m->replay_return = 0;
  // replay_return is already cleared here, so a second call, even one made while the event is
  // being handled, stops at the guard above.
  PostEvent(core::kEvtPauseMenu, true);
  m->replay_active = 0;
  PauseMenu::SetInt(kPauseLayer0, 1);
  PauseMenu::SetInt(kPauseLayer1, 2);
  PauseMenu::SetInt(kPauseCommand, kPauseLoadPages);
}

void RegisterPauseReplayHandlers() {
  RegisterPauseHandler(PauseHandler::ReplayEnter, ReplayEnter);
  RegisterPauseHandler(PauseHandler::ReplayTransport, ReplayTransport);
  RegisterPauseHandler(PauseHandler::ReplayStep, ReplayStep);
  RegisterPauseHandler(PauseHandler::ReplayToggle, ReplayToggle);
  RegisterPauseHandler(PauseHandler::ReplayPanel, ReplayPanel);
  RegisterPauseHandler(PauseHandler::ReplayReturn, ReplayReturn);
}

}  // namespace frontend
