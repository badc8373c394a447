// mkmovie writes the default movies the same to the byte every time (and the build's
// data holds exactly those), and the movie probe decodes every picture of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

// A missing file reads as empty, so two missing files would compare equal; the size check in the
// test rules that out.
std::vector<char> Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MkMovie, TheDefaultMoviesBuildToTheSameBytesAndDecodeWhole) {
  support::ScratchDir scratch;
  std::string out;
  // Two separate runs with the same font, so anything that varies from run to run shows up as a
  // difference in the bytes.
  for (const char* folder : {"a", "b"}) {
    ASSERT_EQ(support::RunProgram(std::string(GLACIER_MKMOVIE) + " --out " + (scratch.path() / folder).string() +
                                      " --font " + GLACIER_PIXEL_FONT,
                                  &out),
              0)
        << out;
  }
  // Text the probe must print for each movie. The figures agree at 25 pictures a second: 150 / 25
  // = 6 seconds and 75 / 25 = 3 seconds.
  struct Movie {
    const char* name;
    const char* pictures;
    const char* duration;
  } movies[] = {{"hockeyopening.avi", "pictures decoded: 150", "duration: 6.000 s"},
                {"quellion.avi", "pictures decoded: 75", "duration: 3.000 s"}};
  for (const Movie& movie : movies) {
    SCOPED_TRACE(movie.name);
    const std::vector<char> a = Bytes(scratch.path() / "a" / movie.name);
    ASSERT_GT(a.size(), 10000u);
    EXPECT_EQ(a, Bytes(scratch.path() / "b" / movie.name));
    // Fails when the movies in the data folder were made by a different mkmovie or from a
    // different font, even though the two fresh runs agree.
    EXPECT_EQ(a, Bytes(std::filesystem::path(GLACIER_DATA_DIR) / "art" / "movies" / movie.name))
        << "the build's default movie is mkmovie's";
    ASSERT_EQ(support::RunProgram(std::string(GLACIER_MOVIE_PROBE) + " " + (scratch.path() / "a" / movie.name).string(),
                                  &out),
              0)
        << out;
    EXPECT_NE(out.find("container: avi"), std::string::npos) << out;
    EXPECT_NE(out.find("video: mpeg4 640x480 at 25/1 frames/s"), std::string::npos) << out;
    EXPECT_NE(out.find("sound: pcm_s16le 22050 Hz, 2 channels"), std::string::npos) << out;
    EXPECT_NE(out.find(movie.pictures), std::string::npos) << out;
    EXPECT_NE(out.find(movie.duration), std::string::npos) << out;
  }
}

TEST(MkMovie, TheProbeRefusesWhatIsNotAMovie) {
  support::ScratchDir scratch;
  std::ofstream(scratch.path() / "text.avi") << "not a movie";
  std::string out;
  // Exactly 1 is expected, not just any failure, so a probe that ended in some other way would not
  // pass as a refusal.
  EXPECT_EQ(support::RunProgram(std::string(GLACIER_MOVIE_PROBE) + " " + (scratch.path() / "text.avi").string(), &out),
            1);
  EXPECT_NE(out.find("does not open (code"), std::string::npos) << out;
}

}  // namespace
