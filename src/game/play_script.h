#pragma once
// The AI play-script machine: the byte-code that computer skaters run to choose their
// next behaviour. One opcode table and one sub-command table describe every
// instruction's operands and mnemonic; the decoder built on them is the single reader
// of the byte-code for the machine, the verifier, the assembler and the disassembler.
//
// The image is outside input (a data file mods can change), so every read goes through
// a bounded cursor: a read past the image, a target outside it, an operand out of
// range or a run over the step budget ends the run as the end opcode does, and the
// machine only ever writes the player's script fields and chooses among the fifteen
// behaviours.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/rink.h"

namespace game {

class GameController;
class Player;
class Team;

// The behaviours a script chooses among (the result byte).
enum PlayScriptBehaviour : std::uint8_t {
  kBehaviourSkate = 0,
  kBehaviourShoot = 1,
  kBehaviourAttackPass = 2,
  kBehaviourPursue = 3,
  kBehaviourWindup = 4,
  kBehaviourForwardPass = 5,
  kBehaviourHold = 6,
  kBehaviourDefend = 7,
  kBehaviourNone8 = 8,
  kBehaviourNone9 = 9,
  kBehaviourDumpIn = 10,
  kBehaviourQuickShot = 11,
  kBehaviourCover = 12,
  kBehaviourNone13 = 13,
  kBehaviourScriptedPass = 14,
};
constexpr int kPlayScriptBehaviours = 15;
constexpr int kPlayScriptZones = 24;
constexpr int kPlayScriptRoles = 12;
// Opcodes one run may execute; the next one ends the run.
constexpr int kPlayScriptStepBudget = 1024;
// The base weight of a code queued without a weight of its own.
constexpr std::uint8_t kPlayScriptDefaultWeight = 75;
// The role answer of Team::RoleOfFlaggedPlayer when nobody is flagged.
constexpr std::uint8_t kNoFlaggedRole = 12;

// ---------------------------------------------------------------------------
// The instruction set.

enum class PlayScriptLayout : std::uint8_t {
  kNone,          // no operands
  kTarget,        // u16 target
  kCondition,     // sub-command byte, [operand byte], skip byte
  kCodeList,      // code bytes, bit 7 marks the last
  kZoneList,      // zone bytes, bit 7 marks the last
  kTable,         // table_size x u16 targets
  kSignedPair,    // two signed bytes
  kByte,          // one ignored byte
  kWeightedList,  // (code, weight) pairs, bit 7 of the code marks the last
  kPassRoles,     // a role byte with bit 7 set, or two role bytes
};

struct PlayScriptOpcodeInfo {
  // Null for the spare end codes (5, 6, 8, 9, 10, 16, 23 to 30), written as bytes.
  const char* mnemonic;
  PlayScriptLayout layout;
  std::uint8_t table_size;  // entries of a kTable opcode
  bool falls_through;       // the next instruction can follow
  bool known;               // 0 to 31; any other byte ends the run and strict verification refuses it
};
// Every byte value has an entry.
const PlayScriptOpcodeInfo& PlayScriptOpcode(std::uint8_t opcode);

enum class PlayScriptOperand : std::uint8_t { kNone, kZone, kRole, kValue };

struct PlayScriptSubCommandInfo {
  std::uint8_t sub;
  const char* mnemonic;
  PlayScriptOperand operand;
};
// Null for a sub-command the machine does not know (it then tests nothing).
const PlayScriptSubCommandInfo* FindPlayScriptSubCommand(std::uint8_t sub);
std::span<const PlayScriptSubCommandInfo> PlayScriptSubCommands();

// Symbolic names of behaviours (0..14), roles (0..9) and zones (0..23), and back
// (-1 for a name nobody has). Zone names read for a team attacking +y: the band
// (own_end, own_low, own_high, own_neutral, att_neutral, att_high, att_low, att_end)
// and the lane (_l at -x, _m, _r at +x).
const char* PlayScriptBehaviourName(int code);
const char* PlayScriptRoleName(int role);
const char* PlayScriptZoneName(int zone);
int FindPlayScriptBehaviour(std::string_view name);
int FindPlayScriptRole(std::string_view name);
int FindPlayScriptZone(std::string_view name);

// Opcodes the machine acts on.
enum PlayScriptOpcodeValue : std::uint8_t {
  kOpStop = 0,
  kOpJump = 1,
  kOpPick = 2,
  kOpIf = 3,
  kOpQueue = 4,
  kOpZones = 7,
  kOpByPossession = 11,
  kOpByManpower = 12,
  kOpByCount = 13,
  kOpByRole = 14,
  kOpByZone = 15,
  kOpHome = 17,
  kOpWaitHome = 18,
  kOpGoHome = 19,
  kOpNop = 20,
  kOpQueueWeighted = 21,
  kOpPassTo = 22,
  kOpGoHomeCover = 31,
};

// Entries of the possession table (opcode 11).
enum PlayScriptPossessionEntry : int {
  kEntryOpponents = 0,
  kEntryLoose = 1,
  kEntryMate = 2,
  kEntryCarrier = 3,
  kEntryScripted50 = 4,
  kEntryScriptedCarrier = 5,
  kEntryScriptedMate = 6,
  kEntryOpponents53 = 7,
};

// One decoded instruction. Offsets are from the start of the image.
struct PlayScriptInstruction {
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  std::uint8_t opcode = 0;
  const PlayScriptOpcodeInfo* info = nullptr;
  // kTarget: the target. kTable: the entries start at `operands`.
  std::uint16_t target = 0;
  // First operand byte (lists, tables, pairs).
  std::uint32_t operands = 0;
  // Items of a list (bytes, or pairs for kWeightedList); 1 or 2 roles for kPassRoles.
  std::uint32_t items = 0;
  // kCondition: the sub-command (null when unknown: the instruction is then two bytes
  // long), its operand and the skip byte with its offset.
  std::uint8_t sub_code = 0;
  const PlayScriptSubCommandInfo* sub = nullptr;
  std::uint8_t operand = 0;
  std::uint32_t skip_offset = 0;
  std::uint8_t skip = 0;
  // kSignedPair.
  std::int8_t a = 0, b = 0;

  // kCondition: where a failed test continues.
  std::uint32_t SkipTarget() const { return skip_offset + skip; }
  std::uint32_t Next() const { return offset + length; }
};

enum class PlayScriptDecode : std::uint8_t {
  kOk,
  kOutside,       // the offset is not inside the image
  kTruncated,     // an operand lies past the end of the image
  kUnterminated,  // a list runs to the end without its closing byte
};

// Decodes the instruction at `offset`, reading only inside the image.
PlayScriptDecode DecodePlayScript(std::span<const std::uint8_t> image, std::uint32_t offset,
                                  PlayScriptInstruction& out);
// Entry k of a decoded table instruction (0 when k is outside the table).
std::uint16_t PlayScriptTableEntry(std::span<const std::uint8_t> image, const PlayScriptInstruction& in, int k);

// Mirroring of operands: left-right for players whose role is 1, 3 or 7, end to end for
// a team whose end flag is 1. Out-of-range values give -1.
inline bool PlayScriptMirrorsLeftRight(int role) { return role == 1 || role == 3 || role == 7; }
int MirrorZoneLeftRight(int zone);
inline int MirrorZoneEndToEnd(int zone) {
  return zone >= 0 && zone < kPlayScriptZones ? kPlayScriptZones - 1 - zone : -1;
}
int MirrorRoleLeftRight(int role);

// ---------------------------------------------------------------------------
// Verification.

enum class PlayScriptVerifyLevel : std::uint8_t {
  // What the game refuses at load: reads past the image, targets outside it, lists
  // without their end, codes above 14, zones above 23, roles above 11.
  kLoad,
  // Also unknown opcodes and sub-commands and any cycle; measures the longest path.
  kStrict,
};

struct PlayScriptProblem {
  std::uint32_t offset = 0;
  std::string message;
};

struct PlayScriptVerifyResult {
  std::vector<PlayScriptProblem> problems;  // in offset order
  // Strict level without a cycle: the most opcodes one run can execute.
  int longest_path = 0;
  bool ok() const { return problems.empty(); }
};

// Walks every path from offset 0: branches, table entries and skips.
PlayScriptVerifyResult VerifyPlayScript(std::span<const std::uint8_t> image, PlayScriptVerifyLevel level);

// ---------------------------------------------------------------------------
// What the machine reads and writes.

// One queued behaviour: the pool holds one entry per code; `next` links the queue.
struct PlayScriptAction {
  static constexpr std::uint8_t kNoNext = 255;
  std::uint8_t code = 0;
  std::uint8_t weight = 0;
  std::uint8_t base_weight = 0;
  std::uint8_t next = kNoNext;
};

// A player's queue of candidate behaviours, newest first.
struct PlayScriptQueue {
  PlayScriptAction entries[kPlayScriptBehaviours];
  std::uint8_t head = PlayScriptAction::kNoNext;
  // Codes in list order (at most 15; a damaged link ends the walk).
  int Codes(std::uint8_t* out) const;
};

// Who has the puck, seen from the running player's team.
enum class PlayScriptPossession : std::uint8_t { kNobody, kOwnTeam, kOpponents };

// The pass-target selection the passing actions read: first and second receiver role
// (255 none) and the mode (0 none, 1 one role, 2 two roles).
struct PlayScriptPassTarget {
  std::uint8_t first = 255;
  std::uint8_t second = 255;
  std::uint8_t mode = 0;
};

// The narrow view of the match the machine runs against: the puck, the running player
// and his team, and the game. Positions are 16.16 rink units.
class PlayScriptContext {
 public:
  virtual ~PlayScriptContext() = default;
  // The puck.
  virtual int PuckZone() const = 0;
  virtual RinkVector PuckPosition() const = 0;
  virtual PlayScriptPossession Possession() const = 0;
  virtual bool PlayerCarriesPuck() const = 0;
  // The carrier's line position and goalie flag; -1 when nobody carries the puck.
  virtual int CarrierRole() const = 0;
  virtual bool CarrierIsGoalie() const = 0;
  // The puck's state byte is 1 (free).
  virtual bool PuckIsFree() const = 0;
  // The running player.
  virtual int Role() const = 0;
  virtual RinkVector Position() const = 0;
  virtual RinkVector Target() const = 0;
  virtual void SetTarget(RinkVector point) = 0;
  virtual RinkVector SecondTarget() const = 0;
  virtual void SetSecondTarget(RinkVector point) = 0;
  virtual std::int16_t Timer0() const = 0;
  virtual void SetTimer0(std::int16_t value) = 0;
  virtual std::uint16_t ResumePoint() const = 0;
  virtual void SetResumePoint(std::uint16_t offset) = 0;
  virtual std::uint16_t SequenceStart() const = 0;
  virtual void SetSequenceStart(std::uint16_t offset) = 0;
  virtual PlayScriptQueue& Queue() = 0;
  virtual std::uint8_t Behaviour() const = 0;
  // The pending scripted request's code, -1 when none is pending.
  virtual int ScriptedCode() const = 0;
  virtual int Roughness() const = 0;
  virtual int ShotAccuracy() const = 0;
  virtual int PuckControl() const = 0;
  virtual int Fatigue() const = 0;
  virtual int ScoringValue() const = 0;
  // The team.
  virtual int EndFlag() const = 0;
  virtual int Manpower() const = 0;
  virtual int OnIceCount() const = 0;
  virtual int StrategyParam(int n) const = 0;
  virtual int RoleOfFlaggedPlayer() const = 0;
  // The team-mate with the role is on the ice and busy or far from the puck.
  virtual bool MateBusyOrAway(int role) const = 0;
  // Opponents near and behind the player outweigh those ahead.
  virtual bool OpponentsBehindOutweigh() const = 0;
  // The game: goalie pulled (pull state 3) for the player's team or its opponent.
  virtual bool GoaliePulled(bool own_team) const = 0;
  virtual int AbsoluteManpower() const = 0;
  virtual PlayScriptPassTarget PassTarget() const = 0;
  virtual void SetPassTarget(PlayScriptPassTarget target) = 0;
  virtual std::uint32_t RandomWord() = 0;
  // A zone's centre (zone 0..23).
  virtual RinkVector ZoneCentre(int zone) const = 0;
};

// The context of a running match: a player of a team, the puck, the game controller.
class MatchPlayScriptContext final : public PlayScriptContext {
 public:
  Player* player = nullptr;
  Team* team = nullptr;
  GameController* controller = nullptr;

  int PuckZone() const override;
  RinkVector PuckPosition() const override;
  PlayScriptPossession Possession() const override;
  bool PlayerCarriesPuck() const override;
  int CarrierRole() const override;
  bool CarrierIsGoalie() const override;
  bool PuckIsFree() const override;
  int Role() const override;
  RinkVector Position() const override;
  RinkVector Target() const override;
  void SetTarget(RinkVector point) override;
  RinkVector SecondTarget() const override;
  void SetSecondTarget(RinkVector point) override;
  std::int16_t Timer0() const override;
  void SetTimer0(std::int16_t value) override;
  std::uint16_t ResumePoint() const override;
  void SetResumePoint(std::uint16_t offset) override;
  std::uint16_t SequenceStart() const override;
  void SetSequenceStart(std::uint16_t offset) override;
  PlayScriptQueue& Queue() override;
  std::uint8_t Behaviour() const override;
  int ScriptedCode() const override;
  int Roughness() const override;
  int ShotAccuracy() const override;
  int PuckControl() const override;
  int Fatigue() const override;
  int ScoringValue() const override;
  int EndFlag() const override;
  int Manpower() const override;
  int OnIceCount() const override;
  int StrategyParam(int n) const override;
  int RoleOfFlaggedPlayer() const override;
  bool MateBusyOrAway(int role) const override;
  bool OpponentsBehindOutweigh() const override;
  bool GoaliePulled(bool own_team) const override;
  int AbsoluteManpower() const override;
  PlayScriptPassTarget PassTarget() const override;
  void SetPassTarget(PlayScriptPassTarget target) override;
  std::uint32_t RandomWord() override;
  RinkVector ZoneCentre(int zone) const override;
};

// Told of every instruction a run executes (pscc's tracer).
class PlayScriptTracer {
 public:
  virtual ~PlayScriptTracer() = default;
  virtual void OnInstruction(const PlayScriptInstruction& in) = 0;
};

// ---------------------------------------------------------------------------
// The machine.

class PlayScriptMachine {
 public:
  // Runs over the image (which must outlive the machine); an empty image ends every run
  // at once.
  explicit PlayScriptMachine(std::span<const std::uint8_t> image = {});
  PlayScriptMachine(const PlayScriptMachine&) = delete;
  PlayScriptMachine& operator=(const PlayScriptMachine&) = delete;

  void SetImage(std::span<const std::uint8_t> image) {
    image_ = image;
    decoded_.fill(DecodedEntry{});
  }
  std::span<const std::uint8_t> image() const { return image_; }

  // The run context in a match: the player, his team and the game controller. Each
  // makes the match the context and returns 1.
  int SetPlayer(Player* player);
  int SetTeam(Team* team);
  int SetArgument(GameController* controller);
  // Any other context (tests, the fuzz target, pscc run).
  void SetContext(PlayScriptContext* context) { context_ = context; }
  void SetTracer(PlayScriptTracer* tracer) { tracer_ = tracer; }

  // Runs the image from offset 0 for the context's player. Returns 1 when the run
  // ended in a wait or a choice, 0 at an end. The result byte starts as the player's
  // behaviour, so a run that chooses nothing leaves it as it was.
  int Run();
  std::uint8_t GetResult() const { return result_; }
  // Opcodes the last run executed.
  int steps() const { return steps_; }
  // The last run stopped at the step budget.
  bool budget_exhausted() const { return budget_exhausted_; }

  void ClearActionQueue();
  // Codes above 14 are ignored. A code already queued is unlinked first and goes to the
  // head with its new base weight. Queuing code 5 clears the pass-target mode.
  void QueueAction(int code, std::uint8_t base_weight);
  // Zones outside 0..23 are dropped. The list keeps three; a fourth replaces the third.
  // The first zone of a run also sets the player's home point to its centre.
  void PushArgument(int zone);
  std::uint8_t WeighAction(PlayScriptAction& entry);
  // Chooses the result from the queue; `at` is the offset of the instruction that asked
  // (stored as the resume point where the choice continues).
  int PickAction(std::uint16_t at);

  int argument_count() const { return argument_count_; }
  int argument(int i) const { return i >= 0 && i < argument_count_ ? arguments_[i] : -1; }
  std::int32_t hysteresis_x() const { return hysteresis_x_; }
  std::int32_t hysteresis_y() const { return hysteresis_y_; }

 private:
  // A run and its steps against a context. Each is written once, in play_script_run.h,
  // for any context type: play_script.cpp makes the abstract context's copy and
  // play_script_match.cpp the match's, whose calls are direct (the class is final).
  template <class Context>
  int RunIn(Context& c);
  int RunInMatch();  // RunIn(match_), in play_script_match.cpp
  template <class Context>
  void ClearActionQueue(Context& c);
  template <class Context>
  void QueueAction(Context& c, int code, std::uint8_t base_weight);
  template <class Context>
  void PushArgument(Context& c, int zone);
  template <class Context>
  std::uint8_t WeighAction(Context& c, PlayScriptAction& entry);
  template <class Context>
  int PickAction(Context& c, std::uint16_t at);
  template <class Context>
  bool TestHolds(Context& c, const PlayScriptInstruction& in);
  template <class Context>
  bool BeyondCentre(Context& c, bool along_y);
  template <class Context>
  int PlayerZone(Context& c, int zone) const;  // the operand mirrored for the player and team
  template <class Context>
  bool WithinOf(Context& c, RinkVector point) const;
  // The steps of a run: the opcode budget, the queue lists, the table branches on the
  // game's state, the zone branch with its resume point, the home point, the go-home
  // opcodes and the pass selection.
  bool BudgetSpent(std::uint32_t pc) { return steps_ >= kPlayScriptStepBudget && StopAtBudget(pc); }
  bool StopAtBudget(std::uint32_t pc);  // marks the run stopped and logs the first time; true
  template <class Context>
  void QueueActions(Context& c, const PlayScriptInstruction& in);
  template <class Context>
  int PossessionEntry(Context& c);
  template <class Context>
  int ManpowerEntry(Context& c);
  template <class Context>
  int CountEntry(Context& c);
  template <class Context>
  int RoleEntry(Context& c);
  template <class Context>
  bool ZoneBranch(Context& c, const PlayScriptInstruction& in, std::uint32_t& pc);
  template <class Context>
  void SetHome(Context& c, const PlayScriptInstruction& in);
  template <class Context>
  void GoHome(Context& c, const PlayScriptInstruction& in, std::uint16_t at);
  template <class Context>
  void ChoosePassTarget(Context& c, const PlayScriptInstruction& in);
  // Entry k of a decoded table instruction, read straight from the image: the decoder
  // has checked that the whole table lies inside it, and k is inside the table.
  std::uint16_t TableTarget(const PlayScriptInstruction& in, int k) const;

  // The instruction at pc, decoded once and kept by its offset (null when it cannot be
  // decoded): every run walks the same few instructions from offset 0, so the kept one
  // is found inline and only a new offset goes to the decoder.
  const PlayScriptInstruction* Decoded(std::uint32_t pc) {
    DecodedEntry& entry = decoded_[pc & kDecodedMask];
    return entry.offset == pc && pc < image_.size() ? &entry.in : Decode(entry, pc);
  }

  std::span<const std::uint8_t> image_;
  struct DecodedEntry {
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    std::uint32_t offset = kEmpty;
    PlayScriptInstruction in;
  };
  static constexpr std::uint32_t kDecodedMask = 63;
  std::array<DecodedEntry, kDecodedMask + 1> decoded_{};
  const PlayScriptInstruction* Decode(DecodedEntry& entry, std::uint32_t pc);
  PlayScriptContext* context_ = nullptr;
  PlayScriptTracer* tracer_ = nullptr;
  MatchPlayScriptContext match_;
  std::uint8_t result_ = 0;
  std::uint8_t arguments_[3] = {};
  int argument_count_ = 0;
  std::int32_t hysteresis_x_ = 0;
  std::int32_t hysteresis_y_ = 0;
  int steps_ = 0;
  bool budget_exhausted_ = false;
  bool budget_logged_ = false;
};

// ---------------------------------------------------------------------------
// A situation without a match: every answer the machine asks for, as a table. Serves
// the tests, the fuzz target and pscc run.

struct PlayScriptSituation {
  // Puck: zone 0..23; its position is the zone's centre unless puck_set is true.
  int zone = 10;
  bool puck_set = false;
  RinkVector puck{};
  PlayScriptPossession possession = PlayScriptPossession::kNobody;
  bool carrier = false;  // the running player carries the puck
  int carrier_role = -1;
  bool carrier_goalie = false;
  bool puck_free = true;
  // Player (positions in 16.16).
  int role = 0;
  RinkVector position{};
  RinkVector target{};
  RinkVector home{};
  std::int16_t timer0 = 0;
  std::uint16_t resume = 0;
  std::uint16_t sequence = 0;
  std::uint8_t behaviour = 0;
  int scripted = -1;
  int roughness = 50;
  int accuracy = 50;
  int control = 50;
  int fatigue = 0;
  int scoring = 0;
  // Team.
  int end_flag = 0;
  int manpower = 0;
  int on_ice = 6;
  int strategy[7] = {};
  int flagged_role = kNoFlaggedRole;
  std::uint32_t mates_away = 0;  // bit r: the mate with role r is busy or away
  bool behind = false;
  // Game.
  bool own_pulled = false;
  bool opponent_pulled = false;
  int absolute_manpower = 0;
  std::uint32_t seed = 1;
};

// Applies one KEY=VALUE (names as in pscc's help; positions in whole units). False with
// a message for an unknown key or a bad value.
bool SetPlayScriptSituation(PlayScriptSituation& situation, const std::string& assignment, std::string* error);
// The keys SetPlayScriptSituation knows, for help texts.
const char* PlayScriptSituationKeys();

class FakePlayScriptContext final : public PlayScriptContext {
 public:
  explicit FakePlayScriptContext(const PlayScriptSituation& situation = {});
  // Puts the situation in place: player fields, queue and pass target cleared, the
  // random words reseeded.
  void Reset(const PlayScriptSituation& situation);

  PlayScriptSituation s;
  PlayScriptQueue queue;
  PlayScriptPassTarget pass_target;
  // Words RandomWord answers first, in order; then a generator seeded by s.seed.
  std::vector<std::uint32_t> words;
  int words_drawn = 0;

  int PuckZone() const override { return s.zone; }
  RinkVector PuckPosition() const override;
  PlayScriptPossession Possession() const override { return s.possession; }
  bool PlayerCarriesPuck() const override { return s.carrier; }
  int CarrierRole() const override;
  bool CarrierIsGoalie() const override;
  bool PuckIsFree() const override { return s.puck_free; }
  int Role() const override { return s.role; }
  RinkVector Position() const override { return s.position; }
  RinkVector Target() const override { return s.target; }
  void SetTarget(RinkVector point) override { s.target = point; }
  RinkVector SecondTarget() const override { return s.home; }
  void SetSecondTarget(RinkVector point) override { s.home = point; }
  std::int16_t Timer0() const override { return s.timer0; }
  void SetTimer0(std::int16_t value) override { s.timer0 = value; }
  std::uint16_t ResumePoint() const override { return s.resume; }
  void SetResumePoint(std::uint16_t offset) override { s.resume = offset; }
  std::uint16_t SequenceStart() const override { return s.sequence; }
  void SetSequenceStart(std::uint16_t offset) override { s.sequence = offset; }
  PlayScriptQueue& Queue() override { return queue; }
  std::uint8_t Behaviour() const override { return s.behaviour; }
  int ScriptedCode() const override { return s.scripted; }
  int Roughness() const override { return s.roughness; }
  int ShotAccuracy() const override { return s.accuracy; }
  int PuckControl() const override { return s.control; }
  int Fatigue() const override { return s.fatigue; }
  int ScoringValue() const override { return s.scoring; }
  int EndFlag() const override { return s.end_flag; }
  int Manpower() const override { return s.manpower; }
  int OnIceCount() const override { return s.on_ice; }
  int StrategyParam(int n) const override { return n >= 0 && n < 7 ? s.strategy[n] : 0; }
  int RoleOfFlaggedPlayer() const override { return s.flagged_role; }
  bool MateBusyOrAway(int role) const override;
  bool OpponentsBehindOutweigh() const override { return s.behind; }
  bool GoaliePulled(bool own_team) const override { return own_team ? s.own_pulled : s.opponent_pulled; }
  int AbsoluteManpower() const override { return s.absolute_manpower; }
  PlayScriptPassTarget PassTarget() const override { return pass_target; }
  void SetPassTarget(PlayScriptPassTarget target) override { pass_target = target; }
  std::uint32_t RandomWord() override;
  RinkVector ZoneCentre(int zone) const override;

 private:
  std::uint32_t generator_ = 1;
};

// The runner's report of one run in a match (simrun --ai-trace).
struct PlayScriptRunReport {
  int side = 0;
  int slot = 0;
  int role = 0;
  int puck_zone = 0;
  int behaviour = 0;
};
using PlayScriptRunObserver = void (*)(void* context, const PlayScriptRunReport& report);
// Installs the observer of every run the team AI step makes (null for none); returns the
// previous one through *previous_context when given.
PlayScriptRunObserver SetPlayScriptRunObserver(PlayScriptRunObserver observer, void* context,
                                               void** previous_context = nullptr);

// The centre of a zone of the standard rink (the match's zones when no match runs).
RinkVector StandardZoneCentre(int zone);

}  // namespace game
