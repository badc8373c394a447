// mkmovie: writes the default movies, or the small movies the tests decode.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "movie_art.h"

namespace {

// The stream is the caller's choice: stdout when help was asked for, stderr after a mistake.
void Usage(FILE* out) {
  std::fprintf(out,
               "usage: mkmovie --out FOLDER --font PIXEL_FONT_TXT\n"
               "       mkmovie --fixture FOLDER\n"
               "Writes the default movies (hockeyopening.avi, quellion.avi: 640 x 480, 25 frames a\n"
               "second, AVI with MPEG-4 video and PCM sound) drawn and synthesised in code, the\n"
               "title lettered in the pixel font; or, with --fixture, the test movies fixture.avi\n"
               "and redblue.avi (64 x 48). The same inputs always give the same bytes.\n");
}

}  // namespace

// Returns 2 for a wrong command line and 1 when a folder, the font or a movie fails.
int main(int argc, char** argv) {
  std::string out, font, fixture;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      Usage(stdout);
      return 0;
    }
    // Each option besides help takes a value, so one check before the names covers them all and
    // makes ++i below stay in range.
    if (i + 1 >= argc) {
      Usage(stderr);
      return 2;
    }
    if (arg == "--out") {
      out = argv[++i];
    } else if (arg == "--font") {
      font = argv[++i];
    } else if (arg == "--fixture") {
      fixture = argv[++i];
    } else {
      std::fprintf(stderr, "mkmovie: unknown option %s\n", arg.c_str());
      Usage(stderr);
      return 2;
    }
  }
  std::string error;
  // --fixture wins when both folders are given, and it needs no font; the default movies need both
  // --out and --font.
  const std::string folder = fixture.empty() ? out : fixture;
  if (folder.empty() || (fixture.empty() && font.empty())) {
    Usage(stderr);
    return 2;
  }
  std::error_code ec;
  // A folder that already exists is not an error, so a run can be repeated into the same place.
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "mkmovie: cannot make %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  if (!fixture.empty()) {
    if (!movie::WriteFixtureMovies(fixture, &error)) {
      std::fprintf(stderr, "mkmovie: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  // Opened only for the default movies, in binary so the text reaches the writer byte for byte.
  std::ifstream in(font, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "mkmovie: cannot read %s\n", font.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!movie::WriteDefaultMovies(out, text.str(), &error)) {
    std::fprintf(stderr, "mkmovie: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
