#pragma once
// Colour commentary: the second voice of the broadcast. A listener on the event bus
// (mask 4, priority 60) turns game events into a section of the decision script
// "scripts/color.gam" and runs it; the script asks yes/no questions about the game
// (Decide, answered by the conditions in commentary_conditions.cpp) and its chosen
// speech nodes become requests. One remark speaks at a time and one waits; a
// stronger request cuts the current remark short. On a network server every request
// also goes to the clients (message 31), and a client speaks what its server chose.
//
// The script host's callbacks (ScriptHostCallbacks) are the program's one qSP host.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/evt_man.h"
#include "core/qsp.h"
#include "sound/sound_components.h"
#include "tympan/vivedaz.h"

namespace core {
class GameSetup;
struct TimerNode;
}  // namespace core
namespace league {
class League;
struct TeamGameStats;
}  // namespace league
namespace sound {

inline constexpr const char* kColourScript = "scripts/color.gam";
inline constexpr int kSpeechHandler = 0;
inline constexpr std::uint8_t kCommentaryListenerPriority = 60;
// The topic of event 180 (core::kEvtColourTopic) that follows a goal.
inline constexpr std::uint32_t kTopicGoal = 20;
// The priority a remark is handed to the commentary player with.
inline constexpr std::uint32_t kRemarkPlayPriority = 300;

// A speech request: the data of a speech node of color.gam, and network message 31.
struct CommentaryRequest {
  static constexpr std::size_t kSize = 12;
  static constexpr std::uint16_t kMaxPriority = 4;
  std::uint32_t phrase = 0;
  std::uint16_t priority = 0;  // 0 follow-up, 1 routine, 3 and 4 big moments
  std::uint16_t topic = 0;     // the info box the remark introduces, 0 none

  // Null for fewer than 12 bytes. The priority class is clamped to 0-4.
  static std::optional<CommentaryRequest> Read(std::span<const std::uint8_t> bytes);
  std::array<std::uint8_t, kSize> Bytes() const;
  bool operator==(const CommentaryRequest&) const = default;
};

// The six callbacks handed to qSP_setup: the core heap, the data files, no print and
// the runtime's 15-bit random number.
class ScriptHostCallbacks {
 public:
  ScriptHostCallbacks();
  virtual ~ScriptHostCallbacks() = default;
  const qSP_Callbacks& table() const { return table_; }

 private:
  qSP_Callbacks table_;
};

// The game values the conditions read besides the saved event and payload.
struct CommentaryGame {
  bool controller = false;  // a game controller exists
  bool live = false;        // its situation is live play
  bool intermission = false;
  std::int32_t period = 0;
  std::int32_t adv = 0;             // the man-advantage byte: above 0 side 1 short-handed
  std::int32_t period_length = 0;   // 16.16 seconds
  std::int32_t period_minutes = 0;  // the controller's
  std::int32_t setup_minutes = 0;   // GameSetup's period length in minutes
  std::int32_t clock_minutes = 0;   // the period clock as shown: time remaining
  std::int32_t clock_seconds = 0;
  static CommentaryGame Current();
};

inline constexpr std::uint32_t kCommentaryRosterSlots = 30;

// What a section's questions are answered from: copies, never pointers into the bus.
struct CommentaryContext {
  static constexpr std::size_t kPayloadBytes = 256;
  std::array<std::uint8_t, kPayloadBytes> payload{};
  // The saved event's fields (its payload pointer is not kept).
  std::uint32_t type = 0;
  std::uint8_t flags = 0;
  std::uint16_t team = 0;  // the 16-bit parameter
  std::array<std::uint8_t, 4> slots{};
  std::uint16_t param3 = 0;  // two player bytes: side 0's and side 1's
  std::uint16_t param4 = 0;  // the topic of event 180
  std::uint32_t param5 = 0;
  CommentaryGame game;
  // The player id in each roster slot of the two match teams, -1 for none.
  using Roster = std::array<std::int32_t, kCommentaryRosterSlots>;
  std::array<Roster, 2> roster_ids = [] {
    std::array<Roster, 2> ids;
    for (Roster& r : ids) r.fill(-1);
    return ids;
  }();
  const core::GameSetup* setup = nullptr;
  const league::League* league = nullptr;
  // The two match sides' team-statistics records, looked up at the first question of
  // a call of the script and kept for its other questions (a goal's section asks
  // dozens of them). ForgetLookups() before each call.
  mutable std::array<const league::TeamGameStats*, 2> team_stats{};
  mutable bool team_stats_known = false;
  void ForgetLookups() const { team_stats_known = false; }

  // Payload word k (little-endian), 0 past the payload. Inline: a goal's section reads
  // the words again for each of its thirty-odd questions.
  std::uint32_t P(std::size_t k) const {
    if (k >= kPayloadBytes / 4) return 0;
    const std::uint8_t* b = payload.data() + k * 4;
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
  }
  std::int32_t Ps(std::size_t k) const { return static_cast<std::int32_t>(P(k)); }
  std::uint16_t P16(std::size_t byte) const;
  int side() const { return flags & 1; }
  // Copies the event's fields and min(payload size, 256) bytes of its payload; the
  // rest is zero.
  void SaveEvent(const core::GameEvent& event);
  void SavePayload(const core::GameEvent& event);
  // The match teams' roster slots as they stand now.
  void SaveRosters();
};

// The answer to one question of the script: non-zero for yes.
std::uint32_t Decide(const CommentaryContext& context, std::int32_t section, std::int32_t condition);

// The section an event runs and its subject; nullopt when the event runs none.
struct SectionChoice {
  std::int32_t section = 0;
  std::int32_t subject = 0;
};
// `payload` is the event's own bounded copy (CommentaryContext::payload layout).
std::optional<SectionChoice> MapEventToSection(const CommentaryContext& event);

// The sections a game event or a colour topic can run (those MapEventToSection gives
// and topics 20-59): a script must hold a remark in each.
std::span<const std::int32_t> CommentarySectionsRun();
// Checks a loaded commentary script: each section of CommentarySectionsRun() holds a
// remark, and every remark names a phrase of 7000-7999 that `has_phrase` knows, a
// priority of 0-4 and a topic that is 0 or an info box `is_box` knows. One line per
// fault; a bad handle is one.
std::vector<std::string> CheckCommentaryScript(int script, const std::function<bool(std::uint32_t phrase)>& has_phrase,
                                               const std::function<bool(int box)>& is_box);

// What a script writer sees: every section run, question asked and remark chosen.
struct CommentaryTrace {
  std::function<void(std::uint32_t type, std::int32_t section, std::int32_t subject)> section;
  std::function<void(std::int32_t section, std::int32_t condition, bool yes)> question;
  std::function<void(const CommentaryRequest& request)> remark;
};

class ColourCommentary final : public CommentaryListener {
 public:
  // Sets pColourCommentary; the destructor unsubscribes and clears it.
  ColourCommentary();
  ~ColourCommentary() override;
  ColourCommentary(const ColourCommentary&) = delete;
  ColourCommentary& operator=(const ColourCommentary&) = delete;

  static void RegisterSpeechHandler();
  // Loads the script (replacing a loaded one) and subscribes the listener; false when
  // the script does not load (the listener still runs: no section, no remark).
  bool Start(const char* script = kColourScript);
  static int OnGameEvent(void* self, core::GameEvent* event);
  void HandleEvent(const core::GameEvent& event);
  std::uint32_t OnSpeechNode(const CommentaryRequest& request);
  std::uint8_t RequestSpeech(const CommentaryRequest& request);
  void OnSpeechFinished() override;
  static std::uint8_t StartSpeech(std::uint32_t phrase, std::uint32_t priority);
  static void StopSpeech();
  void ResetSpeechState();

  void SetTrace(CommentaryTrace trace) { trace_ = std::move(trace); }
  void SetLeague(const league::League* league) { league_ = league; }

  // The state, for the info boxes and tests.
  bool busy() const { return busy_; }
  bool pending() const { return pending_; }
  const CommentaryRequest& current() const { return current_; }
  const CommentaryRequest& pending_request() const { return pending_request_; }
  std::uint16_t last_topic() const { return last_topic_; }
  int script() const { return script_; }
  const CommentaryContext& context() const { return context_; }

 private:
  std::uint32_t DecideAndTrace(std::int32_t section, std::int32_t condition);

  bool busy_ = false;
  CommentaryRequest current_;
  bool pending_ = false;
  CommentaryRequest pending_request_;
  std::uint16_t last_topic_ = 0;
  bool no_speech_ = false;
  CommentaryContext context_;
  int script_ = 0;
  core::EvtMan* bus_ = nullptr;  // the bus the listener is on
  const league::League* league_ = nullptr;
  CommentaryTrace trace_;
};

// The program's colour commentary (null until StartColourCommentary).
extern ColourCommentary* g_ColourCommentary;
// Creates it once, loads the script and subscribes it; the next call keeps it.
ColourCommentary* StartColourCommentary();
void StopColourCommentary();

// Plays one phrase at a time on the commentary's speech voice; a stronger priority
// interrupts. It reports each remark's end to its finished callback with 7.
class SpeechCommentaryPlayer final : public CommentaryPlayer {
 public:
  static constexpr std::uint32_t kPollFirst = 60, kPollEvery = 20;
  SpeechCommentaryPlayer() = default;
  ~SpeechCommentaryPlayer() override;
  bool IsBusy() const override { return busy_; }
  void Play(std::uint32_t phrase, std::uint32_t priority) override;
  void Stop() override;
  void SetVolume(std::uint16_t volume) override;
  void SetVoice(tympan::SpeechVoice* voice) { voice_ = voice; }
  void SetFinishedCallback(void (*callback)(std::uint32_t)) { finished_ = callback; }
  void CancelTimer();

  std::uint16_t volume() const { return volume_; }
  bool interrupted() const { return interrupted_; }
  std::int32_t current_priority() const { return priority_; }

 private:
  static std::int32_t PollTask(core::TimerNode* node);
  void Ended();

  bool busy_ = false;
  std::uint16_t volume_ = 0xFFFF;
  core::TimerNode* poll_ = nullptr;
  tympan::PhraseSlot slot_{};
  void (*finished_)(std::uint32_t) = nullptr;
  tympan::SpeechVoice* voice_ = nullptr;
  bool interrupted_ = false;
  std::int32_t priority_ = -1;
};

// load: the commentary player on the commentary's voice at the colour-commentary
// volume; 0 stops and deletes it.
void LoadCommentary(bool load);

}  // namespace sound
