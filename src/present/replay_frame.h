#pragma once
// ReplayFrame: one frame of the match as the replays and the network clients see it, and
// the record codec that packs it. A frame holds the present mask (bit n for slot n: 0-11
// players, 12 the official, 13 the puck, 15 and 16 the nets), up to 15 of the frame's
// game events, the slots' poses and the frame stamp.
//
// A record is little-endian: u32 size, u32 head (the present mask in bits 0-16, the count
// of pass-arrow headings in bits 24-26, the event count in bits 28-31), a bit stream of u32
// words, u32 size again. Each field of the stream keeps a run of bits of its source word
// (the field table below); the positions keep 3 (x) or 4 (y, z) low bits less than the
// simulation, so a record of twelve players, the official, the puck, fifteen events and
// seven pass-arrow headings is at most 380 bytes. The nets are not in the record: they
// keep the poses stored in the frame.
//
// A player's flag word travels whole: the kind word keeps bits 0-24 (who he is, the puck
// carrier, the controller's marker colour) and a player field bits 25-31 (the pass arrows
// shown over a person's puck carrier, the pass-target colour), so a network client draws
// the markers the server draws. The arrows' headings (10-bit, from the carrier towards his
// team-mates) follow the events; a record carries them only with the one player whose
// arrow bits count them.
//
// Everything is integer arithmetic, so a replay shows the same poses on every run and on
// every network client.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "game/snapshot.h"
#include "net/net_context.h"
#include "net/net_protocol.h"

namespace core {
class EvtMan;
class GameEvent;
}  // namespace core

namespace present {

// One recorded game event: the fields a replay posts again (each a 32-bit word).
struct ReplayEvent {
  std::uint32_t type = 0;
  std::uint32_t side = 0;       // the subject byte's bit 0
  std::uint32_t parameter = 0;  // the 16-bit parameter
  std::uint32_t value = 0;      // the 16-bit value field
  std::uint32_t source_x = 0;
  std::uint32_t source_y = 0;
  std::uint32_t players[3] = {255, 255, 255};  // first, second and third player bytes
  std::uint32_t pairs[2] = {255, 255};         // the pair bytes of team 0 and team 1

  static ReplayEvent From(const core::GameEvent& event);
  // Writes the recorded fields into a new event (its type already set).
  void CopyTo(core::GameEvent& event) const;
  bool operator==(const ReplayEvent&) const = default;
};

// One field of the bit stream: it keeps bits `top` down to top - width + 1 of its word;
// read back, the bits below are 0 and the value is sign-extended from `top` (width > 1).
struct ReplayField {
  std::uint8_t width;
  std::uint8_t top;
};

// The field table: the same table drives the writer, the reader and the largest size.
namespace replay_fields {
inline constexpr ReplayField kFrameNumber{24, 23};
inline constexpr ReplayField kGameTime{16, 27};
inline constexpr std::array<ReplayField, 2> kStamp{kFrameNumber, kGameTime};
// x, y, z, animation word, heading, kind word.
inline constexpr std::array<ReplayField, 6> kPose{{{11, 13}, {11, 14}, {9, 12}, {16, 31}, {8, 9}, {25, 24}}};
// The player's secondary pose word (lean), second animation word, blend weight and the
// flag word's bits 25-31 (pass arrows, pass-target colour).
inline constexpr std::array<ReplayField, 4> kPlayer{{{3, 17}, {16, 31}, {8, 16}, {7, 31}}};
// type, side bit, parameter, value, source x, source y, three player and two pair bytes.
inline constexpr std::array<ReplayField, 11> kEvent{
    {{8, 7}, {1, 0}, {16, 15}, {4, 8}, {8, 29}, {9, 30}, {8, 7}, {8, 7}, {8, 7}, {8, 7}, {8, 7}}};
// One pass-arrow heading (read back sign-extended from bit 9: its low ten bits are it).
inline constexpr ReplayField kArrowHeading{10, 9};

template <std::size_t N>
constexpr std::uint32_t Bits(const std::array<ReplayField, N>& fields) {
  std::uint32_t bits = 0;
  for (const ReplayField& f : fields) bits += f.width;
  return bits;
}
}  // namespace replay_fields

inline constexpr int kReplayPlayerSlots = 12;
inline constexpr int kReplayMaxEvents = 15;
inline constexpr std::uint32_t kReplayMaskOfficial = 0x1000;
inline constexpr std::uint32_t kReplayMaskPuck = 0x2000;
inline constexpr std::uint32_t kReplayMaskNets = 0x18000;
// The kind words' entity types (bits 0-4) of the official and the puck; a player's is 0, or
// 1 for a goalie in his net.
inline constexpr std::uint32_t kReplayKindOfficial = 2;
inline constexpr std::uint32_t kReplayKindPuck = 3;
// The bits a record's mask may carry: the twelve players, the official, the puck, the nets.
inline constexpr std::uint32_t kReplayMaskValid = 0x1BFFF;
// The listeners that hear the events a replay posts again.
inline constexpr std::uint32_t kReplayRepostMask = 0xBB4A9;
// A player's flag word: the puck carrier, the count of pass arrows over a person's carrier
// and the pass-target colour index (0: not a pass target; 1-13 a marker colour).
inline constexpr std::uint32_t kReplayCarrierBit = 0x20000;
inline constexpr int kReplayArrowShift = 25;
inline constexpr std::uint32_t kReplayArrowBits = 0x0E000000;
inline constexpr int kReplayPassTargetShift = 28;
inline constexpr std::uint32_t kReplayPassMarks = 0xFE000000;  // the arrows and the pass target
inline constexpr std::uint32_t kReplayLastMarkerColour = 13;
// The most pass-arrow headings a record carries, and where the head keeps their count.
inline constexpr std::uint32_t kReplayMaxArrows = 7;
inline constexpr int kReplayHeadArrowShift = 24;

// The bits of a stream with the given slots, events and pass-arrow headings.
constexpr std::uint32_t ReplayStreamBits(std::uint32_t players, bool official, bool puck, std::uint32_t events,
                                         std::uint32_t arrows = 0) {
  using namespace replay_fields;
  return Bits(kStamp) + players * (Bits(kPose) + Bits(kPlayer)) + (official ? Bits(kPose) : 0) +
         (puck ? Bits(kPose) : 0) + events * Bits(kEvent) + arrows * kArrowHeading.width;
}
// The record size: the header and size words, and the stream with its last word always
// written (all zero when the stream ends on a word boundary).
constexpr std::size_t ReplayRecordBytes(std::uint32_t stream_bits) { return 12 + 4 * (stream_bits / 32 + 1); }

inline constexpr std::size_t kMaxReplayRecordBytes =
    ReplayRecordBytes(ReplayStreamBits(kReplayPlayerSlots, true, true, kReplayMaxEvents, kReplayMaxArrows));
static_assert(kMaxReplayRecordBytes == 380);
static_assert(kMaxReplayRecordBytes == net::kReplayRecordMax, "the network carries whole replay records");
inline constexpr std::size_t kMinReplayRecordBytes = ReplayRecordBytes(ReplayStreamBits(0, false, false, 0));
static_assert(kMinReplayRecordBytes == 20);

// Why a record from outside was refused (kOk: it may be read).
enum class ReplayRecordError {
  kOk,
  kSize,         // size words differ, or differ from the bytes, or out of 20-380, or not a multiple of 4
  kShortStream,  // the stream lacks fields its mask, event and heading counts call for
  kMask,         // head bits outside the players, official, puck, nets and the counts
  kKind,         // a kind word names no entity the scene knows for its slot
  kEventType,    // an event type above 220
  kPlayerByte,   // a player or pair byte neither 255 nor below the roster count
  kPassMarks,    // pass arrows on a player who does not carry the puck, on more than one
                 // player, or not as many as the headings; a pass-target colour above 13
};
const char* ReplayRecordErrorName(ReplayRecordError error);

// Checks a record before anything of it is used: its size words, mask, event and heading
// counts and stream length, the kind words of its slots, its players' pass marks, its event
// types and player bytes (each 255 or below roster_count).
ReplayRecordError ValidateReplayRecord(std::span<const std::uint8_t> record, std::uint32_t roster_count);

// What a slot's animation controller is given when a recorded frame is shown: the clip
// and time of the playing animation, the clip and time blending in (clip 255: none), the
// blend weight (16.16), the figure type (the kind word's low 5 bits) and whether the
// figure is drawn mirrored (kind bit 16 clear).
struct ReplayActions {
  std::uint32_t clip0 = 255;
  std::uint32_t time0 = 0;  // 16.16 frames
  std::uint32_t clip1 = 255;
  std::uint32_t time1 = 0;
  std::uint32_t weight = 0;  // 16.16
  std::uint32_t figure_type = 0;
  bool mirror = false;
  bool operator==(const ReplayActions&) const = default;
};

// The scene a frame applies to: creates and releases the entities of slots, poses them,
// shows or hides the puck and animates the figures. The figure handle of a slot is its
// entity (0: none).
class ReplayScene {
 public:
  virtual ~ReplayScene() = default;
  virtual std::uint32_t CreateEntity(int slot, std::uint32_t kind_word) = 0;
  virtual void ReleaseEntity(int slot, std::uint32_t entity) = 0;
  // The kind word the entity was created with or last posed with.
  virtual std::uint32_t EntityState(std::uint32_t entity) const = 0;
  // A scene whose entities are numbered from 1 may give all their states at once (entity
  // n's at n - 1), as EntityState gives them, so a frame aligning its entities asks once;
  // entities past the end are asked for one by one.
  virtual std::span<const std::uint32_t> EntityStates() const { return {}; }
  // Poses a slot's entity with the slot's words as applied; the entity's state becomes
  // the pose's kind word.
  virtual void ApplyPose(int slot, std::uint32_t entity, const game::SnapshotEntry& pose) = 0;
  // The animation controller of a player slot (0-11) or the official (12).
  virtual void SetActions(int slot, std::uint32_t entity, const ReplayActions& actions) = 0;
  virtual void SetPuckShown(bool shown) = 0;
  // The pass-arrow headings (10-bit) of the frame shown, for the carrier whose flag word
  // counts them; none when no player shows arrows.
  virtual void SetPassArrows(std::span<const std::uint16_t> /*headings*/) {}
};

// The angle step between two 10-bit headings with weight t (16.16): a turn of 200 or
// more snaps from a to b at the half; a smaller one takes the shorter way round.
std::int32_t ReplayAngleStep(std::int32_t a, std::int32_t b, std::uint32_t t);

class ReplayFrame {
 public:
  ReplayFrame() = default;

  std::uint32_t mask() const { return mask_; }
  void set_mask(std::uint32_t mask) { mask_ = mask; }
  std::uint32_t event_count() const { return event_count_; }
  const ReplayEvent& event(std::uint32_t i) const { return events_[i]; }
  std::uint32_t frame_number() const { return frame_number_; }
  std::uint32_t game_time() const { return game_time_; }

  // The slot (0-13, 15, 16), or null for any other number.
  game::SnapshotEntry* GetSlot(int slot);
  const game::SnapshotEntry* GetSlot(int slot) const;
  // A player slot's blend weight (16.16); the other player words live in the entry:
  // presentation_word the second animation word, presentation_word2 the secondary pose.
  std::uint32_t blend_weight(int player) const { return blend_[player]; }
  void set_blend_weight(int player, std::uint32_t weight) { blend_[player] = weight; }
  // The pass-arrow headings the record carries (10-bit, at most kReplayMaxArrows): those
  // of the player whose flag word shows arrows, as many as his arrow bits count.
  std::span<const std::uint16_t> arrows() const { return {arrows_.data(), arrow_count_}; }
  // Sets the headings as given (the flag words are not changed; CopySlots matches them).
  void set_arrows(std::span<const std::uint16_t> headings);

  // Frame number := the scheduler's frame counter, game time := the period clock.
  void Stamp(std::uint32_t frame_number, std::int32_t game_time);
  // Appends an event of the frame; a sixteenth event of one frame is dropped.
  void AddEvent(const core::GameEvent& event);
  void AddEvent(const ReplayEvent& event);
  // Copies a slot table's present slots (mask and entries), keeping the events and stamp.
  // A slot's flag word holds only what the figure's tick writes, so the record's kind word
  // is made here, as the scene builds its entities' states: a player's figure code (bits
  // 0-16: goalie, line place, roster place, side, handedness; figure_codes[slot], or the
  // slot's claim word where that is 0) under his tick bits 17-31, the official 2 and the
  // puck 3 under their flag bits. The pass-arrow headings are the first of arrow_headings
  // (the simulation's table) that the player whose flag word shows arrows counts; his count
  // is cut to the headings there are, and arrow bits on any other player are cleared.
  void CopySlots(game::SnapshotSlots& slots, std::span<const std::uint32_t> blend_weights = {},
                 std::span<const std::uint32_t> figure_codes = {}, std::span<const std::uint16_t> arrow_headings = {});

  // Writes the record into out (at least kMaxReplayRecordBytes), clears the event count
  // and returns the size.
  std::size_t Write(std::span<std::uint8_t> out);
  // Reads a record written by Write (or checked by ValidateReplayRecord): the stamp, the
  // present slots and the events. With a scene, first brings its entities in line with the
  // record's mask, then takes the record's mask. Returns the record's size.
  std::size_t Read(std::span<const std::uint8_t> record, ReplayScene* scene = nullptr);
  // As Read with a scene, but the players and the official keep their actions: for a
  // reader that poses the frame with the Apply calls at once (they set every action anew).
  std::size_t ReadEntities(std::span<const std::uint8_t> record, ReplayScene& scene);
  // Takes from a record only what a replay passing over it needs: the stamp, the events
  // (to post them again) and the slots' kind words, with which the scene's entities follow
  // the record's mask as in ReadEntities, so every frame passed makes and releases the
  // same entities as reading it whole would. The poses are not read: the frame holds no
  // record (whole() is false) until it reads one whole. Returns the record's size.
  std::size_t PassOver(std::span<const std::uint8_t> record, ReplayScene& scene);
  // False after PassOver, until the next whole read.
  bool whole() const { return whole_; }
  // Whether this frame was read whole from the record (or took it from a frame that was):
  // the record's mask and stamp are the frame's.
  bool Holds(std::span<const std::uint8_t> record) const;
  // Takes the record the other frame read, as reading its bytes again would, but keeps
  // this frame's entities and nets; with a scene, its entities follow as in ReadEntities.
  void TakeRecord(const ReplayFrame& other, ReplayScene* scene = nullptr);

  // The stamp of a record without reading the rest; false for a record too short for one.
  static bool RecordStamp(std::span<const std::uint8_t> record, net::ReplayStamp& out);
  // True when the record is older than the frame shown: its game time is non-zero, below
  // the full period time and above the period clock shown.
  static bool IsStale(std::span<const std::uint8_t> record, std::int32_t shown_clock, std::int32_t period_time);
  net::ReplayStamp GetStamp() const { return {frame_number_, static_cast<std::int32_t>(game_time_)}; }

  // Poses the scene from this frame toward `next` (null: this frame as it is) with
  // weight t (16.16, 0 this frame, 65536 the next). Players and the official also get
  // their animation actions, and the players this frame's pass-arrow headings; the nets
  // are posed as stored.
  void ApplyPlayers(const ReplayFrame* next, std::uint32_t t, ReplayScene& scene) const;
  void ApplyOfficial(const ReplayFrame* next, std::uint32_t t, ReplayScene& scene) const;
  void ApplyPuck(const ReplayFrame* next, std::uint32_t t, ReplayScene& scene) const;
  void ApplyNets(ReplayScene& scene) const;
  // The frame number (16.16 and whole) and game time shown between this frame and next.
  struct ShownStamp {
    std::uint32_t frame_fixed = 0;
    std::uint32_t frame = 0;
    std::int32_t game_time = 0;
  };
  ShownStamp ApplyStamp(const ReplayFrame* next, std::uint32_t t) const;

  // Clears the mask and takes the other frame's kind and reserved words (a clip's frame
  // learns the live frame's bindings).
  void CopyBindings(const ReplayFrame& other);
  // Takes the other frame's mask and entities (a clip borrows the live scene's figures).
  void TakeEntities(const ReplayFrame& other);
  // Posts each recorded event again. Replays (live false) are heard only by the listeners
  // of kReplayRepostMask. Goals, penalties and event 120 get their payloads rebuilt from
  // the rosters.
  void RepostEvents(core::EvtMan& bus, bool live) const;

  // Brings a scene's entities in line with a new mask: absent slots lose their entity,
  // new ones get one from their kind word, and kept ones whose kind changed in the bits
  // that matter are made anew.
  void AlignEntities(std::uint32_t new_mask, ReplayScene& scene);

 private:
  // The pose and actions a present slot shows between this frame and next with weight t;
  // this frame's alone when there is no next frame or it lacks the slot.
  void ShownBetween(const ReplayFrame* next, int slot, std::uint32_t t, game::SnapshotEntry& pose,
                    ReplayActions& actions) const;
  // The animation actions of the present players and the official (a read with apply).
  void ApplyActions(ReplayScene& scene) const;
  // Decodes a record into the stamp, the present slots (not whole: their kind words alone)
  // and the events, leaving the mask (the new one goes to new_mask); the record's size, or
  // 0 for one too short.
  std::size_t Decode(std::span<const std::uint8_t> record, std::uint32_t& new_mask, bool whole);
  // Brings the scene's entities in line with the new mask (and with actions, the players'
  // and the official's actions), then takes the mask.
  void TakeMask(std::uint32_t new_mask, ReplayScene* scene, bool actions);

  std::uint32_t mask_ = 0;
  std::uint32_t event_count_ = 0;
  std::array<ReplayEvent, kReplayMaxEvents> events_{};
  std::array<game::SnapshotEntry, game::kSnapshotSlotCount> slots_{};
  std::array<std::uint32_t, kReplayPlayerSlots> blend_{};
  std::array<std::uint16_t, kReplayMaxArrows> arrows_{};
  std::uint32_t arrow_count_ = 0;
  std::uint32_t frame_number_ = 0;
  std::uint32_t game_time_ = 0;
  bool whole_ = true;  // the poses are the stamped record's (false after PassOver)
};

}  // namespace present
