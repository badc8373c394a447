// fe_play: the front end run headless by a script. The software render driver draws
// off-screen into the screen engine's own image store; the front end ticks, draws and
// presents on this one thread, 33 ms of its clock a tick, over the data root's league.
// The script presses keys, moves pads, waits for screens, checks items and takes shots;
// a match request is answered by a stand-in match with the goals the script names.
// With --pause the script plays the pause menu over a headless computer match instead.
#include <array>
#include <chrono>
#include <random>
#include <set>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/block_heap.h"
#include "core/clock.h"
#include "core/core_file.h"
#include "core/data_files.h"
#include "core/event_catalogue.h"
#include "core/game_setup.h"
#include "frontend/fe_items.h"
#include "frontend/fe_shell.h"
#include "frontend/frontend_main.h"
#include "frontend/frontend_manager.h"
#include "frontend/pause/pause_items.h"
#include "frontend/pause/pause_menu.h"
#include "game/game_controller.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "gui/visual_elements.h"
#include "input/controller_manager.h"
#include "input/mouse_queue.h"
#include "league/league.h"
#include "league/league_database.h"
#include "league/league_manager.h"
#include "league/path_resolver.h"
#include "league/record_table.h"
#include "league/stats_recorder.h"
#include "net/direct_play_link.h"
#include "net/net_context.h"
#include "net/net_game.h"
#include "net/net_server.h"
#include "o3d/png_writer.h"
#include "opal3d/inventory.h"
#include "opal3d/render_state.h"
#include "opal3d/screenshot.h"
#include "platform/log.h"
#include "platform/net_link.h"
#include "present/overlay_language.h"
#include "render/canvas2d.h"
#include "simrun/match_runner.h"
#include "support/fake_joystick_service.h"

namespace {

// The front end's clock: 33 ms a tick, from 0, so a run draws the same pictures (and the
// same random teams) every time; the league draws from one fixed seed for the same reason.
std::uint64_t g_now = 0;
std::uint64_t PlayClock() { return g_now; }

// --language: the game options' language (0 English, 1 French, 2 German, 3 Dutch).
int g_language = 0;

// --check-layout: every text a screen draws must lie inside the screen, and a list's row
// inside the list's width; each one that does not is reported (text, extent and box,
// at 640 x 480) and fails the run.
int g_layout_faults = 0;
void CheckTextInBox(float x, float y, float width, float height, float box_left, float box_right,
                    const char* text) {
  constexpr float kSlack = 0.5f / 640.0f;  // half a pixel of rounding
  if (x >= box_left - kSlack && x + width <= box_right + kSlack && y >= -kSlack && y + height <= 1.0f + kSlack)
    return;
  static std::set<std::string> reported;  // each text once, however often it is drawn
  if (!reported.insert(text).second) return;
  ++g_layout_faults;
  std::printf("fe_play: text out of its box: \"%s\" at x %.1f to %.1f, y %.1f to %.1f; box x %.1f to %.1f\n",
                text, x * 640.0f, (x + width) * 640.0f, y * 480.0f, (y + height) * 480.0f, box_left * 640.0f,
                box_right * 640.0f);
}

const char kHelp[] =
    "usage: fe_play --script FILE [--shots DIR] [--ppm] [--league DIR] [--net-bind ADDR]\n"
    "               [--host-name NAME] [--sync-dir DIR] [--language N] [--check-layout]\n"
    "       fe_play --pause --script FILE [--shots DIR] [--ppm] [--language N] [--check-layout]\n"
    "       fe_play --help\n"
    "\n"
    "--language N plays in the game options' language N (0 English, 1 French,\n"
    "2 German, 3 Dutch; the scripts' texts are English, so another language skips\n"
    "the expect checks of texts); --check-layout reports every text drawn out of the\n"
    "screen, or a list's row out of the list's width, and then fails the run.\n"
    "\n"
    "Runs the front end headless: the software render driver draws off-screen, the\n"
    "front end ticks on one thread, 33 ms a tick, from the start-up screen, over the\n"
    "data root's league (or the league of --league DIR). The network screens play over\n"
    "the real network; --net-bind ADDR (tests: 127.0.0.1) keeps every port on that\n"
    "address and lets the system choose them; --host-name NAME is this machine's name\n"
    "as the network screens show it (the session's first name). Two runs that share\n"
    "--sync-dir DIR (a temporary folder) play one session: a run that hosts writes its\n"
    "session finder's address there as the file \"finder\", and the scripts meet at\n"
    "their sync lines. With --net-bind each tick also lets 2 ms pass, for the network.\n"
    "The script, one command a line\n"
    "(# starts a comment), drives it:\n"
    "  key VK [VK...]       each virtual key pressed for a tick and released for a tick\n"
    "                       (13 Enter, 27 Escape, 37-40 Left Up Right Down, 100 and 102\n"
    "                       keypad 4 and 6, 65 A ...); the keyboard players see them too\n"
    "  pads N [N...]        plugs pads N (0-7) before the run\n"
    "  pad N up|down|left|right|A|B|C|D\n"
    "                       pad N moves, or presses the button its map makes the first\n"
    "                       (A: accept), second (B: back), third (C) or fourth (D), for\n"
    "                       a tick, then lets go\n"
    "  mouse X Y [click]    the pointer moves to X Y (640 x 480) for a tick; with click\n"
    "                       the left button is then pressed for a tick and released\n"
    "  wheel X Y N          the pointer moves to X Y for a tick, then the wheel turns N\n"
    "                       notches (up, away from the player, when N is positive)\n"
    "  type TEXT            each character of TEXT typed as its key (letters, digits,\n"
    "                       space, _; capitals and _ with Shift held), pressed for a\n"
    "                       tick and released for a tick\n"
    "  wait N               N ticks\n"
    "  wait-screen S        ticks until screen S runs (at most 100; with --net-bind, at\n"
    "                       most 100 and 20 seconds, whichever is longer)\n"
    "  expect-screen S      the screen shown is S\n"
    "  expect-item ID VALUE item ID holds VALUE (a number, or the text after the id)\n"
    "  expect-text ID TEXT  item ID (a text item) holds TEXT\n"
    "  await-item ID VALUE, await-text ID TEXT, await-mode M\n"
    "                       as expect-..., checked each tick until it holds (at most\n"
    "                       20 seconds): for what the other machine sends\n"
    "  sync NAME            waits until the other run (same --sync-dir) reaches its\n"
    "                       sync NAME too (at most 20 seconds)\n"
    "  type-sync NAME       types the text of the file NAME of the sync folder, once it\n"
    "                       is there (at most 20 seconds)\n"
    "  expect-mode M        the last mode the front end asked for is M (0 quit, 1 match)\n"
    "  shot NAME            the screen as NAME.png in the shots folder (NAME.ppm with --ppm;\n"
    "                       a NAME with a folder, pause/Menu01, shoots into that folder)\n"
    "  match AWAY HOME      waits for the match request and plays a stand-in match: the\n"
    "                       league sets the game up, AWAY and HOME goals are posted to its\n"
    "                       statistics (scored by each side's featured skater), the\n"
    "                       league takes its after-game step and the front end starts again\n"
    "A failed command ends the run with exit status 1 and its script line.\n"
    "\n"
    "With --pause the script plays the pause menu over a headless computer match of the\n"
    "default league (its first pairing, 5-minute periods, one seed), drawn on a plain\n"
    "fill: no arena. key, pads, pad, mouse, wheel, wait, shot and expect-item (the pause\n"
    "pages' widgets) work as above; the keyboard players' keys are the game's (Escape\n"
    "resumes from the main list and goes back a page elsewhere). And:\n"
    "  play N               the match runs N frames (the menu closed; it stands still\n"
    "                       otherwise)\n"
    "  pause                the pause event: the menu opens over the match\n"
    "  match-state P M S R  the period P, the clock M:S and the network role R (0 local,\n"
    "                       1 server, 2 client) the menu sees from now on\n"
    "  expect-page N        the menu is open on page N (2 the main list, 0 closed)\n"
    "  expect-quit K        the match was left (its phase quitting) with the front end's\n"
    "                       start kind K (6 after a decided match, 8 otherwise)\n";

int Usage(const std::string& message) {
  std::fprintf(stderr, "fe_play: %s\n%.*s", message.c_str(), static_cast<int>(std::strstr(kHelp, "\n\n") - kHelp + 1),
               kHelp);
  return 2;
}

struct Command {
  int line = 0;
  std::vector<std::string> words;
  std::string rest;       // the text after the second word, for text items
  std::string line_text;  // the text after the first word, for typing
};

// The virtual key that types a character: letters (either case), digits, space, and
// the address characters . and :.
std::uint32_t KeyOf(char ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<std::uint32_t>(ch - 'a' + 'A');
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ') return static_cast<std::uint32_t>(ch);
  if (ch == '_') return 189;  // with Shift
  if (ch == '.') return 190;
  if (ch == ':') return 186;  // with Shift
  return 0;
}

// Whether a character is typed with Shift held: capitals, "_" and ":".
bool Shifted(char ch) { return (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == ':'; }

// The meeting place of two runs: a folder both name.
std::string g_sync_dir;
bool g_net_ticks = false;
// This run among the runs of one sync folder.
const unsigned g_run_id = std::random_device{}();
constexpr auto kSyncLimit = std::chrono::seconds(20);

bool ReadScript(const std::string& path, std::vector<Command>* out, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (const auto hash = text.find('#'); hash != std::string::npos) text.resize(hash);
    std::istringstream words(text);
    Command c;
    c.line = number;
    for (std::string w; words >> w;) c.words.push_back(w);
    if (c.words.empty()) continue;
    std::istringstream again(text);
    std::string skip;
    again >> skip;
    std::getline(again >> std::ws, c.line_text);
    while (!c.line_text.empty() && (c.line_text.back() == '\r' || c.line_text.back() == ' ')) c.line_text.pop_back();
    again.clear();
    again.str(text);
    again >> skip >> skip;
    std::getline(again >> std::ws, c.rest);
    while (!c.rest.empty() && (c.rest.back() == '\r' || c.rest.back() == ' ')) c.rest.pop_back();
    out->push_back(std::move(c));
  }
  return true;
}

bool ToInt(const std::string& word, long* value) {
  char* end = nullptr;
  *value = std::strtol(word.c_str(), &end, 0);
  return !word.empty() && *end == 0;
}

bool WriteShot(const std::string& stem, bool ppm, std::string* error) {
  std::vector<std::uint32_t> argb;
  std::uint32_t width = 0, height = 0;
  if (!opal3d::CaptureFrontSurface(&argb, &width, &height, !ppm)) {
    *error = "no frame to shoot";
    return false;
  }
  if (ppm) {
    std::ofstream out(stem + ".ppm", std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (const std::uint32_t p : argb) {
      const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
      out.write(rgb, 3);
    }
    if (!out) *error = "cannot write " + stem + ".ppm";
    return static_cast<bool>(out);
  }
  o3d::PngOptions options;
  options.colour = o3d::PngColour::kRgb;
  return o3d::WritePngFile(stem + ".png", argb, static_cast<int>(width), static_cast<int>(height), options, error);
}

// Frames around whatever the front end presents: every Present lies between a frame's
// begin and its end, the first frame cleared.
class Frames {
 public:
  // --pause: every frame starts from the plain fill that stands for the match (the pages
  // are then drawn whole over it).
  void ClearEachFrame(std::uint32_t argb) {
    clear_each_ = true;
    fill_ = argb;
  }
  void Begin() {
    if (open_) return;
    opal3d::BeginFrame();
    OddiRenderContext* rc = opal3d::GetRenderContext();
    rc->SetClearColour(fill_);
    rc->EnableState(kOddiStateClears, first_ || clear_each_ ? 1 : 0);
    rc->BeginScene();
    open_ = true;
    first_ = false;
  }
  void End() {
    if (!open_) return;
    opal3d::GetRenderContext()->EndScene();
    opal3d::EndFrame(1);
    open_ = false;
  }

 private:
  bool open_ = false, first_ = true, clear_each_ = false;
  std::uint32_t fill_ = 0xFF000000;
};

class Player;

std::string g_host_name;
std::string PlayHostName() { return g_host_name; }

// This machine as the network game sees it: the controllers and the options record.
class PlayNetContext final : public net::NetContext {
 public:
  input::ControllerManager* Controllers() override { return input::g_ControllerManager; }
  core::GameSetup* Setup() override { return core::g_GameSetup; }
};

// The shell: mode requests are kept; a message box's pause ends the frame the box drew
// and lets the script go on (a key may answer the box).
class PlayShell : public frontend::FeShell {
 public:
  explicit PlayShell(Player& player) : player_(player) {}
  void RequestMode(std::int32_t mode) override {
    last_mode = mode;
    pending_mode = mode;
  }
  void PauseFiveMs() override;
  void StartMovie(const char*) override {}
  void ResetDisplay() override {}
  bool Running() override { return !stopped; }
  void SoundEvent(int, std::uint32_t) override {}
  // Two drivers as a Linux machine offers them, each with three sizes at both depths;
  // choices are kept for the next visit and re-create nothing.
  frontend::FeDisplays Displays() override {
    if (displays_.devices.empty()) {
      for (const char* name : {"Software", "OpenGL"}) {
        frontend::FeDisplayDevice& d = displays_.devices.emplace_back();
        d.name = name;
        d.list_count = 2;
        for (int list = 0; list < 2; ++list)
          for (const std::uint32_t w : {640u, 800u, 1024u})
            d.lists[list].push_back({w, w * 3 / 4, list == 0 ? 16u : 32u, std::to_string(w) + " x " + std::to_string(w * 3 / 4)});
      }
      displays_.device = 0;
    }
    return displays_;
  }
  void SelectDisplayDevice(int device) override { displays_.device = device; }
  void SelectDisplayMode(int position, int list) override {
    displays_.mode = position;
    displays_.list = list;
  }

  std::int32_t last_mode = -1, pending_mode = -1;
  bool stopped = false;

 private:
  Player& player_;
  frontend::FeDisplays displays_;
};

class Player {
 public:
  Player(std::vector<Command> script, std::string shots, bool ppm, input::testing::FakeJoystickService& pads,
         input::ControllerManager& controllers, simrun::MatchRunner* match = nullptr)
      : script_(std::move(script)),
        shots_(std::move(shots)),
        ppm_(ppm),
        pads_(pads),
        controllers_(controllers),
        match_(match) {}

  // Runs the script to its end; 0, or 1 after a failed command (reported).
  int Run() {
    if (match_) return RunPause();
    if (!frontend::StartFrontEnd(shell, nullptr)) return Fail("the front end did not start");
    while (!failed_ && at_ < script_.size()) {
      if (!Step()) continue;
      Tick();
    }
    frames.End();
    frontend::StopFrontEnd();
    return failed_ ? 1 : 0;
  }

  // A message box's pause: the box's frame is shown, then the script goes on until a
  // command needs time to pass.
  void OnPause() {
    frames.End();
    if (failed_ || at_ >= script_.size()) {
      shell.stopped = true;  // nothing left to answer the box
    } else {
      while (!failed_ && at_ < script_.size() && !Step()) {
      }
      if (failed_) shell.stopped = true;
    }
    Controllers();
    frames.Begin();
  }

  PlayShell shell{*this};
  Frames frames;

 private:
  // --pause: the menu made as the game makes it at the match's start, over the runner's
  // league; the page clock is the tick's.
  int RunPause() {
    frontend::PauseMenuHooks& hooks = frontend::PauseMenu::Hooks();
    hooks.clock = [] { return static_cast<std::uint32_t>(g_now); };
    hooks.net_role = [this] { return net_role_; };
    hooks.shell = &shell;
    frames.ClearEachFrame(0xFF283038);
    frontend::PauseMenu::Create(nullptr);
    frontend::PauseMenu::LoadArt();
    while (!failed_ && at_ < script_.size()) {
      if (!Step()) continue;
      Tick();
    }
    frames.End();
    frontend::PauseMenu::Destroy();
    hooks = {};
    return failed_ ? 1 : 0;
  }

  // A tick of --pause: the match plays a frame for a play line (the menu closed); the
  // menu ticks (and draws) while it is open, as the game's tasks run them.
  void PauseTick() {
    Controllers();
    g_now += 33;
    if (!frontend::PauseMenu::IsOpen()) {
      if (playing_) match_->Advance();
      playing_ = false;
      return;
    }
    ApplyMatchState();
    frames.Begin();
    frontend::PauseMenu::Tick();
    // The frame was cleared to the fill: the pages' pictures all drawn again over it.
    if (frontend::PauseMenu::IsOpen() && gui::g_ScreenCanvas) {
      gui::g_ScreenCanvas->MarkDirty(0.0f, 0.0f, 1.0f, 1.0f);
      gui::ScreenEngine::Present();
    }
    frames.End();
  }

  // The period and clock a match-state line set hold while the menu is up.
  void ApplyMatchState() {
    if (!match_state_) return;
    game::g_PeriodNumber = static_cast<std::int16_t>(state_period_);
    game::g_ClockMinutes = state_minutes_;
    game::g_ClockSeconds = state_seconds_;
    game::g_ClockTenths = 0;
  }

  // The pause-only commands; true when `op` was one (with `pass` whether time passes).
  bool PauseStep(const Command& c, bool* pass) {
    const std::string& op = c.words[0];
    const std::size_t n = c.words.size();
    long a = 0;
    *pass = false;
    if (op == "play") {
      if (n != 2 || !ToInt(c.words[1], &a) || a < 0) return Fail("play N"), true;
      if (frontend::PauseMenu::IsOpen()) return Fail("the match does not play while the menu is open"), true;
      if (part_ >= a) {
        Next();
        return true;
      }
      ++part_;
      playing_ = true;
      *pass = true;
      return true;
    }
    if (op == "pause") {
      if (n != 1) return Fail("pause"), true;
      ApplyMatchState();
      frontend::PauseMenu::Open();
      Next();
      *pass = true;
      return true;
    }
    if (op == "match-state") {
      long m = 0, sec = 0, role = 0;
      if (n != 5 || !ToInt(c.words[1], &a) || !ToInt(c.words[2], &m) || !ToInt(c.words[3], &sec) ||
          !ToInt(c.words[4], &role) || a < 1 || a > 9 || m < 0 || m > 60 || sec < 0 || sec > 59 || role < 0 ||
          role > 2)
        return Fail("match-state PERIOD MINUTES SECONDS ROLE (period 1-9, role 0-2)"), true;
      match_state_ = true;
      state_period_ = static_cast<int>(a);
      state_minutes_ = static_cast<std::int32_t>(m);
      state_seconds_ = static_cast<std::int32_t>(sec);
      net_role_ = static_cast<std::uint8_t>(role);
      ApplyMatchState();
      Next();
      return true;
    }
    if (op == "expect-page") {
      if (n != 2 || !ToInt(c.words[1], &a)) return Fail("expect-page N"), true;
      const frontend::PauseMenu* m = frontend::PauseMenu::Get();
      const long shown = m && m->open ? m->page[1] : 0;
      if (shown != a) return Fail("page " + std::to_string(shown) + " is shown, not " + c.words[1]), true;
      Next();
      return true;
    }
    if (op == "expect-item") {
      long b = 0;
      if (n < 3 || !ToInt(c.words[1], &a) || a < 0 || a > 65535) return Fail("expect-item ID VALUE"), true;
      const auto id = static_cast<std::uint16_t>(a);
      const frontend::PauseMenuVariables* table = frontend::PauseMenu::Variables();
      const gui::ScreenVariable* row = table ? table->Find(id) : nullptr;
      if (!row) return Fail("no widget " + c.words[1]), true;
      if (row->type == gui::VarOwnedText || row->type == gui::VarTextRef) {
        const std::string text = table->GetText(id) ? table->GetText(id) : "";
        if (text != c.rest) return Fail("widget " + c.words[1] + " is \"" + text + "\""), true;
      } else if (!ToInt(c.rest, &b)) {
        return Fail("expect-item ID VALUE"), true;
      } else if (table->GetInt(id) != b) {
        return Fail("widget " + c.words[1] + " is " + std::to_string(table->GetInt(id))), true;
      }
      Next();
      return true;
    }
    if (op == "expect-quit") {
      if (n != 2 || !ToInt(c.words[1], &a)) return Fail("expect-quit K"), true;
      const game::GameController* controller = game::g_GameController;
      if (!controller || controller->phase != game::GameController::kQuitting)
        return Fail("the match was not left"), true;
      const long kind = core::g_GameSetup ? core::g_GameSetup->fe_entry_state : -1;
      if (kind != a) return Fail("the start kind is " + std::to_string(kind)), true;
      Next();
      return true;
    }
    static const char* const kFrontEndOnly[] = {"wait-screen", "expect-screen", "expect-text", "expect-mode",
                                                "await-item",  "await-text",    "await-mode",  "match",
                                                "sync",        "type-sync"};
    for (const char* other : kFrontEndOnly)
      if (op == other) return Fail(op + " is not a --pause command"), true;
    return false;
  }

  int Fail(const std::string& why) {
    const int line = at_ < script_.size() ? script_[at_].line : 0;
    std::fprintf(stderr, "fe_play: script line %d: %s\n", line, why.c_str());
    failed_ = true;
    return 1;
  }

  void Controllers() { input::ControllerManager::PollTask(&controllers_); }

  void Tick() {
    if (match_) {
      PauseTick();
      return;
    }
    Controllers();
    frontend::FrontEndManager* m = frontend::g_FrontEndManager;
    if (!m) return;
    g_now += 33;
    frames.Begin();
    m->Tick();
    frames.End();
    // The network task runs after the front end, as the scheduler runs it in the game.
    if (net::NetGame* game = net::GetNetGame()) {
      game->NetworkTask();
      WriteFinderAddress(*game);
    }
    if (g_net_ticks) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  // A run that hosts tells the other where its session finder listens.
  void WriteFinderAddress(net::NetGame& game) {
    if (finder_written_ || g_sync_dir.empty() || game.role() != 1 || !game.role_object()) return;
    const platform::NetAddress finder = game.role_object()->link().FinderAddress();
    if (finder.port == 0) return;
    const std::string path = g_sync_dir + "/finder";
    {
      std::ofstream out(path + ".part");
      out << (finder.host >> 24) << '.' << (finder.host >> 16 & 0xFF) << '.' << (finder.host >> 8 & 0xFF) << '.'
          << (finder.host & 0xFF) << ':' << finder.port;
    }
    std::error_code ec;
    std::filesystem::rename(path + ".part", path, ec);
    finder_written_ = !ec;
  }

  // Waits (a tick at a time) for a condition, at most kSyncLimit from the command's start.
  bool SyncTimedOut() {
    if (part_ == 0) sync_start_ = std::chrono::steady_clock::now();
    return std::chrono::steady_clock::now() - sync_start_ > kSyncLimit;
  }

  std::uint16_t ShownScreen() const {
    const frontend::FrontEndManager* m = frontend::g_FrontEndManager;
    if (!m || frontend::g_FrontEndPhase != 1 || m->navigation_pending) return 0xFFFF;
    return static_cast<std::uint16_t>(gui::ScreenEngine::GetInt(frontend::kItemScreen));
  }

  void HandKeys(std::uint32_t vk, bool down, bool shift = false) {
    std::array<std::uint8_t, 256> keys{};
    if (down) keys[vk & 0xFF] = 0x80;
    if (shift) keys[16] = 0x80;
    if (frontend::g_FrontEndManager) frontend::g_FrontEndManager->HandOverKeys(keys.data());
    if (down)
      controllers_.Keyboard().OnKeyDown(vk, 0);
    else
      controllers_.Keyboard().OnKeyUp(vk, 0);
  }

  // Carries out the current command, or the next part of it. True when time must pass
  // (a tick, or a turn of a message box's loop) before the script goes on.
  bool Step() {
    Command& c = script_[at_];
    const std::string& op = c.words[0];
    const std::size_t n = c.words.size();
    long a = 0, b = 0;
    if (bool pass = false; match_ && PauseStep(c, &pass)) return pass;
    if (op == "key") {
      if (n < 2) return Fail("key needs a virtual key"), false;
      // Each key: down for a tick, up for a tick.
      const std::size_t key = 1 + part_ / 2;
      if (!ToInt(c.words[key], &a) || a < 1 || a > 255) return Fail("bad key " + c.words[key]), false;
      HandKeys(static_cast<std::uint32_t>(a), part_ % 2 == 0);
      if (++part_ == static_cast<long>(2 * (n - 1))) Next();
      return true;
    }
    if (op == "pad") {
      if (n != 3 || !ToInt(c.words[1], &a) || a < 0 || a > 7) return Fail("pad N up|down|left|right|A|B|C|D"), false;
      auto& pad = pads_.device(static_cast<std::uint32_t>(a));
      // The controllers are counted at the start: a script's pads are plugged then.
      if (!pad.present) return Fail("pad " + c.words[1] + " is not plugged (name it in a 'pads' line)"), false;
      const std::string& what = c.words[2];
      if (part_ == 0) {
        if (what == "up")
          pad.y = 0;
        else if (what == "down")
          pad.y = 65535;
        else if (what == "left")
          pad.x = 0;
        else if (what == "right")
          pad.x = 65535;
        else if (what == "A" || what == "B" || what == "C" || what == "D")
          pad.pressed = PhysicalBit(static_cast<std::uint32_t>(a), 6 + static_cast<std::uint32_t>(what[0] - 'A'));
        else
          return Fail("pad N up|down|left|right|A|B|C|D"), false;
        part_ = 1;
      } else {
        pad.x = pad.y = 32768;
        pad.pressed = 0;
        Next();
      }
      return true;
    }
    if (op == "mouse") {
      const bool click = n == 4 && c.words[3] == "click";
      if ((n != 3 && !click) || !ToInt(c.words[1], &a) || !ToInt(c.words[2], &b) || a < 0 || a >= 640 || b < 0 ||
          b >= 480)
        return Fail("mouse X Y [click] (X 0-639, Y 0-479)"), false;
      // Move, then (for a click) press and release, a tick each.
      static constexpr std::uint32_t kSteps[3] = {input::kMouseMove, input::kLeftButtonDown, input::kLeftButtonUp};
      if (input::g_MouseQueue)
        input::g_MouseQueue->Push(kSteps[part_], 0, static_cast<std::int16_t>(a), static_cast<std::int16_t>(b));
      if (++part_ == (click ? 3 : 1)) Next();
      return true;
    }
    if (op == "wheel") {
      long notches = 0;
      if (n != 4 || !ToInt(c.words[1], &a) || !ToInt(c.words[2], &b) || !ToInt(c.words[3], &notches) || a < 0 ||
          a >= 640 || b < 0 || b >= 480 || notches == 0 || notches < -100 || notches > 100)
        return Fail("wheel X Y N (X 0-639, Y 0-479, N notches -100 to 100 but 0, up when positive)"), false;
      // The pointer there, then the turn, a tick each.
      if (input::g_MouseQueue)
        input::g_MouseQueue->Push(part_ == 0 ? input::kMouseMove : input::kMouseWheel,
                                  part_ == 0 ? 0 : input::WheelFlags(static_cast<std::int32_t>(notches) * input::kWheelNotch),
                                  static_cast<std::int16_t>(a), static_cast<std::int16_t>(b));
      if (++part_ == 2) Next();
      return true;
    }
    if (op == "type") {
      const std::string& text = c.line_text;
      if (text.empty()) return Fail("type TEXT"), false;
      const char ch = text[static_cast<std::size_t>(part_ / 2)];
      const std::uint32_t vk = KeyOf(ch);
      if (vk == 0) return Fail(std::string("cannot type '") + ch + "'"), false;
      HandKeys(vk, part_ % 2 == 0, Shifted(ch));
      if (++part_ == static_cast<long>(2 * text.size())) Next();
      return true;
    }
    if (op == "pads") {  // read before the run
      Next();
      return false;
    }
    if (op == "wait") {
      if (n != 2 || !ToInt(c.words[1], &a) || a < 0) return Fail("wait N"), false;
      if (part_ >= a) {
        Next();
        return false;
      }
      ++part_;
      return true;
    }
    if (op == "wait-screen") {
      if (n != 2 || !ToInt(c.words[1], &a)) return Fail("wait-screen S"), false;
      // Shown and drawn twice (both buffers hold it).
      const frontend::FrontEndManager* m = frontend::g_FrontEndManager;
      if (ShownScreen() == a && m && m->frames_since_load >= 2) {
        Next();
        return false;
      }
      // Over the network a screen can wait for the other machine: then 20 seconds bound it too.
      const bool timed_out = !g_net_ticks || SyncTimedOut();
      if (++part_ > 100 && timed_out) return Fail("screen " + c.words[1] + " did not come"), false;
      return true;
    }
    if (op == "expect-screen") {
      if (n != 2 || !ToInt(c.words[1], &a)) return Fail("expect-screen S"), false;
      const std::int32_t shown = gui::ScreenEngine::GetInt(frontend::kItemScreen);
      if (shown != a) return Fail("screen " + std::to_string(shown) + " is shown, not " + c.words[1]), false;
      Next();
      return false;
    }
    // The checks; an await- check is tried each tick until it holds (at most 20 seconds),
    // for what the network brings at its own pace.
    const bool await = op.rfind("await-", 0) == 0;
    const std::string check = await ? "expect-" + op.substr(6) : op;
    if (check == "expect-item" || check == "expect-text" || check == "expect-mode") {
      std::string failure;
      // Scripts name English texts: in another language a text check is not made.
      const bool texts_checked = g_language == 0 || await;
      if (check == "expect-item") {
        if (n < 2 || !ToInt(c.words[1], &a) || a < 0 || a > 65535) return Fail(op + " ID VALUE"), false;
        const auto id = static_cast<std::uint16_t>(a);
        const gui::ScreenVariable* row = frontend::g_FrontEndMain ? frontend::g_FrontEndMain->Find(id) : nullptr;
        if (!row) return Fail("no item " + c.words[1]), false;
        if (row->type == gui::VarOwnedText || row->type == gui::VarTextRef) {
          const std::string text = gui::ScreenEngine::GetText(id);
          if (texts_checked && text != c.rest) failure = "item " + c.words[1] + " is \"" + text + "\"";
        } else if (!ToInt(c.rest, &b)) {
          return Fail(op + " ID VALUE"), false;
        } else if (gui::ScreenEngine::GetInt(id) != b) {
          failure = "item " + c.words[1] + " is " + std::to_string(gui::ScreenEngine::GetInt(id));
        }
      } else if (check == "expect-text") {
        if (n < 3 || !ToInt(c.words[1], &a) || a < 0 || a > 65535) return Fail(op + " ID TEXT"), false;
        const std::string text = gui::ScreenEngine::GetText(static_cast<std::uint16_t>(a));
        if (texts_checked && text != c.rest) failure = "item " + c.words[1] + " is \"" + text + "\"";
      } else {
        if (n != 2 || !ToInt(c.words[1], &a)) return Fail(op + " M"), false;
        if (shell.last_mode != a) failure = "the last mode asked for is " + std::to_string(shell.last_mode);
      }
      if (failure.empty()) {
        Next();
        return false;
      }
      if (!await || SyncTimedOut()) return Fail(failure), false;
      ++part_;
      return true;
    }
    if (op == "sync") {
      if (n != 2 || g_sync_dir.empty()) return Fail("sync NAME (with --sync-dir)"), false;
      const std::string mine = g_sync_dir + "/" + c.words[1] + "." + std::to_string(g_run_id);
      if (part_ == 0) std::ofstream(mine) << "here\n";
      if (SyncTimedOut()) return Fail("the other run did not reach sync " + c.words[1]), false;
      int here = 0;
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(g_sync_dir, ec))
        if (entry.path().filename().string().rfind(c.words[1] + ".", 0) == 0) ++here;
      ++part_;
      if (here >= 2) {
        Next();
        return false;
      }
      return true;
    }
    if (op == "type-sync") {
      if (n != 2 || g_sync_dir.empty()) return Fail("type-sync NAME (with --sync-dir)"), false;
      if (sync_text_.empty()) {
        if (SyncTimedOut()) return Fail("no file " + c.words[1] + " in the sync folder"), false;
        std::ifstream in(g_sync_dir + "/" + c.words[1]);
        std::getline(in, sync_text_);
        ++part_;
        if (sync_text_.empty()) return true;
        part_ = 0;
      }
      const char ch = sync_text_[static_cast<std::size_t>(part_ / 2)];
      const std::uint32_t vk = KeyOf(ch);
      if (vk == 0) return Fail(std::string("cannot type '") + ch + "'"), false;
      HandKeys(vk, part_ % 2 == 0, Shifted(ch));
      if (++part_ == static_cast<long>(2 * sync_text_.size())) {
        sync_text_.clear();
        Next();
      }
      return true;
    }
    if (op == "shot") {
      if (n != 2) return Fail("shot NAME"), false;
      std::string error;
      if (!shots_.empty()) {
        // A name with a folder (pause/Menu01) shoots into that folder of the shots'.
        const std::filesystem::path stem = std::filesystem::path(shots_) / c.words[1];
        std::error_code ec;
        std::filesystem::create_directories(stem.parent_path(), ec);
        if (!WriteShot(stem.string(), ppm_, &error)) return Fail(error), false;
      }
      Next();
      return false;
    }
    if (op == "match") {
      if (n != 3 || !ToInt(c.words[1], &a) || !ToInt(c.words[2], &b) || a < 0 || b < 0 || a > 30 || b > 30)
        return Fail("match AWAY HOME (goals, 0-30)"), false;
      if (shell.pending_mode != 1) {
        if (++part_ > 100) return Fail("no match was asked for"), false;
        return true;
      }
      if (frontend::g_FrontEndManager && frontend::g_FrontEndManager->busy)
        return Fail("a match cannot start inside a message box"), false;
      shell.pending_mode = -1;
      PlayMatch(static_cast<int>(a), static_cast<int>(b));
      if (!frontend::StartFrontEnd(shell, nullptr)) return Fail("the front end did not start again"), false;
      Next();
      return true;
    }
    return Fail("unknown command " + op), false;
  }

  // The physical button of pad n that its button map gives the controller button
  // `button` (6 accepts in the front end, 7 goes back; 8 and 9 page the lists back and on).
  std::uint32_t PhysicalBit(std::uint32_t n, std::uint32_t button) {
    const input::JoystickController* pad = controllers_.Joystick(n);
    const std::uint8_t* map = pad ? pad->GetButtonMap() : nullptr;
    const std::uint32_t raw = map ? map[button] : button;
    return raw >= input::kFirstPhysicalButton ? 1u << (raw - input::kFirstPhysicalButton) : 0;
  }

  void Next() {
    ++at_;
    part_ = 0;
  }

  // The match the front end asked for, in the league as the game plays one: set up,
  // its goals recorded, the after-game step, and the front end entered after a match.
  void PlayMatch(int away_goals, int home_goals) {
    frontend::StopFrontEnd();
    core::GameSetup& setup = *core::g_GameSetup;
    league::LeagueDatabase* root = league::g_LeagueDatabase;
    if (league::LeagueManager* manager = root->GetManager())
      manager->SetupGame(setup.away_team, setup.home_team, setup.period_length, setup.line_change != 0);
    root->ReleaseManager();
    league::League* l = root->GetLeague();
    auto* headers = l ? l->Get<league::GameHeaderTable>(league::slot::kGameHeader) : nullptr;
    const league::GameHeader* header = headers && headers->GetCount() > 0 ? headers->GetRecord(0) : nullptr;
    league::StatsRecorder* recorder = root->GetRecorder();
    for (int side = 0; side < 2 && recorder; ++side) {
      const int scorer =
          header ? header->Get(side == 0 ? league::GameHeader::awayFeatured : league::GameHeader::homeFeatured) : 0;
      for (int goal = 0; goal < (side == 0 ? away_goals : home_goals); ++goal) {
        core::EventPayload<core::GoalEvent> e;
        e.Set(core::GoalEvent::kPeriod, 1);
        e.Set(core::GoalEvent::kMinute, goal);
        e.Set(core::GoalEvent::kScorerHomeFlag, side);
        e.Set(core::GoalEvent::kScorerId, scorer);
        e.Set(core::GoalEvent::kScorerController, -1);
        e.Set(core::GoalEvent::kAssist1Id, -1);
        e.Set(core::GoalEvent::kAssist2Id, -1);
        recorder->OnGameEvent(league::EventView{core::GoalEvent::kType, e.data(), e.size()});
      }
    }
    setup.fe_entry_state = 6;
    root->Create(setup, nullptr);
    if (league::LeagueManager* manager = root->GetManager()) manager->AfterGame(0);
  }

  std::vector<Command> script_;
  std::string shots_;
  bool ppm_;
  input::testing::FakeJoystickService& pads_;
  input::ControllerManager& controllers_;
  simrun::MatchRunner* match_ = nullptr;  // --pause: the match under the menu
  bool match_state_ = false;
  bool playing_ = false;  // this tick plays a frame of the match
  int state_period_ = 1;
  std::int32_t state_minutes_ = 0, state_seconds_ = 0;
  std::uint8_t net_role_ = 0;
  std::size_t at_ = 0;
  long part_ = 0;
  bool failed_ = false;
  bool finder_written_ = false;
  std::chrono::steady_clock::time_point sync_start_;
  std::string sync_text_;
};

void PlayShell::PauseFiveMs() { player_.OnPause(); }

// --pause: a computer match of the default league (its first pairing, 5-minute periods,
// one seed) with the pause menu's texts registered; the script plays the menu over it.
int RunPauseScript(std::vector<Command> script, const std::string& shots, bool ppm,
                   input::testing::FakeJoystickService& pads, input::ControllerManager& controllers) {
  simrun::RunnerOptions options;
  options.period_minutes = 5;
  const auto [home, away] = simrun::MatchRotation(0);
  options.home = home;
  options.away = away;
  simrun::MatchRunner match(options);
  if (!match.error().empty()) {
    std::fprintf(stderr, "fe_play: the match could not be set up: %s\n", match.error().c_str());
    return 1;
  }
  league::LeagueDatabase* saved_root = league::g_LeagueDatabase;
  league::g_LeagueDatabase = &match.Root();
  present::OverlayLanguage language;
  int status = 1;
  if (!language.Load(g_language)) {
    std::fprintf(stderr, "fe_play: the pause menu's texts are missing\n");
  } else {
    Player player(std::move(script), shots, ppm, pads, controllers, &match);
    status = player.Run();
  }
  league::g_LeagueDatabase = saved_root;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string script_path, shots, league_dir, net_bind, host_name, sync_dir;
  bool ppm = false, pause = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--script" && has_value) {
      script_path = argv[++i];
    } else if (a == "--shots" && has_value) {
      shots = argv[++i];
    } else if (a == "--league" && has_value) {
      league_dir = argv[++i];
    } else if (a == "--sync-dir" && has_value) {
      sync_dir = argv[++i];
    } else if (a == "--host-name" && has_value) {
      host_name = argv[++i];
    } else if (a == "--net-bind" && has_value) {
      net_bind = argv[++i];
    } else if (a == "--ppm") {
      ppm = true;
    } else if (a == "--pause") {
      pause = true;
    } else if (a == "--language" && has_value) {
      g_language = std::atoi(argv[++i]);
      if (g_language < 0 || g_language > 3) return Usage("--language takes 0 to 3");
    } else if (a == "--check-layout") {
      gui::SetTextDrawObserver(CheckTextInBox);
    } else {
      return Usage("unknown option or missing value: " + a);
    }
  }
  if (script_path.empty()) return Usage("no script");
  std::vector<Command> script;
  std::string error;
  if (!ReadScript(script_path, &script, &error)) {
    std::fprintf(stderr, "fe_play: %s\n", error.c_str());
    return 1;
  }
  if (!shots.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(shots, ec);
    if (ec) {
      std::fprintf(stderr, "fe_play: cannot make %s\n", shots.c_str());
      return 1;
    }
  }
  platform::SetLogQuiet(true);
  core::DataFileLocator::RecordProgramStart();
  core::CreateCoreHeap();
  core::InitFileSystem();
  core::MsClock::SetSource(PlayClock);
  opal3d::tDisplayParams params;
  params.driver = "oddisftr";
  params.setup = OddiDisplaySetup{640, 480, 16, 1, 0, 0, 0, 0};
  opal3d::InitRenderDriver(params);
  if (!opal3d::IsRenderDriverReady()) {
    std::fprintf(stderr, "fe_play: the software render driver did not start\n");
    return 1;
  }
  opal3d::InitInventory();

  // The pads the script names are plugged before the controllers are counted.
  input::testing::FakeJoystickService pads;
  for (const Command& c : script) {
    long n = 0;
    if (c.words[0] != "pads") continue;
    for (std::size_t k = 1; k < c.words.size(); ++k)
      if (ToInt(c.words[k], &n) && n >= 0 && n < 8) pads.Plug(static_cast<std::uint32_t>(n), 4);
  }
  auto controllers = std::make_unique<input::ControllerManager>(pads);
  input::g_ControllerManager = controllers.get();
  // The pointer, for a script that moves it (the others show none): the controllers'
  // task drains the queue into the screen engine, into the message box's layer while
  // the box is up.
  input::MouseQueue mouse;
  bool uses_mouse = false;
  for (const Command& c : script) uses_mouse = uses_mouse || c.words[0] == "mouse" || c.words[0] == "wheel";
  if (uses_mouse) input::g_MouseQueue = &mouse;
  // In a match the pointer goes to every layer of the pause menu (layer -1), as the
  // game's glue sends it.
  mouse.SetPointerSink([pause](std::uint8_t button, std::uint8_t state, std::int16_t x, std::int16_t y,
                               std::int16_t press_x, std::int16_t press_y) {
    if (!gui::ScreenEngine::GetApp()) return;
    const bool box = frontend::g_FrontEndMain && frontend::g_FrontEndMain->message_box_showing();
    gui::ScreenEngine::PointerInput(button, state, x, y, press_x, press_y, pause ? -1 : box ? 1 : 0);
  });
  mouse.SetWheelSink([pause](std::int32_t notches, std::int16_t x, std::int16_t y) {
    if (!gui::ScreenEngine::GetApp()) return;
    const bool box = frontend::g_FrontEndMain && frontend::g_FrontEndMain->message_box_showing();
    gui::ScreenEngine::WheelInput(notches, x, y, pause ? -1 : box ? 1 : 0);
  });
  // The end of either run: the input seams let go, the controllers and the driver shut.
  const auto finish = [&controllers](int status) {
    input::g_MouseQueue = nullptr;
    input::g_ControllerManager = nullptr;
    controllers.reset();
    opal3d::g_Inventory.RemoveDynamicSections();
    opal3d::ShutdownRenderDriver();
    return status;
  };
  if (pause) {
    const int status = RunPauseScript(std::move(script), shots, ppm, pads, *controllers);
    return finish(g_layout_faults ? 1 : status);
  }

  core::GameSetup setup;
  setup.language = static_cast<std::uint8_t>(g_language);
  core::g_GameSetup = &setup;
  const std::string writable = shots.empty() ? std::filesystem::temp_directory_path().string() : shots;
  league::RootPathResolver paths(league_dir.empty() ? core::DataFileLocator::DataRoot() : league_dir, writable);
  // One seed for the league's draws (the featured players among them), as the clock
  // is one for the front end's.
  league::FixedSeed seeds(1);
  league::g_LeagueDatabase = new league::LeagueDatabase(paths, nullptr, seeds);
  league::g_LeagueDatabase->Create(setup, nullptr);
  if (league::LeagueManager* manager = league::g_LeagueDatabase->GetManager()) manager->Step(0);

  // The network game, with the roles the game plays.
  if (!net_bind.empty()) {
    platform::NetAddress bind;
    if (!platform::ResolveNetAddress(net_bind, 0, &bind)) return Usage("bad --net-bind address: " + net_bind);
    net::LinkOptions link;
    link.bind_host = bind.host;
    link.game_port = 0;
    link.finder_port = 0;
    net::SetDefaultLinkOptions(link);
    g_net_ticks = true;
  }
  g_sync_dir = sync_dir;
  if (!host_name.empty()) {
    g_host_name = host_name;
    net::SetHostNameSource(PlayHostName);
  }
  net::SetRoleFactory(&net::MakeNetRole);
  PlayNetContext net_context;
  auto net_game = std::make_unique<net::NetGame>(&net_context);
  net::SetNetGame(net_game.get());

  int status = 0;
  {
    Player player(std::move(script), shots, ppm, pads, *controllers);
    status = player.Run();
  }
  net_game->Stop();
  net::SetNetGame(nullptr);
  net_game.reset();
  league::g_LeagueDatabase->Destroy();
  delete league::g_LeagueDatabase;
  league::g_LeagueDatabase = nullptr;
  core::g_GameSetup = nullptr;
  if (g_layout_faults) std::printf("fe_play: %d texts out of their boxes\n", g_layout_faults);
  return finish(g_layout_faults ? 1 : status);
}
