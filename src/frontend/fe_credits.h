#pragma once
// The credits screen (8): seven sections in a random order, each a text file under
// "credits\" read whole (at most 4096 bytes) and shown a line at a time.
#include <cstddef>
#include <cstdint>
#include <span>

namespace frontend {

class FrontEndManager;

inline constexpr std::uint16_t kCreditsScreen = 8;

// Reads section `section`'s file (0-8; 9, 10 and any other name no file) into `buffer`:
// zeroed first, then at most its size (and never its last byte, which stays the end).
// A missing file leaves it zeroed.
void LoadCreditsFile(std::uint32_t section, std::span<char> buffer);

// Registers the handlers of 26350-26381.
void RegisterCreditsHandlers();

// Entering screen 8: a new order and the first section.
void EnterCredits(FrontEndManager& manager);
// Left and Right: the previous or next section of the order, wrapping.
void StepCreditsSection(std::int32_t delta);

}  // namespace frontend
