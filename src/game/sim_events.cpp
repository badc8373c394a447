/*
 * Builds game events, edits their fixed fields and payloads, and acts on the ones delivered to the
 * game controller. A poster calls PostGameEvent, which stamps and queues the record, then uses the
 * setters on the returned pointer to add the side, controllers or payload. The figure and roster
 * lookups go from a side number to a team, then to a player and his snapshot. GameEventHandler
 * turns incoming events into clock waits, faceoff and skate-out flags or phase changes, sharing
 * the three globals below with other code. ClientGamePass is the separate frame path of a network
 * client.
 */
#include "game/sim_events.h"

#include <cstring>

#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/play_state.h"
#include "game/game_controller.h"
#include "game/goal_net.h"
#include "game/match_services.h"
#include "game/player.h"
#include "game/puck.h"
#include "game/snapshot.h"
#include "game/team.h"

namespace game {

std::uint16_t g_InjuryRelease = 0;
std::int32_t g_StoppageWaitOverride = 0;
std::int32_t g_StoppageWaitOverrideSet = 0;

void ResetSimEventState() {
  g_InjuryRelease = 0;
  g_StoppageWaitOverride = 0;
  g_StoppageWaitOverrideSet = 0;
}

std::int32_t GetGameTime() { return g_PeriodClock != nullptr ? g_PeriodClock->GetValue() : 0; }

GameEvent* PostGameEvent(std::int32_t type, std::uint16_t team, const Actor* source, std::uint16_t value) {
  GameEvent* event = core::g_EvtMan->NewEvent(type);
  event->team = team;
  event->game_time = GetGameTime();
  // Without a source the position keeps whatever NewEvent left in it.
  if (source != nullptr) {
    event->position[0] = source->x;
    event->position[1] = source->y;
    event->position[2] = source->z;
  }
  event->value = value;
  core::g_EvtMan->Post(event);
  return event;
}

void SetControllerBytes(GameEvent& event, std::uint8_t a, std::uint8_t b) {
  // The low half must survive, because record offsets 64 and 65 live there. With param6 = 0x1234,
  // a = 3 and b = 255 the result is 0xFF031234.
  event.param6 = (event.param6 & 0xFFFFu) | (static_cast<std::uint32_t>(a) << 16) | (static_cast<std::uint32_t>(b) << 24);
}

namespace {

// The field of the event record holding the offset, and the byte's place in it.
struct RecordField {
  // At most one of the three pointers is set; all null means the offset is not one that can be
  // addressed. The shift counts bits and matters only for the two word pointers.
  std::uint32_t* word32 = nullptr;
  std::uint16_t* word16 = nullptr;
  std::uint8_t* byte = nullptr;
  int shift = 0;
};

// Offsets inside a word become bit shifts, so byte order does not depend on the machine. Offset
// 30, for example, gives param1 with shift 16, and offset 65 gives param6 with shift 8.
RecordField FieldAt(GameEvent& event, std::size_t offset) {
  RecordField f;
  if (offset >= 24 && offset <= 27) {
    f.byte = &event.slots[offset - 24];
  } else if (offset >= 28 && offset <= 31) {
    f.word32 = &event.param1, f.shift = static_cast<int>(8 * (offset - 28));
  } else if (offset == 34 || offset == 35) {
    f.word16 = &event.param3, f.shift = static_cast<int>(8 * (offset - 34));
  } else if (offset >= 60 && offset <= 63) {
    f.word32 = &event.param5, f.shift = static_cast<int>(8 * (offset - 60));
  } else if (offset == 64 || offset == 65) {
    f.word32 = &event.param6, f.shift = static_cast<int>(8 * (offset - 64));
  }
  return f;
}

// The whole width must fit: with an 8-byte payload, a 2-byte access at byte 6 passes and one at
// byte 7 is refused.
bool PayloadHolds(const GameEvent& event, std::size_t byte, std::size_t width) {
  return event.payload != nullptr && byte + width <= core::EventPayloadSize(event.type);
}

}  // namespace

// For word fields the target byte is cleared before the new one is merged in, leaving its
// neighbours alone. Writing 0xAB at offset 35 turns a param3 of 0x1234 into 0xAB34.
bool SetEventRecordByte(GameEvent& event, std::size_t offset, std::uint8_t value) {
  const RecordField f = FieldAt(event, offset);
  if (f.byte != nullptr) {
    *f.byte = value;
  } else if (f.word16 != nullptr) {
    *f.word16 = static_cast<std::uint16_t>((*f.word16 & ~(0xFFu << f.shift)) | (std::uint32_t{value} << f.shift));
  } else if (f.word32 != nullptr) {
    *f.word32 = (*f.word32 & ~(0xFFu << f.shift)) | (std::uint32_t{value} << f.shift);
  } else {
    return false;
  }
  return true;
}

std::uint8_t EventRecordByte(const GameEvent& event, std::size_t offset) {
  // FieldAt hands out writable pointers, hence the cast; this function only reads through them.
  const RecordField f = FieldAt(const_cast<GameEvent&>(event), offset);
  if (f.byte != nullptr) return *f.byte;
  if (f.word16 != nullptr) return static_cast<std::uint8_t>(*f.word16 >> f.shift);
  if (f.word32 != nullptr) return static_cast<std::uint8_t>(*f.word32 >> f.shift);
  // An offset without a field reads as 0, which a caller cannot tell from a stored zero.
  return 0;
}

std::uint16_t PayloadU16(const GameEvent& event, std::size_t byte) {
  if (!PayloadHolds(event, byte, 2)) return 0;
  const auto* p = static_cast<const std::uint8_t*>(event.payload) + byte;
  // Joining single bytes allows odd offsets and fixes the order: bytes 0x34, 0x12 give 0x1234.
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void SetPayloadU16(GameEvent& event, std::size_t byte, std::uint16_t value) {
  if (!PayloadHolds(event, byte, 2)) return;
  auto* p = static_cast<std::uint8_t*>(event.payload) + byte;
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint32_t PayloadU32(const GameEvent& event, std::size_t byte) {
  // Each half is checked separately, so a read starting at the payload's last two bytes returns
  // those as the low half and zero above.
  return std::uint32_t{PayloadU16(event, byte)} | (std::uint32_t{PayloadU16(event, byte + 2)} << 16);
}

void SetPayloadU32(GameEvent& event, std::size_t byte, std::uint32_t value) {
  // Checking all four bytes first keeps a value from being half written.
  if (!PayloadHolds(event, byte, 4)) return;
  SetPayloadU16(event, byte, static_cast<std::uint16_t>(value));
  SetPayloadU16(event, byte + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint8_t ControllerByteA(const GameEvent& event) { return static_cast<std::uint8_t>(event.param6 >> 16); }
std::uint8_t ControllerByteB(const GameEvent& event) { return static_cast<std::uint8_t>(event.param6 >> 24); }

// The index counts words, so index 2 needs a payload of at least 12 bytes. The copy uses the
// machine's own byte order, unlike PayloadU32, and needs no alignment.
std::uint32_t PayloadWord(const GameEvent& event, std::uint32_t index) {
  if (event.payload == nullptr || (index + 1) * 4 > core::EventPayloadSize(event.type)) return 0;
  std::uint32_t word;
  std::memcpy(&word, static_cast<const unsigned char*>(event.payload) + index * 4, sizeof word);
  return word;
}

void SetPayloadWord(GameEvent& event, std::uint32_t index, std::uint32_t value) {
  if (event.payload == nullptr || (index + 1) * 4 > core::EventPayloadSize(event.type)) return;
  std::memcpy(static_cast<unsigned char*>(event.payload) + index * 4, &value, sizeof value);
}

void SetEventPayload(GameEvent& event, const std::uint8_t* bytes, std::size_t size) {
  if (event.payload == nullptr) return;
  const std::size_t room = core::EventPayloadSize(event.type);
  // A shorter source leaves the rest of the payload as it was.
  std::memcpy(event.payload, bytes, size < room ? size : room);
}

void SetEventSide(GameEvent* event, std::int32_t side) {
  if (event == nullptr) return;
  // The other seven flag bits are kept, and any non-zero side counts as 1.
  event->flags = static_cast<std::uint8_t>((event->flags & ~1u) | (side != 0 ? 1u : 0u));
}

void SetEventControllers(GameEvent* event, const Actor* a, const Actor* b) {
  if (event == nullptr) return;
  SetControllerBytes(*event, a != nullptr ? a->EventControllerByte() : 255,
                     b != nullptr ? b->EventControllerByte() : 255);
}

// A null player still posts the event, with no position written and both controller bytes 255.
GameEvent* PostPlayerImpactEvent(const Player* player) {
  GameEvent* event = PostGameEvent(core::kEvtPlayerImpact, 0, player, 250);
  SetEventControllers(event, player, nullptr);
  return event;
}

namespace {

// Folding every non-zero side to 1 keeps the index within the two teams.
Team* SideTeam(std::int32_t side) { return g_Teams[side != 0 ? 1 : 0]; }

std::uint32_t FigureOf(const Player* p) {
  return p != nullptr && p->snapshot != nullptr ? p->snapshot->figure : 0;
}

// The partner of each line position, asked when nobody plays the position itself.
constexpr std::int32_t kPartnerPosition[16] = {9, 7, 8, 4, 3, 6, 5, 1, 2, 0, 3, 0, 0, 0, 0, 0};

// The range check must precede the table lookup. The fallback goes one step only: an empty
// position 1 asks position 7, and if that is empty too the result is null.
const Player* PlayerAtOrPartner(std::int32_t side, std::int32_t position) {
  const Team* team = SideTeam(side);
  if (team == nullptr || position < 0 || position >= 16) return nullptr;
  if (const Player* p = team->PlayerAtPosition(position)) return p;
  return team->PlayerAtPosition(kPartnerPosition[position]);
}

// T(v): v tenths of a second as 16.16.
std::int32_t Tenths(std::uint16_t v) { return static_cast<std::int32_t>(v) * 6553; }

// During step 1 the wait goes straight to the clock; during step 4 it is stored with its flag set
// for later use; in other steps it is dropped. A v of 30 becomes 196590, just under three seconds
// (196608).
void SetWaitAtTheRightMoment(GameController& gc, std::uint16_t v) {
  if (gc.stoppage_step == 1 && gc.stoppage_clock != nullptr) {
    gc.SetStoppageClock(Tenths(v));
  } else if (gc.stoppage_step == 4) {
    g_StoppageWaitOverride = Tenths(v);
    g_StoppageWaitOverrideSet = -1;
  }
}

}  // namespace

TeamRosterEntry* GetTeamRosterSlot(std::int32_t side, std::int32_t n) {
  const Team* team = SideTeam(side);
  return team != nullptr ? team->RosterEntry(n) : nullptr;
}

std::uint32_t GetPlayerFigure(std::int32_t side, std::int32_t position) {
  return FigureOf(PlayerAtOrPartner(side, position));
}

std::int32_t GetPlayerEventNumber(std::int32_t side, std::int32_t position) {
  const Player* p = PlayerAtOrPartner(side, position);
  // The missing value is -1 because 0 is a real roster index.
  return p != nullptr ? p->roster_index : -1;
}

std::uint32_t GetOnIceFigure(std::int32_t side, std::int32_t n) {
  const Team* team = SideTeam(side);
  return team != nullptr ? FigureOf(team->OnIcePlayer(n)) : 0;
}

std::uint32_t GetOnIceSkaterFigure(std::int32_t side, std::int32_t n) { return GetOnIceFigure(side, n); }

std::int32_t GameEventHandler(void* context, GameEvent* event) {
  auto* gc = static_cast<GameController*>(context);
  if (gc == nullptr || event == nullptr) return 0;
  // Several events below carry a number in the team field: a wait in tenths of a second, or the
  // skate-out delay.
  const auto v = static_cast<std::uint16_t>(event->team);
  switch (event->type) {
    case core::kEvtInjuryRelease:
      g_InjuryRelease = 1;
      break;
    case core::kEvtPenalizedPlayer: {
      // The flags byte names a roster index of one side; MarkPenalizedPlayer ignores
      // anything outside the roster.
      const std::int32_t f = event->flags;
      // Bit 0 plays no part in the choice or the index: 80 and 81 both mean index 5 of team 1.
      if ((f & 254) >= 72) g_Teams[1]->MarkPenalizedPlayer(128, (f >> 1) - 35);
      else g_Teams[0]->MarkPenalizedPlayer(0, (f >> 1) - 33);
      break;
    }
    case core::kEvtSetStoppageWait:
      // Applied at once whatever the stoppage step, unlike the two events that follow.
      if (gc->stoppage_clock != nullptr) gc->SetStoppageClock(Tenths(v));
      break;
    case core::kEvtSetWaitAtRightMoment:
      SetWaitAtTheRightMoment(*gc, v);
      break;
    case core::kEvtReleaseFaceoff:
      gc->faceoff_release = -1;
      SetWaitAtTheRightMoment(*gc, v);
      break;
    case core::kEvtEndWaitNow:
      // The 1 is a 16.16 amount, 1/65536 of a second, not a whole second.
      if (gc->stoppage_step == 1 && gc->stoppage_clock != nullptr) gc->SetStoppageClock(1);
      gc->faceoff_release = 0;
      break;
    case core::kEvtPlayersSkateOut:
      gc->skate_out_delay = v;
      // A client records the delay but does not start the skate-out itself.
      if (!core::IsNetClient()) gc->skate_out_pending = 1;
      break;
    case core::kEvtIntermission:
      Presentation().ClearSavedInfoBox();
      // A client only clears the info box; the clock, the pause and the intermission task are left
      // to the other side.
      if (core::IsNetClient()) break;
      if (gc->stoppage_clock != nullptr) gc->SetStoppageClock(10);
      // With no human on either team there is no intermission task, only the shortened clock.
      if (g_Teams[0]->HasHumanController() || g_Teams[1]->HasHumanController()) {
        gc->pause_controller = 19;
        gc->CreateIntermissionTask();
      }
      break;
    case core::kEvtLeaveMatch:
      if (core::g_GameSetup != nullptr) core::g_GameSetup->fe_entry_state = 6;
      gc->phase = GameController::kQuitting;
      break;
    default:
      break;
  }
  return 0;
}

// The period clock is split in every phase. Only the playing phase updates the picture; game over
// and quitting go straight to the start-button check, and any other phase returns before it.
void ClientGamePass(GameController& gc) {
  SplitPeriodClock();
  if (gc.phase == GameController::kPlaying) {
    // The period clock comes with the server's frames, but the running clock is this
    // machine's own: it times the captions and the score box's messages, which would
    // otherwise stay on screen until the next caption replaced them.
    if (g_MatchClock != nullptr) g_MatchClock->Advance();
    Presentation().ApplyPlayers();
    Presentation().ApplyOfficial();
    // The nets think before ApplyNets, so what it presents includes this pass's step.
    if (g_GoalNets != nullptr) {
      g_GoalNets->nets[0]->Think();
      g_GoalNets->nets[1]->Think();
    }
    Presentation().ApplyNets();
    if (g_Puck != nullptr) Presentation().ApplyPuck();
  } else if (gc.phase != GameController::kGameOver && gc.phase != GameController::kQuitting) {
    return;
  }
  // A player on this client pressed start during a stoppage: tell the server.
  if (FindStartButtonController(0) != 19 && g_PeriodClock != nullptr &&
      g_PeriodClock->GetState() != GameClock::kRunning) {
    NetCommand(26, 0);
  }
}

}  // namespace game
