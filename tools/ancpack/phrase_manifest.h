#pragma once
// The speech archives' readable source. A manifest lists phrases, one a line
// ('#' starts a comment):
//   dense | sparse                  the table form (sparse by default)
//   ID GAP "text" [wav "file"] [style "name"]
//                                   a phrase: its id, its gap in speech ticks, what it says,
//                                   and the voice it is recorded in ("neutral" by default)
//   share ID ID [GAP]               the second id speaks the first one's data
//   @teams BASE "style"             with a league: one phrase per team, id BASE + team id
//   @players OFFSET "style"         with a league: one phrase per player, id speech id + OFFSET
// A phrase's sound is its recording when one exists (the wav file, else ID.wav,
// in the recordings folder, under the style's folder for the league lines);
// otherwise a placeholder: one short voiced syllable (the consonant's noise, then the
// vowel's formants) per syllable of its text, so its length
// resembles speech. A placeholder carries its text in the WAVE's name tag, which
// --dump prints back.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tympan/anc_file.h"

namespace ancpack {

struct LeagueText {
  std::uint32_t id = 0;  // team id, or the player's speech id
  std::string text;
};
// The league's team and player names, read from DIR/database/.
struct LeagueNames {
  std::vector<LeagueText> teams;
  std::vector<LeagueText> players;
};
bool ReadLeagueNames(const std::string& dir, LeagueNames* names, std::string* error);

struct BuildOptions {
  std::optional<LeagueNames> league;
  std::string recordings;  // empty: none
};

// Builds the archive's bytes from the manifest text; errors name "file:line".
bool BuildArchive(const std::string& text, const std::string& file_name, const BuildOptions& options,
                  std::vector<std::uint8_t>* out, std::string* error);

// A phrase to record: what it says, in which style, and the recording's path below the
// recordings folder (the wav file, ID.wav, or STYLE/ID.wav for the league lines).
struct ManifestPhrase {
  std::uint32_t id = 0;
  std::string text;
  std::string style;
  std::string recording;
};
// Every phrase of a manifest that has a recording of its own, in the manifest's order:
// shares are left out, and so is a player's second set (it speaks the first one's
// recording) unless second_player_sets.
bool ListManifestPhrases(const std::string& text, const std::string& file_name, const std::optional<LeagueNames>& league,
                         bool second_player_sets, std::vector<ManifestPhrase>* out, std::string* error);

// A mono PCM WAVE of `pcm` (little-endian samples of `bits` 8 or 16) at `rate` Hz, with a
// name tag (LIST/INFO/INAM) carrying `text`: what the phrase says, which WaveText reads back.
std::vector<std::uint8_t> NamedWave(const std::vector<std::uint8_t>& pcm, std::uint32_t rate, std::uint32_t bits,
                                    const std::string& text);
// The placeholder WAVE of a text (22050 Hz, 8-bit mono).
std::vector<std::uint8_t> PlaceholderWave(const std::string& text);
// The text a WAVE's name tag carries ("" without one).
std::string WaveText(const std::uint8_t* data, std::size_t size);

// The manifest that builds the archive again; false for bytes that are not an archive.
bool DumpArchive(const std::vector<std::uint8_t>& bytes, std::string* out, std::string* error);
// One line per phrase: id, gap, bytes and text.
bool ListArchive(const std::vector<std::uint8_t>& bytes, std::string* out, std::string* error);

}  // namespace ancpack
