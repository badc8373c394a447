#pragma once
// The one catalogue of game events: type numbers, listener bits, the listener
// mask of every type, payload sizes and typed views of payloads. Subsystems
// add the names and payload views of the events they post here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace core {

inline constexpr std::uint32_t kEventTypeCount = 221;  // types 0 to 220
inline constexpr std::uint32_t kEventTypeMax = 220;

// Listener bits; an event reaches every listener whose mask shares a bit with it.
enum EventListenerBit : std::uint32_t {
  kListenGameController = 0x00001,
  kListenCamera = 0x00002,
  kListenCommentary = 0x00004,
  kListenDirector = 0x00010,
  kListenScoreBox = 0x00040,
  kListenRenderBridge = 0x00080,
  kListenSound = 0x00100,
  kListenStatistics = 0x00200,
  kListenReplayClip = 0x00800,
  kListenScoreboard = 0x01000,
  kListenReplayRecorder = 0x02000,
  kListenScheduler = 0x04000,
  kListenReplayManager = 0x10000,
};

// The render bridge listens to more than its own bit.
inline constexpr std::uint32_t kRenderBridgeMask = 0x008C2;

// Event types that something in the game posts, allocates or switches on. Every
// poster and listener uses these names, so a search for a name finds them all.
enum EventType : std::uint32_t {
  // The broadcast director's intro: 2 when it ran idle for two minutes, 3 when an event the
  // director takes arrived while it ran.
  kEvtDirectorIdle = 2,
  kEvtIntroInterrupted = 3,
  // Shot attempts, 60-byte payload (ShotAttemptEvent below).
  kEvtSlapShot = 6,
  kEvtWristShot = 7,
  kEvtShotAttempt = 8,  // counted like the others; nothing on the ice posts it yet
  kEvtBackhandShot = 9,
  kEvtOneTimerSnap = 10,  // a one-timer snap shot; no payload
  // Body checks, 52-byte payload (CheckEvent below); the quick simulator posts the third.
  kEvtCheck1 = 11,
  kEvtCheck2 = 12,
  kEvtCheck3 = 13,
  // The puck hits the boards hard: high (at or above 400.0), middle (above 100.0), low.
  kEvtPuckBoardsHigh = 15,
  kEvtPuckBoardsMiddle = 16,
  kEvtPuckBoardsLow = 17,
  // A stick infraction the checker starts: an illegal stick or check (a slash, a
  // check from behind), a hook. No payload; the controller bytes name both players.
  kEvtIllegalStick = 27,
  kEvtHook = 28,
  kEvtFrontEndEntered = 29,
  kEvtPuckAction = 30,  // a shot, a pass or a take; flags bit 0 is the side, value its intensity
  kEvtGameStart = 31,
  kEvtPause = 33,
  kEvtReplayClip = 34,
  kEvtResume = 35,
  kEvtManualReplay = 36,
  kEvtPauseMenu = 37,
  kEvtEventsOnlyMode = 39,
  kEvtFaceoffResolved = 38,  // a faceoff draw is decided and play is live
  kEvtPreviousMode = 40,
  kEvtInjury = 41,
  kEvtInjuryRelease = 42,  // injured players may get up early from now on
  kEvtFaceoffSet = 44,     // both teams stand lined up: the puck drops in 5 s
  kEvtOneTimerShot = 45,
  kEvtDumpIn = 46,
  kEvtPowerPlayStarted = 47,  // flags bit 0: 0 when side 0 has the advantage
  kEvtPowerPlayEnded = 48,
  kEvtPenalties = 49,
  kEvtPenalizedPlayer = 50,  // the flags byte names a player sent to the box
  kEvtPenaltyAssessed = 51,  // a delayed penalty: flags bit 0 is the offending side
  kEvtGoal = 52,
  // A fight: the two skaters meet (53, player bytes both fighters) and square off (59,
  // the fight record's fighters); its course (60 how it was decided: team 1 knocked
  // down late, 2 early, 3 time-out; 62 a long two-hand wrestle; 63 hurt, 64 badly hurt;
  // 65 nobody throws; 66 a taunt; 69 a two-hand grab; 72 a jab and 73 an uppercut
  // thrown, 74 a duck, 75 and 76 they land; 78 the loser is up again, flags bit 0 side
  // 1's loser; 83-86 the winner's celebrations), each its type alone unless said.
  kEvtFightersMeet = 53,
  kEvtFightEnd = 54,
  kEvtFightSquareOff = 59,
  kEvtFightDecided = 60,
  kEvtFightLongWrestle = 62,
  kEvtFighterHurt = 63,
  kEvtFighterBadlyHurt = 64,
  kEvtFightIdle = 65,
  kEvtFightTaunt = 66,
  kEvtFightTwoHandGrab = 69,
  kEvtFightJab = 72,  // flags bit 0: the jabbing fighter's side
  kEvtFightUppercut = 73,
  kEvtFightDuck = 74,
  kEvtFightJabLands = 75,
  kEvtFightUppercutLands = 76,
  kEvtFightLoserUp = 78,
  kEvtFightCelebrateBelt = 83,
  kEvtFightCelebrateFlex = 84,
  kEvtFightCelebratePunch = 85,
  kEvtFightCelebratePump = 86,
  kEvtWristShotButton = 88,  // the wrist-shot button went down outside live play
  kEvtSlapShotButton = 89,   // the slap-shot button went down outside live play
  kEvtSave = 90,
  kEvtGoalieHold = 91,  // a goalie held the puck too long; flags bit 0 is his side
  kEvtGoalieChange =
      92,  // a goalie leaves or comes back: flags bit 0 the side, param3 byte 0 his roster index, param5 the reason
  kEvtBreakaway = 93,
  kEvtDelayedOffsideEntry = 94,  // a skater enters the zone while a delayed offside is pending; no payload
  kEvtPass = 95,
  kEvtPuckRetaken = 96,      // a carrier takes back his own pass or shot; no payload
  kEvtReboundTaken = 97,     // a skater takes a goalie's rebound; the second player byte is the goalie's
  kEvtChangingPlayers = 98,  // team: how many on the ice are marked to change; flags bit 0 the side
  kEvtFaceoffDraw = 101,     // the faceoff taker draws; no source, value 100
  kEvtFaceoff = 102,
  kEvtOffside = 103,
  kEvtTwoLinePass = 104,
  kEvtIcing = 105,
  kEvtShortHandedClear = 106,  // a short-handed team clears the puck deep; flags bit 0 is its side
  kEvtChaserSent = 107,        // a skater goes after an opponent's puck; flags bit 0 is the holding side
  kEvtPlayerImpact = 108,
  kEvtBlueLineCrossed = 109,  // team 0 leaving an end zone, else 1 + the side defending it
  kEvtActorLanded = 110,
  kEvtPeriodStart = 111,
  kEvtOneMinuteLeft = 112,
  kEvtTwoMinutesLeft = 113,  // third period only
  kEvtPeriodEnd = 114,       // flags bit 0: the game is decided
  kEvtPuckOutOfPlay = 115,
  kEvtZoneEntry = 116,     // the carried puck moves into another rink zone (ZoneEntryEvent below)
  kEvtZonePressure = 117,  // 20 s of pressure in the attacking zone; flags bit 0 is the attacking side
  kEvtBackFromBox = 119,   // slots byte 0: the roster index; flags bit 0: the side
  kEvtPenaltyShotAwarded = 120,
  kEvtShotEnded = 121,
  kEvtLocalMatchStarts = 122,
  kEvtPlayResumes = 125,
  // A camera request of the match: param5 the camera's name hash, param6 its mode,
  // team 4 when a fight squares off, 5 when its loser is up.
  kEvtCameraRequest = 126,
  // The camera request by shot state: value bits 7 and up 0 play, 1 faceoff, 2 fight (else
  // param5's mode); team the subject code.
  kEvtCameraRequestByShot = 127,
  kEvtShotFinished = 128,       // the broadcast camera's shot has run out
  kEvtCameraSettings = 129,     // the in-game camera settings changed: preview them
  kEvtCameraPreviewEnds = 130,  // the settings preview ends
  kEvtCameraFallback = 131,     // param5: the mode to run when the camera's subject is lost
  // Cues of the presentation to the game controller; the team field carries a
  // time in tenths of a second where one is needed.
  kEvtSetStoppageWait = 160,
  kEvtSetWaitAtRightMoment = 161,
  kEvtReleaseFaceoff = 162,
  kEvtEndWaitNow = 163,
  kEvtPlayersSkateOut = 164,
  kEvtIntermission = 165,
  kEvtIntermissionStarts = 166,  // posted by the intermission task
  kEvtLeaveMatch = 167,
  kEvtEndScript = 172,
  kEvtRestartScript = 174,  // a server's director restart, heard by its clients
  // A story line: team the story sequence; slots 0/1 and param3's bytes its players.
  kEvtStoryLine = 175,
  kEvtGameIntro = 176,          // the opening skate-out begins (not on a network client)
  kEvtGameOver = 177,           // team 1 when tied; flags bit 0 when side 0 did not win
  // A colour remark ended (spoken or dropped), or a topic chose no remark.
  kEvtColourRemarkFinished = 179,
  // A topic of the broadcast's story for the colour commentary: param4 (byte 36) is the
  // topic 20-59 (20 a goal); flags bit 0 the side it is about.
  kEvtColourTopic = 180,
  kEvtAnnouncerFinished = 185,  // the announcer has said everything it was asked
  kEvtWipeIn = 191,   // a wipe covers the screen (answered by 194)
  kEvtWipeOut = 192,  // the wipe uncovers the screen (answered by 194)
  kEvtReplayClipEndScript = 193,
  kEvtInfoBox = 196,     // param4: the box; game_time its display time in seconds
  kEvtStoryTopic = 198,  // a story-line topic for the info boxes
  kEvtSkipGameEnd = 199,  // a player skips the wait after the deciding period end
  // The coaching panels; team is the match side. 200: param6 bytes 0-2 are the first
  // unit of the menu, the chosen unit and the chosen pair; 201: the menu column, the
  // chosen unit and pair; 203 and 204: param6 byte 0 is the strategy level shown, and
  // 203's flags bit 0 is 1 when a human opened the menu.
  kEvtLineChangeProposed = 200,
  kEvtLineChangeMade = 201,
  kEvtLineChangeFinished = 202,
  kEvtStrategyProposed = 203,
  kEvtStrategySelection = 204,
  kEvtStrategyFinished = 205,
  kEvtWipeFinished = 194,
  kEvtMatchLoading = 214,
  kEvtPassEnded = 215,
  kEvtShiftChange = 216,
  kEvtSlapWindup = 217,  // a slap shot's wind-up starts; no player, value 0, no payload
  // A pass or shot in flight touched a skater who did not take it (posted by the
  // player's contacts), or a skater tried to deflect a pass (posted by the one-timer).
  kEvtPuckGlancedOffPlayer = 218,
  kEvtTwentySecondsLeft = 219,
  kEvtRefereeSkatesIn = 220,  // to a centre faceoff after running play; value 100
};

// Bytes of payload a type carries in the bus's arena (0 for most types).
std::uint32_t EventPayloadSize(std::uint32_t type);

// The listener mask of every type, 222 words: every type starts as 0x200,
// then the rows of the catalogue are stored.
class EventTypeMaskTable {
 public:
  static constexpr std::size_t kWords = 222;
  EventTypeMaskTable();
  // 0 for a type outside 0 to 220 (never indexes past the table).
  std::uint32_t MaskOf(std::uint32_t type) const { return type <= kEventTypeMax ? masks_[type] : 0; }

 private:
  std::uint32_t masks_[kWords];
};

const EventTypeMaskTable& EventMasks();

// ---------------------------------------------------------------------------
// Events of the simulation (game/).

// A match side (0 home, 1 away) as the home flag that payload side words carry.
inline constexpr std::uint32_t HomeFlag(std::uint32_t match_side) { return match_side == 0 ? 1u : 0u; }

// Goal (52), 164 bytes: the words the simulation fills.
enum GoalWord : std::uint32_t {
  kGoalFlags = 0,
  kGoalPeriod = 1,
  kGoalMinute = 2,
  kGoalSecond = 3,
  kGoalStrength = 6,
  kGoalGameTime = 8,
  kGoalSide = 9,  // home flag of the scoring side
  kGoalScorerId = 10,
  kGoalScorerController = 11,
  kGoalScorerIsGoalie = 12,
};


// ---------------------------------------------------------------------------
// Events counted by the league's statistics recorder: payload views and word
// meanings.

// The league side (0 away, 1 home: the order of the league's game tables) of a
// match side (0 home, 1 away). Payload side words are home flags (HomeFlag above).
inline constexpr int LeagueSide(int matchSide) { return 1 - matchSide; }

// A payload being built: zeroed bytes of the entry's size.
template <class Entry>
class EventPayload {
 public:
  static constexpr std::size_t kSize = Entry::kSize;
  void Set(typename Entry::Word word, std::int32_t value) { StoreU32(static_cast<std::size_t>(word) * 4, value); }
  std::int32_t Get(typename Entry::Word word) const { return LoadU32(static_cast<std::size_t>(word) * 4); }
  void SetU16(std::size_t byte, std::uint16_t value) {
    bytes_[byte] = static_cast<std::uint8_t>(value);
    bytes_[byte + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  void SetU32At(std::size_t byte, std::int32_t value) { StoreU32(byte, value); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::uint8_t* data() { return bytes_.data(); }
  std::size_t size() const { return kSize; }

 private:
  void StoreU32(std::size_t byte, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes_[byte + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  std::int32_t LoadU32(std::size_t byte) const {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(bytes_[byte + i]) << (8 * i);
    return static_cast<std::int32_t>(v);
  }
  std::array<std::uint8_t, Entry::kSize> bytes_{};
};

// A delivered payload, read only after its size has been checked.
template <class Entry>
class EventPayloadView {
 public:
  // Null when the payload is missing or shorter than the entry's size.
  static std::optional<EventPayloadView> From(const void* data, std::size_t size) {
    if (!data || size < Entry::kSize) return std::nullopt;
    return EventPayloadView(static_cast<const std::uint8_t*>(data));
  }
  std::int32_t Get(typename Entry::Word word) const { return U32At(static_cast<std::size_t>(word) * 4); }
  std::uint16_t U16At(std::size_t byte) const {
    return static_cast<std::uint16_t>(bytes_[byte] | (bytes_[byte + 1] << 8));
  }
  std::int32_t U32At(std::size_t byte) const {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(bytes_[byte + i]) << (8 * i);
    return static_cast<std::int32_t>(v);
  }

 private:
  explicit EventPayloadView(const std::uint8_t* bytes) : bytes_(bytes) {}
  const std::uint8_t* bytes_;
};

// ---------------------------------------------------------------------------
// Events counted by the league's statistics recorder.

// Shot attempts: kEvtSlapShot to kEvtBackhandShot (6-9) and kEvtOneTimerShot (45).
struct ShotAttemptEvent {
  static constexpr std::size_t kSize = 60;
  enum Word : int {
    kFlags = 0,  // the quick simulator's goal flags (GoalEvent::kFlag...)
    kShooterHomeFlag = 1,
    kShooterId = 2,
    kShooterIsGoalie = 3,
    kController = 4,
    // The quick simulator fills words 5-7, 9 and 12-14 in its own way.
    kOpposingGoalieId = 5,  // the match: 0 with no goalie; the quick simulator: -1 with the net empty
    kStrength = 6,          // the match's manpower (signed)
    kDisplaySpeed = 7,      // the match: the shot speed as shown
    kDistance = 7,          // the quick simulator: the shot's distance
    kOneTimer = 8,
    kOnTarget = 9,
    kOwnHalf = 10,     // shot from the shooter's own half
    kSharpAngle = 11,  // from the goal-line corners: 6000-8600 toward the goal line, |x| > 2400
    kPeriod = 12,
    kMinute = 13,
    kSecond = 14,
  };
};
// Body checks, kEvtCheck1 to kEvtCheck3 (11-13). Word 0 keeps the simulation's check flags; its other
// check fields follow in words 8 to 12.
struct CheckEvent {
  static constexpr std::size_t kSize = 52;
  enum Word : int {
    kFlags = 0,
    kCheckerHomeFlag = 1,
    kCheckerId = 2,
    kCheckerController = 3,
    kCheckerIsGoalie = 4,
    kCheckedId = 5,
    kCheckedController = 6,
    kCheckedIsGoalie = 7,
    kSimulationFirst = 8,
    // The simulation's own fields: same team, period, clock minutes and seconds, and
    // flag bit 3.
    kSameTeam = 8,
    kPeriod = 9,
    kClockMinutes = 10,
    kClockSeconds = 11,
    kFlagBit3 = 12,
    // The quick simulator's period, minute and second.
    kQuickPeriod = 10,
    kQuickMinute = 11,
    kQuickSecond = 12,
  };
};
// Type 41: an injury.
struct InjuryEvent {
  static constexpr int kType = kEvtInjury;
  static constexpr std::size_t kSize = 20;
  enum Word : int { kHomeFlag = 0, kPlayerId = 1, kLengthDays = 2, kKind = 3, kInjuryCode = 4 };
};
// Type 48: a man advantage is over.
struct PowerPlayEndedEvent {
  static constexpr int kType = kEvtPowerPlayEnded;
  static constexpr std::size_t kSize = 12;
  enum Word : int { kAwayHadAdvantage = 0 };
};
// Type 49: penalties assessed. Two lists of up to three 10-byte entries (away at
// byte 0, home at byte 30), the away count at byte 60 and the home count at byte 64.
struct PenaltiesEvent {
  static constexpr int kType = kEvtPenalties;
  static constexpr std::size_t kSize = 88;
  // Words 17-21 (bytes 68-87), written by the controller: manpower, the called count
  // (b - a + manpower, a and b the entries written by side 0 and by both sides),
  // the period and the clock's minutes and seconds.
  enum Word : int {
    kAwayCountWord = 15,
    kHomeCountWord = 16,
    kManpower = 17,
    kCalledCount = 18,
    kPeriod = 19,
    kMinutes = 20,
    kSeconds = 21,
  };
  static constexpr std::size_t kListBytes[2] = {0, 30};
  static constexpr std::size_t kCountBytes[2] = {60, 64};
  static constexpr std::size_t kEntryBytes = 10;
  static constexpr int kMaxEntries = 3;
  // u16 fields of an entry.
  static constexpr std::size_t kPlayerId = 0, kController = 2, kIsGoalie = 4, kCode = 6, kStatus = 8;
  static constexpr int kFirstMajorCode = 10;
};
// Type 52: a goal. Word 9 is 1 when the home side scored.
struct GoalEvent {
  static constexpr int kType = kEvtGoal;
  static constexpr std::size_t kSize = 164;
  enum Word : int {
    kFlags = 0,
    kPeriod = 1,
    kMinute = 2,
    kSecond = 3,
    kAwayBox = 4,
    kHomeBox = 5,
    kStrength = 6,
    kOutsideZone = 7,  // 1: the scoring shot came from outside the attacking zone
    kShotSpeed = 8,
    kScorerHomeFlag = 9,
    kScorerId = 10,
    kScorerController = 11,
    kScorerIsGoalie = 12,
    kAssist1Id = 13,
    kAssist1Controller = 14,
    kAssist1IsGoalie = 15,
    kAssist1Credited = 16,
    kAssist2Id = 17,
    kAssist2Controller = 18,
    kAssist2IsGoalie = 19,
    kAssist2Credited = 20,
    kFourthId = 21,
    kFourthController = 22,
    kFifthId = 23,
    kFifthController = 24,
    kSixthId = 25,
    kSixthController = 26,
    kSixthIsGoalie = 27,
    kDefenderFirstId = 28,  // five id, controller pairs: words 28 to 37
    kDefendingSixthId = 38,
    kDefendingSixthController = 39,
    kDefendingSixthIsGoalie = 40,
  };
  static constexpr std::int32_t kFlagBreakaway = 4, kFlagOneTimer = 8, kFlagPenaltyShot = 16, kFlagEmptyNet = 32;
};
// The simulation's goal words and these name the same places.
static_assert(static_cast<std::uint32_t>(GoalEvent::kScorerHomeFlag) == kGoalSide &&
              static_cast<std::uint32_t>(GoalEvent::kScorerId) == kGoalScorerId &&
              static_cast<std::uint32_t>(GoalEvent::kStrength) == kGoalStrength &&
              static_cast<std::uint32_t>(GoalEvent::kFlags) == kGoalFlags &&
              static_cast<std::uint32_t>(GoalEvent::kScorerIsGoalie) == kGoalScorerIsGoalie);
// Type 54: a fight is decided.
struct FightEndEvent {
  static constexpr int kType = kEvtFightEnd;
  static constexpr std::size_t kSize = 44;
  enum Word : int {
    kPeriod = 0,
    kMinute = 1,
    kSecond = 2,
    kFirstId = 3,
    kFirstController = 4,
    kSecondId = 5,
    kSecondController = 6,
    kDecided = 7,
    kSecondWon = 8,
  };
};
// Type 90: a save. Minutes and seconds as shown on the period clock.
struct SaveEvent {
  static constexpr int kType = kEvtSave;
  static constexpr std::size_t kSize = 52;
  enum Word : int {
    kSaveFlags = 0,  // the goalie's team's goal-situation flags; bit 2: a breakaway save
    kGoalieHomeFlag = 1,
    kGoalieId = 2,
    kShooterId = 3,
    kShooterIsGoalie = 4,
    kShooterController = 5,
    kShotSpeed = 6,          // the last shot's speed as shown
    kDistance = kShotSpeed,  // the quick simulator writes the shot's distance here
    kSaveKind = 7,           // 0-5: how the goalie stopped it (the sound picks its effects by it)
    kEventFlag = 8,          // 1 for the save moves the presentation makes much of
    kStrength = 9,
    kPeriod = 10,
    kClockMinutes = 11,
    kClockSeconds = 12,
  };
};
// Type 93: a breakaway.
struct BreakawayEvent {
  static constexpr int kType = kEvtBreakaway;
  static constexpr std::size_t kSize = 12;
  enum Word : int { kHomeFlag = 0, kPlayerId = 1, kController = 2 };
};
// Type 102: a face-off is decided; the away centre first.
struct FaceoffEvent {
  static constexpr int kType = kEvtFaceoff;
  static constexpr std::size_t kSize = 32;
  enum Word : int {
    kAwayCentreId = 0,
    kAwayController = 1,
    kHomeCentreId = 2,
    kHomeController = 3,
    kHomeWon = 4,
    kPeriod = 5,
    kMinute = 6,
    kSecond = 7,
  };
};
// Type 111: a period starts (no payload).
struct PeriodStartEvent {
  static constexpr int kType = kEvtPeriodStart;
  static constexpr std::size_t kSize = 0;
};
// Type 120: a penalty shot is awarded.
struct PenaltyShotAwardedEvent {
  static constexpr int kType = kEvtPenaltyShotAwarded;
  static constexpr std::size_t kSize = 24;
  enum Word : int { kHomeFlag = 0, kPlayerId = 1, kController = 2, kPeriod = 3, kClockMinutes = 4, kClockSeconds = 5 };
};
// Type 121: a shot ends on the frame or with the other side gaining the puck.
struct ShotEndedEvent {
  static constexpr int kType = kEvtShotEnded;
  static constexpr std::size_t kSize = 64;
  enum Word : int {
    kFlags = 0,  // the event's flags (kind, speed and shot bits); 0x200 when released without a shot
    kShooterHomeFlag = 1,
    kShooterId = 2,  // -1 when no shooter is known
    kShooterIsGoalie = 3,
    kController = 4,  // the shooter's controller settings slot (1-10), 0 for a computer player
    kOpposingGoalieId = 5,
    kManpower = 6,
    kSpeed = 7,     // 16.16
    kDistance = 7,  // the quick simulator's shots carry their distance here
    kShotFlag = 8,
    kCounted = 9,
    kReserved = 10,
    kHitFrame = 11,  // the iron: the crossbar or a post
    kOtherSideGained = 12,
    kPeriod = 13,
    kClockMinutes = 14,
    kClockSeconds = 15,
  };
};
// Type 46: a dump-in, 8 bytes.
struct DumpInEvent {
  static constexpr int kType = kEvtDumpIn;
  static constexpr std::size_t kSize = 8;
  enum Word : int { kSide = 0, kValue = 1 };  // the match side of the shooter, 170
};
// Type 95: a pass, 56 bytes.
struct PassEvent {
  static constexpr int kType = kEvtPass;
  static constexpr std::size_t kSize = 56;
  enum Word : int {
    kKind = 0,       // 128 the person's or the computer's search, 160 the play script's
    kClass = 1,      // the class of the pass by the zones it crosses, 17 for none
    kDirection = 2,  // 0 toward the attacked end, 1 back toward his own end, 2 across
    kPasserHomeFlag = 4,
    kPasserId = 5,
  };
};
// Type 116: the carried puck enters another rink zone. Sound and commentary read it.
struct ZoneEntryEvent {
  static constexpr int kType = kEvtZoneEntry;
  static constexpr std::size_t kSize = 12;
  enum Word : int { kCarrierSide = 0, kCarrierRosterIndex = 1, kEntryCode = 2 };
};
// Type 215: a pass ends. Sound and commentary read words 3, 4 and 9 too.
struct PassEndedEvent {
  static constexpr int kType = kEvtPassEnded;
  static constexpr std::size_t kSize = 56;
  enum Word : int {
    kCarrierHomeFlag = 0,
    kCarrierId = 1,
    kCarrierIsGoalie = 2,
    kPickedOff = 3,
    kPasserHomeFlag = 4,
    kLastToucherId = 5,
    kLastToucherIsGoalie = 6,
    kCarrierIsLastToucher = 7,
    kTurnoverWeight = 8,
    kReached = 9,
    kPeriod = 11,
    kClockMinutes = 12,
    kClockSeconds = 13,
  };
};
// Type 216: a shift starts (kind 0), ends (1) or reports its running total (2).
struct ShiftChangeEvent {
  static constexpr int kType = kEvtShiftChange;
  static constexpr std::size_t kSize = 28;
  enum Word : int { kPlayerId = 0, kIsGoalie = 1, kKind = 2, kSecondsOnIce = 3, kPeriod = 4, kMinute = 5, kSecond = 6 };
};

// The name of a payload word of a type with a catalogue entry ("player_id"), or null
// for words and types without one.
const char* EventWordName(std::uint32_t type, std::uint32_t word);

// The payload size of a recorder event type; 0 for types without a payload.
inline constexpr std::size_t RecorderEventPayloadSize(int type) {
  switch (type) {
    case kEvtSlapShot: case kEvtWristShot: case kEvtShotAttempt: case kEvtBackhandShot: case kEvtOneTimerShot:
      return ShotAttemptEvent::kSize;
    case kEvtCheck1: case kEvtCheck2: case kEvtCheck3: return CheckEvent::kSize;
    case kEvtInjury: return InjuryEvent::kSize;
    case kEvtPowerPlayEnded: return PowerPlayEndedEvent::kSize;
    case kEvtPenalties: return PenaltiesEvent::kSize;
    case kEvtGoal: return GoalEvent::kSize;
    case kEvtFightEnd: return FightEndEvent::kSize;
    case kEvtSave: return SaveEvent::kSize;
    case kEvtBreakaway: return BreakawayEvent::kSize;
    case kEvtFaceoff: return FaceoffEvent::kSize;
    case kEvtPenaltyShotAwarded: return PenaltyShotAwardedEvent::kSize;
    case kEvtShotEnded: return ShotEndedEvent::kSize;
    case kEvtPassEnded: return PassEndedEvent::kSize;
    case kEvtShiftChange: return ShiftChangeEvent::kSize;
    default: return 0;
  }
}

}  // namespace core
