#include "simrun/match_runner.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <tuple>

#include "app/matchlink/league_match_source.h"
#include "app/settings.h"
#include "core/data_files.h"
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/object_scripter.h"
#include "core/play_state.h"
#include "core/random.h"
#include "core/startup_options.h"
#include "core/task_man.h"
#include "game/anim_library.h"
#include "game/game_controller.h"
#include "game/match_league.h"
#include "game/match_services.h"
#include "game/net_outline.h"
#include "game/object_registry.h"
#include "game/play_script_file.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/referee.h"
#include "game/sim_events.h"
#include "game/snapshot_table.h"
#include "game/team.h"
#include "input/controller_manager.h"
#include "input/joystick_controller.h"
#include "input/remote_controller.h"
#include "league/evt_man_source.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/match_start.h"
#include "league/path_resolver.h"
#include "league/stats_recorder.h"
#include "match_captions.h"
#include "opal3d/names.h"
#include "platform/log.h"
#include "present/camera_manager.h"
#include "present/camera_modes.h"
#include "present/camera_requests.h"
#include "present/director.h"
#include "present/match_cameras.h"
#include "present/replay_manager.h"
#include "present/scoreboard.h"
#include "present/story_lines.h"
#include "simrun/progress_guard.h"

namespace simrun {

namespace {

// True while a replay (a clip or the manual one) plays instead of the match.
bool ReplayPlays() { return present::GetReplayManager().state() != core::ReplayState::kLive; }

// FNV-1a 64, for the state and event hashes.
constexpr std::uint64_t kFnvOffset = 1469598103934665603ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// The stand-in animation table when the players' art file is not built: one
// record per action the stub figures and the referee play, each with an event frame.
// One-shots that act at their event frame (the drop) do not blend, as in the table.
void AddStandInAnimRecords(game::AnimLibrary& library) {
  struct StandIn {
    const char* action;
    const char* clip;
    std::int16_t last;
    std::int16_t divisor;  // 0 plays once
    std::int16_t event;
    std::int16_t blend;
  };
  static constexpr StandIn kStandIns[] = {
      {"AC_SKATE_FORWARD", "AF_SKAT06", 30, 30, 15, 1},         {"AC_SKATE_BACKWARDS", "AF_SKAT10", 30, 30, 15, 1},
      {"AC_CROUCH_GOALIE", "AF_GMOV03", 30, 30, 15, 1},         {"AC_STAND_READY", "AF_SKAT32", 30, 30, 15, 1},
      {"AC_FACEOFF_READY_TO_DRAW", "AF_FACE02", 30, 30, 15, 1}, {"AC_STAND_REF", "AF_Rstand", 30, 30, 15, 1},
      {"AC_SKATE_PUSH_REF", "AF_REFS03", 20, 0, 10, 1},         {"AC_SKATE_GLIDE_REF", "AF_REFS01", 30, 30, 15, 1},
      {"AC_SKATE_STOP_REF", "AF_REFS04", 20, 0, 10, 1},         {"AC_DROP_PUCK_REF", "AF_REFS02", 40, 0, 18, 0},
      {"AC_BREAK_UP_FIGHT_REF", "AF_REFS05", 40, 0, 20, 1},
  };
  for (const StandIn& s : kStandIns) {
    game::AnimRecordFields f;
    f.action_name = s.action;
    f.clip_name = s.clip;
    f.last = s.last;
    f.divisor = s.divisor;
    f.event = s.event;
    f.end = s.last;
    f.blend = s.blend;
    f.cycle_end = s.divisor != 0 ? s.last : 0;
    library.Add(game::AnimRecord::FromFields(f));
  }
}

// Fills the animation library for the match: the players' art file when the data
// locator finds it, else the stand-in table.
void FillAnimLibrary(game::AnimLibrary& library) {
  library.Free();
  library.SetRandomSource(nullptr);
  std::string path;
  if (core::DataFileLocator::ResolvePath(kAnimTablePath, path) == 1 &&
      game::LoadAnimTableFile(path, library) == game::kAnimLoadHandled) {
    platform::LogF("Animation table: %s", path.c_str());
    return;
  }
  library.Free();
  AddStandInAnimRecords(library);
  platform::LogF("Animation table: %s not found; using the stand-in records", kAnimTablePath);
}

class RunnerNetwork final : public game::MatchNetwork {
 public:
  void Command(std::int32_t code, std::int32_t) override { commands.push_back(code); }
  std::vector<std::int32_t> commands;
};

// The league's rules, with ties allowed on request.
class RunnerLeague final : public game::LeagueRules {
 public:
  RunnerLeague(const game::LeagueRules& league, bool ties) : league_(league), ties_(ties) {}
  bool TiesAllowed() const override { return ties_ || league_.TiesAllowed(); }
  std::int32_t PenaltiesCalled() const override { return league_.PenaltiesCalled(); }
  std::int32_t Injuries(std::int32_t league_side) const override { return league_.Injuries(league_side); }

 private:
  const game::LeagueRules& league_;
  bool ties_;
};

}  // namespace

std::string LeagueDataRoot(const RunnerOptions& options) {
  if (!options.data_root.empty()) return options.data_root;
  for (const std::string& root : {core::DataFileLocator::StartupDir(), core::DataFileLocator::DataRoot()}) {
    std::error_code ec;
    if (!root.empty() && std::filesystem::is_regular_file(std::filesystem::path(root) / "database" / "teams.dat", ec)) {
      return root;
    }
  }
  return core::DataFileLocator::DataRoot();
}

namespace {

bool ParseInt(const char* text, int& out) {
  const char* end = text + std::char_traits<char>::length(text);
  auto [ptr, ec] = std::from_chars(text, end, out);
  return ec == std::errc() && ptr == end;
}

std::string ClockText(std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  char text[32];
  std::snprintf(text, sizeof text, "%u:%02u.%u", (v >> 16) / 60u, (v >> 16) % 60u, ((v & 0xFFFFu) * 10u) >> 16);
  return text;
}

// One delivered event: its fields by name, then its payload words.
std::string EventLogLine(int frame, const core::GameEvent& e) {
  std::ostringstream line;
  line << "frame " << frame << " type " << e.type << " priority " << int{e.priority} << " mask " << e.listener_mask
       << " flags " << int{e.flags} << " team " << e.team << " slots " << e.slots_word() << " param1 " << e.param1
       << " param2 " << e.param2 << " param3 " << e.param3 << " param4 " << e.param4 << " game_time " << e.game_time
       << " position " << e.position[0] << ' ' << e.position[1] << ' ' << e.position[2] << " value " << e.value
       << " param5 " << e.param5 << " param6 " << e.param6 << " payload";
  const std::uint32_t words = core::EventPayloadSize(e.type) / 4;
  for (std::uint32_t i = 0; i < words; ++i) {
    line << " w" << i;
    if (const char* name = core::EventWordName(e.type, i)) line << ':' << name;
    line << '=' << game::PayloadWord(e, i);
  }
  line << ' ';
  return line.str();
}

// A save event names the defending side's goalie in slot 5 (its flags' side, his
// roster index in that side's byte of param3); a goal is never credited while the
// conceding side's goalie holds the puck.
void NoteGoalieFaults(const core::GameEvent& e, std::vector<std::string>& faults) {
  if (e.type == core::kEvtSave) {
    const int side = e.flags & 1;
    const game::Team* team = game::g_Teams[side];
    const game::Player* goalie = team != nullptr ? team->on_ice[game::kGoalieSlot] : nullptr;
    const int named = (e.param3 >> (8 * side)) & 0xFF;
    if (goalie == nullptr || !goalie->IsGoalie() || goalie->roster_index != named)
      faults.push_back("a save event does not name side " + std::to_string(side) + "'s goalie in slot 5");
  } else if (e.type == core::kEvtGoal && e.team < 2 && game::g_Puck != nullptr) {
    const game::Team* conceding = game::g_Teams[e.team ^ 1];
    const game::Player* goalie = conceding != nullptr ? conceding->on_ice[game::kGoalieSlot] : nullptr;
    if (goalie != nullptr && game::g_Puck->carrier == goalie)
      faults.push_back("a goal was credited while the goalie held the puck");
  }
}

// An injury report names a player of its side: the roster entry of its player byte on
// the side of its flags, with the league id of its payload.
void NoteContactFaults(const core::GameEvent& e, std::vector<std::string>& faults) {
  if (e.type != core::kEvtInjury) return;
  const int side = e.flags & 1;
  const game::Team* team = game::g_Teams[side];
  const game::TeamRosterEntry* entry = team != nullptr ? team->RosterEntry(e.slots[0]) : nullptr;
  if (entry == nullptr ||
      static_cast<std::uint32_t>(entry->PlayerId()) != game::PayloadWord(e, core::InjuryEvent::kPlayerId) ||
      game::PayloadWord(e, core::InjuryEvent::kHomeFlag) != core::HomeFlag(static_cast<std::uint32_t>(side))) {
    faults.push_back("an injury event does not name a player of side " + std::to_string(side));
  }
}

// Whether a skater stands inside the outline the skaters keep out of around a net.
bool InsideNetOutline(const game::Player& p) {
  return game::InsideNetOutline(game::QuarterUpToWholeUnits(p.x), game::QuarterUpToWholeUnits(p.y));
}

}  // namespace

bool InsideTheBoards(std::int64_t x, std::int64_t y, bool climbing) {
  const std::int64_t side = climbing ? 5400 : 4900;
  if (x < -side || x > side || y < -10000 || y > 10000) return false;
  if (x < -4900 || x > 4900) return (y < 0 ? -y : y) < 7200;
  const std::int64_t dx = (x < 0 ? -x : x) - 2100, dy = (y < 0 ? -y : y) - 7200;
  return dx <= 0 || dy <= 0 || dx * dx + dy * dy <= std::int64_t{2800} * 2800;
}

namespace {

// A scripter of the startup options for one settings run; the startup scripter and
// the options' values are put back afterwards, so the run changes only the setup.
class SettingsScripter {
 public:
  SettingsScripter() : saved_(core::StartupScripter()) {
    for (std::uint16_t row = 0; row < core::kStartupOptionRows; ++row) values_[row] = core::GetStartupOption(1, row);
    scripter_.SetInt("console", 0);
    core::RegisterStartupOptions(scripter_);
  }
  ~SettingsScripter() {
    for (std::uint16_t row = 0; row < core::kStartupOptionRows; ++row) core::SetStartupOption(1, row, values_[row]);
    core::SetStartupScripter(saved_);
  }
  SettingsScripter(const SettingsScripter&) = delete;
  SettingsScripter& operator=(const SettingsScripter&) = delete;

 private:
  core::tObjectScripter* saved_;
  core::tObjectScripter scripter_;
  std::array<std::int32_t, core::kStartupOptionRows> values_{};
};

// The settings keys are known once the settings commands are registered on a
// scripter; a throwaway scripter and options record serve the check.
bool IsSettingsKeyName(const std::string& key) {
  {
    SettingsScripter scripter;
    core::GameSetup setup;
    app::AddSettingsCommands(setup);
  }
  return app::IsSettingsKey(key);
}

// Runs the --set lines through the settings file's own keys and scripter, writing into
// the match's options.
void ApplySettings(const std::vector<std::string>& lines, core::GameSetup& setup) {
  if (lines.empty()) return;
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  SettingsScripter scripter;
  app::RegisterSettingsKeysFromText(setup, text);
}

}  // namespace

void ApplyRules(const RunnerOptions& options, core::GameSetup& setup) {
  if (options.full_rules) {
    setup.period_length = static_cast<std::uint8_t>(options.period_minutes);
    setup.difficulty = 1;
    setup.offsides = 1;
    setup.icing = 1;
    setup.two_line_pass = 0;
    setup.injuries = 1;
    setup.penalties = 2;
    setup.fighting = 1;
    setup.penalty_shots = 1;
    setup.line_change = 1;
    setup.home_coaching = setup.away_coaching = 1;
    setup.home_goalie = setup.away_goalie = 1;
  }
  ApplySettings(options.settings, setup);
}

namespace {

// CODE@FRAME[-LAST]: a virtual-key code 1 to 255, a frame from 0 and a last frame not
// before it.
bool ParseKeyPress(const std::string& text, std::vector<RunnerOptions::KeyPress>& keys) {
  const auto at = text.find('@');
  if (at == std::string::npos) return false;
  const auto dash = text.find('-', at);
  int code = 0, first = 0, last = 0;
  if (!ParseInt(text.substr(0, at).c_str(), code) || code < 1 || code > 255) return false;
  if (!ParseInt(text.substr(at + 1, dash == std::string::npos ? std::string::npos : dash - at - 1).c_str(), first) ||
      first < 0) {
    return false;
  }
  last = first;
  if (dash != std::string::npos && (!ParseInt(text.substr(dash + 1).c_str(), last) || last < first)) return false;
  keys.push_back({static_cast<std::uint32_t>(code), first, last});
  return true;
}

// The camera's frame: its mode, eye and target (whole rink units), field of view and
// whether the pose is valid.
std::string CameraTraceLine(int frame, const present::CameraManager& cameras) {
  std::string mode;
  for (const char* name : present::kNamedModes) {
    if (opal3d::NameHash(name) == cameras.mode()) mode = name;
  }
  if (mode.empty()) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", cameras.mode());
    mode = text;
  }
  std::ostringstream line;
  line << "cam frame " << frame << " mode " << mode << " eye";
  for (std::int32_t v : cameras.eye) line << ' ' << (v >> 16);
  line << " target";
  for (std::int32_t v : cameras.target) line << ' ' << (v >> 16);
  line << " fov " << cameras.fov << " valid " << int{cameras.pose_valid};
  return line.str();
}

bool PhaseStepAllowed(int from, int to) {
  if (from == to || to == game::GameController::kQuitting) return true;
  switch (from) {
    case game::GameController::kCreated:
      return to == game::GameController::kPlaying;
    case game::GameController::kPlaying:
      return to == game::GameController::kBetweenPeriods || to == game::GameController::kGameOver ||
             to == game::GameController::kResuming;
    case game::GameController::kBetweenPeriods:
      return to == game::GameController::kPlaying;
    case game::GameController::kResuming:
      return to == game::GameController::kPlaying;
    default:
      return false;
  }
}

}  // namespace

bool ParseRunnerOptions(int argc, const char* const* argv, RunnerOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    const int net_taken = ParseNetOption(arg, has_value ? argv[i + 1] : nullptr, options.net, error);
    if (net_taken < 0) return false;
    if (net_taken > 0) {
      i += net_taken - 1;
      continue;
    }
    if (arg == "--frames" && has_value) {
      if (!ParseInt(argv[++i], options.frames) || options.frames < 0) return error = "bad --frames", false;
    } else if (arg == "--period-minutes" && has_value) {
      if (!ParseInt(argv[++i], options.period_minutes) || options.period_minutes < 1 || options.period_minutes > 60) {
        return error = "bad --period-minutes (1 to 60)", false;
      }
    } else if (arg == "--goal" && has_value) {
      const std::string spec = argv[++i];
      const auto colon = spec.find(':');
      int frame = 0, side = 0;
      if (colon == std::string::npos || !ParseInt(spec.substr(0, colon).c_str(), frame) ||
          !ParseInt(spec.substr(colon + 1).c_str(), side) || frame < 1 || (side != 0 && side != 1)) {
        return error = "bad --goal (N:SIDE, N from 1, side 0 or 1)", false;
      }
      options.goals.emplace_back(frame, side);
    } else if (arg == "--fight" && has_value) {
      if (!ParseInt(argv[++i], options.fight) || options.fight < 1) return error = "bad --fight (N, from 1)", false;
    } else if ((arg == "--home" || arg == "--away") && has_value) {
      int id = 0;
      if (!ParseInt(argv[++i], id) || id < 0 || id > 63) return error = "bad " + arg + " (a team id, 0 to 63)", false;
      (arg == "--home" ? options.home : options.away) = id;
    } else if (arg == "--data" && has_value) {
      options.data_root = argv[++i];
    } else if (arg == "--seed" && has_value) {
      const char* text = argv[++i];
      const char* end = text + std::char_traits<char>::length(text);
      auto [ptr, ec] = std::from_chars(text, end, options.seed);
      if (ec != std::errc() || ptr != end) return error = "bad --seed (0 to 4294967295)", false;
    } else if (arg == "--commentary-trace") {
      options.commentary_trace = true;
    } else if (arg == "--audio" && has_value) {
      if (!ParseAudioChoice(argv[++i], options.audio, error)) return false;
    } else if (arg == "--stems") {
      options.audio.stems = true;
    } else if (arg == "--soft-mixer") {
      // The settings file's own key, for this run.
      options.settings.emplace_back("soft_mixer=1");
    } else if (arg == "--monkey" && has_value) {
      const char* text = argv[++i];
      const char* end = text + std::char_traits<char>::length(text);
      auto [ptr, ec] = std::from_chars(text, end, options.monkey_seed);
      if (ec != std::errc() || ptr != end) return error = "bad --monkey (a seed, 0 to 4294967295)", false;
      options.monkey = true;
    } else if (arg == "--draw-press" && has_value) {
      const char* text = argv[++i];
      const char* end = text + std::char_traits<char>::length(text);
      auto [ptr, ec] = std::from_chars(text, end, options.draw_press);
      if (ec != std::errc() || ptr != end || options.draw_press < 0 || options.monkey) {
        return error = "bad --draw-press (frames, 0 or more; not with --monkey)", false;
      }
    } else if (arg == "--key" && has_value) {
      if (!ParseKeyPress(argv[++i], options.keys)) {
        return error = std::string("bad --key ") + argv[i] + " (CODE@FRAME or CODE@FRAME-LAST, CODE 1 to 255)", false;
      }
    } else if (arg == "--events" && has_value) {
      options.events_file = argv[++i];
    } else if (arg == "--game-kind" && has_value) {
      static constexpr std::pair<const char*, std::uint16_t> kKinds[] = {
          {"exhibition", core::kGameKindExhibition},
          {"season", core::kGameKindSeason},
          {"playoffs", core::kGameKindPlayoffs},
          {"tournament", core::kGameKindTournament},
          {"h2h", core::kGameKindHeadToHead},
          {"allstar", core::kGameKindExhibition | core::kGameKindAllStar}};
      const std::string name = argv[++i];
      options.game_kind = 0;
      for (const auto& [kind_name, flags] : kKinds)
        if (name == kind_name) options.game_kind = flags;
      if (options.game_kind == 0)
        return error = "bad --game-kind " + name + " (exhibition, season, playoffs, tournament, h2h or allstar)", false;
    } else if (arg == "--ties-allowed") {
      options.ties_allowed = true;
    } else if (arg == "--short-overtime") {
      options.short_overtime = true;
    } else if (arg == "--client") {
      options.client = true;
    } else if (arg == "--check") {
      options.check = true;
    } else if (arg == "--dump-players") {
      options.dump_players = true;
    } else if (arg == "--dump-teams") {
      options.dump_teams = true;
    } else if (arg == "--line-change" && has_value) {
      if (!ParseInt(argv[++i], options.line_change) || options.line_change < 0 || options.line_change > 2) {
        return error = "bad --line-change (0, 1 or 2)", false;
      }
    } else if (arg == "--cues") {
      options.cues = true;
    } else if (arg == "--matches" && has_value) {
      if (!ParseInt(argv[++i], options.matches) || options.matches < 1)
        return error = "bad --matches (1 or more)", false;
    } else if (arg == "--seed-base" && has_value) {
      const char* text = argv[++i];
      const char* end = text + std::char_traits<char>::length(text);
      auto [ptr, ec] = std::from_chars(text, end, options.seed_base);
      if (ec != std::errc() || ptr != end) return error = "bad --seed-base (0 to 4294967295)", false;
    } else if (arg == "--rules" && has_value) {
      const std::string rules = argv[++i];
      if (rules != "default" && rules != "full")
        return error = "unknown --rules " + rules + " (default or full)", false;
      options.full_rules = rules == "full";
      if (options.full_rules) options.cues = true;
    } else if (arg == "--first-match" && has_value) {
      if (!ParseInt(argv[++i], options.first_match) || options.first_match < 0 || options.first_match > 1000000)
        return error = "bad --first-match (0 to 1000000)", false;
    } else if (arg == "--hash") {
      options.hash = true;
    } else if (arg == "--stats" && has_value) {
      options.stats_file = argv[++i];
      if (options.stats_file.empty()) return error = "bad --stats (a file name)", false;
    } else if (arg == "--merge-stats" && has_value) {
      options.merge_stats.emplace_back(argv[++i]);
    } else if (arg == "--stats-lines-only") {
      options.stats_lines_only = true;
    } else if (arg == "--set" && has_value) {
      const std::string line = argv[++i];
      const auto eq = line.find('=');
      if (eq == std::string::npos || eq == 0) return error = "bad --set " + line + " (KEY=VALUE)", false;
      if (!IsSettingsKeyName(line.substr(0, eq))) return error = "unknown settings key in --set " + line, false;
      options.settings.push_back(line);
    } else if (arg == "--present") {
      options.present = true;
    } else if (arg == "--camera-trace") {
      options.camera_trace = true;
    } else if (arg == "--director-trace") {
      options.director_trace = true;
    } else if (arg == "--replay-trace") {
      options.replay_trace = true;
    } else if (arg == "--captions") {
      options.captions = true;
    } else if (arg == "--all-pages") {
      options.all_pages = true;
    } else if (arg == "--canvas-trace") {
      options.canvas_trace = true;
    } else if (arg == "--score-box") {
      if (i + 1 >= argc || !ParseInt(argv[++i], options.score_box_kind) || options.score_box_kind < 101 ||
          options.score_box_kind > 114)
        return error = "bad --score-box (a message kind 101-114)", false;
    } else if (arg == "--ai-trace") {
      options.ai_trace = true;
    } else {
      return error = "unknown option " + arg, false;
    }
  }
  if (options.camera_trace && !options.present) return error = "--camera-trace needs --present", false;
  if (options.director_trace && !options.present) return error = "--director-trace needs --present", false;
  if (options.replay_trace && !options.present) return error = "--replay-trace needs --present", false;
  if (options.audio.stems && options.audio.sink != AudioChoice::Sink::kCapture)
    return error = "--stems needs --audio capture:FILE", false;
  if (options.captions && !options.present) return error = "--captions needs --present", false;
  if (options.all_pages && !options.captions) return error = "--all-pages needs --captions", false;
  if (options.canvas_trace && !options.present) return error = "--canvas-trace needs --present", false;
  if (options.score_box_kind != 0 && !options.present) return error = "--score-box needs --present", false;
  if (!options.merge_stats.empty() && options.stats_file.empty())
    return error = "--merge-stats needs --stats FILE", false;
  if (options.stats_lines_only && options.stats_file.empty())
    return error = "--stats-lines-only needs --stats FILE", false;
  return true;
}

namespace {

// The root made as the game makes it at start-up; its league lives as long as the root.
const league::League& CreateRoot(league::LeagueDatabase& root, core::GameSetup& setup) {
  root.Create(setup, nullptr);
  return *root.GetLeague();
}

// The monkey's own generator (xorshift32), so the match's draws keep their order.
struct Monkey {
  std::uint32_t state = 1;
  int held_key = -1;  // the function key tapped this frame, -1 none
  std::uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};
Monkey* g_Monkey = nullptr;

bool MonkeyKey(std::int32_t index) { return g_Monkey != nullptr && g_Monkey->held_key == index; }

}  // namespace

namespace {

// A wipe as the renderer's draw pass runs it, one 1/30 s frame a call: the fades add
// their progress as the renderer does and cover the screen in the band from 0.45; the
// box wipe covers the screen at once.
class HeadlessWipe {
 public:
  void Start(std::uint32_t type) {
    if (running_) return;  // a request during a wipe is dropped
    running_ = true;
    box_ = type == core::kEvtReplayClipEndScript;
    covered_ = false;
    progress_ = 0.0f;
  }
  // One drawn frame; true on the frame the screen becomes covered.
  bool DrawFrame() {
    if (!running_) return false;
    progress_ += kFrameSeconds / (box_ ? 1.1f : 1.4f);
    const bool cover = !covered_ && (box_ || (progress_ >= 0.45f && progress_ < 0.55f));
    if (cover) covered_ = true;
    if (progress_ >= 1.0f) running_ = false;
    return cover;
  }

 private:
  static constexpr float kFrameSeconds = 1.0f / 30.0f;
  bool running_ = false, box_ = false, covered_ = false;
  float progress_ = 0.0f;
};

// The presentation's capture of each live frame feeds the network when hosting.
class RunnerPresentation final : public game::MatchPresentation {
 public:
  void ReplayInit() override { present::GetReplayManager().Init(core::g_EvtMan); }
  void CaptureFrame() override {
    if (host != nullptr) host->CaptureFrame();
  }
  NetHost* host = nullptr;
};

}  // namespace

struct MatchRunner::Services {
  explicit Services(const RunnerOptions& options)
      : setup(std::make_unique<core::GameSetup>()),
        role(options.client ? core::NetRole::kClient : core::NetRole::kNone),
        league_seeds(options.seed),
        paths(LeagueDataRoot(options)),
        root(paths, nullptr, league_seeds),
        source(CreateRoot(root, *setup)),
        league(source, options.ties_allowed) {}

  int saved_rounding = 0;
  std::uint32_t saved_match_seed = game::kDefaultMatchSeed;
  std::uint32_t setup_timing_mask = 0;
  std::unique_ptr<core::GameSetup> setup;
  std::unique_ptr<game::SnapshotSlots> slots;
  RunnerPresentation presentation;
  // --present: the camera manager over the match (on the headless scene, or the drawn one
  // when the caller's slot table is the renderer's), and the match's camera requests
  // reaching it.
  present::CameraPresentation camera_presentation;
  present::MatchCameras cameras;
  // The director's and the story lines' scripts run on the script host, which outlives
  // them and the commentary.
  std::optional<ScopedScriptHost> script_host;
  std::unique_ptr<present::Director> director;
  std::unique_ptr<present::StoryLines> stories;
  std::vector<std::string> director_lines;  // this frame's --director-trace lines
  std::unique_ptr<simrun::MatchCaptions> captions;
  std::vector<std::string> caption_lines;  // this frame's --captions lines
  // The arena scoreboard's data over the match (published into the render snapshot).
  std::unique_ptr<present::Scoreboard> scoreboard;
  // The wipes as the renderer plays them at 1/30 s frames: a fade (191, 192) covers the
  // screen once its progress reaches 0.45, the box wipe (193) at once; the covering is
  // answered with 194 on the next frame, as the program's bridge does.
  HeadlessWipe wipe;
  int wipe_answer_frame = -1;
  std::vector<std::string> replay_lines;  // this frame's --replay-trace lines
  std::uint32_t replay_captured = 0;      // the captures before this frame
  // Start-up option 4 (automatic replay clips), which the game's option table sets.
  std::int32_t saved_replay_option = 0;
  // Start-up option 12 (the captions and the score box), on as the game's table has it.
  std::int32_t saved_overlays_option = 0;
  core::NetRole role;
  core::NetRoleSource saved_role_source;
  std::vector<std::uint8_t> saved_built_in_image;
  // The play-script runs of the frame (--ai-trace), and the observer put back at the end.
  std::vector<game::PlayScriptRunReport> ai_runs;
  game::PlayScriptRunObserver saved_run_observer = nullptr;
  void* saved_run_observer_context = nullptr;
  // What the runner replaced, put back when it ends.
  core::GameSetup* saved_setup = nullptr;
  game::MatchPresentation* saved_presentation = nullptr;
  game::MatchNetwork* saved_network = nullptr;
  game::LeagueRules* saved_league = nullptr;
  game::MatchLeague* saved_match_league = nullptr;
  RunnerNetwork network;
  // The league: the database read, the exhibition set up for the match, the game
  // tables filled by the statistics recorder, and the database read back afterwards.
  // The league's draws (the featured skaters the broadcast follows among them) come from
  // the match's seed, as the match's own do: one seed, one match, whatever the clock.
  league::SeedSequence league_seeds;
  league::RootPathResolver paths;
  league::LeagueDatabase root;
  matchlink::LeagueMatchSource source;
  RunnerLeague league;
  std::unique_ptr<league::EvtManEventSource> bus;
  bool league_finished = false;
  std::unique_ptr<MatchCommentary> commentary;
  std::unique_ptr<MatchAudio> audio;
  std::unique_ptr<game::GameController> controller;
  // --net-host: the network side of the match.
  std::unique_ptr<NetHost> net_host;
  std::string net_error;
  // --monkey: the controllers, the monkey and the function-key reader put back at the end.
  std::unique_ptr<NoJoysticks> no_joysticks;
  std::unique_ptr<input::ControllerManager> controllers;
  Monkey monkey;
  game::FunctionKeyReader saved_keys = nullptr;
  input::ControllerManager* saved_manager = nullptr;
  // What the listener saw this frame, and the event log.
  std::vector<std::int32_t> frame_events;
  std::ofstream event_log;
  bool unknown_event = false;
  const int* frame = nullptr;
  // Counted for the checks: goal events by side, game-over events, period ends by period.
  int goal_events[2] = {0, 0};
  // Save, goal and injury events that broke a goalie or contact rule, for the checks.
  std::vector<std::string> goalie_faults;
  // Penalty shots awarded and not yet faced off (spot 5 or 6); frames each roster
  // player has been knocked down in a row, by side.
  int penalty_shots_due = 0;
  // The frame of the running fight's 53, -1 when none runs.
  int fight_started_at = -1;
  int down_frames[2][game::kRosterSize] = {};
  // Goal events whose scorer or assists are not distinct players of the scoring side.
  std::vector<std::string> goal_faults;
  // Frames each roster entry (side, index) has held the same climb request in a row,
  // and that request.
  int climbing_frames[2][game::kRosterSize] = {};
  std::uint32_t climbing_request[2][game::kRosterSize] = {};
  int game_over_events = 0;
  std::map<int, int> period_end_events;
  // FNV-1a 64 over the delivered events (--hash), and the figures counted from them.
  std::uint64_t event_hash = kFnvOffset;
  int regulation_goals[2] = {0, 0};
  int goals_in_period = 0;
  int fights = 0;
  // Line changes made (201) by period (overtimes share the last row) and side.
  int line_changes[5][2] = {};
  // Lines change, and periods last 5 minutes or more: long enough for a line to tire
  // past the fatigue limit (a skater gains about 7,000 a minute of live play; the limit
  // is 2,730 in periods of 5 minutes or less, 4,095 in longer ones). The line-change
  // and ice-time checks hold only then.
  bool long_periods = false;
  // Frames in a row a faceoff set-up has been held.
  int held_frames = 0;
  // The penalties being served, each with the running game time it has been served
  // (16.16 seconds), and the pending ones, by roster entry (a player holds one penalty
  // at a time); penalties that ended short of their time or were dropped while
  // pending, which only a goal of the other side explains; each side's last goal frame.
  struct TrackedPenalty {
    const game::TeamRosterEntry* entry = nullptr;
    int side = 0;
    bool major = false;
    std::int64_t served = 0;
    bool seen = false;
  };
  struct UnexplainedEnd {
    int scorer = 0;  // the side whose goal would explain it
    int frame = 0;
    std::string what;
  };
  std::vector<TrackedPenalty> serving, pending;
  std::vector<UnexplainedEnd> ends_to_explain;
  int last_goal_frame[2] = {-1, -1};
  // Whole match-clock time played, 16.16 seconds, for the ice-time check.
  std::int64_t played_time = 0;
  // Frames since play stopped in this period (0 while live, or before the period's
  // first live frame), for the checks.
  int stopped_frames = 0;
  bool live_in_period = false;
  std::int32_t live_period = 0;
  MatchFigures figures;
};

namespace {

// One delivered event into the running hash: its wire record (the words that held
// addresses are zero), then its payload bytes of the catalogue's size.
void HashEvent(const core::GameEvent& e, std::uint64_t& h) {
  std::array<std::uint8_t, core::kGameEventWireSize> record{};
  core::ByteWriter writer(record);
  core::WriteGameEvent(writer, e);
  const auto mix = [&h](const std::uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      h ^= bytes[i];
      h *= kFnvPrime;
    }
  };
  mix(record.data(), record.size());
  if (e.payload != nullptr) mix(static_cast<const std::uint8_t*>(e.payload), core::EventPayloadSize(e.type));
}

// The scorer and credited assists of a goal event name distinct players of the
// scoring side (an id of 0 names nobody).
void CheckGoalCredit(const core::GameEvent& event, std::vector<std::string>& faults) {
  using W = core::GoalEvent;
  const game::Team* team = game::g_Teams[event.flags & 1];
  if (team == nullptr) return;
  std::vector<std::uint32_t> ids;
  ids.push_back(game::PayloadWord(event, W::kScorerId));
  if (game::PayloadWord(event, W::kAssist1Credited) != 0) ids.push_back(game::PayloadWord(event, W::kAssist1Id));
  if (game::PayloadWord(event, W::kAssist2Credited) != 0) ids.push_back(game::PayloadWord(event, W::kAssist2Id));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == 0) continue;
    bool dressed = false;
    for (int n = 0; n < team->roster_count && n < game::kRosterSize; ++n) {
      const game::TeamRosterEntry* e = team->roster[n];
      if (e != nullptr && static_cast<std::uint32_t>(e->PlayerId() & 0xFFF) == ids[i]) dressed = true;
    }
    if (!dressed) faults.push_back("goal credit names player " + std::to_string(ids[i]) + " of the other side");
    for (std::size_t j = 0; j < i; ++j) {
      if (ids[j] == ids[i]) faults.push_back("goal credit names player " + std::to_string(ids[i]) + " twice");
    }
  }
}

bool InClimbState(const game::Player& p) {
  return p.current_action == game::AC_CLIMB_OFF_ICE || p.current_action == game::AC_CLIMB_ONTO_ICE ||
         p.current_action == game::AC_CLIMB_ONTO_ICE_FROM_HIT;
}

}  // namespace

MatchRunner::MatchRunner(RunnerOptions options) : options_(std::move(options)), services_(new Services(options_)) {
  Services& s = *services_;
  // The league first: without its tables there is no match, and nothing global has
  // changed yet.
  if (options_.game_kind != 0) s.setup->game_kind = options_.game_kind;
  if (options_.short_overtime) s.setup->game_kind |= core::kGameKindSeason;
  s.setup->line_change = static_cast<std::uint8_t>(options_.line_change);
  ApplyRules(options_, *s.setup);
  s.long_periods = s.setup->line_change != 0 && options_.period_minutes >= 5;
  if (!league::SetupPlayedMatch(s.root, options_.away, options_.home, options_.period_minutes,
                                s.setup->line_change != 0, error_)) {
    s.league_finished = true;
    return;
  }
  // As in the game: the manager goes for the match and comes back after it.
  s.root.ReleaseManager();
  s.saved_rounding = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  // The core generator drives clip picks; the match generator reseeds itself from the
  // chosen seed when the match is built.
  core::SeedRandom(55902);
  s.saved_match_seed = game::SetMatchSeed(options_.seed);
  FillAnimLibrary(game::g_AnimLibrary);

  core::TaskMan::Init();
  s.saved_role_source = core::SetNetRoleSource([role = s.role] { return role; });
  core::TaskManHooks hooks;
  hooks.replay_state = [] { return game::Presentation().ReplayState(); };
  hooks.timing_mask = &s.setup_timing_mask;
  core::TaskMan::SetHooks(hooks);
  core::g_EvtMan = new core::EvtMan();
  core::g_EvtMan->SubscribeNoContext(&core::TaskMan::OnGameEvent, 1, 0x4000);
  // A match starts from the front end: its mode is current when the start event arrives.
  core::TaskMan::SetMode(0x80);
  core::TaskMan::Tick();
  s.saved_setup = core::g_GameSetup;
  core::g_GameSetup = s.setup.get();
  if (options_.make_slots)
    s.slots = options_.make_slots();
  else
    s.slots = std::make_unique<game::SnapshotTable>();
  game::MatchPresentation* presentation = &s.presentation;
  if (options_.presentation)
    presentation = options_.presentation;
  else if (options_.present)
    presentation = &s.camera_presentation;
  s.saved_presentation = game::SetMatchPresentation(presentation);
  if (options_.net.mode == NetPlayOptions::Mode::kHost) {
    // The clients learn the clubs and the period length from the join's answer.
    s.setup->home_team = static_cast<std::uint8_t>(options_.home);
    s.setup->away_team = static_cast<std::uint8_t>(options_.away);
    s.setup->period_length = static_cast<std::uint8_t>(options_.period_minutes);
    s.net_host = std::make_unique<NetHost>(options_.net, s.root);
    s.presentation.host = s.net_host.get();
  }
  s.saved_network = game::SetMatchNetwork(s.net_host ? &s.net_host->network() : &s.network);
  s.saved_league = game::SetLeagueRules(&s.league);
  s.saved_match_league = game::SetMatchLeague(&s.source);
  s.saved_built_in_image = game::PlayScriptFile::BuiltInImage();
  game::PlayScriptFile::SetBuiltInImage({0x00});  // opcode 0 ends every run
  if (options_.ai_trace) {
    s.saved_run_observer = game::SetPlayScriptRunObserver(
        [](void* context, const game::PlayScriptRunReport& report) {
          static_cast<Services*>(context)->ai_runs.push_back(report);
        },
        &s, &s.saved_run_observer_context);
  }

  s.frame = &frame_;
  core::g_EvtMan->Subscribe(
      [](void* context, core::GameEvent* event) -> std::int32_t {
        auto* services = static_cast<Services*>(context);
        // A replay posts its recorded events again for the sound and the screen: they
        // are not the match's own, so they are neither counted nor logged.
        if (ReplayPlays()) return 0;
        services->frame_events.push_back(event->type);
        HashEvent(*event, services->event_hash);
        if (event->type == core::kEvtFightersMeet) ++services->fights;
        if (event->type == core::kEvtGoal) {
          ++services->goal_events[event->flags & 1];
          services->last_goal_frame[event->flags & 1] = *services->frame;
          if (game::g_PeriodNumber <= 3) ++services->regulation_goals[event->flags & 1];
          ++services->goals_in_period;
          CheckGoalCredit(*event, services->goal_faults);
        }
        NoteGoalieFaults(*event, services->goalie_faults);
        NoteContactFaults(*event, services->goalie_faults);
        if (event->type == core::kEvtPenaltyShotAwarded) ++services->penalty_shots_due;
        if (event->type == core::kEvtGameOver) ++services->game_over_events;
        if (event->type == core::kEvtLineChangeMade) {
          ++services->line_changes[std::clamp<std::int32_t>(game::g_PeriodNumber, 0, 4)][event->team & 1];
        }
        if (event->type == core::kEvtPeriodEnd) {
          ++services->period_end_events[game::g_PeriodNumber];
          // With line changes on, both teams change lines in every regulation period.
          if (game::g_PeriodNumber >= 1 && game::g_PeriodNumber <= 3 && services->long_periods) {
            for (int side = 0; side < 2; ++side) {
              if (services->line_changes[game::g_PeriodNumber][side] == 0) {
                services->goal_faults.push_back("side " + std::to_string(side) + " made no line change in period " +
                                                std::to_string(game::g_PeriodNumber));
              }
            }
          }
          // A period ends with its clock at 0:00, or at a goal in overtime.
          const bool overtime_goal = game::g_PeriodNumber > 3 && services->goals_in_period > 0;
          if (game::g_PeriodClock != nullptr && game::g_PeriodClock->GetValue() >= game::kFixedOne && !overtime_goal) {
            services->goal_faults.push_back("period " + std::to_string(game::g_PeriodNumber) + " ended at " +
                                            ClockText(game::g_PeriodClock->GetValue()) + " without an overtime goal");
          }
          services->goals_in_period = 0;
        }
        if (event->type > core::kEventTypeMax || core::EventMasks().MaskOf(event->type) == 0) {
          services->unknown_event = true;
        }
        if (services->event_log.is_open()) services->event_log << EventLogLine(*services->frame, *event) << '\n';
        return 0;
      },
      &s, 0, 0xFFFFFFFFu);
  if (!options_.events_file.empty()) s.event_log.open(options_.events_file, std::ios::trunc);
  s.bus = std::make_unique<league::EvtManEventSource>(*core::g_EvtMan);
  // The root's recorder, on this runner's bus and the match teams' clocks.
  s.root.GetRecorder()->SetClocks(&s.source);
  s.root.GetRecorder()->Attach(*s.root.GetLeague(), *s.bus);

  if (options_.monkey || options_.draw_press >= 0 || !options_.keys.empty()) {
    s.no_joysticks = std::make_unique<NoJoysticks>();
    s.controllers = std::make_unique<input::ControllerManager>(*s.no_joysticks);
    s.saved_manager = input::g_ControllerManager;
    input::g_ControllerManager = s.controllers.get();
  }
  if (options_.monkey) {
    s.controllers->AssignRemote(0, input::kFirstRemoteNumber, 0, 0);
    core::ControllerSlot& slot = s.setup->controller_slots[0];
    slot.team_side = 0;
    slot.device = input::kFirstRemoteNumber;
    slot.control_style = 1;
    s.monkey.state = options_.monkey_seed != 0 ? options_.monkey_seed : 0x9E3779B9u;
    g_Monkey = &s.monkey;
    s.saved_keys = game::SetFunctionKeyReader(&MonkeyKey);
  }
  if (options_.draw_press >= 0) {
    s.controllers->AssignRemote(0, input::kFirstRemoteNumber, 0, 0);
    core::ControllerSlot& slot = s.setup->controller_slots[0];
    slot.team_side = 0;
    slot.device = input::kFirstRemoteNumber;
    slot.control_style = 1;
  }
  s.controller = std::make_unique<game::GameController>(options_.period_minutes);
  if (options_.present) {
    // The cameras come after the game controller, the director after the cameras.
    // The director's opening frames the first faceoff; the cameras wait for it.
    s.cameras = present::CreateMatchCameras(*s.slots);
    s.script_host.emplace();
    s.director = std::make_unique<present::Director>(core::g_EvtMan);
    s.director->CreateTask();
    s.stories = std::make_unique<present::StoryLines>();
    s.stories->Start(*core::g_EvtMan);
    s.scoreboard = std::make_unique<present::Scoreboard>(render::GetScoreboardSnapshot());
    s.scoreboard->Init(core::g_EvtMan);
    s.captions =
        std::make_unique<simrun::MatchCaptions>(options_.captions, options_.all_pages, s.setup->language,
                                                s.root.GetLeague(), options_.canvas_trace, options_.score_box_kind);
    if (options_.director_trace) s.director->SetTrace([&s](const char* line) { s.director_lines.emplace_back(line); });
    s.saved_replay_option = core::GetStartupOption(0, core::kOptReplayClip);
    s.saved_overlays_option = core::GetStartupOption(0, core::kOptOverlays);
    core::SetStartupOption(0, core::kOptOverlays, 1);
    core::SetStartupOption(0, core::kOptReplayClip, 1);
    if (options_.replay_trace)
      present::GetReplayManager().SetTrace([&s](const std::string& line) { s.replay_lines.push_back(line); });
    core::g_EvtMan->Subscribe(
        [](void* context, core::GameEvent* event) -> std::int32_t {
          auto* services = static_cast<Services*>(context);
          if (event->type >= core::kEvtWipeIn && event->type <= core::kEvtReplayClipEndScript)
            services->wipe.Start(event->type);
          return 0;
        },
        &s, 0, core::kListenRenderBridge | core::kListenReplayClip);
  }
  // The commentary runs whenever the match is heard, as in glacier, and for its trace.
  if (options_.commentary_trace || options_.audio.sink != AudioChoice::Sink::kNone)
    s.commentary =
        std::make_unique<MatchCommentary>(s.root.GetLeague(), options_.commentary_trace ? &std::cout : nullptr);
  // The arena set loads with the teams dressed: the speech cache names their players.
  if (options_.audio.sink != AudioChoice::Sink::kNone)
    s.audio = std::make_unique<MatchAudio>(options_.audio, s.root.GetLeague());
  if (s.net_host) {
    // The match starts when the players are seated and ready (the server posts the start).
    s.net_host->Start(&std::cout, s.net_error);
    return;
  }
  core::GameEvent* start = core::g_EvtMan->NewEvent(core::kEvtLocalMatchStarts);
  core::g_EvtMan->Post(start);
}

MatchRunner::~MatchRunner() {
  Services& s = *services_;
  if (!error_.empty()) return;
  s.audio.reset();
  s.captions.reset();
  s.scoreboard.reset();
  s.stories.reset();
  s.director.reset();
  s.cameras.manager.reset();
  s.cameras.scene.reset();
  s.commentary.reset();
  s.script_host.reset();
  s.controller.reset();
  s.presentation.host = nullptr;
  s.net_host.reset();
  if (options_.monkey) {
    game::SetFunctionKeyReader(s.saved_keys);
    g_Monkey = nullptr;
  }
  if (s.controllers != nullptr) {
    input::g_ControllerManager = s.saved_manager;
    s.controllers.reset();
  }
  FinishLeague();
  present::GetReplayManager().SetTrace(nullptr);
  if (options_.present) {
    core::SetStartupOption(0, core::kOptReplayClip, s.saved_replay_option);
    core::SetStartupOption(0, core::kOptOverlays, s.saved_overlays_option);
  }
  present::GetReplayManager().Shutdown();
  delete core::g_EvtMan;
  core::g_EvtMan = nullptr;
  core::TaskMan::Exit();
  core::TaskMan::SetHooks(core::TaskManHooks{});
  core::SetNetRoleSource(std::move(s.saved_role_source));
  game::PlayScriptFile::SetBuiltInImage(std::move(s.saved_built_in_image));
  if (options_.ai_trace) game::SetPlayScriptRunObserver(s.saved_run_observer, s.saved_run_observer_context);
  game::SetMatchLeague(s.saved_match_league);
  game::SetLeagueRules(s.saved_league);
  game::SetMatchNetwork(s.saved_network);
  game::SetMatchPresentation(s.saved_presentation);
  s.slots.reset();
  core::g_GameSetup = s.saved_setup;
  game::g_AnimLibrary.Free();
  std::fesetround(s.saved_rounding);
  game::SetMatchSeed(s.saved_match_seed);
}

// The two nearest skaters of opposing sides start a fight as if a hit had set them
// off: the chance tests are skipped, the rest is the game's own start (the majors, the
// controller's record, the stamp). False while no pair can fight (a penalty pending).
bool MatchRunner::StartFight() {
  game::GameController& gc = *services_->controller;
  game::Player* best_a = nullptr;
  game::Player* best_b = nullptr;
  std::int64_t best = -1;
  for (game::Player* a : game::g_Teams[0]->on_ice) {
    if (a == nullptr || a->IsGoalie() || a->requests >= game::kRequestFaceoffDraw) continue;
    for (game::Player* b : game::g_Teams[1]->on_ice) {
      if (b == nullptr || b->IsGoalie() || b->requests >= game::kRequestFaceoffDraw) continue;
      const std::int64_t dx = (a->x - b->x) >> 16, dy = (a->y - b->y) >> 16;
      const std::int64_t d = dx * dx + dy * dy;
      if (best < 0 || d < best) {
        best = d;
        best_a = a;
        best_b = b;
      }
    }
  }
  if (best_a == nullptr || gc.AssessFightPenalties(best_a, best_b) != 1) return false;
  best_a->OpenFight(*best_b);
  return true;
}

const std::vector<std::int32_t>& MatchRunner::network_commands() const { return services_->network.commands; }

std::pair<int, int> MatchRunner::Score() const {
  const game::Team* home = game::g_Teams[0];
  const game::Team* away = game::g_Teams[1];
  return {home != nullptr ? int{home->goals} : 0, away != nullptr ? int{away->goals} : 0};
}

std::pair<int, int> MatchRotation(int i) {
  const int n = static_cast<int>(kLeagueClubs.size());
  const int home = i % n;
  const int away = (home + 1 + (i / n) % (n - 1)) % n;
  return {kLeagueClubs[home], kLeagueClubs[away]};
}

namespace {

constexpr const char* kFiguresColumns[] = {
    "seed",     "home",   "away",     "goals_home", "goals_away",       "shots_home",      "shots_away",
    "saves",    "minors", "majors",   "fights",     "pp_opportunities", "pp_goals",        "sh_goals",
    "faceoffs", "hits",   "injuries", "frames",     "periods",          "regulation_home", "regulation_away"};
constexpr int kFiguresColumnCount = static_cast<int>(std::size(kFiguresColumns));

// The line's fields in the order of the columns.
std::array<long long, kFiguresColumnCount> FiguresFields(const MatchFigures& f) {
  return {f.seed,
          f.home,
          f.away,
          f.goals[0],
          f.goals[1],
          f.shots[0],
          f.shots[1],
          f.saves,
          f.minors,
          f.majors,
          f.fights,
          f.power_plays,
          f.power_play_goals,
          f.short_handed_goals,
          f.faceoffs,
          f.hits,
          f.injuries,
          f.frames,
          f.periods,
          f.regulation_goals[0],
          f.regulation_goals[1]};
}

}  // namespace

void WriteFiguresHeader(std::ostream& out) {
  for (int i = 0; i < kFiguresColumnCount; ++i) out << (i == 0 ? "" : "\t") << kFiguresColumns[i];
  out << '\n';
}

void WriteFiguresLine(std::ostream& out, const MatchFigures& f) {
  const auto fields = FiguresFields(f);
  for (int i = 0; i < kFiguresColumnCount; ++i) out << (i == 0 ? "" : "\t") << fields[i];
  out << '\n';
}

bool ReadFiguresFile(std::istream& in, std::vector<MatchFigures>& out, std::string& error) {
  std::string line;
  if (!std::getline(in, line) || line.rfind("seed\t", 0) != 0) return error = "no statistics header", false;
  for (int number = 2; std::getline(in, line) && !line.empty(); ++number) {
    std::array<long long, kFiguresColumnCount> v{};
    std::istringstream fields(line);
    std::string field;
    int n = 0;
    bool bad = false;
    while (!bad && std::getline(fields, field, '\t')) {
      const char* end = field.data() + field.size();
      if (n == kFiguresColumnCount) {
        bad = true;  // a field too many
        break;
      }
      auto [ptr, ec] = std::from_chars(field.data(), end, v[n]);
      bad = ec != std::errc() || ptr != end || v[n] < 0 || v[n] > 0xFFFFFFFFll;
      ++n;
    }
    if (bad || n != kFiguresColumnCount) {
      return error = "line " + std::to_string(number) + " is not a statistics line", false;
    }
    MatchFigures f;
    f.seed = static_cast<std::uint32_t>(v[0]);
    int* const ints[] = {&f.home,
                         &f.away,
                         &f.goals[0],
                         &f.goals[1],
                         &f.shots[0],
                         &f.shots[1],
                         &f.saves,
                         &f.minors,
                         &f.majors,
                         &f.fights,
                         &f.power_plays,
                         &f.power_play_goals,
                         &f.short_handed_goals,
                         &f.faceoffs,
                         &f.hits,
                         &f.injuries,
                         &f.frames,
                         &f.periods,
                         &f.regulation_goals[0],
                         &f.regulation_goals[1]};
    for (int i = 1; i < kFiguresColumnCount; ++i) {
      if (v[i] > 0x7FFFFFFF) return error = "line " + std::to_string(number) + " has a field out of range", false;
      *ints[i - 1] = static_cast<int>(v[i]);
    }
    out.push_back(f);
  }
  return true;
}

bool WriteFiguresTable(std::ostream& out, const std::vector<MatchFigures>& matches) {
  const double games = static_cast<double>(std::max<std::size_t>(matches.size(), 1));
  double goals = 0, shots = 0, saves = 0, minors = 0, majors = 0, fights = 0, power_plays = 0, pp_goals = 0,
         faceoffs = 0, injuries = 0;
  int most_goals = 0, fewest_shots = matches.empty() ? 0 : 1 << 30, most_shots = 0;
  int scoreless = 0, tied = 0, decided = 0, home_wins = 0;
  for (const MatchFigures& f : matches) {
    goals += f.goals[0] + f.goals[1];
    shots += f.shots[0] + f.shots[1];
    saves += f.saves;
    minors += f.minors;
    majors += f.majors;
    fights += f.fights;
    power_plays += f.power_plays;
    pp_goals += f.power_play_goals;
    faceoffs += f.faceoffs;
    injuries += f.injuries;
    most_goals = std::max({most_goals, f.goals[0], f.goals[1]});
    fewest_shots = std::min({fewest_shots, f.shots[0], f.shots[1]});
    most_shots = std::max({most_shots, f.shots[0], f.shots[1]});
    scoreless += f.regulation_goals[0] + f.regulation_goals[1] == 0 ? 1 : 0;
    tied += f.regulation_goals[0] == f.regulation_goals[1] ? 1 : 0;
    if (f.goals[0] != f.goals[1]) {
      ++decided;
      home_wins += f.goals[0] > f.goals[1] ? 1 : 0;
    }
  }
  const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  struct Row {
    const char* measure;
    double value, low, high;
    int decimals;
  };
  const Row rows[] = {
      {"goals per game, both teams, mean", goals / games, 4.5, 7.5, 2},
      {"goals by one team in one game, most", double(most_goals), 0, 11, 0},
      {"games without a goal in regulation", double(scoreless), 0, 5, 0},
      {"shots on goal per team per game, mean", shots / (2 * games), 24, 38, 2},
      {"shots on goal by one team in one game, fewest", double(fewest_shots), 10, 60, 0},
      {"shots on goal by one team in one game, most", double(most_shots), 10, 60, 0},
      {"save percentage over all shots", ratio(saves, shots), 0.880, 0.930, 3},
      {"minor penalties per game, both teams, mean", minors / games, 4, 12, 2},
      {"major penalties per game, both teams, mean", majors / games, 0, 0.8, 2},
      {"fights in all the matches", fights, 1, 50, 0},
      {"power-play opportunities per team per game, mean", power_plays / (2 * games), 1.5, 5.0, 2},
      {"power-play goals per opportunity, %", 100 * ratio(pp_goals, power_plays), 8, 35, 1},
      // Lines change only while play is stopped: a tired line's goalie covers the puck,
      // or its carrier ices it, so the shift length sets a good part of this figure.
      {"faceoffs per game, mean", faceoffs / games, 40, 85, 2},
      {"games tied after regulation, %", 100 * tied / games, 5, 30, 1},
      {"home wins among decided games, %", 100 * ratio(home_wins, decided), 35, 65, 1},
      // About one injury in two games: over 100 games the mean moves by some 0.07 from
      // set to set, so the bound sits where that noise cannot reach it.
      {"injuries per game, mean", injuries / games, 0, 1, 2},
  };
  bool all = true;
  out << "measure over " << matches.size() << " matches\tvalue\trange\tresult\n";
  for (const Row& r : rows) {
    // Compared as printed, so a value shown inside its range passes.
    const double scale = std::pow(10.0, r.decimals);
    const double shown = std::round(r.value * scale) / scale;
    const bool pass = !matches.empty() && shown >= r.low - 1e-9 && shown <= r.high + 1e-9;
    all = all && pass;
    char text[160];
    std::snprintf(text, sizeof text, "%s\t%.*f\t%g-%g\t%s\n", r.measure, r.decimals, shown, r.low, r.high,
                  pass ? "PASS" : "FAIL");
    out << text;
  }
  return all;
}

namespace {

// The statistics file of --stats: the header, the lines and (unless only the lines are
// asked for) a blank line and the table, which is printed to out as well. 0 when every
// measure passes (or no table), 1 on a FAIL, 2 when the file cannot be written.
int WriteStatsFile(const RunnerOptions& options, const std::vector<MatchFigures>& matches, std::ostream* out) {
  std::ofstream file(options.stats_file, std::ios::trunc);
  if (!file) {
    std::fprintf(stderr, "simrun: cannot write %s\n", options.stats_file.c_str());
    return 2;
  }
  WriteFiguresHeader(file);
  for (const MatchFigures& f : matches) WriteFiguresLine(file, f);
  bool pass = true;
  if (!options.stats_lines_only) {
    std::ostringstream table;
    pass = WriteFiguresTable(table, matches);
    file << '\n' << table.str();
    if (out != nullptr) *out << table.str();
  }
  file.close();
  if (!file) {
    std::fprintf(stderr, "simrun: cannot write %s\n", options.stats_file.c_str());
    return 2;
  }
  return pass ? 0 : 1;
}

}  // namespace

int MergeStats(const RunnerOptions& options, std::ostream& out) {
  std::vector<MatchFigures> matches;
  for (const std::string& name : options.merge_stats) {
    std::ifstream in(name);
    std::string error;
    if (!in || !ReadFiguresFile(in, matches, error)) {
      std::fprintf(stderr, "simrun: %s: %s\n", name.c_str(), in ? error.c_str() : "cannot be read");
      return 2;
    }
  }
  return WriteStatsFile(options, matches, &out);
}

int RunMatches(const RunnerOptions& options, std::ostream& out) {
  const int first = options.first_match, end = options.first_match + options.matches;
  out << "rotation";
  for (int i = first; i < end; ++i) {
    const auto [home, away] = MatchRotation(i);
    out << ' ' << home << '-' << away;
  }
  out << '\n';
  int worst = 0;
  std::vector<MatchFigures> figures;
  for (int i = first; i < end; ++i) {
    RunnerOptions one = options;
    one.matches = 0;
    one.seed = options.seed_base + static_cast<std::uint32_t>(i);
    std::tie(one.home, one.away) = MatchRotation(i);
    one.hash = false;
    one.stats_file.clear();
    MatchRunner runner(one);
    const int code = runner.Run(nullptr);
    worst = std::max(worst, code);
    const auto [home_goals, away_goals] = runner.Score();
    out << "match " << i << " seed " << one.seed << " home " << one.home << " away " << one.away;
    if (options.hash) {
      char text[32];
      std::snprintf(text, sizeof text, " hash %016llx", static_cast<unsigned long long>(runner.EventHash()));
      out << text;
    }
    out << " score " << home_goals << '-' << away_goals << " frames " << runner.frame() << (code != 0 ? " failed" : "")
        << '\n';
    figures.push_back(runner.Figures());
  }
  if (!options.stats_file.empty()) worst = std::max(worst, WriteStatsFile(options, figures, &out));
  return worst;
}

bool MatchRunner::Over() const { return services_->controller->phase == game::GameController::kGameOver; }

std::string MatchRunner::Step() {
  Advance();
  const Services& s = *services_;
  const game::GameController& gc = *s.controller;
  std::ostringstream line;
  const std::int32_t clock = game::g_PeriodClock->GetValue();
  line << "frame " << frame_ - 1 << " phase " << int{gc.phase} << " situation " << gc.situation << " period "
       << game::g_PeriodNumber << " clock " << clock << ' ' << ClockText(clock) << " match "
       << game::g_MatchClock->GetValue() << " ticks " << game::g_FrameTicks << " events";
  for (std::int32_t type : s.frame_events) line << ' ' << type;
  for (const game::PlayScriptRunReport& run : s.ai_runs) {
    line << "\nai frame " << frame_ - 1 << " side " << run.side << " slot " << run.slot << " role " << run.role
         << " zone " << run.puck_zone << " behaviour " << run.behaviour;
  }
  if (options_.camera_trace && s.cameras.manager != nullptr)
    line << '\n' << CameraTraceLine(frame_ - 1, *s.cameras.manager);
  for (const std::string& director_line : s.director_lines) line << '\n' << director_line;
  if (options_.replay_trace) {
    const present::ReplayManager& replay = present::GetReplayManager();
    if (replay.captured() != s.replay_captured) {
      line << "\nreplay frame " << frame_ - 1 << " capture " << replay.captured() << " stamp "
           << replay.live().frame_number() << ' ' << replay.live().game_time() << " mask " << replay.live().mask();
    }
    for (const std::string& replay_line : s.replay_lines) line << "\nreplay frame " << frame_ - 1 << ' ' << replay_line;
  }
  for (const std::string& caption_line : s.caption_lines) line << '\n' << caption_line;
  if (options_.ai_trace) {
    for (const game::Team* team : game::g_Teams) {
      if (team == nullptr) continue;
      for (const game::Player* p : team->on_ice) {
        if (p == nullptr) continue;
        line << "\nai frame " << frame_ - 1 << " side " << int{p->side} << " slot " << int{p->slot} << " action "
             << game::PlayerActionName(p->action) << " requests 0x" << std::hex << p->requests << std::dec << " motion "
             << p->motion_class << " speed " << game::QuarterUpToWholeUnits(p->speed) << " at "
             << game::QuarterUpToWholeUnits(p->x) << ' ' << game::QuarterUpToWholeUnits(p->y);
      }
    }
  }
  return line.str();
}

void MatchRunner::Advance() {
  Services& s = *services_;
  game::GameController& gc = *s.controller;
  if (gc.phase == game::GameController::kPlaying && gc.situation == game::kSituationLivePlay) {
    ++live_frames_;
    for (const auto& [n, side] : options_.goals) {
      if (n == live_frames_) gc.FlagGoalFor(side);
    }
    if (options_.fight != 0 && live_frames_ == options_.fight) fight_due_ = true;
    if (fight_due_ && StartFight()) fight_due_ = false;
  }
  if (options_.cues) cues_.Post(*services_->controller);
  s.director_lines.clear();
  s.replay_lines.clear();
  s.replay_captured = present::GetReplayManager().captured();
  auto answer = [this](int& due, std::uint32_t type) {
    if (due != frame_) return;
    due = -1;
    core::g_EvtMan->Post(core::g_EvtMan->NewEvent(type));
  };
  answer(s.wipe_answer_frame, core::kEvtWipeFinished);
  const int phase_before = gc.phase;
  const std::int32_t period_before = game::g_PeriodNumber;
  const std::int32_t clock_before = game::g_PeriodClock->GetValue();
  const std::int32_t match_before = game::g_MatchClock->GetValue();
  s.frame_events.clear();
  s.ai_runs.clear();
  const bool hidden_before = game::g_Puck->IsHidden();
  if (s.controllers != nullptr) PressKeys();
  if (s.net_host) {
    s.net_host->BeforeFrame();
    input::ControllerManager::PollTask(&s.net_host->controllers());
  }
  if (s.captions) s.captions->BeforeFrame(frame_);
  core::TaskMan::Tick();
  if (s.captions) s.caption_lines = s.captions->Frame(frame_);
  if (s.wipe.DrawFrame()) s.wipe_answer_frame = frame_ + 1;
  if (s.audio) s.audio->Frame();
  if (hidden_before && !game::g_Puck->IsHidden() && gc.referee != nullptr &&
      gc.referee->state == game::Referee::kDropping) {
    ++puck_drops_;
  }
  if (options_.check) CheckFrame(phase_before, period_before, clock_before, match_before);
  ++frame_;
}

// The scripted keys go down on their first frame and up after their last; then the
// monkey presses, and the controllers are polled as the game's task does.
void MatchRunner::PressKeys() {
  input::KeyboardController& keyboard = services_->controllers->Keyboard();
  for (const RunnerOptions::KeyPress& key : options_.keys) {
    if (frame_ == key.first) keyboard.OnKeyDown(key.code, 0);
    if (frame_ == key.last + 1) keyboard.OnKeyUp(key.code, 0);
  }
  if (options_.monkey) {
    PressAtRandom();
  } else if (options_.draw_press >= 0) {
    PressForDraw();
  } else {
    input::ControllerManager::PollTask(services_->controllers.get());
  }
}

// The monkey's frame: each of buttons 0-13 down with a chance of 1 in 8, and now and
// then a tap of one of F1-F8; then the controllers are polled as the game's task does.
void MatchRunner::PressAtRandom() {
  Services& s = *services_;
  Monkey& m = s.monkey;
  const std::uint32_t buttons = m.Next() & m.Next() & m.Next() & 0x3FFFu;
  if (input::RemoteController* remote = s.controllers->Remote(0)) remote->button_word = buttons;
  const std::uint32_t key = m.Next();
  m.held_key = (key & 63) == 0 ? static_cast<int>((key >> 6) & 7) : -1;
  input::ControllerManager::PollTask(s.controllers.get());
}

// The draw-taking person's frame: pass goes down for one frame once the released
// faceoff's stoppage clock (1092 a tick) shows the chosen number of frames or fewer,
// once a faceoff; then the controllers are polled as the game's task does.
void MatchRunner::PressForDraw() {
  Services& s = *services_;
  const game::GameController& gc = *s.controller;
  const std::int32_t kClockFrame = 1092 * (game::g_FrameTicks > 0 ? game::g_FrameTicks : 2);
  const bool released = (gc.situation & ~unsigned{game::kSituationFaceoffHeld}) == game::kSituationFaceoffPreparation &&
                        (gc.situation & game::kSituationFaceoffHeld) == 0 && gc.stoppage_clock != nullptr;
  std::uint32_t buttons = 0;
  if (!released) {
    draw_pressed_ = false;
  } else if (!draw_pressed_ && gc.stoppage_clock->GetValue() <= options_.draw_press * kClockFrame) {
    buttons = 1u << input::kButtonPass;
    draw_pressed_ = true;
  }
  if (input::RemoteController* remote = s.controllers->Remote(0)) remote->button_word = buttons;
  input::ControllerManager::PollTask(s.controllers.get());
}

// A record steers a player of its own team on the ice who points back at it, no player
// has two records, and the touches name dressed players, none twice.
void MatchRunner::CheckControllersAndTouches(const game::Team& team) {
  for (int i = 0; i < team.controller_count && i < game::kTeamControllers; ++i) {
    const game::TeamController* c = team.controllers[i];
    if (c == nullptr) {
      Fail("a counted controller record is missing");
      continue;
    }
    const game::Player* p = c->player;
    if (p == nullptr) continue;
    if (p->slot >= game::kOnIceSlots || team.on_ice[p->slot] != p) Fail("a record steers a player not on its ice");
    if (p->controller != c) Fail("a record's player does not point back to it");
    for (int j = 0; j < i; ++j) {
      if (team.controllers[j] != nullptr && team.controllers[j]->player == p) Fail("a player is bound by two records");
    }
  }
  const std::uint8_t touches[3] = {team.last_touch, team.prev_touch, team.third_touch};
  for (int k = 0; k < 3; ++k) {
    if (touches[k] == 255) continue;
    if (touches[k] >= team.roster_count) Fail("a touch names no dressed player");
    for (int m = 0; m < k; ++m) {
      if (touches[m] == touches[k]) Fail("a touch is in the chain twice");
    }
  }
}

void MatchRunner::Fail(const std::string& what) {
  failures_.push_back("frame " + std::to_string(frame_) + ": " + what);
}

// Nobody stays knocked down longer than a fall, a lie and getting up take.
constexpr int kMostFramesDown = 1800;
// A fight runs its rounds (at most about 1,200 frames), the loser's fall and the
// referee's break-up.
constexpr int kMostFightFrames = 3000;
// A stoppage: the whistle, the players to their faceoff spots and the drop.
constexpr int kMostStoppedFrames = 3000;
constexpr int kMostHeldFrames = 1800;
// The line-up places of the first two forward lines (24-29) and of the three defence
// pairs (36-41). The third and fourth lines (30-35) are left out: the coach sends the
// first or the second line back on whenever it has rested below a quarter of the
// fatigue limit, so the others go on only while both are tired, which a match may
// never see.
constexpr int kFirstLinePlace = 24;
constexpr int kLastSecondLinePlace = 29;
constexpr int kFirstPairPlace = 36;
constexpr int kLastPairPlace = 41;

void MatchRunner::CheckKnockDowns(const game::Team& team) {
  int* frames = services_->down_frames[team.side & 1];
  for (int n = 0; n < game::kRosterSize; ++n) {
    const game::Player* p = team.OnIcePlayer(n);
    if (p == nullptr || (p->requests & game::kRequestKnockedDown) == 0) {
      frames[n] = 0;
    } else if (++frames[n] == kMostFramesDown + 1) {
      Fail("side " + std::to_string(team.side) + " roster " + std::to_string(n) + " stays knocked down");
    }
  }
}

void MatchRunner::CheckFrame(int phase_before, std::int32_t period_before, std::int32_t clock_before,
                             std::int32_t match_before) {
  Services& s = *services_;
  const game::GameController& gc = *s.controller;
  if (!PhaseStepAllowed(phase_before, gc.phase)) {
    Fail("phase " + std::to_string(phase_before) + " -> " + std::to_string(gc.phase));
  }
  // While a replay plays the match stands still between its first and last pass.
  if (game::g_FrameTicks != 0 && !ReplayPlays()) Fail("g_FrameTicks is not 0 after the frame");
  for (const std::string& fault : services_->goalie_faults) Fail(fault);
  services_->goalie_faults.clear();
  const bool played = phase_before == game::GameController::kPlaying || gc.phase == game::GameController::kPlaying;
  const std::int32_t clock = game::g_PeriodClock->GetValue();
  if (game::g_PeriodNumber == period_before && clock != clock_before && (!played || clock > clock_before)) {
    Fail("the period clock moved outside play or upward");
  }
  const std::int32_t match = game::g_MatchClock->GetValue();
  if (match != match_before && (!played || match > match_before)) Fail("the match clock moved outside play or upward");
  if (match < match_before) s.played_time += match_before - match;
  for (int slot = 0; slot < game::kRegistrySlots; ++slot) {
    const game::Actor* a = game::g_ObjectRegistry->GetActor(slot);
    // A puck lifted over the glass flies on out of play until it lands.
    if (a == nullptr || a->out_of_play != 0) continue;
    // A player climbing over the boards may be on them or behind them (bench or box).
    const bool climbing = a->kind == game::kKindPlayer && InClimbState(static_cast<const game::Player&>(*a));
    if (!InsideTheBoards(game::QuarterUpToWholeUnits(a->x), game::QuarterUpToWholeUnits(a->y), climbing)) {
      std::string who = "kind " + std::to_string(a->kind);
      if (a->kind == game::kKindPlayer) {
        const game::Player& p = static_cast<const game::Player&>(*a);
        who = "player side " + std::to_string(p.side) + " slot " + std::to_string(p.slot) + " action " +
              std::to_string(p.current_action);
      }
      Fail("actor in registry slot " + std::to_string(slot) + " (" + who + ", at " +
           std::to_string(game::QuarterUpToWholeUnits(a->x)) + ", " +
           std::to_string(game::QuarterUpToWholeUnits(a->y)) + ") is outside the rink");
    }
  }
  for (const game::Team* team : game::g_Teams) {
    if (team == nullptr) continue;
    int occupied = 0;
    bool seen[game::kRosterSize] = {};
    for (int slot = 0; slot < game::kOnIceSlots; ++slot) {
      const game::Player* p = team->on_ice[slot];
      if (p == nullptr) continue;
      ++occupied;
      const game::TeamRosterEntry* e = team->RosterEntry(p->roster_index);
      if (e != p->entry || e == nullptr || (e->state & game::TeamRosterEntry::kOnIce) == 0 || e->slot != slot) {
        Fail("side " + std::to_string(team->side) + " slot " + std::to_string(slot) + ": entry not on the ice there");
      }
      if (p->roster_index < game::kRosterSize) {
        if (seen[p->roster_index]) Fail("a roster index is on the ice twice");
        seen[p->roster_index] = true;
      }
    }
    if (occupied != team->on_ice_count) Fail("on_ice_count differs from the occupied slots");
    CheckKnockDowns(*team);
    // Nobody keeps a climb request (on or off) for long. One swapped off and straight
    // back on by his coach climbs off, then on: two climbs, counted one by one.
    std::uint32_t climbing[game::kRosterSize] = {};
    for (const game::Player* p : team->on_ice) {
      if (p != nullptr && p->roster_index < game::kRosterSize)
        climbing[p->roster_index] = p->requests & (game::kRequestClimbOn | game::kRequestClimbOff);
    }
    for (int n = 0; n < game::kRosterSize; ++n) {
      int& frames = s.climbing_frames[team->side & 1][n];
      std::uint32_t& kept = s.climbing_request[team->side & 1][n];
      frames = climbing[n] == 0 ? 0 : (climbing[n] == kept ? frames + 1 : 1);
      kept = climbing[n];
      if (frames == 601)
        Fail("side " + std::to_string(team->side) + " roster " + std::to_string(n) + " climbs for 600 frames");
    }
    CheckControllersAndTouches(*team);
  }
  for (const game::Team* team : game::g_Teams) {
    if (team == nullptr) continue;
    for (const game::Player* p : team->on_ice) {
      if (p != nullptr && !p->IsGoalie() && InsideNetOutline(*p)) {
        Fail("side " + std::to_string(team->side) + " slot " + std::to_string(p->slot) + " ends the frame in a net");
      }
    }
  }
  if (s.penalty_shots_due > 0 && (gc.faceoff_spot == 5 || gc.faceoff_spot == 6)) s.penalty_shots_due = 0;
  if (s.unknown_event) {
    Fail("an event type missing from the catalogue was delivered");
    s.unknown_event = false;
  }
  CheckRules();
  CheckFights();
  CheckProgress();
  CheckPenalties(match_before);
}

// Every penalty is served in full (2:00 or 5:00 of running game clock) unless a goal of
// the other side ends a minor early or drops a penalty still pending; one running when
// the game ends is left. A goal's event may be delivered a few frames from the end it
// explains, either way.
void MatchRunner::CheckPenalties(std::int32_t match_before) {
  constexpr int kGoalFrames = 4;
  constexpr std::int64_t kShortBy = game::ToFixed(1) / 4;  // a few frames of the clock
  Services& s = *services_;
  const std::int32_t match = game::g_MatchClock->GetValue();
  const std::int64_t ran = match < match_before ? std::int64_t{match_before} - match : 0;
  const auto find = [](std::vector<Services::TrackedPenalty>& list, const game::TeamRosterEntry* entry) {
    return std::find_if(list.begin(), list.end(), [entry](const auto& t) { return t.entry == entry; });
  };
  for (auto* list : {&s.serving, &s.pending}) {
    for (auto& t : *list) t.seen = false;
  }
  for (const game::Team* team : game::g_Teams) {
    for (const game::PenaltyNode* lists : {team->penalties.minors(), team->penalties.majors()}) {
      for (const game::PenaltyNode* n = lists; n != nullptr; n = n->next) {
        auto t = find(s.serving, n->entry);
        if (t == s.serving.end()) {
          s.serving.push_back({n->entry, team->side, n->code >= game::PenaltyQueue::kFirstMajorCode, 0, true});
        } else {
          t->served += ran;
          t->seen = true;
        }
      }
    }
    for (const game::PenaltyNode* n = team->penalties.pending(); n != nullptr; n = n->next) {
      auto t = find(s.pending, n->entry);
      if (t == s.pending.end())
        s.pending.push_back({n->entry, team->side, false, 0, true});
      else
        t->seen = true;
    }
  }
  const auto who = [](const Services::TrackedPenalty& t) {
    return "side " + std::to_string(t.side) + " roster " +
           std::to_string(t.entry != nullptr ? int{t.entry->roster_index} : -1);
  };
  for (const auto& t : s.serving) {
    if (t.seen) continue;
    const std::int64_t length =
        game::ToFixed(t.major ? game::PenaltyQueue::kMajorLength : game::PenaltyQueue::kMinorLength);
    if (t.served + kShortBy >= length) continue;
    const std::string what =
        who(t) + "'s " + (t.major ? "major" : "minor") + " ended after " + std::to_string(t.served >> 16) + " s";
    if (t.major)
      Fail(what);
    else
      s.ends_to_explain.push_back({1 - t.side, frame_, what + " without a power-play goal"});
  }
  for (const auto& t : s.pending) {
    if (t.seen || find(s.serving, t.entry) != s.serving.end()) continue;
    s.ends_to_explain.push_back({1 - t.side, frame_, who(t) + "'s pending penalty was dropped without a goal"});
  }
  for (auto* list : {&s.serving, &s.pending}) {
    list->erase(std::remove_if(list->begin(), list->end(), [](const auto& t) { return !t.seen; }), list->end());
  }
  auto& ends = s.ends_to_explain;
  ends.erase(std::remove_if(ends.begin(), ends.end(),
                            [&](const Services::UnexplainedEnd& e) {
                              if (s.last_goal_frame[e.scorer] >= e.frame - kGoalFrames) return true;
                              if (frame_ <= e.frame + kGoalFrames) return false;
                              Fail(e.what);
                              return true;
                            }),
             ends.end());
}

// Play is live again within 3,000 frames of every whistle and of a period's skate-out
// (a period's or the game's end aside, and the frames a person spends in a line or
// strategy menu), and a player serving a penalty is never on the ice in live play.
void MatchRunner::CheckProgress() {
  Services& s = *services_;
  const game::GameController& gc = *s.controller;
  if (game::g_PeriodNumber != s.live_period || gc.phase != game::GameController::kPlaying) {
    s.live_period = game::g_PeriodNumber;
    s.live_in_period = false;
    s.stopped_frames = 0;
  }
  const bool live = gc.phase == game::GameController::kPlaying && gc.situation == game::kSituationLivePlay;
  // A person choosing his lines or strategy holds the faceoff for as long as he likes.
  const bool person_in_menu = std::any_of(std::begin(game::g_Teams), std::end(game::g_Teams), [](const game::Team* t) {
    return t->HasHumanController() && (t->line_menu_owner != nullptr || t->strategy_menu_owner != nullptr ||
                                       t->line_menu_state != 0 || t->change_pending != 0);
  });
  // A period's opening faceoff is held to the same bound once the skate-out is over: a
  // preparation waiting for a player who never gets to his place waits for good.
  const bool skating_out = (gc.situation & game::kSituationSkateOut) != 0;
  if (live) {
    s.live_in_period = true;
    s.stopped_frames = 0;
  } else if (gc.phase == game::GameController::kPlaying && gc.situation != game::kSituationPeriodEnd &&
             !skating_out && !person_in_menu && ++s.stopped_frames == kMostStoppedFrames + 1) {
    Fail(s.live_in_period ? "play has not restarted " + std::to_string(kMostStoppedFrames) + " frames after the whistle"
                          : "the period's first faceoff has not been dropped " + std::to_string(kMostStoppedFrames) +
                                " frames after the skate-out");
  }
  // A faceoff set-up is released once both lines stand still: a computer line that
  // never settles while the other stands ready holds the match. A person may keep his
  // line moving as long as he likes: skating, or sending out one line after another
  // with the line keys.
  bool one_line_holds = false;
  if (gc.phase == game::GameController::kPlaying && (gc.situation & game::kSituationFaceoffHeld) != 0 &&
      game::g_Teams[0]->AllStopped() != game::g_Teams[1]->AllStopped()) {
    const game::Team& moving = game::g_Teams[0]->AllStopped() ? *game::g_Teams[1] : *game::g_Teams[0];
    one_line_holds = !moving.HasHumanController();
  }
  s.held_frames = one_line_holds ? s.held_frames + 1 : 0;
  if (s.held_frames == kMostHeldFrames + 1) {
    Fail("a faceoff set-up has been held " + std::to_string(kMostHeldFrames) + " frames");
  }
  if (!live) return;
  // The strength on the ice follows the penalties being served: two men short at most.
  const auto men_short = [](const game::Team& team) { return std::min(team.PenaltyCount(), 2); };
  const int strength = men_short(*game::g_Teams[1]) - men_short(*game::g_Teams[0]);
  if (gc.manpower != strength) {
    Fail("the manpower is " + std::to_string(gc.manpower) + " while the penalties served make it " +
         std::to_string(strength));
  }
  // Every frame of a power play the short side has a skater fewer on the ice for each
  // man short (one more while its goalie is pulled), and fewer skaters than the other
  // side, goalies pulled counted alike.
  if (gc.manpower != 0) {
    int skaters[2] = {0, 0};
    bool goalie[2] = {false, false};
    for (const game::Team* team : game::g_Teams) {
      for (const game::Player* p : team->on_ice) {
        if (p == nullptr) continue;
        if (p->IsGoalie())
          goalie[team->side] = true;
        else
          ++skaters[team->side];
      }
    }
    for (int side = 0; side < 2; ++side) {
      const int most = 5 - men_short(*game::g_Teams[side]) + (goalie[side] ? 0 : 1);
      if (skaters[side] > most) {
        Fail("side " + std::to_string(side) + " has " + std::to_string(skaters[side]) +
             " skaters on the ice in a power play at manpower " + std::to_string(gc.manpower));
      }
    }
    const int short_side = gc.manpower > 0 ? 1 : 0;
    const auto strength_of = [&](int side) { return skaters[side] - (goalie[side] ? 0 : 1); };
    if (strength_of(short_side) >= strength_of(short_side ^ 1)) {
      Fail("side " + std::to_string(short_side) + " is short-handed with " + std::to_string(skaters[short_side]) +
           " skaters against " + std::to_string(skaters[short_side ^ 1]));
    }
  }
  for (const game::Team* team : game::g_Teams) {
    for (const game::PenaltyNode* lists : {team->penalties.minors(), team->penalties.majors()}) {
      for (const game::PenaltyNode* n = lists; n != nullptr; n = n->next) {
        if (n->entry != nullptr && (n->entry->state & game::TeamRosterEntry::kOnIce) != 0) {
          Fail("side " + std::to_string(team->side) + " roster " + std::to_string(n->entry->roster_index) +
               " is on the ice while serving a penalty");
        }
      }
    }
  }
}

// Every fight ends (54) within 3,000 frames of its start (53); after a faceoff nobody
// is left fighting or standing clear of a fight.
void MatchRunner::CheckFights() {
  Services& s = *services_;
  for (std::int32_t type : s.frame_events) {
    if (type == core::kEvtFightersMeet) s.fight_started_at = frame_;
    if (type == core::kEvtFightEnd) s.fight_started_at = -1;
    if (type != core::kEvtFaceoff) continue;
    for (const game::Team* team : game::g_Teams) {
      for (const game::Player* p : team->on_ice) {
        if (p != nullptr && (p->requests & game::kRequestFight) != 0) {
          Fail("side " + std::to_string(team->side) + " slot " + std::to_string(p->slot) +
               " still has the fight request after the faceoff");
        }
      }
    }
  }
  if (s.fight_started_at >= 0 && frame_ - s.fight_started_at == kMostFightFrames + 1) {
    Fail("a fight has not ended " + std::to_string(kMostFightFrames) + " frames after it started");
  }
}

// At the end of a whole match with line changes on: every player the line-up names for
// the first three forward lines and the defence pairs has played, and no skater played
// more than half of the game.
void MatchRunner::CheckIceTime() {
  if (!services_->long_periods) return;
  const std::int64_t half = (services_->played_time >> 16) / 2;
  for (const game::Team* team : game::g_Teams) {
    if (team == nullptr) continue;
    for (int place = kFirstLinePlace; place <= kLastPairPlace; ++place) {
      if (place > kLastSecondLinePlace && place < kFirstPairPlace) continue;
      const std::uint8_t n = team->lineup[static_cast<std::size_t>(place)];
      const game::TeamRosterEntry* e = n < team->roster_count ? team->RosterEntry(n) : nullptr;
      if (e != nullptr && e->ice_time == 0) {
        Fail("side " + std::to_string(team->side) + " roster " + std::to_string(n) + " (line-up place " +
             std::to_string(place) + ") never played");
      }
    }
    for (int n = 0; n < team->roster_count; ++n) {
      const game::TeamRosterEntry* e = team->RosterEntry(n);
      if (e != nullptr && !e->IsGoalie() && e->ice_time > half) {
        Fail("side " + std::to_string(team->side) + " roster " + std::to_string(n) + " played " +
             std::to_string(e->ice_time) + " s of " + std::to_string(half * 2) + " s");
      }
    }
  }
}

void MatchRunner::CheckRules() {
  Services& s = *services_;
  const game::GameController& gc = *s.controller;
  const std::uint16_t code = static_cast<std::uint16_t>(gc.situation & ~unsigned{game::kSituationFaceoffHeld});
  if ((gc.situation & game::kSituationFaceoffHeld) != 0 ? code != game::kSituationFaceoffPreparation
                                                        : (code == 0 || (code & (code - 1)) != 0)) {
    Fail("situation " + std::to_string(gc.situation) + " is not one code");
  }
  int referees = 0;
  for (int slot = 0; slot < game::kRegistrySlots; ++slot) {
    const game::Actor* a = game::g_ObjectRegistry->GetActor(slot);
    referees += a != nullptr && a->kind == game::kKindReferee ? 1 : 0;
  }
  if (referees > 1) Fail(std::to_string(referees) + " referees on the ice");
  for (int side = 0; side < 2; ++side) {
    if (game::g_Teams[side]->goals != s.goal_events[side]) {
      Fail("side " + std::to_string(side) + " has " + std::to_string(game::g_Teams[side]->goals) + " goals and " +
           std::to_string(s.goal_events[side]) + " goal events");
    }
  }
  if (s.game_over_events > 1) Fail("more than one game-over event");
  for (const std::string& f : s.goal_faults) Fail(f);
  s.goal_faults.clear();
  for (const auto& [period, count] : s.period_end_events) {
    if (count > 1) Fail("period " + std::to_string(period) + " ended " + std::to_string(count) + " times");
  }
}

int MatchRunner::Run(std::ostream* out) {
  if (!error_.empty()) {
    std::fprintf(stderr, "simrun: %s\n", error_.c_str());
    return 2;
  }
  if (!services_->net_error.empty()) {
    std::fprintf(stderr, "simrun: %s\n", services_->net_error.c_str());
    return 2;
  }
  const bool to_the_end = options_.frames < 0;
  NetHost* host = services_->net_host.get();
  ProgressGuard guard(options_.period_minutes);
  while (to_the_end ? !Over() && guard.why().empty() : frame_ < options_.frames) {
    // A frame's line is built only when it is printed: formatting it is a good part of
    // a silent match's time.
    if (out == nullptr) {
      Advance();
      if (to_the_end) guard.Frame(game::g_PeriodNumber);
      continue;
    }
    const std::string line = Step();
    if (to_the_end) guard.Frame(game::g_PeriodNumber);
    *out << (host != nullptr && options_.net.log ? host->LogLine(frame_ - 1) : line) << '\n';
  }
  // The host leaves: the clients learn at once that the match is over.
  if (host != nullptr) host->Stop();
  if (to_the_end && !Over()) Fail("the match is not over: " + guard.why());
  if (options_.dump_teams && out != nullptr) DumpTeams(*out);
  if (options_.dump_players && out != nullptr) DumpPlayers(*out);
  std::string audio_error;
  if (services_->audio && !services_->audio->Finish(audio_error)) {
    std::fprintf(stderr, "simrun: %s\n", audio_error.c_str());
    FinishLeague();
    return 1;
  }
  FinishLeague();
  if (options_.check && services_->penalty_shots_due > 0) Fail("a penalty shot was awarded and never taken");
  if (options_.check && to_the_end && Over()) CheckIceTime();
  if (options_.hash && out != nullptr) {
    char text[64];
    std::snprintf(text, sizeof text, "hash %016llx\nscore %d-%d\n", static_cast<unsigned long long>(EventHash()),
                  Score().first, Score().second);
    *out << text;
  }
  if (options_.matches == 0 && !options_.stats_file.empty()) {
    const int code = WriteStatsFile(options_, {Figures()}, out);
    if (code == 2) return 2;
    if (code != 0 && failures_.empty()) return 1;
  }
  if (!failures_.empty()) {
    for (const std::string& f : failures_) std::fprintf(stderr, "simrun: check failed at %s\n", f.c_str());
    return 1;
  }
  return 0;
}

// The match is over for the league: the recorder stops, and under --check the goals
// it counted by side and the entries of its goal log must equal the score. Then the database is read back and the
// exhibition's copies dropped.
void MatchRunner::FinishLeague() {
  Services& s = *services_;
  if (s.league_finished) return;
  s.league_finished = true;
  s.root.GetRecorder()->Detach();
  s.bus.reset();
  league::League& l = *s.root.GetLeague();
  ReadFigures();
  if (options_.check) {
    auto* stats = l.Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats);
    for (int side = 0; side < 2 && game::g_Teams[side] != nullptr; ++side) {
      const league::TeamGameStats* t = stats != nullptr ? stats->GetSide(core::LeagueSide(side)) : nullptr;
      const int logged = t != nullptr ? t->Get(league::TeamGameStats::goals) : -1;
      if (t != nullptr && t->Shots() < logged) {
        Fail("side " + std::to_string(side) + " has " + std::to_string(logged) + " goals on " +
             std::to_string(t->Shots()) + " shots on goal");
      }
      if (logged != game::g_Teams[side]->goals) {
        Fail("side " + std::to_string(side) + " scored " + std::to_string(game::g_Teams[side]->goals) +
             " goals and the league logged " + std::to_string(logged));
      }
      const auto* log = l.Get<league::GoalLogTable>(league::slot::kGoalLog);
      const int entries = log != nullptr ? log->CountGoals(core::LeagueSide(side), 0) : -1;
      if (entries != game::g_Teams[side]->goals) {
        Fail("side " + std::to_string(side) + " scored " + std::to_string(game::g_Teams[side]->goals) +
             " goals and the goal log holds " + std::to_string(entries));
      }
    }
  }
  // The runner's match never counts: the database is read back and the exhibition's
  // copies dropped.
  s.root.Create(*s.setup, nullptr);
  s.root.GetManager()->AfterGame(1);
  if (l.mode != league::LeagueMode::kDatabaseLoaded) {
    if (options_.check) Fail("the league did not return to its database after the match");
  }
}

// The match's figures from the recorder's team lines and the runner's own counts, read
// before the database is read back over them.
void MatchRunner::ReadFigures() {
  Services& s = *services_;
  MatchFigures& f = s.figures;
  f.seed = options_.seed;
  f.home = options_.home;
  f.away = options_.away;
  f.frames = frame_;
  f.periods = game::g_PeriodNumber;
  f.fights = s.fights;
  auto* stats = s.root.GetLeague()->Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats);
  for (int side = 0; side < 2; ++side) {
    f.goals[side] = game::g_Teams[side] != nullptr ? int{game::g_Teams[side]->goals} : 0;
    f.regulation_goals[side] = s.regulation_goals[side];
    const league::TeamGameStats* t = stats != nullptr ? stats->GetSide(core::LeagueSide(side)) : nullptr;
    if (t == nullptr) continue;
    using T = league::TeamGameStats;
    f.shots[side] = t->Shots();
    f.minors += t->Get(T::minorPenalties);
    f.majors += t->Get(T::majorPenalties);
    f.power_plays += t->Get(T::powerPlayOpportunities);
    f.power_play_goals += t->Get(T::powerPlayGoals);
    f.short_handed_goals += t->Get(T::shortHandedGoals);
    f.faceoffs += t->Get(T::faceoffsWon);
    f.hits += t->Get(T::hits);
    f.injuries += t->Get(T::injuries);
  }
  f.saves = f.shots[0] + f.shots[1] - f.goals[0] - f.goals[1];
}

const MatchFigures& MatchRunner::Figures() const { return services_->figures; }

league::LeagueDatabase& MatchRunner::Root() { return services_->root; }

std::uint64_t MatchRunner::EventHash() const { return services_->event_hash; }

void MatchRunner::DumpTeams(std::ostream& out) const {
  for (const game::Team* team : game::g_Teams) {
    if (team == nullptr) continue;
    out << "team side " << int{team->side} << " id " << team->team_id << " name " << team->name << " roster "
        << team->roster_count << '\n';
    for (int n = 0; n < team->roster_count; ++n) {
      const game::TeamRosterEntry* e = team->roster[n];
      if (e == nullptr) continue;
      out << "  roster " << n << " id " << e->PlayerId() << " position "
          << e->record.Raw(game::GamePlayerRecord::position) << " goalie " << (e->IsGoalie() ? 1 : 0) << " flagA "
          << int{e->flagA} << " flagB " << int{e->flagB} << " state " << int{e->state} << " fatigue " << e->fatigue
          << '\n';
    }
    out << "  map";
    for (std::uint8_t place : team->lineup) out << ' ' << int{place};
    out << '\n';
    for (int r = 0; r < 3; ++r) {
      out << "  strategy " << r;
      for (std::uint8_t v : team->strategy_rows[r].values) out << ' ' << int{v};
      out << '\n';
    }
    out << "  strategy level " << int{team->strategy_level} << " choice " << int{team->strategy_choice} << '\n';
    out << "  units";
    for (std::uint16_t f : team->unit_fatigue) out << ' ' << f;
    out << '\n';
    const game::PenaltyQueue& q = team->penalties;
    const auto list = [&out](const char* name, const game::PenaltyNode* n) {
      out << "  " << name;
      for (; n != nullptr; n = n->next) {
        out << " roster " << int{n->entry->roster_index} << " code " << n->code;
        if (n->clock.GetValue() != 0) out << " left " << n->clock.GetValue();
      }
      out << '\n';
    };
    list("pending", q.pending());
    list("minors", q.minors());
    list("majors", q.majors());
  }
}

void MatchRunner::DumpPlayers(std::ostream& out) const {
  for (const game::Team* team : game::g_Teams) {
    if (team == nullptr) continue;
    for (const game::Player* p : team->on_ice) {
      if (p == nullptr) continue;
      out << "player side " << int{p->side} << " slot " << int{p->slot} << " roster " << int{p->roster_index} << " id "
          << p->PlayerId() << " position " << p->position << " at " << game::QuarterUpToWholeUnits(p->x) << ' '
          << game::QuarterUpToWholeUnits(p->y) << " facing " << p->facing << " kind " << p->figure_code << " mass "
          << p->mass << " control " << p->puck_control << " roughness " << p->roughness << " top " << p->base_top_speed
          << ' ' << p->base_top_speed_puck << " limit " << p->speed_limit << ' ' << p->speed_limit_puck << " burst "
          << p->base_burst_max << ' ' << p->base_burst_max_puck << " accel " << p->acceleration << " shot "
          << p->shot_speed << ' ' << p->shot_accuracy << " pass " << p->pass_speed << " checking "
          << p->checking_strength << " style " << p->goalie_bonus << '\n';
    }
  }
}

std::uint64_t MatchRunner::StateHash() const {
  std::uint64_t h = kFnvOffset;
  const auto mix = [&h](std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= static_cast<std::uint8_t>(v >> (8 * i));
      h *= kFnvPrime;
    }
  };
  const game::GameController& gc = *services_->controller;
  mix(gc.phase);
  mix(gc.situation);
  mix(game::g_PeriodNumber);
  mix(game::g_PeriodClock->GetValue());
  mix(game::g_MatchClock->GetValue());
  mix(game::g_Teams[0]->goals);
  mix(game::g_Teams[1]->goals);
  for (int slot = 0; slot < game::kRegistrySlots; ++slot) {
    const game::Actor* a = game::g_ObjectRegistry->GetActor(slot);
    if (a == nullptr) continue;
    mix(a->x);
    mix(a->y);
    mix(a->z);
    mix(a->heading);
  }
  return h;
}

}  // namespace simrun
