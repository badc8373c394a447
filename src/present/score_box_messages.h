#pragma once
// The score box's messages as the game situation gives them: both clubs' abbreviations,
// the period text, and by kind the message text and which row carries the power-play
// marker.
//
// ScoreBoxStandIn stands in for the info boxes' score-box handling until they exist:
// it shows the box at the first live play of a match and keeps its message in line with
// the man advantage and the skaters a side, polled once a frame.
#include <cstdint>

#include "present/score_box.h"

namespace present {

// The game's power play time left (16.16 seconds): every message's time source.
std::int32_t GetPowerPlayTime();

// Fills the message of a kind. manpower: the signed man-advantage byte (above 0 side 1
// is short-handed); period: the period number.
void FillScoreBoxMessage(ScoreBoxMessage& message, int kind, int manpower, int period);

// The message kind of the game situation: 103 two men up, 102 one man up, 104 four a
// side, 105 three a side, else 101 (box and panel only).
int ScoreBoxSituationKind(int manpower, std::int32_t power_play_time, int skaters0, int skaters1);

class ScoreBoxStandIn {
 public:
  explicit ScoreBoxStandIn(ScoreBox& box) : box_(box) {}
  // Shows a new message when the situation or the period has changed.
  void Poll();

 private:
  ScoreBox& box_;
  int shown_kind_ = 0;
  int shown_period_ = 0;
  ScoreBoxMessage message_;
};

}  // namespace present
