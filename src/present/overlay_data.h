#pragma once
// What an overlay request carries for its page's texts: most pages a copy of the game event
// that caused them, a few a plain number (page 70 a stage 0-13, page 71 a count). A source
// that reads a kind its page lacks sees zeros.
#include <cstdint>

#include "core/event_record.h"

namespace present {

struct OverlayData {
  const core::GameEventRecord* event = nullptr;
  std::int32_t number = 0;

  // The event, or an empty record when the request carries none.
  const core::GameEventRecord& Event() const;
};

// A source's answer: a text (never null) or an overlay image index.
struct OverlaySourceValue {
  const char* text = "";
  int image = 0;
};

}  // namespace present
