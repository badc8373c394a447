#pragma once
// Names the screen source and the dumper share: property names, message names,
// the element records that need a frame, and the keys of each statement.
#include <cstdint>
#include <optional>
#include <string>

#include "gui/screen_format.h"

namespace screen {

enum class PropKind : std::uint8_t {
  kWord,     // one stored word
  kValue32,  // property 10: a 32-bit number, symbol or hashed "name"
  kRef,      // an object id
  kPos,      // property 13: x and y coordinates
  kWidth,    // property 111
  kHeight,   // property 112
  kColour,   // property 19: three components
  kCorners,  // property 129: four object ids
};

struct PropName {
  const char* name;
  std::uint16_t id;
  PropKind kind;
};

// By name ("size" and "prop" are handled by the parser); null when unknown.
const PropName* FindPropName(const std::string& name);
// The name the dumper prints for a property id; null for ids printed as "prop N".
const PropName* PropNameOf(std::uint16_t id);

// Message names: ACTIVATE ... RELEASED_OUTSIDE and SECOND(n).
std::optional<std::uint32_t> ParseMessageName(const std::string& name);
// The name of a control message, or empty for data values and unnamed ones.
std::string MessageName(std::uint32_t m);

// Element records whose element is a container: they must name their frame (group).
bool IsContainerRecord(std::uint16_t type);

// Layout keys of a record statement beyond its fields and properties.
const char* ListKey(gui::RecordLayout layout);  // texts, textids, images, items, or null

}  // namespace screen
