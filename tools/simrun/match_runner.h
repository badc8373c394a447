#pragma once
// Headless match runner: sets up an exhibition of two clubs of the league database,
// builds the services a match needs (scheduler, event bus, game options, snapshot
// table, animation library, stand-ins for the presentation and the network, the
// league's statistics recorder), builds the real match, posts the match-start event
// and runs scheduler frames, printing one line per frame and checking invariants on
// request. Afterwards the league reads its database back.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/match_services.h"
#include "game/sim_random.h"
#include "simrun/match_audio.h"
#include "simrun/net_play.h"
#include "simrun/match_commentary.h"

namespace core {
class GameSetup;
}  // namespace core

namespace game {
class SnapshotSlots;
class Team;
}  // namespace game

namespace league {
class LeagueDatabase;
}  // namespace league

namespace simrun {

// The players' art file, found through the data-file locator.
inline constexpr const char* kAnimTablePath = "art/players/anim_win.o3d";

// One match's figures for the statistics table: per side (0 home, 1 away) where it
// matters, for both sides together elsewhere.
struct MatchFigures {
  std::uint32_t seed = 0;
  int home = 0, away = 0;
  int goals[2] = {0, 0};
  int regulation_goals[2] = {0, 0};  // goals in the first three periods
  int shots[2] = {0, 0};             // shots on goal, goals included
  int saves = 0;
  int minors = 0, majors = 0, fights = 0;
  int power_plays = 0, power_play_goals = 0, short_handed_goals = 0;
  int faceoffs = 0, hits = 0, injuries = 0;
  int frames = 0, periods = 0;
};

struct RunnerOptions {
  // Frames to run; negative: play to the game's end (phase 0) while it moves on (ProgressGuard).
  int frames = -1;
  int period_minutes = 20;
  std::vector<std::pair<int, int>> goals;  // (frame, side)
  // The live frame on which the two nearest opposing skaters start a fight (0 none).
  int fight = 0;
  bool ties_allowed = false;
  bool short_overtime = false;
  // The game-kind flags word of the game options (0: the exhibition the options start with).
  std::uint16_t game_kind = 0;
  // The line-change option: 0 one line plays throughout, 1 changes (menus for humans),
  // 2 automatic changes for every team.
  int line_change = 1;
  bool client = false;
  // The clubs, by league team id; the pair the game itself starts with.
  int home = 7;
  int away = 5;
  // The folder holding the league's database/; empty: the start-up directory or the
  // data root beside the program.
  std::string data_root;
  bool check = false;
  bool dump_teams = false;    // after the frames, each side's roster, line-up map and strategy rows
  bool dump_players = false;  // after the frames, one line per on-ice player with his ratings
  // Stands in for the broadcast presentation's cues: the skate-out's start (164) and
  // the release of each held faceoff (162).
  bool cues = false;
  // After each frame, one line per computer skater the play script ran for: side, slot,
  // role, the puck's zone and the behaviour chosen.
  bool ai_trace = false;
  std::string events_file;
  // The match generator's seed: the same seed and options replay the same match.
  std::uint32_t seed = game::kDefaultMatchSeed;
  // The sound layer beside the match (--audio capture:FILE|null|sdl); none by default.
  AudioChoice audio;
  // A person on side 0 who presses buttons and taps function keys at random (remote
  // controller 9 in settings slot 1), drawn from a generator of its own seeded here.
  bool monkey = false;
  std::uint32_t monkey_seed = 0;
  // A person on side 0 (remote controller 9 in settings slot 1) who presses only pass,
  // once at each faceoff, this many frames before the draw is decided (--draw-press F);
  // -1: no such person.
  std::int32_t draw_press = -1;
  // The colour commentary beside the match, its every section, question and remark
  // printed (--commentary-trace).
  bool commentary_trace = false;
  // The rules the match starts from (--rules): false the game options' defaults, true the
  // full rules (offsides, icing, injuries, line changes, both teams and goalies coached
  // by the computer), which also turn the presentation's cues on. --set refines either.
  bool full_rules = false;
  // Whole matches in one process (--matches N --seed-base S): match i plays with seed S + i
  // between the clubs of pair i of MatchRotation; 0 plays the one match of the options.
  int matches = 0;
  std::uint32_t seed_base = 1;
  // The first match's number (--first-match K): matches K to K + N - 1 are played, so a
  // long set splits into shards that play exactly its matches.
  int first_match = 0;
  // After the match, the hash of every delivered event and the final score (--hash).
  bool hash = false;
  // One statistics line per match into this file (--stats FILE), then the table of
  // believable figures over all of them; with merge_stats no match is played and the
  // named files' lines are merged into it; with stats_lines_only the table is left out
  // (a shard of a larger set, merged later).
  std::string stats_file;
  std::vector<std::string> merge_stats;
  bool stats_lines_only = false;
  // Settings lines (KEY=VALUE) run through the settings file's keys before the match.
  std::vector<std::string> settings;
  // Network play: hosting (the match runs here) or joining a host.
  NetPlayOptions net;
  // Keys put down on the keyboard (--key CODE@FRAME[-LAST]): a virtual-key code, down on
  // runner frame `first` and held through `last`, up on the frame after.
  struct KeyPress {
    std::uint32_t code = 0;
    int first = 0;
    int last = 0;
  };
  std::vector<KeyPress> keys;
  // The broadcast cameras over the match (--present): on a headless scene, or on the drawn
  // one when make_slots gives the renderer's scene snapshot; and a line per frame of their
  // mode and pose (--camera-trace, with --present).
  bool present = false;
  bool camera_trace = false;
  // The broadcast director's decisions, sequences, posted events and state changes
  // (--director-trace, with --present).
  bool director_trace = false;
  // The replay manager's captures, automatic clips (capture, play states, stop) and the
  // events it posts, after each frame (--replay-trace, with --present).
  bool replay_trace = false;
  // The broadcast captions: each request and its items (--captions, with --present), and
  // every page the game requests in turn (--all-pages, with --captions).
  bool captions = false;
  bool all_pages = false;
  // The overlay panels' canvas calls, a line each, after each frame: the loading screen
  // first (--canvas-trace, with --present); and the score box shown from the first frame
  // with a message kind 101-114, kept whatever the match calls for (--score-box KIND).
  bool canvas_trace = false;
  int score_box_kind = 0;
  // A drawn match's slot table (made once the game options exist; it installs itself)
  // and presentation, the caller's; unset, the match runs on a headless slot table and
  // presentation of the runner's own.
  std::function<std::unique_ptr<game::SnapshotSlots>()> make_slots;
  game::MatchPresentation* presentation = nullptr;
};

// The frames of play a period of this many minutes lasts on the period clock.
constexpr int PeriodFrames(int period_minutes) { return period_minutes * 60 * 15; }
// The frames a whole match of three periods takes at most: the periods' frames of play,
// twice as many again for the stoppages (a faceoff alone takes some 600 frames; a whole
// 20-minute match of the computer against itself runs 85,000 to 120,000 frames, a
// person's stoppages are more), and 60,000 for the skate-out, the intermissions and a
// short overtime (a match of 1-minute periods runs some 30,000 frames).
constexpr int MaxMatchFrames(int period_minutes) { return 3 * 3 * PeriodFrames(period_minutes) + 60000; }
// The most frames a count of frames may ask for (matchshot's --frames): 60-minute periods.
inline constexpr int kMaxFrames = MaxMatchFrames(60);

// Whether a point (whole units) is inside the boards, the corner arcs (radius 2800 round
// (+-2100, +-7200)) included. A climbing player may stand on the side boards, up to 500
// past them: on the bench's side (a line change) or the penalty box's (a penalised
// player coming back climbs on from the box at x 4950).
bool InsideTheBoards(std::int64_t x, std::int64_t y, bool climbing);

// The folder holding database/: the one given, else the start-up directory or the
// data root, whichever holds the teams file first.
std::string LeagueDataRoot(const RunnerOptions& options);

// The game options a match starts from: the full rules when asked (the period length
// from period_minutes), then the --set lines over them.
void ApplyRules(const RunnerOptions& options, core::GameSetup& setup);

// The default league's clubs, and pair i (home, away) of the fixed rotation over them:
// every 28 matches each club is home once and away once, and the away club moves one
// further on each round, so no club meets itself.
inline constexpr std::array<int, 28> kLeagueClubs = {0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 15,
                                                     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
std::pair<int, int> MatchRotation(int i);

// Parses simrun's command line; false with a message on a bad option.
bool ParseRunnerOptions(int argc, const char* const* argv, RunnerOptions& options, std::string& error);

class MatchRunner {
 public:
  // When the league cannot be set up, error() says why and only Run may be called.
  explicit MatchRunner(RunnerOptions options);
  ~MatchRunner();
  MatchRunner(const MatchRunner&) = delete;
  MatchRunner& operator=(const MatchRunner&) = delete;

  // Runs one scheduler frame and returns its line (without a newline).
  std::string Step();
  // Runs one scheduler frame without building its line.
  void Advance();
  // Runs every frame, printing the lines to out (when given), then hands the league
  // its database back. Returns the exit code: 0, 1 when a checked invariant failed,
  // 2 when the league could not be set up.
  int Run(std::ostream* out);

  const std::string& error() const { return error_; }
  int frame() const { return frame_; }
  // True once the match is over (phase 0).
  bool Over() const;
  // The network commands the match sent, and the faceoffs at which the referee's drop
  // showed the puck.
  const std::vector<std::int32_t>& network_commands() const;
  int puck_drops() const { return puck_drops_; }
  const std::vector<std::string>& failures() const { return failures_; }
  // The goals of side 0 (home) and side 1 (away).
  std::pair<int, int> Score() const;
  // A hash of the match state (actors, clocks, phase, score), to spot nondeterminism.
  std::uint64_t StateHash() const;
  // FNV-1a 64 over every event delivered so far, in delivery order: each event's wire
  // record, then its payload of the catalogue's size.
  std::uint64_t EventHash() const;
  // The match's figures as the league recorded them, read when the match ends (zero
  // before).
  const MatchFigures& Figures() const;
  // The league the match is played in (its game tables, its records), for a caller that
  // shows them beside the match (fe_play's pause menu).
  league::LeagueDatabase& Root();

  struct Services;

 private:
  // The fight of --fight: true once it started.
  bool StartFight();
  void CheckFights();
  void CheckFrame(int phase_before, std::int32_t period_before, std::int32_t clock_before, std::int32_t match_before);
  void CheckRules();
  void CheckProgress();
  void CheckPenalties(std::int32_t match_before);
  void CheckIceTime();
  void Fail(const std::string& what);
  void PressAtRandom();
  void PressForDraw();
  void PressKeys();
  void CheckControllersAndTouches(const game::Team& team);
  void CheckKnockDowns(const game::Team& team);
  void FinishLeague();
  void ReadFigures();
  void DumpTeams(std::ostream& out) const;
  void DumpPlayers(std::ostream& out) const;

  RunnerOptions options_;
  std::unique_ptr<Services> services_;
  int frame_ = 0;
  int live_frames_ = 0;
  bool fight_due_ = false;
  int puck_drops_ = 0;
  bool draw_pressed_ = false;  // --draw-press: pass went down at this faceoff
  game::PresentationCues cues_;
  std::vector<std::string> failures_;
  std::string error_;
};

// The statistics file: a header, then one tab-separated line per match.
void WriteFiguresHeader(std::ostream& out);
void WriteFiguresLine(std::ostream& out, const MatchFigures& f);
// Reads the match lines of a statistics file (the header, and the table after a blank
// line, are skipped); false with a message on a malformed line.
bool ReadFiguresFile(std::istream& in, std::vector<MatchFigures>& out, std::string& error);
// The table of believable figures over the matches: one row per measure with its
// value, range and PASS or FAIL. Returns true when every row passes.
bool WriteFiguresTable(std::ostream& out, const std::vector<MatchFigures>& matches);
// --merge-stats: the lines of every named file into --stats, then the table. 0 when
// every measure passes, 1 on a FAIL, 2 when a file cannot be read or written.
int MergeStats(const RunnerOptions& options, std::ostream& out);

// Plays options.matches whole matches in turn, each built and destroyed before the next:
// the rotation first, then a line per match (seed, clubs, score); frame lines are not
// printed. Returns the worst exit code of the matches.
int RunMatches(const RunnerOptions& options, std::ostream& out);

}  // namespace simrun
