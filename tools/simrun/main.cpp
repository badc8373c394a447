// simrun: plays a headless exhibition between two clubs of the league database and
// prints one line per frame.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "core/data_files.h"
#include "simrun/match_runner.h"

namespace {

// Adjacent literals that the compiler joins into one string, so the synopsis pieces carry their
// own spaces at the joins and each finished line its own newline. Nothing here feeds the parser:
// an option or default that changes in ParseRunnerOptions has to be reworded here by hand. The
// figures combine as in --matches 10 --first-match 20 with the default seed base of 1: matches 20
// to 29 are played, with seeds 21 to 30. Likewise --key 65@100-130 holds its key for 31 frames,
// both ends included.
constexpr const char* kUsage =
    "usage: simrun [--home ID] [--away ID] [--data DIR] [--frames N] [--period-minutes M] [--goal N:SIDE]... "
    "[--fight N] [--cues] [--rules default|full] [--matches N [--seed-base S] [--first-match K]] [--game-kind KIND] [--ties-allowed] [--short-overtime] "
    "[--line-change 0|1|2] [--client] [--check] [--hash] [--stats FILE [--stats-lines-only]] "
    "[--dump-teams] "
    "[--dump-players] [--ai-trace] [--events FILE] [--seed N] [--audio capture:FILE|null|sdl [--stems]]"
    " [--soft-mixer] [--commentary-trace] [--monkey SEED] [--draw-press F] [--key CODE@FRAME[-LAST]]... [--present [--camera-trace] [--replay-trace] "
    "[--director-trace] [--captions [--all-pages]] [--canvas-trace] [--score-box KIND]] [--set KEY=VALUE]...\n"
    "       simrun --net-host ADDR:PORT [--rplayers N] [--local DEVICE:NAME]... [--side home|away|none]\n"
    "              [--tick-ms N] [--net-log] [--lockstep] [match options]\n"
    "       simrun --net-join ADDR:PORT [--local DEVICE:NAME]... [--side home|away|none] [--tick-ms N]\n"
    "              [--net-log] [--frames N] [--key CODE@FRAME[-LAST]]... [--data DIR]\n"
    "       simrun --stats FILE --merge-stats SHARD...\n"
    "  --home ID, --away ID  the clubs, by league team id (default 7 at home, 5 away)\n"
    "  --data DIR     the folder holding the league's database/ (default: the data root)\n"
    "  without --frames the match plays to its end, and fails once a period runs past three\n"
    "                 times its frames + 30000 (900 frames a minute) or the periods pass ten\n"
    "                 hours of play\n"
    "  --goal N:SIDE  side 0 or 1 scores on the N-th frame of live play\n"
    "  --fight N      the two nearest skaters of opposing sides start a fight on the N-th frame\n"
    "                 of live play (later when a penalty is pending)\n"
    "  --cues         the presentation's cues: the skate-out starts, held faceoffs are released\n"
    "  --rules default|full  the rules to start from: default, the game options' defaults; full,\n"
    "                 offsides, icing, injuries, penalties, fights, penalty shots and line changes\n"
    "                 on, difficulty 1, every team and goalie coached by the computer, and --cues;\n"
    "                 --set refines either\n"
    "  --game-kind KIND  the kind of game the options name: exhibition (default), season,\n"
    "                 playoffs, tournament, h2h or allstar (the story lines and captions read it)\n"
    "  --matches N    N whole matches in turn, match i with seed S + i (--seed-base S, default 1)\n"
    "                 between the clubs of pair i of a fixed rotation over the league's 28 clubs\n"
    "                 (printed first); one line per match: seed, clubs, score and frames\n"
    "  --first-match K  with --matches, play matches K to K + N - 1 of that set (a shard of it)\n"
    "  --hash         after the match, the hash of every delivered event and the score (with\n"
    "                 --matches, each match line carries its hash)\n"
    "  --stats FILE   a line per match into FILE (seed, clubs, goals, shots on goal, saves, minors,\n"
    "                 majors, fights, power plays and their goals, short-handed goals, faceoffs,\n"
    "                 hits, injuries, frames, periods, regulation goals), then the table of\n"
    "                 believable figures over them, each PASS or FAIL; a FAIL exits 1\n"
    "  --stats-lines-only  with --stats, the lines without the table (a shard of a larger set)\n"
    "  --merge-stats SHARD  no match: the lines of every SHARD (repeatable) into --stats FILE,\n"
    "                 then the table\n"
    "  --line-change  0 one line plays throughout, 1 (default) lines change, 2 automatic changes\n"
    "  --seed N       the match's random seed (default 55902): one seed, one match\n"
    "  --monkey SEED  side 0 gets a person (remote controller 9, settings slot 1) who presses\n"
    "                 buttons and taps F1-F8 at random, from a generator of its own seeded SEED\n"
    "  --draw-press F  side 0 gets a person (remote controller 9, settings slot 1) who presses\n"
    "                 only pass, once at each faceoff, F frames before the draw is decided\n"
    "  --key CODE@FRAME[-LAST]  the key of virtual-key code CODE (1 to 255) goes down on runner\n"
    "                 frame FRAME, held through frame LAST when given; repeatable (with --net-join\n"
    "                 frames are the host's, counted from the first frame shown)\n"
    "  --present      the broadcast cameras run over the match (headless scene, 640 x 480 view)\n"
    "  --camera-trace after each frame, the camera's mode, eye and target (whole rink units),\n"
    "                 field of view (65536 a turn) and whether its pose is valid\n"
    "  --director-trace  the broadcast director's decisions, sequences started, posted events\n"
    "                 and state changes, after each frame (with --present); without --cues the\n"
    "                 director gives the game controller its cues\n"
    "  --replay-trace after each frame, the replay record captured (count, stamp, mask) and the\n"
    "                 automatic replay clip's capture, play states and the events it posts\n"
    "                 (with --present)\n"
    "  --captions     each broadcast caption requested (page, delay and time in seconds, data)\n"
    "                 and the items it draws, texts resolved (with --present)\n"
    "  --all-pages    with --captions, every caption page the game uses in turn, one every 12\n"
    "                 frames, with the director's current event as data\n"
    "  --canvas-trace the overlay panels' canvas calls after each frame, one a line: the loading\n"
    "                 screen first, then the score box and the line-coach views (with --present)\n"
    "  --score-box KIND  the score box shown from the first frame with message kind KIND\n"
    "                 (101-114), as the info boxes show it, and kept (with --present)\n"
    "  --set KEY=VALUE  a settings line, run through the settings file's keys (as gchice.ini's\n"
    "                 home_goalie=0 or difficulty=2); repeatable\n"
    "  --ai-trace     after each frame, a line per computer skater the play script ran for:\n"
    "                 frame, side, slot, role, puck zone and the behaviour chosen; then a line per\n"
    "                 on-ice player: frame, side, slot, his action this frame, request word (hex),\n"
    "                 motion class and speed (whole units a tick)\n"
    "  --events FILE  every delivered event, a line each; named payload words show as wN:name=value\n"
    "  --check        check invariants every frame (clocks, rink, slots, events, no skater in a net,\n"
    "                 save events name the defending goalie, no goal while he holds the puck,\n"
    "                 fights end within 3000 frames, nobody fights on past the next faceoff,\n"
    "                 manpower follows the penalties served and every power play's short side has\n"
    "                 fewer skaters on the ice, play live again within 3000 frames\n"
    "                 of a whistle or a period's skate-out, no faceoff held 1800 frames by\n"
    "                 a computer line; with lines changing in periods of 5 minutes or more:\n"
    "                 a line change by each team every period, the first two lines and every\n"
    "                 pair played, nobody played more than half the game)\n"
    "  --audio capture:FILE  the match's sound, from the arena's sound set, written to a WAVE file\n"
    "                 (the same match gives the same file); null runs the sound layer silent;\n"
    "                 sdl plays it on the sound card and paces the frames to real time\n"
    "  --stems        with --audio capture:FILE, each part of the sound beside the mix as well:\n"
    "                 FILE.effects.wav (effects and rink), .crowd, .music and .speech\n"
    "  --soft-mixer   the sound set mixes in software (soft_mixer=1), not through the voice controller\n"
    "  --net-host ADDR:PORT  host a network match (port 0: any free port); the first line says\n"
    "                 \"hosting on ADDR:PORT\", the address clients join; the match starts once\n"
    "                 --rplayers players (default 2, this machine's included) have joined and chosen\n"
    "                 a side, and the host leaves at game over or after --frames\n"
    "  --net-join ADDR:PORT  join the host at that address, set the league's match of the clubs\n"
    "                 it names up, show its frames and send this machine's buttons until the host leaves\n"
    "  --local DEVICE:NAME  a player of this machine on a controller (0-2 keyboard players, 3-8\n"
    "                 joysticks) under a name of up to 3 characters; repeatable, at most 5\n"
    "  --side         the side this machine's players choose: home, away or none (default)\n"
    "  --tick-ms N    wait N ms before each frame (pace only; the network counts frames)\n"
    "  --lockstep     (host) each frame waits for the clients' buttons answering the last frame\n"
    "                 sent, so the match does not depend on either machine's speed\n"
    "  --net-log      one line a frame: the role's state letter, the scheduler mode, the period\n"
    "                 clock, both goals, frames sent or received, and every bound remote's buttons\n"
    "  --commentary-trace  the colour commentary's script runs beside the match: for every event it\n"
    "                 hears, the section run, each question with its answer and the remark chosen\n"
    "                 (phrase id, priority, info-box topic and text); a goal brings a topic-20 remark\n";

}  // namespace

// Settles which kind of run the command line asks for and returns that run's result as the exit
// code. The tests go in a fixed order: help, a command line that fails to parse, joining a host,
// merging stats, a set of matches, and last a single match. The first that applies returns, so
// when the parser accepts options for several of them together, the earlier one wins and the later
// ones are not looked at.
int main(int argc, char** argv) {
  // Help is looked for in a pass of its own before any parsing, so it works beside arguments the
  // parser would refuse: "--goal x --help" prints the text and exits 0. The position does not
  // matter, and a "-h" standing where another option's value belongs counts too. Index 0 is
  // skipped because it holds the program's name.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      // Help that was asked for goes to stdout, where it can be piped or paged; the same text
      // after a bad command line goes to stderr.
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  // Declared ahead of the runners built from it, so it is destroyed after them and anything they
  // might refer to in it stays valid for their whole life.
  simrun::RunnerOptions options;
  std::string error;
  // Parsing finishes before anything is started, so a refused command line leaves nothing to undo.
  if (!simrun::ParseRunnerOptions(argc, argv, options, error)) {
    // The reason comes first, then the whole usage text. Both are passed as arguments and not as
    // the format, so a percent sign in either, such as one typed by the user and quoted in the
    // message, prints as it stands.
    std::fprintf(stderr, "simrun: %s\n%s", error.c_str(), kUsage);
    // 2 keeps a bad command line apart from the 1 that the usage text gives to a failed stats
    // table, so a script can tell the two.
    return 2;
  }
  // Stands ahead of all the branches, so the join, merge and match paths alike run with the
  // program start recorded, and it precedes the LeagueDataRoot call made for a joining client.
  // Help and parse errors return without it.
  core::DataFileLocator::RecordProgramStart();
  // Only joining has a branch of its own. A hosting command line falls through with its net
  // options still inside options, and the match code below receives them. Joining is tested before
  // the stats and match-set options, so those have no effect on a client.
  if (options.net.mode == simrun::NetPlayOptions::Mode::kJoin) {
    // The client is given just the net options, the frame count, the data root and, on the next
    // line, the keys. Other match options, such as --goal or --set, are not handed over, in
    // keeping with the usage text, where the host names the match and the client sets it up.
    simrun::NetClientRunner client(options.net, options.frames, simrun::LeagueDataRoot(options));
    // The keys have to be in place before Run, which returns only when the client's session is
    // over. "--key 65@50-60" arrives here as code 65, first 50 and last 60.
    for (const auto& key : options.keys) client.AddKey(key.code, key.first, key.last);
    return client.Run(&std::cout);
  }
  // Plays no match. The whole options object goes along because the shards to read and the --stats
  // file to write are both in it. The test is on the list, so a single shard is enough to choose
  // this path.
  if (!options.merge_stats.empty()) return simrun::MergeStats(options, std::cout);
  // A count of zero or less means no set was asked for and falls through to the single match. A
  // count of 1 is still a set, with its seed taken from --seed-base and not from --seed.
  if (options.matches > 0) return simrun::RunMatches(options, std::cout);
  // The path taken when no other mode was chosen, including a run with no arguments, which plays
  // with whatever defaults the options were built with.
  simrun::MatchRunner runner(options);
  // The result is taken first, then the runner is destroyed as main's scope ends. That happens
  // before static objects are torn down, so whatever the runner holds can still use the program's
  // globals while it shuts down.
  return runner.Run(&std::cout);
}
