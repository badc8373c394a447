#pragma once
// Builders of record payloads for the screen engine tests (the bytes after a record's
// four-byte header), written field by field little-endian.
#include <cstdint>
#include <vector>

#include "core/byte_io.h"

namespace gui_test {

// Record 10: the widget id an integer variable node binds.
inline std::vector<std::uint8_t> Record10Payload(std::uint16_t widget) {
  core::ByteWriter out;
  out.U16(widget);
  return out.bytes();
}

}  // namespace gui_test
