#include "core/event_catalogue.h"

#include <initializer_list>

namespace core {

std::uint32_t EventPayloadSize(std::uint32_t type) {
  switch (type) {
    case kEvtSlapShot: case kEvtWristShot: case kEvtShotAttempt: case kEvtBackhandShot: case kEvtOneTimerShot:
      return 60;
    case kEvtCheck1: case kEvtCheck2: case kEvtCheck3: case kEvtSave: return 52;
    case kEvtInjury: return 20;
    case kEvtDumpIn: return 8;
    case kEvtPowerPlayEnded: case kEvtBreakaway: return 12;
    case kEvtZoneEntry: return ZoneEntryEvent::kSize;
    case kEvtPenalties: return 88;
    case kEvtGoal: return 164;
    case kEvtFightEnd: return 44;
    case kEvtPass: case kEvtPassEnded: return 56;
    case kEvtFaceoff: return 32;
    case kEvtPenaltyShotAwarded: return 24;
    case kEvtShotEnded: return 64;
    case kEvtShiftChange: return 28;
    default: return 0;
  }
}

namespace {

// One type or an inclusive range of types.
struct Types {
  std::uint32_t first, last;
  Types(std::uint32_t t) : first(t), last(t) {}  // NOLINT: a single type reads as in the table
  Types(std::uint32_t a, std::uint32_t b) : first(a), last(b) {}
};

struct Row {
  std::uint32_t mask;
  std::initializer_list<Types> types;
};

}  // namespace

EventTypeMaskTable::EventTypeMaskTable() {
  for (std::uint32_t& m : masks_) m = 0x200;
  masks_[kWords - 1] = 0;  // never used
  const Row rows[] = {
      {0x00001, {42, 50, 160, 167}},
      {0x00002, {126, {129, 131}}},
      {0x00004, {10, {59, 65}, {98, 99}, 106, 180, {217, 220}}},
      {0x00010, {124, 128, 172, 175, 179, 185}},
      {0x00040, {178, {186, 187}, {196, 198}, {200, 205}, {207, 210}}},
      {0x00050, {199}},
      {0x00080, {155, {191, 193}}},
      {0x000C1, {161}},
      {0x00100, {1, 19, {30, 32}, {56, 57}, {66, 74}, {77, 86}, {88, 89}, 112, {156, 159}}},
      {0x00104, {{75, 76}}},
      {0x001D0, {166}},
      {0x00200, {0, 14, 18, {20, 26}, 87, 102, 109, 118, 195, 211, 216}},
      {0x00240, {47}},
      {0x00244, {100}},
      {0x00350, {54}},
      {0x00400, {{2, 5}}},
      {0x00810, {194}},
      {0x02000, {{212, 213}}},
      {0x02002, {127}},
      {0x02004, {94, 113, 206}},
      {0x02010, {{173, 174}}},
      {0x02040, {51, 188}},
      {0x02080, {{136, 144}, {149, 154}}},
      {0x02100, {{15, 17}, 55, 101, 107, {181, 184}}},
      {0x02101, {164}},
      {0x02104, {97, {116, 117}}},
      {0x02114, {91, 115}},
      {0x02140, {38, 44, 119}},
      {0x02141, {163}},
      {0x02144, {92}},
      {0x02154, {{103, 104}}},
      {0x02180, {145}},
      {0x021C1, {162}},
      {0x02210, {176}},
      {0x02214, {48}},
      {0x02304, {93, 215}},
      {0x02310, {41, 177}},
      {0x02344, {121}},
      {0x02354, {120}},
      {0x02900, {43}},
      {0x02990, {{170, 171}}},
      {0x03000, {{189, 190}}},
      {0x03154, {105}},
      {0x03344, {{45, 46}}},
      {0x03354, {49}},
      {0x033D0, {111, 114}},
      {0x03990, {{168, 169}}},
      {0x03B94, {52}},
      {0x04003, {165}},
      {0x04146, {33}},
      {0x041C6, {35}},
      {0x06142, {34, {36, 37}}},
      {0x08000, {{146, 147}}},
      {0x08940, {123}},
      {0x0A080, {148}},
      {0x0E150, {125}},
      {0x10000, {{133, 135}}},
      {0x10002, {132}},
      {0x24000, {{39, 40}}},
      {0x40304, {{95, 96}}},
      {0x42100, {{27, 28}, 110}},
      {0x42184, {108}},
      {0x42304, {{11, 13}}},
      {0x43344, {{6, 9}}},
      {0x43B44, {90}},
      {0x80000, {58}},
      {0x82150, {53}},
      {0xFFFFF, {29, 122, 214}},
  };
  for (const Row& row : rows) {
    for (const Types& t : row.types) {
      for (std::uint32_t type = t.first; type <= t.last; ++type) masks_[type] = row.mask;
    }
  }
}

const EventTypeMaskTable& EventMasks() {
  static const EventTypeMaskTable table;
  return table;
}

}  // namespace core
