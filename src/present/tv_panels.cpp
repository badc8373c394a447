/*
 * Draws the line coach's panels and the fight health bars from filled quads, a marker image and
 * text. The two line coach classes work alike: OnMessage stores what a proposal, selection or
 * finish brings, and Draw lays it out from the stored state, stepping the highlight's pulse each
 * time. FightHealthBars instead needs Start with the fight's event, then repeated Run calls, which
 * ask the overlay manager for an overlay once and draw the bars while it shows.
 */
#include "present/tv_panels.h"

#include <algorithm>

#include "core/event_catalogue.h"
#include "core/fixed_math.h"
#include "core/format.h"
#include "game/player.h"
#include "game/team.h"
#include "present/overlay_text_subjects.h"

namespace present {

namespace {

constexpr std::uint32_t kFont1 = 0x101;
constexpr std::uint32_t kPanelBlack = Argb(186, 0, 0, 0);
constexpr std::uint32_t kPanelBlue = Argb(186, 0, 66, 123);
constexpr std::uint32_t kBacking = Argb(240, 0, 0, 0);
constexpr std::uint32_t kSteadyGrey = Argb(128, 170, 170, 170);

// Panel row offsets below the panel's top: rows 0, 1, 2 (and the fourth forward row).
constexpr float kRow[4] = {0.0458333f, 0.0854167f, 0.125f, 0.1645833f};
// Each bar sits 0.0083333 below the top of its text row, so the two tables must be changed
// together.
constexpr float kBar[4] = {0.0541667f, 0.09375f, 0.1333333f, 0.1729167f};

// Colours 0 and 3 belong to the left corners and 1 and 2 to the right, so passing a, b, b, a
// shades from left to right.
void Filled(float x, float y, float w, float h, std::uint32_t c0, std::uint32_t c1, std::uint32_t c2, std::uint32_t c3) {
  OverlayQuad q;
  q.flags = OverlayQuad::kFilled;
  q.colours[0] = c0;
  q.colours[1] = c1;
  q.colours[2] = c2;
  q.colours[3] = c3;
  OverlayPanels::SetQuadRect(q, x, y, w, h);
  OverlayPanels::EmitQuad(q, 0);
}

void Filled(float x, float y, float w, float h, std::uint32_t c) { Filled(x, y, w, h, c, c, c, c); }

// The body's corners: black on the left, blue on the right.
void Body(float x, float y, float w, float h) { Filled(x, y, w, h, kPanelBlack, kPanelBlue, kPanelBlue, kPanelBlack); }

template <std::size_t N>
void CopyText(char (&out)[N], const char* text) {
  core::FormatString(out, "%s", text ? text : "");
}

// Side 1's panel stands on the left, any other side's on the right.
float PanelX(int side) { return side == 1 ? 0.021875f : 0.684375f; }
constexpr float kPanelY = 0.2354167f;

// The row of a panel's selection (0-2; anything else the first).
float SelectionRow(float y, int row) { return y + (row >= 0 && row <= 2 ? kRow[row] : kRow[0]); }

// Codes 0 to 5 alternate between the first two rows, and 6 and 7 take the third and fourth. The
// defence pairs carry on from 8 in PairRow.
float ForwardRow(float y, int code) {
  switch (code) {
    case 0: case 2: case 4: return y + kRow[0];
    case 1: case 3: case 5: return y + kRow[1];
    case 6: return y + kRow[2];
    case 7: return y + kRow[3];
    default: return y + kRow[0];
  }
}

float PairRow(float y, int code) {
  switch (code) {
    case 8: return y + kRow[0];
    case 9: return y + kRow[1];
    case 10: return y + kRow[2];
    default: return y + kRow[0];
  }
}

std::int32_t FighterStrength(int side, int slot) {
  // 255 means no fighter and must be caught before the mask below, which would turn it into slot
  // 127.
  if (slot == 255 || side < 0 || side > 1 || game::g_Teams[side] == nullptr) return 0;
  // The top bit is not part of the slot number: 131 looks up slot 3.
  const game::Player* p = game::g_Teams[side]->OnIcePlayer(slot & 0x7F);
  return p ? p->fight_strength : 0;
}

}  // namespace

// Moves the alpha by 7 a step and turns round at the limits. From 100 it climbs in nine steps to
// 163, then takes nine steps back to 100.
void Pulse::Step() {
  if (direction == 0) {
    alpha = static_cast<std::uint8_t>(alpha - 7);
    if (alpha <= 100) direction = 1;
  } else {
    alpha = static_cast<std::uint8_t>(alpha + 7);
    if (alpha >= 162) direction = 0;
  }
}

int FatigueLevel(std::uint16_t raw) {
  // Values above 8192 count as level 0. At 8192 itself the small extra factor puts the product
  // just above 9, so rounding error can't drop it to 8.
  if (raw > 0x2000) return 0;
  return core::FastFloatToInt(static_cast<float>(raw) * (1.0f + 1.0f / 8192.0f) / 8192.0f * 9.0f);
}

// Draws a bar that shortens as the level rises. The left half runs from red towards yellow, and a
// right half from yellow towards green is added only for levels below 5.
void DrawFatigueBar(int level, float x, float y) {
  constexpr float kHalf = 0.040625f;
  constexpr float kHeight = 0.03125f;
  // s counts the other way from the level, 9 for level 0 and 0 for level 9; the clamp keeps both
  // within the bar.
  const int s = 9 - std::clamp(level, 0, 9);
  float width = kHalf;
  std::int32_t g = 255;
  if (s < 4) {
    // Level 9 gives s = 0, so a fifth of the half is still drawn and its right end has green 51.
    // At level 5 s is 4 and the half is full.
    width = static_cast<float>(s + 1) * 0.2f * kHalf;
    g = core::FastFloatToInt(static_cast<float>(s + 1) * 0.2f * 255.0f);
  }
  const std::uint32_t red = Argb(200, 255, 0, 0);
  const std::uint32_t to = Argb(200, 255, static_cast<std::uint32_t>(g), 0);
  Filled(x, y, width, kHeight, red, to, to, red);
  if (s > 4) {
    // Level 4 adds a fifth of the right half; level 0 gives t = 1, the whole half ending in pure
    // green.
    const float t = static_cast<float>(s - 4) * 0.2f;
    const std::int32_t r = 255 - core::FastFloatToInt(t * 255.0f);
    const std::uint32_t yellow = Argb(200, 255, 255, 0);
    const std::uint32_t green = Argb(200, static_cast<std::uint32_t>(r), 255, 0);
    Filled(x + kHalf, y, t * kHalf, kHeight, yellow, green, green, yellow);
  }
}

LineCoachPanel::LineCoachPanel(int side) : x_(PanelX(side)), y_(kPanelY) {
  OverlayPanels::SetQuadImage("KV04", marker_);
}

void LineCoachPanel::OnMessage(const LineCoachPanelMessage& m) {
  switch (m.type) {
    case core::kEvtStrategyProposed:
      CopyText(title_, m.title);
      for (int i = 0; i < 3; ++i) CopyText(options_[i], m.options[i]);
      // A proposal puts the marker and the highlight on the same row. A later selection moves only
      // the highlight, so the marker keeps showing the option first proposed.
      marker_row_ = highlight_row_ = m.selection;
      hidden_ = 0;
      break;
    case core::kEvtStrategySelection: highlight_row_ = m.selection; break;
    case core::kEvtStrategyFinished: hidden_ = 1; break;
    // Unknown messages leave before the reset, so they don't disturb the pulse.
    default: return;
  }
  pulse_.Reset();
}

void LineCoachPanel::Draw() {
  // One step per draw, so the pulse's speed follows the draw rate. Draw doesn't look at hidden_
  // itself.
  pulse_.Step();
  const float highlight = SelectionRow(y_, highlight_row_);
  const float marker = SelectionRow(y_, marker_row_);
  constexpr float kWidth = 0.1640625f;
  Filled(x_, y_ + 0.0020833f, kWidth, 0.0458333f, kPanelBlack);
  Body(x_, y_ + 0.0479167f, kWidth, 0.125f);
  Filled(x_ + 0.003125f, highlight + 0.0083333f, 0.15572916f, 0.034895834f, kBacking);
  Filled(x_, highlight + 0.0020833f, kWidth, 0.0479167f, pulse_.Colour());
  OverlayPanels::DrawText(title_, x_ + 0.003125f, y_, kFont1, 0);
  for (int i = 0; i < 3; ++i) OverlayPanels::DrawText(options_[i], x_ + 0.0234375f, y_ + kRow[i], kFont1, 0);
  OverlayPanels::SetQuadRect(marker_, x_ + 0.0046875f, marker + 0.0083333f, 0.0140625f, 0.0333333f);
  OverlayPanels::EmitQuad(marker_, 0);
}

LineCoachStrip::LineCoachStrip(int side) : x_(PanelX(side)), y_(kPanelY) {
  OverlayPanels::SetQuadImage("KV04", marker_);
}

void LineCoachStrip::OnMessage(const LineCoachStripMessage& m) {
  switch (m.type) {
    case core::kEvtLineChangeProposed:
      CopyText(name_, m.name);
      CopyText(forward_prefix_, m.forward_prefix);
      CopyText(defence_prefix_, m.defence_prefix);
      // The labels are the prefix and a number from 1, built once here so that Draw needn't format
      // them.
      for (int i = 0; i < 4; ++i) core::FormatString(forward_labels_[i], "%s%d", forward_prefix_, i + 1);
      for (int j = 0; j < 3; ++j) core::FormatString(defence_labels_[j], "%s%d", defence_prefix_, j + 1);
      layout_ = m.layout;
      pair_flag_ = m.pair_flag;
      forward_line_ = next_forward_line_ = m.forward_line;
      defence_pair_ = next_defence_pair_ = m.defence_pair;
      hidden_ = 0;
      // The array must hold seven values when given, four for the forward rows and then three for
      // the pairs. Without it all levels are 0, which draws full bars.
      for (int i = 0; i < 7; ++i) fatigue_[i] = static_cast<std::uint16_t>(m.fatigue ? FatigueLevel(m.fatigue[i]) : 0);
      break;
    case core::kEvtLineChangeMade:
      pair_flag_ = m.pair_flag;
      // Only the next line and pair move; the markers stay on those in force at the proposal.
      next_forward_line_ = m.forward_line;
      next_defence_pair_ = m.defence_pair;
      break;
    case core::kEvtLineChangeFinished: hidden_ = 1; break;
    default: return;
  }
  pulse_.Reset();
}

void LineCoachStrip::Draw() {
  // Layout 4 is the full form, with four forward rows and a second column for the defence pairs.
  // Other layouts draw two forward rows in one column, which is narrower for layouts above 4.
  const bool full = layout_ == 4;
  const float w = layout_ >= 4 ? 0.15f : 0.175f;
  const float m = x_ + (layout_ >= 4 ? 0.040625f : 0.065625f);
  Filled(x_, y_, w, 0.0458333f, kPanelBlack);
  Body(x_, y_ + 0.0458333f, w, full ? 0.1666667f : 0.0875f);
  if (full) Body(x_ + w, y_ + 0.0458333f, 0.15f, 0.1666667f);
  OverlayPanels::DrawText(name_, x_ + 0.003125f, y_, kFont1, 0);
  pulse_.Step();
  const float next_line = ForwardRow(y_, next_forward_line_);
  Filled(x_ + 0.003125f, next_line + 0.0083333f, w - 0.00625f, 0.0333333f, kBacking);
  // The pair flag tells which column is being chosen: that one pulses and the other stays grey.
  Filled(x_, next_line, w, 0.0479167f, pair_flag_ == 0 ? pulse_.Colour() : kSteadyGrey);
  if (full) {
    const float next_pair = PairRow(y_, next_defence_pair_);
    Filled(x_ + w + 0.003125f, next_pair + 0.0083333f, 0.14375f, 0.0333333f, kBacking);
    Filled(x_ + w, next_pair, 0.15f, 0.0479167f, pair_flag_ != 0 ? pulse_.Colour() : kSteadyGrey);
  }
  OverlayPanels::SetQuadRect(marker_, m, ForwardRow(y_, forward_line_) + 0.0083333f, 0.0140625f, 0.0333333f);
  OverlayPanels::EmitQuad(marker_, 0);
  if (full) {
    // The same marker quad is moved and emitted a second time, so the forward marker must have
    // been emitted before this.
    OverlayPanels::SetQuadRect(marker_, m + w + 0.0046875f, PairRow(y_, defence_pair_) + 0.0083333f, 0.0140625f,
                               0.0333333f);
    OverlayPanels::EmitQuad(marker_, 0);
  }
  const int forwards = full ? 4 : 2;
  for (int i = 0; i < forwards; ++i) {
    OverlayPanels::DrawText(forward_labels_[i], x_ + 0.0046875f, y_ + kRow[i], kFont1, 0);
    DrawFatigueBar(fatigue_[i], m + 0.0171875f, y_ + kBar[i]);
  }
  if (!full) return;
  for (int j = 0; j < 3; ++j) {
    OverlayPanels::DrawText(defence_labels_[j], x_ + w + 0.0046875f, y_ + kRow[j], kFont1, 0);
    // The pairs' levels follow the four forward ones, so pair 0 reads entry 4.
    DrawFatigueBar(fatigue_[4 + j], m + w + 0.0203125f, y_ + kBar[j]);
  }
}

float HealthToBarWidth(std::int32_t health) {
  if (health < 0) return 0.0f;
  // Health 100 gives the width 0.234375 and 50 gives half of it; values above 100 are not capped.
  return static_cast<float>(health) * 0.234375f * 0.01f;
}

FightHealthBars::FightHealthBars(OverlayManager* manager, HealthReader health)
    : manager_(manager), health_(health ? health : &FighterStrength) {}

void FightHealthBars::Start(const core::GameEventRecord& event) {
  // Keeps its own copy, since the overlay request gets a pointer to it and each Run reads the
  // fighters' bytes from it.
  event_ = event;
  state_ = 0;
  handle_ = OverlayHandle{};
  // Side 0's fighter is the event's roster byte 24, side 1's byte 25.
  full_width_[0] = HealthToBarWidth(health_(0, EventByte(event_, 24)));
  full_width_[1] = HealthToBarWidth(health_(1, EventByte(event_, 25)));
}

void FightHealthBars::Run() {
  OverlayManager* manager = Manager();
  if (manager == nullptr) return;
  // State 1 keeps later frames from asking again; only Start sets it back to 0, so a Run after
  // Stop makes no new request.
  if (state_ == 0) {
    handle_ = manager->Request(73, OverlayManager::kUntilRemoved, OverlayData{&event_, 0}, 5.0f * OverlayManager::kOneSecond);
    state_ = 1;
  }
  // Until the manager shows the overlay, and again once it no longer does, no bars are drawn.
  if (!manager->IsShowing(handle_)) return;
  constexpr float kY = 0.2125f, kHeight = 0.0375f;
  const float x[2] = {0.16875f, 0.684375f};
  const std::uint32_t back = Argb(255, 20, 20, 20);
  const std::uint32_t left = Argb(128, 255, 128, 0), right = Argb(128, 255, 255, 0);
  for (int side = 0; side < 2; ++side) {
    Filled(x[side], kY, full_width_[side], kHeight, back);
    // Read afresh each frame, so the coloured bar shrinks over the backing as health is lost.
    const float now = HealthToBarWidth(health_(side, EventByte(event_, 24 + side)));
    Filled(x[side], kY, now, kHeight, left, right, right, left);
  }
}

void FightHealthBars::Stop() {
  if (OverlayManager* manager = Manager()) manager->ClearAll(false);
  handle_ = OverlayHandle{};
}

void FightHealthBars::RunTask(void* bars, std::uint32_t, std::uint32_t) {
  if (bars) static_cast<FightHealthBars*>(bars)->Run();
}

}  // namespace present
