#pragma once
// The camera database's readable source (data/cam/README.md) and its three files: the
// builder turns a source into database.two, database.lus and database.mad, the dumper
// prints the canonical source of the files (read through the game's own loader), and
// the checker reports what the game will load.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace camdb {

struct CameraFiles {
  std::vector<std::uint8_t> records;  // database.two
  std::vector<std::uint8_t> index;    // database.lus
  std::vector<std::uint8_t> grids;    // database.mad
};

// Source text -> files; false with "path:line: message" in *error.
bool BuildCameraFiles(const std::string& text, const std::string& path, CameraFiles* files, std::string* error);
// Files -> canonical source that builds the same bytes; false with a message.
bool DumpCameraFiles(const CameraFiles& files, std::string* source, std::string* error);

// The three files of a folder; false with a message when one cannot be read or written.
bool ReadCameraFiles(const std::string& dir, CameraFiles* files, std::string* error);
bool WriteCameraFiles(const std::string& dir, const CameraFiles& files, std::string* error);

// Loads the files as the game does and prints each mode's eye and target counts, the
// zones and the grids. False when the loader reported any problem.
bool CheckCameraFiles(const CameraFiles& files, std::ostream& out);

}  // namespace camdb
