// camdb: builds the camera database from its source, prints a database back as source,
// and checks a database through the game's loader.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "camdb/camera_source.h"
#include "textsrc/text_source.h"

namespace {

constexpr const char* kUsage =
    "usage: camdb build SOURCE -o DIR   write DIR/database.two, database.lus and database.mad\n"
    "       camdb dump DIR              print the canonical source of a database\n"
    "       camdb check DIR             load a database as the game does; list each mode's eye and\n"
    "                                   target counts, the zones and the grids; exit 1 on any problem\n"
    "       camdb --help\n"
    "The source format is described in data/cam/README.md.\n";

// Reports a wrong command line and returns 2, so that main can write return Usage(...).
int Usage(const std::string& message) {
  std::fprintf(stderr, "camdb: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// For a command that was understood but could not be done; exit code 1 keeps it apart from a usage
// error.
int Failed(const std::string& message) {
  std::fprintf(stderr, "camdb: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The scan covers the whole line before a command is looked at, so --help wins even after a
  // wrong command.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (argc < 2) return Usage("no command");
  const std::string command = argv[1];
  std::string error;
  if (command == "build") {
    std::string source, dir;
    for (int i = 2; i < argc; ++i) {
      const std::string arg = argv[i];
      // An -o at the end of the line has no folder after it and drops into the next branch, where
      // it is refused as an unknown option.
      if (arg == "-o" && i + 1 < argc) {
        dir = argv[++i];
      } else if (!arg.empty() && arg[0] == '-') {
        return Usage("unknown option " + arg);
      } else if (source.empty()) {
        source = arg;
      } else {
        return Usage("a second source " + arg);
      }
    }
    if (source.empty() || dir.empty()) return Usage("build needs a source and -o DIR");
    std::string text;
    if (!textsrc::ReadFile(source, &text, &error)) return Failed(error);
    camdb::CameraFiles files;
    // The files are built in memory first. A source with an error stops here, and the database
    // already in DIR is left as it was.
    if (!camdb::BuildCameraFiles(text, source, &files, &error)) return Failed(error);
    if (!camdb::WriteCameraFiles(dir, files, &error)) return Failed(error);
    return 0;
  }
  if (command == "dump" || command == "check") {
    if (argc != 3 || argv[2][0] == '-') return Usage(command + " takes one folder");
    camdb::CameraFiles files;
    if (!camdb::ReadCameraFiles(argv[2], &files, &error)) return Failed(error);
    // The report goes to stdout, and the exit code carries the verdict for scripts.
    if (command == "check") return camdb::CheckCameraFiles(files, std::cout) ? 0 : 1;
    std::string source;
    // The text is complete before printing starts, so a failed dump leaves stdout empty.
    if (!camdb::DumpCameraFiles(files, &source, &error)) return Failed(error);
    std::fputs(source.c_str(), stdout);
    return 0;
  }
  return Usage("unknown command " + command);
}
