#pragma once
// The TV panels drawn straight onto the canvas every frame, beside the layout captions:
// a side's line-change panel (a title and three options with a pulsing selection), its
// line-change strip (the forward lines and defence pairs with their fatigue bars), and
// the two fighters' health bars under the fight caption (page 73).
//
// Positions are fractions of the screen; everything draws under key 0, which the overlay
// manager's task takes off the canvas at the start of each frame.
#include <cstdint>

#include "core/event_record.h"
#include "present/overlay_manager.h"
#include "present/panels_draw.h"

namespace present {

// A line-coach panel's message: 203 shows it (title, options, selection), 204 moves the
// selection, 205 hides it.
struct LineCoachPanelMessage {
  std::uint32_t type = 0;
  const char* title = nullptr;
  const char* options[3] = {};
  std::uint16_t selection = 0;
};

// A line-change strip's message: 200 shows it (name, prefixes, raw fatigue, layout, the
// current line and pair, the pair flag), 201 moves the next line and pair, 202 hides it.
struct LineCoachStripMessage {
  std::uint32_t type = 0;
  const char* name = nullptr;
  const char* forward_prefix = nullptr;
  const char* defence_prefix = nullptr;
  const std::uint16_t* fatigue = nullptr;  // seven raw values
  std::uint16_t layout = 0;
  std::uint16_t forward_line = 0;
  std::uint16_t defence_pair = 0;
  std::uint16_t pair_flag = 0;
};

// The pulse of a panel's selection: the alpha byte falls by 7 to 100 or below, then rises
// by 7 to 162 or above, and so on.
struct Pulse {
  std::uint8_t alpha = 128;
  std::uint8_t direction = 0;
  void Reset() {
    alpha = 128;
    direction = 0;
  }
  void Step();
  // ARGB: alpha 128, the pulse byte in red, green and blue.
  std::uint32_t Colour() const { return Argb(128, alpha, alpha, alpha); }
};

// A raw fatigue value (0 to 0x2000) as 0 to 9; above 0x2000 it shows 0.
int FatigueLevel(std::uint16_t raw);
// A fatigue bar of level 0-9 at (x, y): red to yellow, then yellow to green.
void DrawFatigueBar(int level, float x, float y);

class LineCoachPanel {
 public:
  // Side 1 on the left, side 0 on the right.
  explicit LineCoachPanel(int side);
  void OnMessage(const LineCoachPanelMessage& message);
  void Draw();
  bool hidden() const { return hidden_ != 0; }
  const Pulse& pulse() const { return pulse_; }

 private:
  std::uint8_t hidden_ = 1;
  std::uint16_t marker_row_ = 0, highlight_row_ = 0;
  float x_, y_;
  Pulse pulse_;
  OverlayQuad marker_;
  char title_[21] = {};
  char options_[3][20] = {};
};

class LineCoachStrip {
 public:
  explicit LineCoachStrip(int side);
  void OnMessage(const LineCoachStripMessage& message);
  void Draw();
  bool hidden() const { return hidden_ != 0; }
  int fatigue(int i) const { return fatigue_[i]; }
  const Pulse& pulse() const { return pulse_; }

 private:
  std::uint8_t hidden_ = 1;
  char name_[15] = {};
  char forward_prefix_[3] = {};
  char defence_prefix_[5] = {};
  // The rows' labels ("L1" ... "D3"), made from the prefixes when a change is proposed.
  char forward_labels_[4][8] = {};
  char defence_labels_[3][8] = {};
  std::uint16_t fatigue_[7] = {};
  std::uint16_t layout_ = 0, pair_flag_ = 0;
  std::uint16_t forward_line_ = 0, next_forward_line_ = 0, defence_pair_ = 0, next_defence_pair_ = 0;
  OverlayQuad marker_;
  float x_, y_;
  Pulse pulse_;
};

// A fighter's health: 100 is a full bar 0.234375 wide; below 0 draws nothing.
float HealthToBarWidth(std::int32_t health);

class FightHealthBars {
 public:
  // Reads a fighter's health: side and the event's roster byte.
  using HealthReader = std::int32_t (*)(int side, int slot);

  explicit FightHealthBars(OverlayManager* manager = nullptr, HealthReader health = nullptr);
  // A fight began: the event is kept (it is the fight page's data), the bars' full widths
  // are taken from both fighters' health now.
  void Start(const core::GameEventRecord& event);
  // Each frame: the first run requests page 73 for as long as the fight lasts, after 5 s;
  // the bars are drawn while that page shows.
  void Run();
  // The fight ended: every caption goes.
  void Stop();
  static void RunTask(void* bars, std::uint32_t argument, std::uint32_t frame);

  std::uint32_t state() const { return state_; }
  // After the pause menu: the fight page is not requested again (its pages were cleared).
  void HoldPage() { state_ = 255; }
  OverlayHandle handle() const { return handle_; }

 private:
  OverlayManager* Manager() const { return manager_ ? manager_ : g_OverlayManager; }

  core::GameEventRecord event_;
  OverlayHandle handle_;
  float full_width_[2] = {};  // side 0's fighter (slot 24), side 1's (slot 25)
  OverlayManager* manager_;
  HealthReader health_;
  std::uint32_t state_ = 0;
};

}  // namespace present
