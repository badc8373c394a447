#pragma once
// The corners the recording driver saw drawn as screen quads, in order: position, texture
// co-ordinates and colour, read back from its log.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "recorder/recorder.h"

namespace support {

struct ScreenCorner {
  float x, y, z, u, v;
  std::uint32_t colour;
};

inline std::vector<ScreenCorner> RecordedScreenCorners() {
  std::vector<ScreenCorner> out;
  for (const std::string& line : oddirec::Instance().LinesStarting("Context.ScreenCorner ")) {
    ScreenCorner c{};
    std::sscanf(line.c_str(), "Context.ScreenCorner %f %f %f %f %f %X", &c.x, &c.y, &c.z, &c.u, &c.v, &c.colour);
    out.push_back(c);
  }
  return out;
}

}  // namespace support
