#pragma once
// The overlay text sources: pages name their changing content by a source id (0-175). A
// dynamic text shows the text its source formats for the request's data; an image shows
// the overlay image whose index its source gives. Texts live in the shared overlay
// buffers and stay valid until the next source runs (the page recorder copies them).
#include <cstdint>
#include <string>
#include <string_view>

#include "present/overlay_data.h"

namespace game {
struct TeamRosterEntry;
}

namespace present {

inline constexpr int kOverlaySourceCount = 176;

// The source's answer for the data; an id of 176 or more gives the empty text and image 0.
OverlaySourceValue CallOverlaySource(std::uint32_t id, const OverlayData& data);
// Whether the source answers with an image index rather than a text.
bool OverlaySourceIsImage(std::uint32_t id);

// Indexed colours have their own colour sources (none yet): an unknown one gives opaque
// white (0xRRGGBB).
inline constexpr int kOverlayColourSourceCount = 0;
std::uint32_t ResolveOverlayColourSource(std::uint32_t id, const OverlayData& data);

// The readable name of a source in layout sources (null for one without a name), and the
// id of a name (-1 when unknown).
const char* OverlaySourceName(int id);
int FindOverlaySource(std::string_view name);

// The overlay string of the id from every loaded language table, or
// "--TRANSLATION MISSING--".
const char* LookupOverlayString(std::uint32_t id);
// A side's goals in this game (side 1: the game header's word 0 club), from the game
// statistics, or the match team's count without them.
int GameGoalsOfSide(int side);
// A roster entry's first and last name in capitals ("" when unknown).
std::string OverlayPlayerName(const game::TeamRosterEntry* entry);

}  // namespace present
