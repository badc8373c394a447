#pragma once
// How the simulation reports what happens on the ice: game events stamped with the
// game time, the source actor's position and the controllers involved. Also the
// lookups through which the presentation finds teams, players and their figures,
// the game controller's own event listener, and the frame of a network client.
#include <cstddef>
#include <cstdint>

namespace core {
class GameEvent;
}

namespace game {

class Actor;
class GameController;
class Player;
struct TeamRosterEntry;
using core::GameEvent;

// Allocates an event of the type, stamps team, game time, the source's position
// (when a source is given) and value, and queues it. Posters fill further fields
// afterwards: delivery happens later in the frame.
GameEvent* PostGameEvent(std::int32_t type, std::uint16_t team, const Actor* source, std::uint16_t value);
// Time left in the period (16.16 seconds), or 0 outside a match.
std::int32_t GetGameTime();
// Bytes 66 and 67 of the event: the controller bytes of a and b (255 for none or a
// computer player). A null event is ignored.
void SetEventControllers(GameEvent* event, const Actor* a, const Actor* b);
// Bytes 66 and 67 of an event record are the upper two bytes of param6.
void SetControllerBytes(GameEvent& event, std::uint8_t a, std::uint8_t b);
// One byte of the 68-byte event record at a documented offset: 24-27 the slots,
// 28-31 param1, 34-35 param3, 60-63 param5, 64-65 the low half of param6 (each
// little-endian). False, nothing written, for any other offset.
bool SetEventRecordByte(GameEvent& event, std::size_t offset, std::uint8_t value);
std::uint8_t EventRecordByte(const GameEvent& event, std::size_t offset);
// Little-endian 16- and 32-bit values at a byte offset of the event's payload; reads
// past the type's payload give 0 and writes past it are ignored.
std::uint16_t PayloadU16(const GameEvent& event, std::size_t byte);
void SetPayloadU16(GameEvent& event, std::size_t byte, std::uint16_t value);
std::uint32_t PayloadU32(const GameEvent& event, std::size_t byte);
void SetPayloadU32(GameEvent& event, std::size_t byte, std::uint32_t value);
std::uint8_t ControllerByteA(const GameEvent& event);
std::uint8_t ControllerByteB(const GameEvent& event);
// 32-bit words of the event's payload; reads past the type's payload give 0 and
// writes past it are ignored.
std::uint32_t PayloadWord(const GameEvent& event, std::uint32_t index);
void SetPayloadWord(GameEvent& event, std::uint32_t index, std::uint32_t value);
// Copies a built payload into the event, cut to the type's payload size.
void SetEventPayload(GameEvent& event, const std::uint8_t* bytes, std::size_t size);
// Bit 0 of the event's flags carries a match side (0 home, 1 away). A null event is ignored.
void SetEventSide(GameEvent* event, std::int32_t side);

// Event 108 for a player's impact.
GameEvent* PostPlayerImpactEvent(const Player* player);

// Roster entry n (0..29) of the side-1 team when side is non-zero, else of side 0;
// null for any other n.
TeamRosterEntry* GetTeamRosterSlot(std::int32_t side, std::int32_t n);
// The on-ice player at a line position (or its partner position when nobody plays
// it): his figure handle (0 for none) and his roster index (-1 for none). Positions
// outside 0..15 find nobody.
std::uint32_t GetPlayerFigure(std::int32_t side, std::int32_t position);
std::int32_t GetPlayerEventNumber(std::int32_t side, std::int32_t position);
// The figure of roster entry n when he is on the ice, else 0; n outside 0..29 gives 0.
std::uint32_t GetOnIceFigure(std::int32_t side, std::int32_t n);
std::uint32_t GetOnIceSkaterFigure(std::int32_t side, std::int32_t n);

// The game controller's listener (priority 64, listener bit 1). Returns 0.
std::int32_t GameEventHandler(void* controller, GameEvent* event);
// The task "ClientGame": a network client's frame, which only shows what the server sends.
void ClientGamePass(GameController& controller);

// Set by event 42 and read by the fall code; cleared when a match is built.
extern std::uint16_t g_InjuryRelease;
// A wait given during running play for the next whistle (set -1 while it waits).
extern std::int32_t g_StoppageWaitOverride;
extern std::int32_t g_StoppageWaitOverrideSet;
// Clears the flag and the override: every match starts alike.
void ResetSimEventState();

}  // namespace game
