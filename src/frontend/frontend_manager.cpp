#include "frontend/frontend_manager.h"

#include <cstring>
#include <span>
#include <thread>

#include "core/clock.h"
#include "core/format.h"
#include "core/game_setup.h"
#include "frontend/fe_items.h"
#include "frontend/fe_network.h"
#include "frontend/fe_sides.h"
#include "frontend/fe_selection.h"
#include "frontend/fe_shell.h"
#include "frontend/frontend_main.h"
#include "gui/language_text.h"
#include "gui/screen_app.h"
#include "gui/screen_engine.h"
#include "input/controller.h"
#include "input/controller_manager.h"
#include "platform/key_state.h"
#include "platform/log.h"

namespace frontend {

std::uint16_t g_FrontEndPhase = 0;
FrontEndManager* g_FrontEndManager = nullptr;

namespace {

// Screen number n's file: gaps in the numbering are part of the table.
constexpr const char* kScreenNames[74] = {
    "",         "Screen00", "Screen01", "Screen02", "Screen03", "Screen05", "Screen06", "Screen08", "Screen10",
    "Screen11", "Screen12", "Screen14", "Screen16", "Screen17", "Screen18", "Screen19", "Screen21", "Screen22",
    "Screen24", "Screen25", "Screen26", "Screen27", "Screen31", "Screen32", "Screen33", "Screen34", "Screen35",
    "Screen36", "Screen37", "Screen41", "Screen42", "Screen43", "Screen44", "Screen45", "Screen46", "Screen47",
    "Screen50", "Screen51", "Screen52", "Screen53", "Screen55", "Screen57", "Screen60", "Screen61", "Screen62",
    "Screen63", "Screen64", "Screen67", "Screen70", "Screen71", "Screen72", "Screen73", "Screen74", "Screen75",
    "Screen76", "Screen77", "Screen78", "Screen79", "Screen80", "Screen81", "Screen82", "Screen84", "Screen85",
    "Screen86", "Screen87", "Screen88", "Screen89", "Screen92", "Screen93", "Screen94", "Screen95", "Screen97",
    "Screen98", "Screen99"};

struct ScreenPaths {
  char bin[64];
  char o3d[64];
};

ScreenPaths PathsOf(std::uint16_t screen) {
  ScreenPaths p{};
  core::FormatString(p.bin, "art/Fe/%s.bin", ScreenBaseName(screen));
  core::FormatString(p.o3d, "art/Fe/%s.o3d", ScreenBaseName(screen));
  return p;
}

std::int32_t Item(std::uint16_t id) { return gui::ScreenEngine::GetInt(id); }

}  // namespace

const char* ScreenBaseName(std::uint16_t screen) { return screen < 74 ? kScreenNames[screen] : ""; }

FrontEndManager::FrontEndManager(FeShell& shell, render::Canvas2D* canvas) : shell_(shell) {
  main = CreateFrontEndMain(*this);
  root_app = gui::ScreenEngine::CreateApp(0, 0, 640, 480, main, canvas);
  if (root_app) root_app->SetDisplaySize(640, 480);
  // Every screen draws with the common art's fonts and pointer.
  LoadFrontEndCommonArt();
  core::MsClock::MarkStart();
  // Language codes by the set-up's language byte: 0, 1, 2 as they are, 3 -> 4.
  const std::uint8_t language = core::g_GameSetup ? core::g_GameSetup->language : 0;
  static constexpr std::uint32_t kCodes[4] = {0, 1, 2, 4};
  if (language < 4 && gui::g_LanguageText) gui::g_LanguageText->SetLanguage("Langh", kCodes[language]);
}

FrontEndManager::~FrontEndManager() {
  gui::ScreenEngine::DestroyApp();
  DestroyFrontEndMain();
  main = nullptr;
}

int FrontEndManager::ChooseEntryScreen() {
  if (core::GameSetup* setup = core::g_GameSetup) {
    const std::uint16_t flags = setup->game_kind;
    if (flags & 0x100) {
      LoadFrontEndCommonArt();
      setup->period_length = setup->saved_period_length;
      setup->mode_of_play = setup->saved_mode_of_play;
      next_screen = (flags & 0x10F) == 0x10F ? 2 : 1;
      setup->game_kind = core::kGameKindExhibition;
      setup->fe_entry_state = 6;
    } else {
      switch (setup->fe_entry_state) {
        case 3:
          next_screen = kStartUp;
          setup->game_kind = core::kGameKindExhibition;
          setup->fe_entry_state = 6;
          break;
        case 6:
          LoadFrontEndCommonArt();
          next_screen = 58;
          break;
        case 7:
          next_screen = kQuit;
          break;
        case 8:
          LoadFrontEndCommonArt();
          if (flags & 0x200)
            next_screen = 56;
          else if (flags & 0x4000)
            next_screen = 2;
          else if (flags & 0x400)
            next_screen = 42;
          else if (flags & 0x800)
            next_screen = 48;
          else if (flags & 0x1000)
            next_screen = 53;
          break;
        default:
          break;
      }
    }
  }
  depth = 0;
  PushScreen(next_screen);
  return 1;
}

void FrontEndManager::PushScreen(std::uint16_t screen) {
  if (depth >= kStackCapacity) {
    // The oldest entry goes: back then retraces the newest 99.
    if (!overflow_logged_) platform::LogF("Front end: the screen stack is full; the oldest entries are dropped");
    overflow_logged_ = true;
    std::memmove(stack.data(), stack.data() + 1, sizeof(std::uint16_t) * (kStackCapacity - 1));
    depth = kStackCapacity - 1;
  }
  stack[depth++] = screen;
}

void FrontEndManager::Tick() {
  if (movie_requested_) {
    movie_requested_ = false;
    KeepNewestKeys();
  }
  if (busy) return;
  // A box answered by a button leaves that button's press in the controllers until
  // they are polled again: the screen under the box must not take it too this tick.
  if (g_FrontEndPhase == 1 && !navigation_pending && main->RunPendingQuestion()) return;
  if (!leaving && g_FrontEndPhase == 0) {
    g_FrontEndPhase = 1;
    LoadScreen(next_screen);
    last_clock_stamp = core::MsClock::ElapsedSinceStart();
    return;
  }
  if (!navigation_pending && g_FrontEndPhase == 1) {
    RunInput();
    DrawScreen();
    const std::uint32_t forward = static_cast<std::uint32_t>(Item(kItemForward));
    const std::uint32_t back =
        static_cast<std::uint32_t>(Item(kItemBack2)) | static_cast<std::uint32_t>(Item(kItemBack));
    navigation_pending = static_cast<std::uint8_t>((forward | back) & 0xFF);
    if (navigation_pending) g_FrontEndPhase = 2;
    if (forward & 0xFF) {
      if (restart_stack) {
        shown_screen = kMainMenu;
        stack[0] = kMainMenu;
        depth = 1;
        restart_stack = 0;
      } else {
        PushScreen(next_screen);
        shown_screen = next_screen;
      }
      next_screen = static_cast<std::uint16_t>(Item(kItemNextScreen));
    }
    if (back & 0xFF) {
      // With a forward in the same tick the shown screen is already the one forward
      // left; next_screen then holds the forward target, not what is shown.
      if (!(forward & 0xFF)) shown_screen = next_screen;
      if (depth > 0) {
        --depth;
        next_screen = stack[depth];
      } else {
        next_screen = kMainMenu;
      }
    }
    return;
  }
  if (g_FrontEndPhase == 2) {
    UnloadScreen(shown_screen);
    // A device chosen on the display options takes over as that screen is left; the
    // new display needs the common art again.
    if (shown_screen == kDisplayOptions && shell_.DisplayChanged()) {
      shell_.ResetDisplay();
      gui::ScreenEngine::SetInt(kItemCommonArt, 1);
    }
    gui::ScreenEngine::SetInt(kItemForward, 0);
    gui::ScreenEngine::SetInt(kItemBack2, 0);
    gui::ScreenEngine::SetInt(kItemBack, 0);
    navigation_pending = 0;
    g_FrontEndPhase = 0;
    if (next_screen == kQuit) {
      depth = 0;
      leaving = 1;
      gui::ScreenEngine::ReleaseAllImages();
      shell_.RequestMode(0);
      return;
    }
    if (next_screen == kMatch) {
      depth = 0;
      leaving = 1;
      if (core::g_GameSetup) core::g_GameSetup->fe_entry_state = 6;
      gui::ScreenEngine::ReleaseAllImages();
      shell_.RequestMode(1);
      return;
    }
    // A number outside the screens is refused: back to the main menu.
    if (next_screen > kMatch) {
      platform::LogF("Front end: no screen %u; the main menu instead", next_screen);
      next_screen = kMainMenu;
    }
  }
  leaving = 0;
}

void FrontEndManager::KeepNewestKeys() {
  std::lock_guard lock(keys_mutex_);
  while (pending_keys_.size() > 1) pending_keys_.pop_front();
}

void FrontEndManager::PlayMovie(const char* name) {
  movie_requested_ = true;
  shell_.StartMovie(name);
}

void FrontEndManager::LoadScreen(std::uint16_t screen) {
  KeepNewestKeys();
  const ScreenPaths p = PathsOf(screen);
  main->PrepareScreen(screen);
  if (root_app && !root_app->LoadScreen(0, p.bin, p.o3d))
    platform::LogF("Front end: screen %u (%s) did not load", screen, p.bin);
  else
    platform::LogF("Front end: screen %u loaded", screen);
  main->OnScreenLoaded(screen);
  gui::ScreenEngine::FocusScreen(0);
  frames_since_load = 0;
}

void FrontEndManager::LoadOverlayScreen(std::uint16_t screen) {
  const ScreenPaths p = PathsOf(screen);
  if (root_app) root_app->LoadScreen(1, p.bin, p.o3d);
  gui::ScreenEngine::FocusScreen(1);
  frames_since_load = 0;
}

void FrontEndManager::UnloadScreen(std::uint16_t screen) {
  if (root_app) root_app->UnloadScreen(0);
  main->OnScreenUnloaded(screen);
  last_unloaded_screen = screen;
}

void FrontEndManager::UnloadOverlayScreen(std::uint16_t) {
  if (root_app) root_app->UnloadScreen(1);
}

void FrontEndManager::DrawScreen() {
  gui::ScreenEngine::DrawScreen(0);
  gui::ScreenEngine::Present();
  ++frames_since_load;
}

void FrontEndManager::DrawOverlayScreen() {
  gui::ScreenEngine::DrawScreen(1);
  gui::ScreenEngine::Present();
  ++frames_since_load;
}

void FrontEndManager::RunInput() {
  KeyStates keys;
  bool fresh = false;
  {
    std::lock_guard lock(keys_mutex_);
    fresh = !pending_keys_.empty();
    if (fresh) {
      keys = pending_keys_.front();
      pending_keys_.pop_front();
    }
  }
  const std::int32_t layer = busy ? 1 : 0;
  // The button set-up waiting for a key or button reads them itself.
  if (!busy && next_screen == kControlsScreen && ControlsCaptureInput()) {
    AdvanceClock(false);
    return;
  }
  // Where the keyboard players are controllers, their keys act as their buttons alone.
  if (fresh && !busy && PerPlayerScreen(next_screen) && input::g_ControllerManager)
    for (int player = 0; player < 2; ++player) {
      const std::uint8_t* map = input::g_ControllerManager->Keyboard().Player(player).KeyMap();
      for (std::uint32_t entry = 0; entry < input::kKeyMapSize; ++entry)
        if (map[entry] != input::kNoKey) keys[map[entry]] = 0;
    }
  if (fresh) gui::ScreenEngine::KeyboardInput(std::span<const std::uint8_t, 256>(keys), layer);
  AdvanceClock(busy != 0);
  PollControllers(busy != 0);
}

void FrontEndManager::AdvanceClock(bool) {
  const std::uint64_t now = core::MsClock::ElapsedSinceStart();
  const std::uint64_t delta = now - last_clock_stamp;
  if (delta != 0) last_clock_stamp = now;
  clock_ms += static_cast<std::uint32_t>(delta);
  gui::ScreenEngine::SetTime(clock_ms);
}

bool FrontEndManager::PerPlayerScreen(std::uint16_t screen) {
  return screen == 1 || screen == 6 || screen == 7 || screen == 65;
}

void FrontEndManager::PollControllers(bool busy) {
  // Every controller reports what its buttons did this tick to the screens: the
  // directions as buttons 1 to 4 (up, down, left, right; a direction whose crossing pair
  // moved too is not reported), the buttons after them as 5 upward (the first accepts,
  // the second goes back). Each event goes to any player (source 8), and on the screens
  // where players choose sides or set up buttons also to its own player number.
  constexpr std::uint32_t kAnyPlayer = 8, kNobody = 0xFFFFFFFFu;
  // While a message box is up its layer alone takes them.
  const std::int32_t layer = busy ? 1 : 0;
  const auto report = [layer](const input::Controller* pad, std::uint32_t player) {
    const auto send = [player, layer](std::uint32_t edge, std::uint32_t code) {
      if (player != kNobody) gui::ScreenEngine::ButtonEventOnLayer(player, edge, code, layer);
      gui::ScreenEngine::ButtonEventOnLayer(kAnyPlayer, edge, code, layer);
    };
    const auto pressed = [pad](std::uint32_t b) { return input::ButtonPressed(b, pad, 1) != 0; };
    const auto released = [pad](std::uint32_t b) { return input::ButtonReleased(b, pad, 1) != 0; };
    for (std::uint32_t b = 0; b < 4; ++b) {
      const std::uint32_t cross = b < 2 ? 2 : 0;
      if (pressed(b) && !pressed(cross) && !pressed(cross + 1))
        send(2, b + 1);
      else if (released(b) && !released(cross) && !released(cross + 1))
        send(3, b + 1);
    }
    for (std::uint32_t b = 6; b <= 17; ++b) {
      const std::uint32_t edge = pressed(b) ? 2 : released(b) ? 3 : 0;
      if (edge) send(edge, b - 1);
    }
  };
  const auto present = [](std::uint32_t number) -> const input::Controller* {
    const input::Controller* c = input::GetController(static_cast<std::int32_t>(number));
    return c && c->active ? c : nullptr;
  };
  if (!PerPlayerScreen(next_screen)) {
    for (std::uint32_t number = input::kFirstJoystickNumber; number < input::kFirstRemoteNumber; ++number)
      if (const input::Controller* pad = present(number)) report(pad, kNobody);
    return;
  }
  // The players in the order the controller slots take them: the present joysticks,
  // then keyboard players 1 and 2 (not on the button set-up, whose players are the
  // joysticks by their own slot).
  const bool buttons_screen = next_screen == 6;
  const std::uint32_t joysticks = input::g_ControllerManager ? input::g_ControllerManager->joystick_count() : 0;
  std::uint32_t visited = 0;
  for (std::uint32_t slot = 0; slot < joysticks && slot < 6; ++slot)
    if (const input::Controller* pad = present(input::kFirstJoystickNumber + slot))
      report(pad, buttons_screen ? slot : visited++);
  if (buttons_screen) return;
  for (std::uint32_t player = 0; player < 2; ++player)
    if (const input::Controller* keys = present(player)) report(keys, visited++);
}

void FrontEndManager::HandOverKeys(const std::uint8_t keys[256]) {
  std::lock_guard lock(keys_mutex_);
  if (std::memcmp(last_keys_.data(), keys, 256) == 0) return;
  std::memcpy(last_keys_.data(), keys, 256);
  if (pending_keys_.size() >= kPendingKeyStates) pending_keys_.pop_front();
  pending_keys_.push_back(last_keys_);
}

void FrontEndManager::PollKeyboard() {
  std::uint8_t keys[256];
  platform::g_KeyState.Snapshot(keys);
  HandOverKeys(keys);
}

bool StartFrontEnd(FeShell& shell, render::Canvas2D* canvas) {
  if (!g_FrontEndManager) g_FrontEndManager = new FrontEndManager(shell, canvas);
  CreateFeSelection();
  // The network game reads and writes the lobby's screen variables while we run.
  ConnectNetFrontEnd(true);
  return g_FrontEndManager->ChooseEntryScreen() > 0;
}

bool StopFrontEnd() {
  if (!g_FrontEndManager) return false;
  ConnectNetFrontEnd(false);
  // The shell stops the front end after the game thread that ran it has ended, so the
  // screen context passes to the thread that tears it down.
  if (gui::g_ScreenContext) gui::g_ScreenContext->owner = std::this_thread::get_id();
  delete g_FrontEndManager;
  g_FrontEndManager = nullptr;
  DestroyFeSelection();
  g_FrontEndPhase = 0;
  return true;
}

}  // namespace frontend
