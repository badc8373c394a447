#pragma once
// The screen engine's message vocabulary and node kinds. Nodes talk only by 32-bit
// messages: values below kMsgDeactivate are data, the rest are control messages. The
// screen compiler reads the same names. No dependencies, so tools can include it alone.
#include <cstdint>

namespace gui {

// Node kinds (ScreenNode::Kind), which address groups of nodes.
inline constexpr std::uint16_t kKindPlain = 0;         // plain node or element
inline constexpr std::uint16_t kKindContainer = 1;     // container elements
inline constexpr std::uint16_t kKindIntVariable = 2;   // integer variable node
inline constexpr std::uint16_t kKindTextVariable = 3;  // text variable node
inline constexpr std::uint16_t kKindTrigger = 4;       // trigger node
inline constexpr std::uint16_t kKindListSelector = 5;  // list selector family
inline constexpr std::uint16_t kKindConstant = 6;      // constant node

// Control messages.
inline constexpr std::uint32_t kMsgDeactivate = 0x80000000;       // stop reacting; an element hides
inline constexpr std::uint32_t kMsgActivate = 0x80000001;         // react again; an element shows
inline constexpr std::uint32_t kMsgNext = 0x80000002;             // next / increment
inline constexpr std::uint32_t kMsgPrev = 0x80000003;             // previous / decrement
inline constexpr std::uint32_t kMsgPageFwd = 0x80000004;          // page forward (the scroll window: back)
inline constexpr std::uint32_t kMsgPageBack = 0x80000005;         // page back (the scroll window: forward)
inline constexpr std::uint32_t kMsgNone = 0x80000006;             // "no message" in value-to-message tables
inline constexpr std::uint32_t kMsgRefresh = 0x80000007;          // re-read your variable and publish it
inline constexpr std::uint32_t kMsgNotOver = 0x80000008;          // the pointer is over no item
inline constexpr std::uint32_t kMsgReleasedOutside = 0x80000009;  // released outside every item
inline constexpr std::uint32_t kMsgSecondChannel = 0x81000000;

// A number n on the second channel (a first row, a count, a route).
constexpr std::uint32_t MsgSecond(std::uint32_t n) { return kMsgSecondChannel + n; }
constexpr bool IsDataMessage(std::uint32_t m) { return m < kMsgDeactivate; }

// The id the engine gives when none is free, and that a record uses for "unbound".
inline constexpr std::uint16_t kNoObjectId = 0xFFFF;
// Ids the engine hands out itself run from here to 65534.
inline constexpr std::uint16_t kFirstEngineId = 36864;
inline constexpr std::uint16_t kLastEngineId = 65534;

}  // namespace gui
