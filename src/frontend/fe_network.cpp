#include "frontend/fe_network.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/format.h"
#include "core/game_setup.h"
#include "core/startup_options.h"
#include "frontend/fe_items.h"
#include "frontend/fe_keyboard.h"
#include "frontend/fe_league.h"
#include "frontend/fe_selection.h"
#include "frontend/frontend_main.h"
#include "frontend/frontend_manager.h"
#include "gui/language_text.h"
#include "gui/screen_engine.h"
#include "input/controller.h"
#include "input/controller_manager.h"
#include "input/remote_controller.h"
#include "net/net_game.h"
#include "net/net_lists.h"
#include "net/net_role.h"
#include "platform/log.h"

namespace frontend {

namespace {

using gui::ScreenEngine::GetInt;
using gui::ScreenEngine::GetText;
using gui::ScreenEngine::SetInt;
using gui::ScreenEngine::SetText;

// The connection screen.
constexpr std::uint16_t kProtocolChoice = 30202, kConnFlag = 30209, kConnWayText = 30203;
// The join screen.
constexpr std::uint16_t kSessionText = 30301, kSessionCount = 30302, kJoinProtocol = 30303,
                        kJoinProtocolText = 30304, kJoinAccepted = 30307, kSessionChosen = 30309,
                        kChosenText = 30305, kJoinRefresh = 30308, kAddressDone = 30340, kJoinGo = 30306,
                        kAddressFocus = 30316;
// The local players as the join and host screens show them: name, and whether playing.
constexpr std::uint16_t kSlotShown = 30350;
// The local players: check, controller number and name of slot k.
constexpr std::uint16_t kSlotCheck = 30310, kSlotDevice = 25029, kSlotName = 30341;
constexpr int kLocalSlots = 5, kListedPlayers = 6;
// The host screen.
constexpr std::uint16_t kHostPlayers = 30400, kSessionName = 30401, kHostProtocol = 30402,
                        kHostProtocolText = 30403, kHosted = 30406, kHostPlayersText = 30404, kHostGo = 30405,
                        kSessionNameFocus = 30407;
// The lobby.
constexpr std::uint16_t kChatInput = 30600, kServing = 30606, kPeriodLength = 30610, kChatLine = 30617,
                        kModeOfPlay = 25001, kHomeCity = 25516, kAwayCity = 25517, kHomeIndex = 25500,
                        kAwayIndex = 25501, kLobbyEnter = 30607, kChatFocus = 30602, kChatSend = 30604,
                        kStartItem = 30611, kLeaveItem = 30605, kRulesText = 31103;
// The lobby's roster lines and the network sides' rows.
constexpr std::uint16_t kRosterLine = 30630, kSideName = 30640, kSideText = 30646, kSideStep = 30652;
constexpr std::uint16_t kRemoteName = 31108, kRemoteActive = 31118, kRemotePosition = 31128, kRemoteIcon = 31138,
                        kOwnRemote = 31148, kSideChoice = 31154;
constexpr int kOwnRemotes = 6;
constexpr std::uint16_t kAddress = static_cast<std::uint16_t>(net::NetFrontEnd::kAddress);
// Texts: the two ways to look for sessions.
constexpr std::uint32_t kTextProtocol[2] = {9871864, 9916080};
// "<< Away", "-", "Home >>" (the sides screen's), "%d-minute periods", "playing", and
// the sides in the roster.
constexpr std::uint32_t kTextSideAway = 100042, kTextSideNone = 100043, kTextSideHome = 100044;
// What the on-screen keyboard types: the session name, the host's address, a player's
// name ("Player %d's name"), the chat line.
constexpr std::uint32_t kTextTypeSession = 106040, kTextTypeAddress = 106041, kTextTypePlayer = 106042,
                        kTextTypeChat = 106043;
// The lobby's rules line, and the modes of play (Simulation, Arcade, Custom).
constexpr std::uint32_t kTextModeAndPeriods = 103426, kTextModes = 100520;
// A refused join's box (its title, then the reason) and a departure's line.
constexpr std::uint32_t kTextJoinRefused = 103440, kTextWrongVersion = 103441, kTextWrongApplication = 103442,
                        kTextSessionFull = 103443, kTextNoAnswer = 103444, kTextPeerLeft = 103445;
constexpr std::uint32_t kTextPlaying = 103427, kTextAway = 100031, kTextHome = 100032,
                        kTextNoSide = 103431;
// Field lengths: a player name is a controller's (3), a session name what the finder
// carries (31), an address 63, a chat input what a chat line stores (59).
constexpr std::size_t kNameLength = 3, kSessionNameLength = net::SessionEntry::kMaxName, kAddressLength = 63,
                      kChatLength = net::ChatLine::kSize - 1;
// The chat input shows its cursor while shorter than this.
constexpr std::size_t kChatCursorLimit = 30;
// A display text: 50 characters of source, the cursor and the terminator.
constexpr std::size_t kShownSize = 52;
// Screen positions of the network players by side: away from 0, none 6, home from 7.
constexpr std::uint32_t kAwayFirst = 0, kNoSide = 6, kHomeFirst = 7;

// An edit field: the item written to show it, its focus, its source text and its display.
struct EditPair {
  std::uint16_t value, focus, source, shown;
};
constexpr EditPair kJoinPairs[] = {{30317, 30316, 30623, 30318}, {30320, 30319, 30341, 30321},
                                   {30323, 30322, 30342, 30324}, {30326, 30325, 30343, 30327},
                                   {30329, 30328, 30344, 30330}, {30332, 30331, 30345, 30333},
                                   {30335, 30334, 30346, 30336}};
constexpr EditPair kHostPairs[] = {{30408, 30407, 30401, 30409}, {30411, 30410, 30341, 30412},
                                   {30414, 30413, 30342, 30415}, {30417, 30416, 30343, 30418},
                                   {30420, 30419, 30344, 30421}, {30423, 30422, 30345, 30424},
                                   {30426, 30425, 30346, 30427}};
constexpr EditPair kChatPair = {30603, 30602, 30600, 30601};

FeBlinkCounters g_blink;
bool g_entered_join = false;
// Set while the lobby is open, so coming back from the sides screen keeps its chat.
bool g_in_lobby = false;
FeNetFrontEnd g_front_end;

const char* Text(std::uint32_t id) { return gui::g_LanguageText ? gui::g_LanguageText->GetText(id) : ""; }
net::NetGame* Game() { return net::GetNetGame(); }
bool Serving() { return Game() && Game()->role() == 1; }

// Text from another machine is shown, never obeyed: control bytes become blanks.
void Blank(char* text) {
  for (char* c = text; *c; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = ' ';
}

// A text item cut to `length` characters (an edit field's longest).
void CutText(std::uint16_t item, std::size_t length) {
  const char* text = GetText(item);
  if (std::strlen(text) <= length) return;
  const std::string cut(text, length);
  SetText(item, cut.c_str());
}

// The blinking display of an edit field (value 0 from its timer, anything else clears it).
void ShowEditField(const EditPair& pair, std::uint32_t value, std::uint32_t& counter, bool chat) {
  if (value != 0) {
    SetText(pair.shown, "");
    return;
  }
  ++counter;
  const char* source = GetText(pair.source);
  char shown[kShownSize];
  const bool cursor =
      counter % 2 == 0 && GetInt(pair.focus) != 0 && (!chat || std::strlen(source) < kChatCursorLimit);
  if (cursor)
    core::FormatString(shown, "%.50s_", source);
  else
    core::FormatString(shown, "%.50s", source);
  SetText(pair.shown, shown);
}

template <std::size_t N>
const EditPair* FindPair(const EditPair (&pairs)[N], std::uint16_t value_item) {
  for (const EditPair& pair : pairs)
    if (pair.value == value_item) return &pair;
  return nullptr;
}

void JoinBlink(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  if (const EditPair* pair = FindPair(kJoinPairs, row->id)) {
    CutText(pair->source, pair->source == kAddress ? kAddressLength : kNameLength);
    ShowEditField(*pair, value, g_blink.join, false);
  }
}

void HostBlink(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  if (const EditPair* pair = FindPair(kHostPairs, row->id)) {
    CutText(pair->source, pair->source == kSessionName ? kSessionNameLength : kNameLength);
    ShowEditField(*pair, value, g_blink.host, false);
  }
}

void ChatBlink(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  CutText(kChatInput, kChatLength);
  ShowEditField(kChatPair, value, g_blink.chat, true);
}

// A session's counts as shown and checked: at most ten players.
std::uint32_t Clamped(std::uint32_t count) { return std::min<std::uint32_t>(count, 10); }

// The n-th session found, or null past the list.
net::SessionEntry* SessionAt(std::int32_t n) {
  net::NetGame* game = Game();
  if (!game || n < 0) return nullptr;
  core::ListHeader& list = game->sessions();
  std::int32_t i = 0;
  for (core::ListLink* link = list.FirstLink(); core::ListHeader::IsNode(link); link = link->successor, ++i)
    if (i == n) return static_cast<net::SessionEntry*>(static_cast<core::ListItem*>(link));
  return nullptr;
}

// Row n of the session list: "name  (players/maximum)", or the empty text past it.
void ShowSessionRow(std::int32_t n, std::uint16_t item = kSessionText) {
  const net::SessionEntry* entry = SessionAt(n);
  if (!entry) {
    SetText(item, "");
    return;
  }
  char row[kShownSize];
  core::FormatString(row, "%s  (%d/%d)", entry->name.c_str(), static_cast<std::int32_t>(Clamped(entry->user3)),
                     static_cast<std::int32_t>(Clamped(entry->user4)));
  Blank(row);
  SetText(item, row);
}

// The session chosen, beside its row.
void ShowChosenSession() { ShowSessionRow(GetInt(kSessionChosen), kChosenText); }

// A click in the session list chooses its row.
void SessionPick(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (SessionAt(static_cast<std::int32_t>(value)) == nullptr) return;
  SetInt(kSessionChosen, value);
  ShowChosenSession();
}

void SessionRow(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  ShowSessionRow(static_cast<std::int32_t>(value));
}

// Looks for sessions the way the join screen shows and lists what was found.
void ListSessions() {
  net::NetGame* game = Game();
  const std::int32_t protocol = GetInt(kJoinProtocol);
  if (!game || protocol < 0 || protocol > 1) return;
  game->Command(13, net::NetCommandArg::Value(static_cast<std::uint32_t>(protocol)));
  const std::uint32_t count = game->SessionCount(nullptr);
  SetInt(kSessionCount, count);
  for (std::uint32_t n = 0; n <= count; ++n) ShowSessionRow(static_cast<std::int32_t>(n));
  ShowChosenSession();
}

void JoinProtocol(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  SetText(kAddress, "");
  if (value > 1) {
    SetText(kJoinProtocolText, "");
    return;
  }
  if (net::NetGame* game = Game()) game->Command(13, net::NetCommandArg::Value(value));
  char text[kShownSize];
  core::FormatString(text, "%s", Text(kTextProtocol[value]));
  SetText(kJoinProtocolText, text);
  // The address is typed only for a direct address.
  SetInt(kAddressFocus, value);
}

void SessionsRefresh(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) { ListSessions(); }

// The address typed: look there (the link connects again, to the new address).
void AddressDone(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  if (!g_entered_join || GetInt(kJoinProtocol) != 1) return;
  CutText(kAddress, kAddressLength);
  if (net::NetGame* game = Game()) game->last_provider = 255;
  ListSessions();
}

// The checked local players whose controller this machine has; each controller takes
// its slot's name. A slot naming no controller is left out (logged).
int NameCheckedPlayers() {
  int checked = 0;
  for (int k = 0; k < kLocalSlots; ++k) {
    if (GetInt(static_cast<std::uint16_t>(kSlotCheck + k)) == 0) continue;
    const std::int32_t number = GetInt(static_cast<std::uint16_t>(kSlotDevice + k));
    input::Controller* controller =
        number >= 0 && number < static_cast<std::int32_t>(input::kFirstRemoteNumber) ? input::GetController(number)
                                                                                      : nullptr;
    if (!controller || !controller->active) {
      platform::LogF("Network: local player %d has no controller (%d); left out", k + 1, number);
      continue;
    }
    const char* name = GetText(static_cast<std::uint16_t>(kSlotName + k));
    std::memset(controller->name, 0, sizeof controller->name);
    std::memcpy(controller->name, name, strnlen(name, kNameLength));
    Blank(controller->name);
    ++checked;
  }
  return checked;
}

std::int32_t Ask(std::uint32_t code) { return g_FrontEndMain ? g_FrontEndMain->ShowMessage(code) : kAnswerNo; }

void Navigate(std::uint16_t screen) {
  SetInt(kItemNextScreen, screen);
  SetInt(kItemForward, 1);
}

void DoJoin() {
  const int checked = NameCheckedPlayers();
  if (checked == 0) {
    Ask(1032);
    return;
  }
  core::SetStartupOption(0, core::kOptLocalPlayers, checked);
  const std::int32_t protocol = GetInt(kJoinProtocol);
  if (protocol < 0 || protocol > 1) return;
  core::SetStartupOption(0, core::kOptProtocol, protocol);
  net::SessionEntry* entry = SessionAt(GetInt(kSessionChosen));
  if (!entry) {
    Ask(1033);
    return;
  }
  if (Clamped(entry->user3) + static_cast<std::uint32_t>(checked) > Clamped(entry->user4)) {
    Ask(1036);
    return;
  }
  // The host's answer sends this machine on to the lobby.
  SetInt(kItemNextScreen, kNetLobbyScreen);
  SetInt(kJoinAccepted, 0);
  if (net::NetGame* game = Game()) game->Command(0, net::NetCommandArg::Session(entry));
}

void Join(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t) {
  row->value = 0;
  if (g_FrontEndMain) g_FrontEndMain->Defer(DoJoin);
}

void HostPlayers(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value > 9) return;
  core::SetStartupOption(0, core::kOptRemotePlayers, static_cast<std::int32_t>(value) + 1);
  char text[8];
  core::FormatString(text, "%d", static_cast<std::int32_t>(value) + 1);
  SetText(kHostPlayersText, text);
}

void HostProtocol(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  char text[kShownSize] = "";
  if (value <= 1) core::FormatString(text, "%s", Text(kTextProtocol[value]));
  SetText(kHostProtocolText, text);
}

void DoHost() {
  CutText(kSessionName, kSessionNameLength);
  if (GetText(kSessionName)[0] == 0) {
    Ask(1034);
    return;
  }
  const int checked = NameCheckedPlayers();
  if (checked == 0) {
    Ask(1032);
    return;
  }
  const std::int32_t protocol = GetInt(kHostProtocol);
  if (protocol < 0 || protocol > 1) return;
  core::SetStartupOption(0, core::kOptLocalPlayers, checked);
  if (core::GetStartupOption(0, core::kOptRemotePlayers) < checked)
    core::SetStartupOption(0, core::kOptRemotePlayers, checked);
  core::SetStartupOption(0, core::kOptProtocol, protocol);
  core::SetStartupOption(0, core::kOptNetType, 1);
  net::NetGame* game = Game();
  if (!game) return;
  if (game->role() != 0) game->Stop();
  if (game->Start() != 0) {
    platform::LogF("Network: the session could not be opened");
    game->Stop();
    return;
  }
  SetInt(kHosted, 1);
  Navigate(kNetLobbyScreen);
}

void Host(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  if (g_FrontEndMain) g_FrontEndMain->Defer(DoHost);
}

// The local players named after their controllers: the present joysticks from 3 up
// (to the first absent one), then keyboard players 1 and 2. Each listed player's
// controller number goes beside its name; the first is checked when none is.
void ListLocalPlayers() {
  int k = 0;
  const auto list = [&k](std::int32_t number) {
    const input::Controller* c = input::GetController(number);
    if (!c || !c->active || k >= kListedPlayers) return false;
    char name[kNameLength + 1] = {};
    std::memcpy(name, c->name, strnlen(c->name, kNameLength));
    Blank(name);
    // A controller nobody named yet is called after its kind: KB1, KB2, GP1 to GP6.
    if (name[0] == 0 || name[0] == ' ') {
      const bool keyboard = number < static_cast<std::int32_t>(input::kFirstJoystickNumber);
      core::FormatString(name, "%s%d", keyboard ? "KB" : "GP",
                         keyboard ? number + 1 : number - static_cast<std::int32_t>(input::kFirstJoystickNumber) + 1);
    }
    SetText(static_cast<std::uint16_t>(kSlotName + k), name);
    SetInt(static_cast<std::uint16_t>(kSlotDevice + k), static_cast<std::uint32_t>(number));
    ++k;
    return true;
  };
  for (auto number = static_cast<std::int32_t>(input::kFirstJoystickNumber);
       number < static_cast<std::int32_t>(input::kFirstRemoteNumber); ++number)
    if (!list(number)) break;
  list(0);
  list(1);
  for (int rest = k; rest < kListedPlayers; ++rest) {
    SetText(static_cast<std::uint16_t>(kSlotName + rest), "");
    SetInt(static_cast<std::uint16_t>(kSlotDevice + rest), core::kNoController);
    if (rest < kLocalSlots) SetInt(static_cast<std::uint16_t>(kSlotCheck + rest), 0);
  }
  bool any = false;
  for (int s = 0; s < kLocalSlots; ++s) any = any || GetInt(static_cast<std::uint16_t>(kSlotCheck + s)) != 0;
  if (!any && k > 0) SetInt(kSlotCheck, 1);
}

// Each local player as the screens show it: its name, and whether it plays.
void ShowSlots() {
  for (int k = 0; k < kLocalSlots; ++k) {
    char text[kShownSize] = "";
    const char* name = GetText(static_cast<std::uint16_t>(kSlotName + k));
    if (name[0] != 0) {
      if (GetInt(static_cast<std::uint16_t>(kSlotCheck + k)) != 0)
        core::FormatString(text, "%.3s   %s", name, Text(kTextPlaying));
      else
        core::FormatString(text, "%.3s", name);
    }
    SetText(static_cast<std::uint16_t>(kSlotShown + k), text);
  }
}

void ToggleSlot(int k) {
  if (k < 0 || k >= kLocalSlots || GetText(static_cast<std::uint16_t>(kSlotName + k))[0] == 0) return;
  const auto item = static_cast<std::uint16_t>(kSlotCheck + k);
  SetInt(item, GetInt(item) != 0 ? 0 : 1);
  ShowSlots();
}

void PlayerNames(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  ListLocalPlayers();
  ShowSlots();
}

// The controller record of network player i, which holds its side (null past them).
core::ControllerSlot* SlotOf(input::ControllerManager* manager, std::uint32_t i) {
  core::GameSetup* setup = manager ? manager->game_setup() : core::g_GameSetup;
  return setup && i < setup->controller_slots.size() ? &setup->controller_slots[i] : nullptr;
}

// The remote roster: this machine's players first (their network numbers), then every
// network player's presence, icon, name and place on screen by side.
void RefreshRoster() {
  input::ControllerManager* manager = input::g_ControllerManager;
  int own = 0;
  for (std::uint32_t i = 0; i < input::ControllerManager::kRemotes; ++i) {
    const input::RemoteController* remote = manager ? manager->Remote(i) : nullptr;
    if (remote && remote->IsBound() && remote->local && own < kOwnRemotes)
      SetInt(static_cast<std::uint16_t>(kOwnRemote + own++), i + input::kFirstRemoteNumber - 8);
  }
  for (int rest = own; rest < kOwnRemotes; ++rest) SetInt(static_cast<std::uint16_t>(kOwnRemote + rest), 0);
  std::uint32_t away = kAwayFirst, home = kHomeFirst;
  for (std::uint32_t i = 0; i < input::ControllerManager::kRemotes; ++i) {
    const input::RemoteController* remote = manager ? manager->Remote(i) : nullptr;
    const bool present = remote && remote->active;
    SetInt(static_cast<std::uint16_t>(kRemoteActive + i), present ? 1 : 0);
    std::uint32_t owner = 0, number = 0, device = 0;
    if (remote && remote->GetBinding(&owner, &number, &device)) {
      const std::uint32_t local = i + input::kFirstRemoteNumber;
      std::uint32_t icon = local + 11;
      if (remote->local) icon = local - 9 + (device > 2 ? 10 : 0);
      SetInt(static_cast<std::uint16_t>(kRemoteIcon + i), icon);
    }
    char name[kShownSize] = "";
    if (remote) {
      core::FormatString(name, "%.3s", remote->name);
      Blank(name);
    }
    SetText(static_cast<std::uint16_t>(kRemoteName + i), name);
    if (!present) continue;
    const core::ControllerSlot* slot = SlotOf(manager, i);
    const std::uint8_t side = slot ? slot->team_side : core::kSideNone;
    std::uint32_t position = kNoSide;
    if (side == core::kSideAway)
      position = away++;
    else if (side == core::kSideHome)
      position = home++;
    SetInt(static_cast<std::uint16_t>(kRemotePosition + i), position);
  }
}

// The lobby's line of each network player (name and side), and the sides screen's row
// of each of this machine's players.
void ShowRosterLines() {
  input::ControllerManager* manager = input::g_ControllerManager;
  int line = 0, own = 0;
  for (std::uint32_t i = 0; i < input::ControllerManager::kRemotes; ++i) {
    const input::RemoteController* remote = manager ? manager->Remote(i) : nullptr;
    if (!remote || !remote->IsBound()) continue;
    const core::ControllerSlot* slot = SlotOf(manager, i);
    const std::uint8_t side = slot ? slot->team_side : core::kSideNone;
    char name[8] = "";
    core::FormatString(name, "%.3s", remote->name);
    Blank(name);
    char text[kShownSize];
    const std::uint32_t side_text = side == core::kSideAway ? kTextAway : side == core::kSideHome ? kTextHome : kTextNoSide;
    core::FormatString(text, "%s   %s", name, Text(side_text));
    SetText(static_cast<std::uint16_t>(kRosterLine + line++), text);
    if (remote->local && own < kOwnRemotes) {
      SetText(static_cast<std::uint16_t>(kSideName + own), name);
      const std::uint32_t mark =
          side == core::kSideAway ? kTextSideAway : side == core::kSideHome ? kTextSideHome : kTextSideNone;
      SetText(static_cast<std::uint16_t>(kSideText + own), Text(mark));
      ++own;
    }
  }
  for (; line < static_cast<int>(input::ControllerManager::kRemotes); ++line)
    SetText(static_cast<std::uint16_t>(kRosterLine + line), "");
  for (; own < kOwnRemotes; ++own) {
    SetText(static_cast<std::uint16_t>(kSideName + own), "");
    SetText(static_cast<std::uint16_t>(kSideText + own), "");
  }
}

void ShowChatLines() {
  net::NetGame* game = Game();
  for (int i = 0; i < 3; ++i) {
    char line[net::ChatLine::kSize] = "";
    if (game) core::FormatString(line, "%s", game->chat_line(i).text);
    Blank(line);
    SetText(static_cast<std::uint16_t>(kChatLine + i), line);
  }
}

void LobbyRefresh(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  ShowChatLines();
  RefreshRoster();
  ShowRosterLines();
  SetInt(kServing, Serving() ? 1 : 0);
}

void ChatSend(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  CutText(kChatInput, kChatLength);
  const std::string text = GetText(kChatInput);
  if (text.empty()) return;
  if (net::NetGame* game = Game()) game->Command(30, net::NetCommandArg::Chat({-1, text}));
  for (int i = 0; i < 2; ++i) {
    const std::string next = GetText(static_cast<std::uint16_t>(kChatLine + i + 1));
    SetText(static_cast<std::uint16_t>(kChatLine + i), next.c_str());
  }
  char line[net::ChatLine::kSize];
  core::FormatString(line, "%s", text.c_str());
  Blank(line);
  SetText(kChatLine + 2, line);
  SetText(kChatInput, "");
}

void Leave(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  if (net::NetGame* game = Game()) {
    game->Command(34, net::NetCommandArg::Value(62));
    game->Stop();
  }
  Navigate(kNetConnectScreen);
}

// The lobby's clubs and rules line: the other screens (the sides screen among them)
// use the same items for texts of their own, so they are shown again on every entry.
void ShowLobbyTexts() {
  if (core::GameSetup* setup = core::g_GameSetup) {
    SetInt(kPeriodLength, setup->period_length);
    SetInt(kModeOfPlay, setup->mode_of_play);
    FeLeague& league = GetFeLeague();
    SetText(kHomeCity, FeUpper(league.TeamPlaceName(setup->home_team)).c_str());
    SetInt(kHomeIndex, static_cast<std::uint32_t>(FeIndexOfTeam(setup->home_team)));
    SetText(kAwayCity, FeUpper(league.TeamPlaceName(setup->away_team)).c_str());
    SetInt(kAwayIndex, static_cast<std::uint32_t>(FeIndexOfTeam(setup->away_team)));
    // The mode of play and the periods' length: "Simulation, 5-minute periods".
    const std::uint8_t mode = setup->mode_of_play;
    char rules[kShownSize];
    core::FormatString(rules, core::RuntimeFormat{Text(kTextModeAndPeriods)}, mode <= 2 ? Text(kTextModes + mode) : "",
                       static_cast<int>(setup->period_length));
    SetText(kRulesText, rules);
  }
}

void LobbyEnter(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  if (core::GameSetup* setup = core::g_GameSetup) {
    // A network match plays without injuries, replays, line changes or fights, and the
    // computer coaches both teams; the network game puts the user's settings back.
    setup->injuries = 0;
    setup->air = 0;
    setup->line_change = 0;
    setup->fighting = 0;
    setup->home_coaching = 1;
    setup->away_coaching = 1;
  }
  ShowLobbyTexts();
  RefreshRoster();
  ShowRosterLines();
  SetInt(kChatFocus, 1);
  if (net::NetGame* game = Game()) game->ClearChat();
  for (int i = 0; i < 3; ++i) SetText(static_cast<std::uint16_t>(kChatLine + i), "");
  SetInt(kServing, Serving() ? 1 : 0);
}

void Start(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  net::NetGame* game = Game();
  if (!game || game->role() != 1) return;
  SetInt(kItemNextScreen, FrontEndManager::kMatch);
  game->Command(8, net::NetCommandArg::None());
  SetInt(kItemForward, 1);
}

// 31154 + n: this machine's n-th network player to a side (0 away, 1 none, 2 home).
void Side(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  const int n = row->id - kSideChoice;
  input::ControllerManager* manager = input::g_ControllerManager;
  if (n < 0 || n >= kOwnRemotes || value > 2 || !manager) return;
  int seen = 0;
  for (std::uint32_t i = 0; i < input::ControllerManager::kRemotes; ++i) {
    const input::RemoteController* remote = manager->Remote(i);
    if (!remote || !remote->IsBound() || !remote->local || seen++ != n) continue;
    core::ControllerSlot* slot = SlotOf(manager, i);
    if (!slot) return;
    static constexpr std::uint8_t kSideOf[3] = {core::kSideAway, core::kSideNone, core::kSideHome};
    static constexpr std::uint32_t kPositionOf[3] = {kAwayFirst, kNoSide, kHomeFirst};
    std::uint8_t& side = slot->team_side;
    if (side == kSideOf[value]) return;
    side = kSideOf[value];
    SetInt(static_cast<std::uint16_t>(kRemotePosition + i), kPositionOf[value]);
    if (net::NetGame* game = Game())
      game->Command(3, net::NetCommandArg::Value(((i + input::kFirstRemoteNumber) << 16) | value));
    ShowRosterLines();
    return;
  }
}

// 30652 + p: player p's own left (2) or right (1) on the network sides screen.
void RenamePlayer(int k);

// A click on a local player's name: the keyboard on it.
void RenamePlayerItem(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value < static_cast<std::uint32_t>(kLocalSlots)) RenamePlayer(static_cast<int>(value));
}

void SideStep(gui::ScreenVariableTable*, gui::ScreenVariable* row, std::uint32_t value) {
  if (value == 1 || value == 2) StepNetSide(row->id - kSideStep, value == 1 ? 1 : -1);
}

// The connection screen: the way chosen, by name beside its row.
void ShowWay() {
  char text[kShownSize];
  core::FormatString(text, "%s", Text(kTextProtocol[GetInt(kProtocolChoice) == 1 ? 1 : 0]));
  SetText(kConnWayText, text);
}

void ConnReset(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  SetInt(kProtocolChoice, 0);
  SetInt(kConnFlag, 0);
  ShowWay();
}

void ConnProtocol(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t value) {
  if (value <= 1) SetInt(kProtocolChoice, value);
  ShowWay();
}

void ConnJoin(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  // The modem's entry of old: refused by the network game, then on to the join screen.
  if (net::NetGame* game = Game(); game && g_entered_join) game->Command(11, net::NetCommandArg::None());
  Navigate(kNetJoinScreen);
}

void ConnDirect(gui::ScreenVariableTable*, gui::ScreenVariable*, std::uint32_t) {
  if (g_entered_join) SetInt(kProtocolChoice, 1);
  ShowWay();
}

// Starts this machine's role afresh as NETTYPE says.
void RestartRole(std::int32_t nettype) {
  core::SetStartupOption(0, core::kOptNetType, nettype);
  net::NetGame* game = Game();
  if (!game) return;
  if (game->role() != 0) game->Stop();
  game->Start();
}

std::uint32_t ChosenProtocol() {
  const std::int32_t choice = GetInt(kProtocolChoice);
  return choice == 1 ? 1 : 0;
}

// The on-screen keyboard on local player k's name (a listed player only).
void RenamePlayer(int k) {
  if (k < 0 || k >= kLocalSlots || GetText(static_cast<std::uint16_t>(kSlotName + k))[0] == 0) return;
  char caption[64];
  core::FormatString(caption, core::RuntimeFormat{Text(kTextTypePlayer)}, k + 1);
  OpenKeyboard(static_cast<std::uint16_t>(kSlotName + k), kNameLength, caption);
}

}  // namespace

void FeNetFrontEnd::SetVariable(std::uint32_t id, std::int32_t value) {
  if (id <= 0xFFFF && FindFeItem(static_cast<std::uint16_t>(id)))
    SetInt(static_cast<std::uint16_t>(id), static_cast<std::uint32_t>(value));
}

std::string FeNetFrontEnd::TextVariable(std::uint32_t id) {
  return id <= 0xFFFF && FindFeItem(static_cast<std::uint16_t>(id)) ? GetText(static_cast<std::uint16_t>(id))
                                                                      : std::string();
}

std::int32_t FeNetFrontEnd::IntVariable(std::uint32_t id) {
  return id <= 0xFFFF && FindFeItem(static_cast<std::uint16_t>(id)) ? GetInt(static_cast<std::uint16_t>(id)) : 0;
}

NetNoticeText NetNoticeTexts(net::NetNotice notice, const std::string& names) {
  NetNoticeText out;
  std::uint32_t reason = 0;
  switch (notice) {
    case net::NetNotice::kJoinWrongVersion:
      reason = kTextWrongVersion;
      break;
    case net::NetNotice::kJoinWrongApplication:
      reason = kTextWrongApplication;
      break;
    case net::NetNotice::kJoinFull:
      reason = kTextSessionFull;
      break;
    case net::NetNotice::kJoinFailed:
      reason = kTextNoAnswer;
      break;
    case net::NetNotice::kPeerLeft: {
      char line[net::ChatLine::kSize];
      core::FormatString(line, core::RuntimeFormat{Text(kTextPeerLeft)}, names.c_str());
      Blank(line);
      out.line1 = line;
      return out;
    }
  }
  out.line1 = Text(kTextJoinRefused);
  out.line2 = Text(reason);
  return out;
}

namespace {

NetNoticeText g_pending_notice;

// The box of a refused join, outside the network task that learnt of it.
void ShowPendingNotice() {
  const NetNoticeText notice = std::move(g_pending_notice);
  if (g_FrontEndMain)
    g_FrontEndMain->MessageBox(notice.line1.c_str(), notice.line2.c_str(), Text(kTextOk), "", 0, 1);
}

}  // namespace

void FeNetFrontEnd::ShowNotice(net::NetNotice notice, const std::string& names) {
  NetNoticeText text = NetNoticeTexts(notice, names);
  if (notice == net::NetNotice::kPeerLeft) {
    if (net::NetGame* game = Game()) game->AddChatLine(text.line1, 0);
    ShowChatLines();
    return;
  }
  g_pending_notice = std::move(text);
  if (g_FrontEndMain) g_FrontEndMain->Defer(ShowPendingNotice);
}

void RegisterNetworkHandlers() {
  g_blink = {};
  g_entered_join = false;
  g_in_lobby = false;
  RegisterFeHandler(FeHandler::NetConnReset, ConnReset);
  RegisterFeHandler(FeHandler::NetConnJoin, ConnJoin);
  RegisterFeHandler(FeHandler::NetConnProtocol, ConnProtocol);
  RegisterFeHandler(FeHandler::NetConnDirect, ConnDirect);
  RegisterFeHandler(FeHandler::NetSessionRow, SessionRow);
  RegisterFeHandler(FeHandler::NetJoinProtocol, JoinProtocol);
  RegisterFeHandler(FeHandler::NetJoin, Join);
  RegisterFeHandler(FeHandler::NetSessionsRefresh, SessionsRefresh);
  RegisterFeHandler(FeHandler::NetJoinBlink, JoinBlink);
  RegisterFeHandler(FeHandler::NetAddressDone, AddressDone);
  RegisterFeHandler(FeHandler::NetHostPlayers, HostPlayers);
  RegisterFeHandler(FeHandler::NetHostProtocol, HostProtocol);
  RegisterFeHandler(FeHandler::NetHost, Host);
  RegisterFeHandler(FeHandler::NetHostBlink, HostBlink);
  RegisterFeHandler(FeHandler::NetPlayerNames, PlayerNames);
  RegisterFeHandler(FeHandler::NetChatBlink, ChatBlink);
  RegisterFeHandler(FeHandler::NetChatSend, ChatSend);
  RegisterFeHandler(FeHandler::NetLeave, Leave);
  RegisterFeHandler(FeHandler::NetLobbyEnter, LobbyEnter);
  RegisterFeHandler(FeHandler::NetStart, Start);
  RegisterFeHandler(FeHandler::NetLobbyRefresh, LobbyRefresh);
  RegisterFeHandler(FeHandler::NetSide, Side);
  RegisterFeHandler(FeHandler::NetSideStep, SideStep);
  RegisterFeHandler(FeHandler::NetSessionPick, SessionPick);
  RegisterFeHandler(FeHandler::NetRenamePlayer, RenamePlayerItem);
}

void ConnectNetFrontEnd(bool connect) {
  if (net::NetGame* game = Game()) game->SetFrontEnd(connect ? &g_front_end : nullptr);
}

const FeBlinkCounters& NetBlinkCounters() { return g_blink; }

// 61: the local network chosen again; a session joined or hosted before is over. Back
// from here goes to the main menu, however the screen was reached (Leave comes here).
void EnterNetConnect(FrontEndManager& manager) {
  manager.depth = 0;
  manager.PushScreen(FrontEndManager::kMainMenu);
  g_in_lobby = false;
  SetInt(30204, 1);
  if (net::NetGame* game = Game(); game && game->role() != 0) game->Stop();
}

// 62: the local players listed, this machine a client looking for sessions the way
// chosen on the connection screen.
void EnterNetJoin(FrontEndManager& manager) {
  // Back from the keyboard: the players as named, and a typed address looked at.
  if (ReturningFromKeyboard(manager) && g_entered_join) {
    ShowSlots();
    if (KeyboardItem() == kAddress) SetInt(kAddressDone, 1);
    return;
  }
  g_entered_join = true;
  g_in_lobby = false;
  ListLocalPlayers();
  ShowSlots();
  RestartRole(2);
  if (net::NetGame* game = Game()) game->Command(14, net::NetCommandArg::Value(kNetJoinScreen));
  SetInt(kJoinAccepted, 0);
  SetInt(kSessionChosen, 0);
  SetInt(kJoinProtocol, ChosenProtocol());
  SetInt(kSessionCount, Game() ? Game()->SessionCount(nullptr) : 0);
  ShowSessionRow(0);
}

// 63: the local players listed, this machine to serve (the role starts with Host), ten
// players from other machines, the session named after this machine.
void EnterNetHost(FrontEndManager& manager) {
  // Back from the keyboard: the set-up as it was, the players as named.
  if (ReturningFromKeyboard(manager)) {
    ShowSlots();
    return;
  }
  g_in_lobby = false;
  ListLocalPlayers();
  ShowSlots();
  SetInt(kSessionNameFocus, 1);
  if (net::NetGame* game = Game(); game && game->role() != 0) game->Stop();
  core::SetStartupOption(0, core::kOptNetType, 1);
  core::SetStartupOption(0, core::kOptRemotePlayers, 10);
  SetInt(kHostPlayers, 9);
  SetInt(kHostProtocol, ChosenProtocol());
  SetInt(kHosted, 0);
  if (GetText(kSessionName)[0] == 0) {
    std::string name = net::LocalHostName();
    if (name.size() > kSessionNameLength) name.resize(kSessionNameLength);
    SetText(kSessionName, name.c_str());
  }
}

// 64: set up once as the lobby opens; back from the sides screen it is shown again.
void EnterNetLobby(FrontEndManager&) {
  if (!g_in_lobby) {
    SetInt(kLobbyEnter, 1);
  } else {
    // Back from the sides screen: the clubs and the rules again, the chat as it was.
    ShowLobbyTexts();
  }
  g_in_lobby = true;
  SetInt(30613, 1);
}

// 65: each of this machine's players' choice shows the side it has.
void EnterNetSides(FrontEndManager&) {
  RefreshRoster();
  ShowRosterLines();
  input::ControllerManager* manager = input::g_ControllerManager;
  int own = 0;
  for (std::uint32_t i = 0; manager && i < input::ControllerManager::kRemotes && own < kOwnRemotes; ++i) {
    const input::RemoteController* remote = manager->Remote(i);
    if (!remote || !remote->IsBound() || !remote->local) continue;
    const core::ControllerSlot* slot = SlotOf(manager, i);
    const std::uint8_t side = slot ? slot->team_side : core::kSideNone;
    SetInt(static_cast<std::uint16_t>(kSideChoice + own++), side == core::kSideAway ? 0 : side == core::kSideHome ? 2 : 1);
  }
}

void NetRowGo(std::int32_t screen, std::int32_t row) {
  switch (screen) {
    case kNetConnectScreen:
      // The way, Join, Host.
      if (row == 0) SetInt(30210, GetInt(kProtocolChoice) == 1 ? 0 : 1);
      if (row == 1) SetInt(30205, 1);
      if (row == 2) Navigate(kNetHostScreen);
      return;
    case kNetJoinScreen:
      // The way, the address, Look again, the session, the five players, Join.
      if (row == 0) SetInt(kJoinProtocol, GetInt(kJoinProtocol) == 1 ? 0 : 1);
      if (row == 1 && GetInt(kJoinProtocol) == 1) OpenKeyboard(kAddress, kAddressLength, Text(kTextTypeAddress));
      if (row == 2) SetInt(kJoinRefresh, 1);
      if (row == 3) NetRowStep(screen, row, 1);
      if (row >= 4 && row < 4 + kLocalSlots) ToggleSlot(row - 4);
      if (row == 4 + kLocalSlots) SetInt(kJoinGo, 1);
      return;
    case kNetHostScreen:
      // The way, the name, the players from other machines, the five players, Host.
      if (row == 0 || row == 2) NetRowStep(screen, row, 1);
      if (row == 1) OpenKeyboard(kSessionName, kSessionNameLength, Text(kTextTypeSession));
      if (row >= 3 && row < 3 + kLocalSlots) ToggleSlot(row - 3);
      if (row == 3 + kLocalSlots) SetInt(kHostGo, 1);
      return;
    case kNetLobbyScreen:
      // Send (the keyboard first while there is nothing to send), Sides, Start, Leave.
      if (row == 0 && GetText(kChatInput)[0] == 0) OpenKeyboard(kChatInput, kChatLength, Text(kTextTypeChat));
      else if (row == 0) SetInt(kChatSend, 1);
      if (row == 1) Navigate(kNetSidesScreen);
      if (row == 2) SetInt(kStartItem, 1);
      if (row == 3) SetInt(kLeaveItem, 1);
      return;
    case kNetSidesScreen:
      // A player goes round away, none and home; Continue goes back to the lobby.
      if (row >= 0 && row < kOwnRemotes && GetInt(static_cast<std::uint16_t>(kOwnRemote + row)) != 0) {
        const auto item = static_cast<std::uint16_t>(kSideChoice + row);
        const std::int32_t value = GetInt(item);
        SetInt(item, static_cast<std::uint32_t>((value >= 0 && value <= 2 ? value + 1 : 0) % 3));
      }
      if (row == kOwnRemotes) SetInt(kItemBack, 1);
      return;
    default:
      return;
  }
}

void NetRowStep(std::int32_t screen, std::int32_t row, std::int32_t delta) {
  switch (screen) {
    case kNetConnectScreen:
      if (row == 0) NetRowGo(screen, row);
      return;
    case kNetJoinScreen:
      if (row == 0) NetRowGo(screen, row);
      if (row == 3) {
        const std::int32_t count = static_cast<std::int32_t>(GetInt(kSessionCount));
        if (count <= 0) return;
        SetInt(kSessionChosen, static_cast<std::uint32_t>(std::clamp(GetInt(kSessionChosen) + delta, 0, count - 1)));
        ShowChosenSession();
      }
      if (row >= 4 && row < 4 + kLocalSlots) RenamePlayer(row - 4);
      return;
    case kNetHostScreen:
      if (row == 0) SetInt(kHostProtocol, GetInt(kHostProtocol) == 1 ? 0 : 1);
      if (row >= 3 && row < 3 + kLocalSlots) RenamePlayer(row - 3);
      if (row == 2) SetInt(kHostPlayers, static_cast<std::uint32_t>(std::clamp(GetInt(kHostPlayers) + delta, 0, 9)));
      return;
    case kNetSidesScreen:
      StepNetSide(row, delta);
      return;
    default:
      return;
  }
}

void StepNetSide(int player, int delta) {
  if (player < 0 || player >= kOwnRemotes || GetInt(static_cast<std::uint16_t>(kOwnRemote + player)) == 0) return;
  const auto item = static_cast<std::uint16_t>(kSideChoice + player);
  std::int32_t value = GetInt(item) + delta;
  value = std::clamp(value, 0, 2);
  SetInt(item, static_cast<std::uint32_t>(value));
}

}  // namespace frontend
