#pragma once
// Plays the real game as a person does: its own X server, the built glacier started from a
// folder of its own, key presses sent through the X server's test extension (xdotool), and
// what the player sees read back from the screen (xwd) and compared with reference pictures.
// Every picture a test looks at is kept as a numbered step in build/<preset>/e2e/<test>/.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "support/ppm.h"
#include "support/scratch_dir.h"

namespace e2e {

namespace fs = std::filesystem;
using test_support::RgbImage;

// Bounds for a hang, not measures: a loaded machine (or a sanitizer build) takes long.
constexpr std::chrono::seconds kStartGuard{90};
constexpr std::chrono::seconds kStepGuard{45};

// An X server of one test: Xvfb on the first free display (-displayfd), ended with the test.
class XServer {
 public:
  XServer() = default;
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Starts it at 640x480x24 and waits until it takes connections; false (with the
  // reason in *error) when it does not.
  bool Start(const fs::path& folder, std::string* error);
  const std::string& display() const { return display_; }

  // Sends keys, pointer moves and other xdotool words to this server's focused window.
  bool Xdotool(const std::vector<std::string>& words) const;
  // The whole screen, as the player sees it (the pointer included).
  RgbImage Grab() const;

 private:
  platform::ChildProcess process_;
  std::string display_;
};

// A rectangle of the screen.
struct Region {
  int x = 0, y = 0, w = 0, h = 0;
};

// How much two pictures differ: the mean absolute difference over every channel and the
// share of pixels where some channel differs by more than a threshold.
struct Likeness {
  double mean = 255;
  double over = 1;  // 0..1
};
Likeness Compare(const RgbImage& a, const RgbImage& b, int threshold = 48);

// A tolerance for Compare: alike when both figures stay within it. The default tells a
// menu from the same menu with another row lit, and allows for where the pointer is.
struct Tolerance {
  double mean = 0.12;
  double over = 0.001;
  // The screen keeps moving (a match): a new reference is the first picture, not the
  // first that holds still.
  bool moving = false;
  bool Accepts(const Likeness& l) const { return l.mean <= mean && l.over <= over; }
};

// One running glacier: a copy of the built program in a folder of its own (with the built
// data and drivers linked beside it), shown on an X server, its log in a file.
class Game {
 public:
  // folder: the game's own folder under the test's scratch folder.
  Game(const XServer& x, fs::path folder);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The folder that holds gchice.ini, the saves and screenshots (XDG_CONFIG_HOME/glacier).
  fs::path ConfigDir() const { return folder_ / "config" / "glacier"; }
  fs::path DataDir() const { return folder_ / "game" / "data"; }
  fs::path AudioFile() const { return folder_ / "audio.raw"; }
  // The frames of sound played so far (AudioFile's size), without reading them.
  size_t AudioFrames() const;

  // The built data without one file (a path under data/): every folder on the way is
  // made and every other entry linked. Before Start.
  void LeaveOutData(const fs::path& missing);

  // Starts the program, its standard output and error going to <folder>/<log>; a later
  // start of the same Game is the player starting the game again.
  bool Start(const std::string& log = "game.log", const platform::ChildProcess::Environment& extra = {});
  // Waits for the program to end; its exit status.
  std::optional<int> WaitExit(std::chrono::seconds guard = kStepGuard);
  bool Running();
  // The processor time the running game has used so far (user and system, every thread),
  // in seconds; nothing when it cannot be read.
  std::optional<double> CpuSeconds() const;

  std::string Log() const;
  // The front-end screen loaded last ("Front end: screen N loaded" in the log); -1 before any.
  int Screen() const;
  // Waits for `text` in the log after byte `from`; the byte after it. Nothing when the
  // game ends (or the guard runs out) without it.
  std::optional<size_t> WaitLog(const std::string& text, size_t from = 0, std::chrono::seconds guard = kStepGuard);

  // Presses each key (xdotool names) in turn and waits for the screen to change, as a
  // person presses again when the menu did not answer: the game reads the keys once a
  // frame, and a loaded machine's frames come late. False when the screen stays as it
  // was. The pointer is put in a corner first so that it lights no menu row.
  // With a region, only that part of the screen counts (a menu over a moving match).
  bool Press(const std::string& key, std::optional<Region> region = std::nullopt) const;
  void Presses(const std::vector<std::string>& keys, std::optional<Region> region = std::nullopt) const;
  // Presses and releases each key, holding it a moment, for keys whose effect is not on
  // the screen at once (a question not drawn yet, a skater steered).
  void Keys(const std::vector<std::string>& keys) const;
  void Key(const std::string& key) const { Keys({key}); }
  void Hold(const std::string& key, double seconds) const;
  // Opens the developer console (the key left of 1) and types `line` into it key by key
  // (xdotool's type can leave a shift behind); Enter and closing it are the caller's.
  void TypeInConsole(const std::string& line) const;

  const XServer& x() const { return x_; }

 private:
  const XServer& x_;
  fs::path folder_;
  platform::ChildProcess process_;
  bool running_ = false;
  fs::path log_;
  std::vector<std::string> runtime_dirs_;
};

// The audio the game played into SDL's disk driver: 16-bit stereo frames, 22050 a second.
constexpr size_t kAudioRate = 22050;
struct AudioClip {
  std::vector<short> samples;
  double Rms(size_t first_frame, size_t frames) const;
  size_t Frames() const { return samples.size() / 2; }
};
AudioClip ReadAudio(const fs::path& file);

// The league tool's text of a save (`bin/leaguedb dump`), and the rows of its section whose
// title holds `title`, each a column name -> value map.
std::string LeagueDump(const fs::path& save);
std::vector<std::map<std::string, std::string>> DumpSection(const std::string& dump, const std::string& title);

// The fixture: the test's scratch folder, its X server and its step pictures.
class Session : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A game in <scratch>/<name>, on the test's X server (or another).
  std::unique_ptr<Game> MakeGame(const std::string& name = "player");
  std::unique_ptr<Game> MakeGame(const std::string& name, const XServer& x);

  // Keeps a picture as the next step, <steps>/<NN>-<name>.png; the picture back.
  RgbImage Step(const XServer& x, const std::string& name);
  RgbImage Step(const std::string& name) { return Step(*x_, name); }

  // Waits until the screen looks like tests/e2e/reference/<reference>.png; the last
  // picture is kept as a step. With E2E_UPDATE_REFERENCES=1 a missing reference is made
  // from the first picture that holds still (delete one to make it again). On failure the picture and a difference picture are
  // kept beside the steps. `region` limits the comparison to a rectangle x, y, w, h.
  bool WaitForScreen(const XServer& x, const std::string& reference, Tolerance tolerance = {},
                     std::chrono::seconds guard = kStepGuard, std::optional<Region> region = std::nullopt);
  bool WaitForScreen(const std::string& reference, Tolerance tolerance = {},
                     std::chrono::seconds guard = kStepGuard, std::optional<Region> region = std::nullopt) {
    return WaitForScreen(*x_, reference, tolerance, guard, region);
  }
  // Whether the screen comes to look like `reference` within `guard`, with no failure
  // reported when it does not (for a key given again).
  bool ScreenComes(const XServer& x, const std::string& reference, std::chrono::seconds guard,
                   std::optional<Region> region = std::nullopt);
  // Presses `key` until the screen looks like `reference` (as WaitForScreen), at most
  // `presses` times; a step-through list such as the clubs of the team selection.
  bool PressUntilScreen(const Game& game, const std::string& key, const std::string& reference, Region region,
                        int presses);
  // Waits until `condition` holds for a picture of the screen; the last picture kept as
  // a step named `name`.
  bool WaitForPicture(const XServer& x, const std::string& name, const std::function<bool(const RgbImage&)>& condition,
                      std::chrono::seconds guard = kStepGuard);

  // From the start-up screen on to the main menu with a key. The log's byte after the
  // menu's line; 0 (with the failure said) when it never came.
  size_t OpenMainMenu(Game& game);
  // "Exhibition game" from the main menu to the match: `clubs` chooses them on the team
  // selection from its away row and leaves the highlight on Continue (nothing keeps the
  // clubs offered), `sides` are keys given on the sides' first row before Continue, and
  // Play on the jerseys.
  // The log's byte after "Game Started"; 0 (with the failure said) when it never came.
  size_t StartExhibition(Game& game, size_t from, const std::function<void()>& clubs,
                         const std::vector<std::string>& sides);
  // "New competition" from the main menu to a new season's hub: a season, the first club
  // of the first division the user's (Enter on its row), and Start the season. The log's
  // byte after the hub's line; 0 (with the failure said) when it never came.
  size_t StartSeason(Game& game, size_t from);
  // From the sides' screen (shown) to the match: `sides` as above, Continue, and Play on the
  // jerseys. The log's byte after "Game Started"; 0 (with the failure said) when it never came.
  size_t PlayFromSides(Game& game, size_t from, const std::vector<std::string>& sides);

  // Leaves the game as a player does from wherever the front end is: Escape back a screen
  // at a time to the main menu, Down to Quit (its last row), Enter, the question compared
  // with its reference and answered with Enter until the program ends. The exit status.
  std::optional<int> QuitFromMenus(Game& game);

  // A second X server, for a second player's machine.
  const XServer& SecondServer();

  const support::ScratchDir& scratch() const { return *scratch_; }
  const XServer& x() const { return *x_; }

 private:
  std::unique_ptr<support::ScratchDir> scratch_;
  std::unique_ptr<XServer> x_, second_;
  fs::path steps_;
  int step_ = 0;
};

// Reads a line of light text on a darker ground (the score box's clock): the pixels of a
// picture brighter than `ink` in every channel are the text, columns without any split it
// into glyphs, and each glyph is the closest of those learnt from pictures of known texts.
class GlyphReader {
 public:
  explicit GlyphReader(int ink = 234) : ink_(ink) {}
  // Learns the glyphs of `text` from a picture of it (same count and order).
  bool Learn(const RgbImage& picture, const std::string& text);
  // Learns from tests/e2e/reference/<reference>.png, pictures of `lines` stacked in
  // rows of equal height; a failure is reported for a line it cannot learn.
  void LearnReference(const std::string& reference, const std::vector<std::string>& lines);
  // The text of a picture; '?' for a glyph unlike every learnt one.
  std::string Read(const RgbImage& picture) const;

 private:
  struct Glyph {
    int w = 0, h = 0;
    std::vector<bool> ink;
    char letter = '?';
  };
  std::vector<Glyph> Split(const RgbImage& picture) const;
  int ink_;
  std::vector<Glyph> known_;
};

// PNG pictures: the references and the steps.
bool ReadPng(const fs::path& file, RgbImage* out);
bool WritePng(const fs::path& file, const RgbImage& picture);

// A rectangle of a picture.
RgbImage Crop(const RgbImage& image, int x, int y, int w, int h);

}  // namespace e2e
