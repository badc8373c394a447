#pragma once
// An evaluated pose as a plain value: the game thread fills one from its node array and
// hands it to the window thread inside a render command, so the two threads never share
// a pose object.
#include <cstdint>

namespace render {

struct PoseCopy {
  static constexpr uint32_t kMaxNodes = 64;
  struct Node {
    float position[3] = {0.0f, 0.0f, 0.0f};
    uint16_t angles[3] = {0, 0, 0};  // 65536 a turn, applied y, then z, then x
  };
  uint32_t count = 0;  // at most kMaxNodes
  Node nodes[kMaxNodes];
};

}  // namespace render
