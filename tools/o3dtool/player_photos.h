#pragma once
// o3dtool photos: the player card's photo of every player of the league, drawn from his
// record: art/Fe/photos/c_NNNN.png (NNNN his id, as the card names it), a 64 x 64 head and
// shoulders whose skin, hair, eyes, build and features are chosen by a generator seeded
// by his id, so a player keeps his face from build to build.
#include <cstdint>
#include <string>
#include <vector>

namespace o3dtool {

// What a photo is drawn from: the id seeds every choice; the weight in pounds widens
// the face, the birth year greys the hair of the league's older players.
struct PhotoSubject {
  int id = 0;
  int weight = 190;
  int birthYear = 1970;
};

constexpr int kPhotoSide = 64;

// The photo's pixels, 0xAARRGGBB, bottom row first (as the PNG writer takes them).
std::vector<uint32_t> DrawPlayerPhoto(const PhotoSubject& subject);

// Reads the players of a league source (skaters.tsv or goalies.tsv: a header row naming
// the columns, then one player a row; playerId is required, weight and birthYear are
// used when present). False with "path:line: why" for a file that cannot be read, a
// missing playerId column, or an id outside 1..9998.
bool ReadPhotoSubjects(const std::string& path, std::vector<PhotoSubject>* out, std::string* error);

// Writes dataRoot/art/Fe/photos/c_NNNN.png for each subject of each source. 0 on
// success; 2 with the message in *error.
int WritePlayerPhotos(const std::vector<std::string>& sources, const std::string& dataRoot, std::string* error);

}  // namespace o3dtool
