/*
 * Linear lookups over two constant tables, one tying property names to ids and kinds, the other
 * tying message names to values, plus two switches that sort record types and layouts. Each table
 * is searched in both directions, so parsing and printing draw on the same entries. Table order
 * matters where two entries share an id, since the reverse search returns the first match. No
 * state is kept, and returned pointers refer to constants that live as long as the program.
 */
#include "screen/screen_names.h"

#include <cstring>

#include "gui/screen_messages.h"
#include "textsrc/text_source.h"

namespace screen {

namespace {

// Both spellings of colour map to id 19. PropNameOf stops at the first hit, so "colour" has to
// stay ahead of "color" for 19 to print as "colour".
constexpr PropName kProps[] = {
    {"id", 10, PropKind::kValue32},
    {"hidden", 12, PropKind::kWord},
    {"pos", 13, PropKind::kPos},
    {"colour", 19, PropKind::kColour},
    {"color", 19, PropKind::kColour},
    {"scale", 20, PropKind::kWord},
    {"group", 101, PropKind::kRef},
    {"buffer", 103, PropKind::kWord},
    {"anchor", 104, PropKind::kWord},
    {"font", 105, PropKind::kRef},
    {"textblock", 106, PropKind::kRef},
    {"texttable", 107, PropKind::kRef},
    {"idtable", 108, PropKind::kRef},
    {"rows", 109, PropKind::kWord},
    {"cursor", 110, PropKind::kWord},
    {"width", 111, PropKind::kWidth},
    {"height", 112, PropKind::kHeight},
    {"align", 113, PropKind::kWord},
    {"spacing", 114, PropKind::kWord},
    {"textnode", 116, PropKind::kRef},
    {"imagenode", 117, PropKind::kRef},
    {"indexnode", 118, PropKind::kRef},
    {"highlight", 119, PropKind::kRef},
    {"highlightscale", 120, PropKind::kRef},
    {"fade", 121, PropKind::kWord},
    {"alpha", 127, PropKind::kWord},
    {"mode", 128, PropKind::kWord},
    {"corners", 129, PropKind::kCorners},
};

struct MessageNameEntry {
  const char* name;
  std::uint32_t value;
};
constexpr MessageNameEntry kMessages[] = {
    {"DEACTIVATE", gui::kMsgDeactivate}, {"ACTIVATE", gui::kMsgActivate},
    {"NEXT", gui::kMsgNext},             {"PREV", gui::kMsgPrev},
    {"PAGE_FWD", gui::kMsgPageFwd},      {"PAGE_BACK", gui::kMsgPageBack},
    {"NONE", gui::kMsgNone},             {"REFRESH", gui::kMsgRefresh},
    {"NOT_OVER", gui::kMsgNotOver},      {"RELEASED_OUTSIDE", gui::kMsgReleasedOutside},
};

}  // namespace

const PropName* FindPropName(const std::string& name) {
  for (const PropName& p : kProps)
    if (name == p.name) return &p;
  return nullptr;
}

const PropName* PropNameOf(std::uint16_t id) {
  for (const PropName& p : kProps)
    if (p.id == id) return &p;
  return nullptr;
}

std::optional<std::uint32_t> ParseMessageName(const std::string& name) {
  for (const MessageNameEntry& m : kMessages)
    if (name == m.name) return m.value;
  // The prefix test guarantees a non-empty string before back() is read. "SECOND(12)" has 10
  // characters, so substr(7, 2) yields "12".
  if (name.rfind("SECOND(", 0) == 0 && name.back() == ')') {
    std::uint64_t n = 0;
    if (!textsrc::ParseNumber(name.substr(7, name.size() - 8), 0xFFFFFF, &n)) return std::nullopt;
    return gui::MsgSecond(static_cast<std::uint32_t>(n));
  }
  return std::nullopt;
}

std::string MessageName(std::uint32_t m) {
  for (const MessageNameEntry& e : kMessages)
    if (e.value == m) return e.name;
  // Both ends are included, matching the 0xFFFFFF limit that ParseMessageName passes on. Offset 5
  // prints as "SECOND(5)". The table is searched first, so a fixed name wins over this form.
  if (m >= gui::kMsgSecondChannel && m <= gui::kMsgSecondChannel + 0xFFFFFF)
    return "SECOND(" + std::to_string(m - gui::kMsgSecondChannel) + ")";
  return {};
}

bool IsContainerRecord(std::uint16_t type) {
  switch (type) {
    case gui::kRecImage:
    case gui::kRecImageList:
    case gui::kRecText:
    case gui::kRecTextField:
    case gui::kRecTextFieldAlt:
    case gui::kRecTextList:
    case gui::kRecTextIdList:
    case gui::kRecBox:
    case gui::kRecStringList:
    case gui::kRecNodeList:
    case gui::kRecPointer:
    case gui::kRecRect:
    case gui::kRecSwatch:
      return true;
    default:
      return false;
  }
}

// Layouts that differ in 16 or 32-bit entries share a key, so the key alone does not tell the
// width.
const char* ListKey(gui::RecordLayout layout) {
  using L = gui::RecordLayout;
  switch (layout) {
    case L::kImageTable:
      return "images";
    case L::kTextOffsets16:
    case L::kTextOffsets32:
      return "texts";
    case L::kTextIds16:
    case L::kTextIds32:
      return "textids";
    case L::kItemList:
      return "items";
    case L::kScreenData:
      return "values";
    case L::kCurve:
      return "words";
    default:
      return nullptr;
  }
}

}  // namespace screen
