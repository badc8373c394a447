/*
 * Connects the network game to the program's global objects. The objects are looked up at the
 * moment of each call and never kept, so the context can be made before a match exists and outlive
 * it. Where the match, the database or a team is absent, getters give a default and setters do
 * nothing, so callers need no check of their own. Incoming events and line commands are first
 * rebuilt as the program's own types and then handed to the event bus or the game.
 */
#include "app/net_context_binding.h"

#include <algorithm>
#include <cstring>

#include "core/byte_io.h"
#include "core/event_catalogue.h"
#include "present/overlay_manager.h"
#include "core/evt_man.h"
#include "core/task_man.h"
#include "frontend/pause/pause_menu.h"
#include "game/game_clock.h"
#include "game/game_controller.h"
#include "game/team.h"
#include "input/controller_manager.h"
#include "league/league.h"
#include "league/league_database.h"
#include "league/record_table.h"
#include "present/info_boxes.h"
#include "present/replay_manager.h"
#include "present/overlay_text_sources.h"
#include "platform/log.h"
#include "core/format.h"

namespace app {
namespace {

// The home team's statistics are record 1 of the game table, the away team's record 0.
league::TeamGameStats* GameStats(int which) {
  // Null until the database, its league and the statistics table exist; Goals then reads 0 and
  // SetGoalsLow7 does nothing. Any value of which other than 0 selects the away team.
  if (!league::g_LeagueDatabase) return nullptr;
  league::League* league = league::g_LeagueDatabase->GetLeague();
  auto* table = league ? league->Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats) : nullptr;
  return table ? table->GetSide(which == 0 ? 1 : 0) : nullptr;
}

// Takes match sides, used directly as the index into g_Teams. A side outside 0 and 1 gives null
// just like an absent team, so one null test in the callers covers both.
game::Team* TeamOf(int side) { return side == 0 || side == 1 ? game::g_Teams[side] : nullptr; }

}  // namespace

bool ProgramNetContext::ClosePauseMenuNow() { return frontend::PauseMenu::CloseNow() != 0; }

void ProgramNetContext::ShowNotice(net::NetNotice notice, const std::string& names) {
  // All three conditions must hold for the score box to be used. A departure outside a match, or
  // any other notice, goes on to the base class.
  if (notice == net::NetNotice::kPeerLeft && present::g_InfoBoxes != nullptr && HasMatch()) {
    constexpr std::uint32_t kTextLeft = 200172;  // the overlay language's "%s LEFT"
    const char* format = present::LookupOverlayString(kTextLeft);
    char text[64];
    // The format string comes from the language table at run time, so it cannot be checked at
    // compile time and is wrapped as a RuntimeFormat.
    core::FormatString(text, core::RuntimeFormat{format}, names.c_str());
    platform::LogF("Network: shown in the match: %s", text);
    present::g_InfoBoxes->ShowNotice(text);
    return;
  }
  net::NetContext::ShowNotice(notice, names);
}

input::ControllerManager* ProgramNetContext::Controllers() { return input::g_ControllerManager; }
core::GameSetup* ProgramNetContext::Setup() { return core::g_GameSetup; }

std::uint32_t ProgramNetContext::CurrentMode() { return core::TaskMan::current_mode(); }
std::uint32_t ProgramNetContext::RequestedMode() { return core::TaskMan::requested_mode(); }
void ProgramNetContext::SetMode(std::uint32_t mode) { core::TaskMan::SetMode(mode); }

// There are two ways in. A record of exactly the wire size is decoded into an event; any other
// size, including an empty one, makes a new event that takes only its type and team from the
// message. Both then get their flags and are posted.
void ProgramNetContext::PostEvent(const net::NetPostedEvent& posted) {
  core::EvtMan* bus = core::g_EvtMan;
  // The type is checked before anything else because it later selects the event's settings and its
  // payload size.
  if (!bus || posted.type > core::kEventTypeMax) return;
  core::GameEvent* event = nullptr;
  if (posted.record.size() == core::kGameEventWireSize) {
    core::ByteReader in(posted.record);
    event = core::ReadGameEvent(in, *bus);
    if (!event) return;
    // The mask and priority come from the type, never from the wire.
    bus->SetEventType(event, posted.type);
    // The copy takes the smaller of what the type holds and what arrived. For a type with a
    // 16-byte payload, 24 received bytes copy 16 and 8 received bytes copy 8, leaving the
    // remaining bytes as they were.
    const std::size_t size = std::min<std::size_t>(core::EventPayloadSize(posted.type), posted.payload.size());
    if (size > 0 && event->payload) std::memcpy(event->payload, posted.payload.data(), size);
  } else {
    event = bus->NewEvent(posted.type);
    event->team = posted.team;
  }
  // Only the lowest flag bit is taken from the sender, on both paths: 7 arrives as 1 and 6 as 0.
  event->flags = posted.flags & 1;
  bus->Post(event);
}

std::uint32_t ProgramNetContext::Goals(int which) {
  league::TeamGameStats* stats = GameStats(which);
  return stats ? static_cast<std::uint32_t>(stats->Get(league::TeamGameStats::goals)) : 0;
}

// Replaces the low seven bits of the score and keeps the higher ones. With 130 goals stored and a
// value of 3, 130 keeps its 128 and the result is 131. Bit 7 of the value is masked off, so it
// cannot disturb the stored higher bits.
void ProgramNetContext::SetGoalsLow7(int which, std::uint8_t value) {
  league::TeamGameStats* stats = GameStats(which);
  if (!stats) return;
  const std::int32_t old = stats->Get(league::TeamGameStats::goals);
  stats->Set(league::TeamGameStats::goals, (old & ~0x7F) | (value & 0x7F));
}

std::size_t ProgramNetContext::PackGameTables(std::span<std::uint8_t> out) {
  if (!league::g_LeagueDatabase) return 0;
  // The span is only viewed as bytes, so the tables are packed straight into the caller's buffer.
  // A result of 0 also covers the case of no database.
  return league::g_LeagueDatabase->PackGameTables(std::as_writable_bytes(out));
}

std::size_t ProgramNetContext::UnpackGameTables(std::span<const std::uint8_t> blob) {
  if (!league::g_LeagueDatabase) return 0;
  return league::g_LeagueDatabase->UnpackGameTables(std::as_bytes(blob));
}

bool ProgramNetContext::HasMatch() { return game::g_GameController != nullptr; }
std::uint8_t ProgramNetContext::Phase() { return HasMatch() ? game::g_GameController->phase : 0; }
void ProgramNetContext::SetPhase(std::uint8_t phase) {
  if (HasMatch()) game::g_GameController->phase = phase;
}
std::uint8_t ProgramNetContext::PauseController() {
  // Without a match this gives 255, unlike the 0 that Phase and Manpower give.
  return HasMatch() ? game::g_GameController->pause_controller : 255;
}
void ProgramNetContext::SetPauseController(std::uint8_t controller) {
  if (HasMatch()) game::g_GameController->pause_controller = controller;
}
std::int8_t ProgramNetContext::Manpower() { return HasMatch() ? game::g_GameController->manpower : 0; }
void ProgramNetContext::SetManpower(std::int8_t manpower) {
  if (HasMatch()) game::g_GameController->manpower = manpower;
}
// The period number and the power-play time are plain globals, so unlike the controller's fields
// they can be read and set without a match.
std::int16_t ProgramNetContext::PeriodNumber() { return game::g_PeriodNumber; }
void ProgramNetContext::SetPeriodNumber(std::int16_t period) { game::g_PeriodNumber = period; }
std::int32_t ProgramNetContext::PowerPlayTimeLeft() { return game::g_PowerPlayTimeLeft; }
void ProgramNetContext::SetPowerPlayTimeLeft(std::int32_t left) { game::g_PowerPlayTimeLeft = left; }
std::int32_t ProgramNetContext::PeriodClock() { return game::g_PeriodClock ? game::g_PeriodClock->GetValue() : 0; }
void ProgramNetContext::SetPeriodClock(std::int32_t value) {
  if (game::g_PeriodClock) game::g_PeriodClock->SetValue(value);
}
std::int32_t ProgramNetContext::PeriodTime() {
  // The length is in seconds with 16 fraction bits: a 5-minute period is 300 * 65536 = 19660800. A
  // 20-minute one is 78643200, well within 32 bits.
  return HasMatch() ? game::g_GameController->period_minutes * 60 * 65536 : 0;
}
bool ProgramNetContext::GameEndsAtPeriodEnd() { return HasMatch() && game::g_GameController->GameEndsAtPeriodEnd(); }

std::int32_t ProgramNetContext::OnIceCount(int side) {
  game::Team* team = TeamOf(side);
  return team ? team->on_ice_count : 0;
}

bool ProgramNetContext::AttachController(int side, std::uint32_t controller, std::uint32_t slot, std::uint8_t tag) {
  game::Team* team = TeamOf(side);
  // False means either that there is no such team or that the team refused the controller; the
  // caller cannot tell which.
  return team && team->AttachController(controller, slot, tag);
}

void ProgramNetContext::PruneControllers(int side) {
  if (game::Team* team = TeamOf(side)) team->PruneControllers();
}

// Copies the network's command field by field into the game's message type, which keeps the two
// layouts independent. A field added to one must be added here too, or it is lost on the way.
bool ProgramNetContext::ApplyLineCommand(std::uint32_t peer, const net::NetLineCommand& command) {
  game::LineChangeMessage message;
  message.side = command.side;
  message.has_fatigue = command.has_fatigue;
  message.fatigue = command.fatigue;
  message.menu_first = command.menu_first;
  message.menu_column = command.menu_column;
  message.chosen_unit = command.chosen_unit;
  message.chosen_pair = command.chosen_pair;
  return game::ApplyLineCommand(static_cast<std::int32_t>(peer), message);
}

void ProgramNetContext::LineChangeFatigueBlock(int side, std::array<std::uint16_t, 12>& out) {
  // Clearing first means a missing team yields twelve zeros instead of whatever the caller's array
  // held.
  out.fill(0);
  if (game::Team* team = TeamOf(side)) team->LineChangeFatigueBlock(out);
}

// The replay manager is returned by reference, so this pointer is never null, with or without a
// match.
net::ReplayPort* ProgramNetContext::Replay() { return &present::GetReplayManager(); }

void ProgramNetContext::ClearOverlays() {
  // The false argument lets the saved info box go along with the captions.
  if (present::g_OverlayManager != nullptr) present::g_OverlayManager->ClearAll(false);
}

}  // namespace app
