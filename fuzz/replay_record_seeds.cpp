// Writes the seed corpus of fuzz_replay_record with the codec's own writer: a record of
// the puck alone, one of a full frame (twelve players with a puck carrier's pass arrows and
// a pass target, the official, the puck, the most events a frame keeps) and one of a frame
// with nobody in it.
//   fuzz_replay_record_seeds <folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "present/replay_frame.h"

namespace {

void Save(present::ReplayFrame& frame, const std::string& path) {
  std::vector<std::uint8_t> out(present::kMaxReplayRecordBytes);
  out.resize(frame.Write(out));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                              static_cast<std::streamsize>(out.size()));
}

void Pose(game::SnapshotEntry& e, int i, std::uint32_t kind) {
  e.x = -4000 + i * 640;
  e.y = 12000 - i * 1500;
  e.z = i % 3;
  e.animation = (static_cast<std::uint32_t>(i + 1) << 24) | static_cast<std::uint32_t>(i * 0x8000);
  e.heading = static_cast<std::uint32_t>(i * 83) & 1023u;
  e.flags = kind;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: fuzz_replay_record_seeds <folder>\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  {
    present::ReplayFrame frame;
    frame.Stamp(5, 0x120000);
    frame.set_mask(present::kReplayMaskPuck);
    Pose(*frame.GetSlot(game::kPuckSnapshotSlot), 0, 67);
    Save(frame, dir + "/puck.rec");
  }
  {
    present::ReplayFrame frame;
    frame.Stamp(4321, 0x2A0000);
    std::uint32_t mask = present::kReplayMaskPuck | present::kReplayMaskOfficial;
    for (int p = 0; p < game::kOfficialSnapshotSlot; ++p) {
      mask |= 1u << p;
      const std::uint32_t side = p >= 6 ? 0x8000u : 0u;
      Pose(*frame.GetSlot(p), p, side | (static_cast<std::uint32_t>(p % 6) << 9) | (p % 6 == 0 ? 1u : 0u));
      frame.GetSlot(p)->presentation_word = 0xFF000000u;
      frame.set_blend_weight(p, 0x8000);
    }
    // Player 0 carries the puck with two pass arrows; player 1 is his pass target.
    frame.GetSlot(0)->flags |= present::kReplayCarrierBit | 1u << 18 | 2u << present::kReplayArrowShift;
    frame.GetSlot(1)->flags |= 1u << present::kReplayPassTargetShift;
    const std::uint16_t headings[] = {200, 830};
    frame.set_arrows(headings);
    Pose(*frame.GetSlot(game::kOfficialSnapshotSlot), 12, 2);
    Pose(*frame.GetSlot(game::kPuckSnapshotSlot), 13, 3);
    frame.set_mask(mask);
    for (int i = 0; i < 15; ++i) {
      present::ReplayEvent e;
      e.type = static_cast<std::uint32_t>(40 + i);
      e.side = static_cast<std::uint32_t>(i & 1);
      e.players[0] = static_cast<std::uint32_t>(i);
      e.pairs[0] = 255;
      frame.AddEvent(e);
    }
    Save(frame, dir + "/full.rec");
  }
  {
    present::ReplayFrame frame;
    frame.Stamp(1, 0);
    Save(frame, dir + "/empty.rec");
  }
  return 0;
}
