#pragma once
// The default movies, drawn in code: the opening (a rink, its centre circle, a puck
// sliding in, the title in the project's pixel font, a swell and a horn) and the
// makers' card; and the small fixture movies the tests decode.
#include <string>

namespace movie {

// Writes hockeyopening.avi and quellion.avi into `folder`; `font` is the pixel font's
// text. False with a message.
bool WriteDefaultMovies(const std::string& folder, const std::string& font, std::string* error);

// The fixtures, 64 x 48 at 25 frames a second: fixture.avi (ten flat-coloured frames,
// FixtureColour(i), over a 1 kHz tone) and redblue.avi (one frame, red above blue).
bool WriteFixtureMovies(const std::string& folder, std::string* error);
unsigned FixtureColour(int frame);  // 0xRRGGBB

}  // namespace movie
