/*
 * Decodes the director's byte-code scripts and checks an image's control flow before accepting it.
 * Tables give sequences, opcodes, conditions and events their names and layouts; DecodeInstruction
 * uses them to read one instruction, and the verifier follows the decoded targets from the start
 * of each sequence, collecting problems as text. DirectorScript::Load runs that check at the load
 * level and keeps the bytes only when the list comes back empty. SequenceOffset relies on this: it
 * reads the index table without comparing it with the image size again.
 */
#include "present/director_code.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "core/byte_io.h"
#include "core/data_files.h"
#include "core/event_catalogue.h"
#include "platform/log.h"

namespace present {

// A name's position is its sequence id, and the image's index table uses the same order, so
// inserting or moving a name shifts the ids after it. The numbers in IsStorySetup and the
// director's initial restart sequence, 47 (`_generic_endscript`), depend on these positions.
const std::array<const char*, kSequenceCount> kSequenceNames = {
    "_ALL_STAR_STORYLINE",
    "_COMMON_STORYLINE",
    "_END_GAMES",
    "_END_PERIODS",
    "_EXHIBITION_STORYLINE",
    "_FIGHTS",
    "_GENERAL_EVENTS",
    "_GOALS",
    "_HEAD_TO_HEAD_STORYLINE",
    "_INJURIES",
    "_PENALTIES",
    "_PLAYOFF_STORYLINE",
    "_PREPERIODS",
    "_RIVALRY_STORYLINE",
    "_SEASON_STORYLINE",
    "_SHOOTOUT_STORYLINE",
    "_TOURNAMENT_STORYLINE",
    "_allstar_10",
    "_allstar_20",
    "_allstar_5",
    "_allstar_choose_storyline",
    "_allstar_pregame",
    "_allstar_setup",
    "_end_game_generic",
    "_end_period_generic",
    "_ends_with_a_winner_fight",
    "_ends_with_a_winner_fight_script",
    "_ends_with_no_winner_fight",
    "_ends_with_no_winner_fight_script",
    "_exhibition_10",
    "_exhibition_20",
    "_exhibition_5",
    "_exhibition_choose_storyline",
    "_exhibition_pregame",
    "_exhibition_setup",
    "_ff_away_goalie",
    "_ff_away_star",
    "_ff_away_team",
    "_ff_home_goalie",
    "_ff_home_star",
    "_ff_home_team",
    "_ff_playoffs",
    "_ff_record_book",
    "_fighting_majors_generic",
    "_generic_air_script",
    "_generic_air_script2",
    "_generic_announcers",
    "_generic_endscript",
    "_generic_intermission",
    "_goal_generic",
    "_goal_huge",
    "_h2h_10",
    "_h2h_20",
    "_h2h_5",
    "_h2h_choose_storyline",
    "_h2h_pregame",
    "_h2h_setup",
    "_injury_generic",
    "_matching_penalty_generic",
    "_minor_penalty_generic",
    "_playoff_10",
    "_playoff_20",
    "_playoff_5",
    "_playoff_choose_storyline",
    "_playoff_pregame",
    "_playoff_setup",
    "_post_game_end",
    "_post_game_generic",
    "_randomcam",
    "_rivalry_10",
    "_rivalry_20",
    "_rivalry_5",
    "_rivalry_choose_storyline",
    "_rivalry_pregame",
    "_rivalry_setup",
    "_season_10",
    "_season_20",
    "_season_5",
    "_season_choose_storyline",
    "_season_pregame",
    "_season_setup",
    "_shootout_story_line_setup",
    "_sl_announcers",
    "_sl_away_goalie",
    "_sl_away_lines",
    "_sl_away_star",
    "_sl_away_team",
    "_sl_faceoffs",
    "_sl_game_summary",
    "_sl_hits",
    "_sl_home_goalie",
    "_sl_home_lines",
    "_sl_home_star",
    "_sl_home_team",
    "_sl_pim",
    "_sl_rivalry",
    "_sl_shots",
    "_sl_team_records",
    "_sl_ticker",
    "_sl_top_player",
    "_start_first_period",
    "_start_period_generic",
    "_tournament_10",
    "_tournament_20",
    "_tournament_5",
    "_tournament_choose_storyline",
    "_tournament_pregame",
    "_tournament_setup",
    "_two_to_a_team_generic",
};

// The match is exact, including case: "_GOALS" gives 7, "_goals" gives -1.
int SequenceId(std::string_view name) {
  for (std::size_t i = 0; i < kSequenceNames.size(); ++i)
    if (name == kSequenceNames[i]) return static_cast<int>(i);
  return -1;
}

// The ids are positions in kSequenceNames: 22 is `_allstar_setup`, 107 is `_tournament_setup`. Id
// 81, `_shootout_story_line_setup`, answers false. The verifier accepts timed entries at the
// strict level only in code reached from these sequences.
bool IsStorySetup(int sequence) {
  switch (sequence) {
    case 22:
    case 34:
    case 56:
    case 65:
    case 74:
    case 80:
    case 107:
      return true;
    default:
      return false;
  }
}

namespace {

// The row for a number that is no opcode, such as 5. The null mnemonic marks it, and the empty
// operand string still lets DecodeInstruction finish, with a length of 1.
constexpr OpcodeInfo kError{nullptr, "", true, false};

// The operand letters give the layout after the opcode byte: b is one byte, w two, s two with a
// sign, d four. So `post_new`, "bdbb", takes 1 + 1 + 4 + 1 + 1 = 8 bytes. The rows for `if`,
// `random` and `choose` have empty strings because DecodeInstruction reads their variable layouts
// in cases of its own.
const std::array<OpcodeInfo, 256> kOpcodes = [] {
  std::array<OpcodeInfo, 256> t{};
  t.fill(kError);
  t[0] = {"post_subject", "bwb", false, false};
  t[1] = {"post_new", "bdbb", false, false};
  t[2] = {"post_topic", "bw", false, false};
  t[3] = {"post", "bw", false, false};
  t[4] = {"pad", "w", false, false};
  t[6] = {"return", "", false, false};
  t[7] = {"jump", "w", false, false};
  t[8] = {"if", "", false, false};
  t[9] = {"post_timer", "bbs", false, false};
  t[10] = {"post_box", "bwwb", false, false};
  t[11] = {"post_value", "bwbb", false, false};
  t[12] = {"post_b", "bw", false, false};
  t[13] = {"wait", "w", true, false};
  t[16] = {"call", "w", false, false};
  t[17] = {"await_next", "", true, false};
  t[18] = {"schedule", "wbbbb", false, true};
  t[21] = {"skip", "b", false, false};
  t[23] = {"story", "bwbb", false, false};
  t[24] = {"story_topic", "bwbb", false, false};
  t[25] = {"wait_event", "b", true, false};
  t[26] = {"post_replay", "bw", false, false};
  t[28] = {"random", "", false, false};
  t[29] = {"choose", "", false, false};
  t[31] = {"post_pair", "bwwb", false, false};
  t[32] = {"post_c", "bw", false, false};
  t[35] = {"signal", "b", false, false};
  return t;
}();

// A row without a name is an unknown condition. The flag marks conditions with two filler bytes
// between the operand and the skip byte; a wrong flag would make the decoder take the skip
// distance from the wrong byte.
const std::array<ConditionInfo, 256> kConditions = [] {
  std::array<ConditionInfo, 256> t{};
  t[14] = {"const", false};
  t[15] = {"side", false};
  t[19] = {"period", false};
  t[20] = {"event", true};
  t[22] = {"minute", false};
  t[27] = {"leads", false};
  t[33] = {"injured", true};
  t[34] = {"query", false};
  return t;
}();

// Both event lookups scan the table from the top, so if two rows shared a number, EventName would
// give the first one's name.
struct NamedEvent {
  const char* name;
  std::uint32_t type;
};

// The events a script posts, waits for or tests.
constexpr NamedEvent kEvents[] = {
    {"DirectorIdle", core::kEvtDirectorIdle},
    {"IntroInterrupted", core::kEvtIntroInterrupted},
    {"ReplayClip", core::kEvtReplayClip},
    {"Injury", core::kEvtInjury},
    {"Penalties", core::kEvtPenalties},
    {"Goal", core::kEvtGoal},
    {"FightersMeet", core::kEvtFightersMeet},
    {"FightEnd", core::kEvtFightEnd},
    {"GoalieHold", core::kEvtGoalieHold},
    {"Offside", core::kEvtOffside},
    {"TwoLinePass", core::kEvtTwoLinePass},
    {"Icing", core::kEvtIcing},
    {"PeriodStart", core::kEvtPeriodStart},
    {"PeriodEnd", core::kEvtPeriodEnd},
    {"PuckOutOfPlay", core::kEvtPuckOutOfPlay},
    {"PenaltyShotAwarded", core::kEvtPenaltyShotAwarded},
    {"ReplayPlay", kEvtReplayPlay},
    {"ReplayDone", kEvtReplayDone},
    {"PlayResumes", core::kEvtPlayResumes},
    {"CameraRequest", core::kEvtCameraRequest},
    {"CameraRequestByShot", core::kEvtCameraRequestByShot},
    {"ShotFinished", core::kEvtShotFinished},
    {"CameraFallback", core::kEvtCameraFallback},
    {"SetStoppageWait", core::kEvtSetStoppageWait},
    {"SetWaitAtRightMoment", core::kEvtSetWaitAtRightMoment},
    {"ReleaseFaceoff", core::kEvtReleaseFaceoff},
    {"EndWaitNow", core::kEvtEndWaitNow},
    {"PlayersSkateOut", core::kEvtPlayersSkateOut},
    {"IntermissionStarts", core::kEvtIntermissionStarts},
    {"EndScript", core::kEvtEndScript},
    {"RestartScript", core::kEvtRestartScript},
    {"StoryLine", core::kEvtStoryLine},
    {"GameIntro", core::kEvtGameIntro},
    {"GameOver", core::kEvtGameOver},
    {"ColourRemarkFinished", core::kEvtColourRemarkFinished},
    {"ColourTopic", core::kEvtColourTopic},
    {"AnnouncerFinished", core::kEvtAnnouncerFinished},
    {"WipeIn", core::kEvtWipeIn},
    {"WipeOut", core::kEvtWipeOut},
    {"ReplayClipEndScript", core::kEvtReplayClipEndScript},
    {"WipeFinished", core::kEvtWipeFinished},
    {"ShowInfoBox", 186},
    {"HideInfoBox", 187},
    {"InfoBox", core::kEvtInfoBox},
    {"StoryTopic", core::kEvtStoryTopic},
    {"SkipGameEnd", core::kEvtSkipGameEnd},
};

// Assembles a little-endian value, low byte first: the bytes 34 12 give 0x1234. It does no bounds
// check, so the caller must know that `at + bytes` lies within the image.
std::uint32_t ReadLe(std::span<const std::uint8_t> image, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint32_t{image[at + i]} << (8 * i);
  return v;
}

// Both w and s fall through to two bytes; the sign of s is applied after the read.
int Width(char c) { return c == 'b' ? 1 : c == 'd' ? 4 : 2; }

}  // namespace

const OpcodeInfo& Opcode(std::uint8_t op) { return kOpcodes[op]; }

// Rows without a mnemonic must be skipped before the comparison, since comparing a string_view
// with a null pointer is undefined.
int OpcodeOf(std::string_view mnemonic) {
  for (int i = 0; i < 256; ++i)
    if (kOpcodes[i].mnemonic != nullptr && mnemonic == kOpcodes[i].mnemonic) return i;
  return -1;
}

const ConditionInfo& Condition(std::uint8_t q) { return kConditions[q]; }

int ConditionOf(std::string_view name) {
  for (int i = 0; i < 256; ++i)
    if (kConditions[i].name != nullptr && name == kConditions[i].name) return i;
  return -1;
}

int EventNumberOf(std::string_view name) {
  for (const NamedEvent& e : kEvents)
    if (name == e.name) return static_cast<int>(e.type);
  return -1;
}

const char* EventName(std::uint32_t type) {
  for (const NamedEvent& e : kEvents)
    if (e.type == type) return e.name;
  return nullptr;
}

// The bit is a position, not a mask: event 124 gives 2, which is mask 4. The results 0 to 6 fit
// the director's one-byte `seen_`. Test for -1 before shifting by the result, because a negative
// shift is undefined.
int WaitableEventBit(std::uint32_t type) {
  switch (type) {
    case 128:
      return 0;
    case 179:
      return 1;
    case 124:
      return 2;
    case 185:
      return 3;
    case 166:
      return 4;
    case 194:
      return 5;
    case 199:
      return 6;
    default:
      return -1;
  }
}

bool IsWaitableEvent(std::uint32_t type) { return WaitableEventBit(type) >= 0; }

// The word occupies bytes 8 to 11, so a payload shorter than 12 bytes has none and gives nullopt.
std::optional<std::uint32_t> OptionDataWord(std::span<const std::uint8_t> payload) {
  if (payload.size() < 12) return std::nullopt;
  core::ByteReader reader(payload.subspan(8, 4));
  return reader.U32();
}

// Returns false when the instruction is cut off by the end of the image; `*out` may then be partly
// filled and must not be used. True means only that the bytes could be read: the opcode or
// condition may still be unknown, and the targets are not checked against the image.
bool DecodeInstruction(std::span<const std::uint8_t> image, std::size_t offset, Instruction* out) {
  const std::size_t size = image.size();
  if (offset >= size) return false;
  Instruction& ins = *out;
  // Clears what an earlier decode left, since the targets below are appended.
  ins = Instruction{};
  ins.op = image[offset];
  ins.offset = offset;
  std::size_t at = offset + 1;
  // Reads the next operand and moves on, or fails without moving when it would cross the end of
  // the image.
  auto take = [&](int bytes, std::uint32_t* value) {
    if (at + bytes > size) return false;
    *value = ReadLe(image, at, bytes);
    at += bytes;
    return true;
  };
  switch (ins.op) {
    case kOpCondition: {
      if (!take(1, &ins.operands[0])) return false;
      ins.operand_count = 1;
      const ConditionInfo& c = kConditions[ins.operands[0]];
      // An unknown condition ends the decode after two bytes, because without its row the place of
      // the skip byte cannot be told. Callers must test `condition_known` before using the length
      // or the skip target.
      ins.condition_known = c.name != nullptr;
      if (ins.condition_known) {
        if (!take(1, &ins.operands[1])) return false;
        ins.operand_count = 2;
        // The filler is read only to move past it and to notice a cut-off image.
        if (c.padded) {
          std::uint32_t pad;
          if (!take(2, &pad)) return false;
        }
        std::uint32_t k;
        const std::size_t k_at = at;
        if (!take(1, &k)) return false;
        // The distance counts from the skip byte itself. For an unpadded condition at 100 the skip
        // byte is at 103; a value of 10 leads to 113, while the next instruction starts at 104.
        ins.skip_target = k_at + k;
      }
      break;
    }
    case kOpRandom: {
      // A count byte is followed by that many two-byte image offsets, so three targets make an
      // instruction of 2 + 3 * 2 = 8 bytes.
      std::uint32_t n;
      if (!take(1, &n)) return false;
      ins.operands[0] = n;
      ins.operand_count = 1;
      for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t a;
        if (!take(2, &a)) return false;
        ins.targets.push_back(a);
      }
      break;
    }
    case kOpChoose: {
      std::uint32_t n, m;
      if (!take(1, &n)) return false;
      const std::size_t m_at = at;
      if (!take(1, &m)) return false;
      ins.operands[0] = n;
      ins.operands[1] = m;
      ins.operand_count = 2;
      // The second byte is the distance from itself to the target table. For a choice at 200 that
      // byte is at 202, and a value of 1 puts the table at 203.
      at = m_at + m;
      for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t a;
        if (!take(2, &a)) return false;
        ins.targets.push_back(a);
      }
      break;
    }
    default:
      for (const char* p = kOpcodes[ins.op].operands; *p != '\0'; ++p) {
        if (!take(Width(*p), &ins.operands[ins.operand_count])) return false;
        // Widens the signed word to 32 bits, so 0xFFFF is stored as 0xFFFFFFFF and reads as -1
        // when cast back to a signed type.
        if (*p == 's')
          ins.operands[ins.operand_count] =
              static_cast<std::uint32_t>(static_cast<std::int16_t>(ins.operands[ins.operand_count]));
        ++ins.operand_count;
      }
      // Jump, call and schedule hold an absolute image offset in their first operand.
      if (ins.op == 7 || ins.op == 16 || ins.op == 18) ins.targets.push_back(ins.operands[0]);
      // A skip is relative to its operand byte, like a condition's: at 50 with operand 4 it leads
      // to 55, passing the three bytes from 52 to 54.
      if (ins.op == 21) ins.targets.push_back(offset + 1 + ins.operands[0]);
      break;
  }
  ins.length = at - offset;
  return true;
}

namespace {

// Walks every path of every sequence, with the call depth each position is reached at.
class Verifier {
 public:
  Verifier(std::span<const std::uint8_t> image, VerifyLevel level) : image_(image), level_(level) {}

  // The header problems return at once because the later steps read the index table through it.
  // Problems found after that are gathered, so one run can report several.
  std::vector<std::string> Run() {
    if (image_.size() < 2) return {Problem(0, "the image is shorter than its header")};
    if (image_.size() > kMaxImageSize) return {Problem(0, "the image is larger than 64 KiB")};
    // The first two bytes hold the index table's offset, and the table has one two-byte start for
    // each sequence. An offset below 2 would overlap the header itself.
    const std::size_t index = ReadLe(image_, 0, 2);
    if (index < 2 || index + 2 * kSequenceCount > image_.size())
      return {Problem(0, "the index table lies outside the image")};
    // Every position a walk reaches lies in the image or just past its end.
    seen_.assign(image_.size() + 1, 0);
    stops_.assign(image_.size() + 1, 0);
    from_setup_.assign(image_.size() + 1, 0);
    // The story set-ups first: what they reach runs on the timed player, which may
    // schedule timed entries, whichever sequence the code belongs to.
    std::vector<std::size_t> order;
    for (std::size_t id = 0; id < kSequenceCount; ++id)
      if (IsStorySetup(static_cast<int>(id))) order.push_back(id);
    for (std::size_t id = 0; id < kSequenceCount; ++id)
      if (!IsStorySetup(static_cast<int>(id))) order.push_back(id);
    for (const std::size_t id : order) {
      sequence_ = static_cast<int>(id);
      const std::size_t start = ReadLe(image_, index + 2 * id, 2);
      if (start >= image_.size()) {
        // Added directly instead of through Report, so two sequences with the same bad start are
        // both named.
        problems_.push_back(std::string(kSequenceNames[id]) + ": starts outside the image");
        continue;
      }
      Walk(start, 0);
    }
    // The cycle search needs the edges from the walks of all sequences, so it comes last.
    if (level_ == VerifyLevel::kStrict) FindCycles();
    return problems_;
  }

 private:
  // Adds the sequence's name while one is being walked; with `sequence_` at -1 the text carries
  // the offset alone.
  std::string Problem(std::size_t at, const std::string& what) {
    char where[64];
    std::snprintf(where, sizeof where, "offset %zu: ", at);
    std::string s = where + what;
    if (sequence_ >= 0) s = std::string(kSequenceNames[sequence_]) + ": " + s;
    return s;
  }
  // Keeps the first problem at each position. Code shared by several sequences is therefore
  // reported once, under the sequence that reached it first.
  void Report(std::size_t at, const std::string& what) {
    if (reported_.insert(at).second) problems_.push_back(Problem(at, what));
  }

  // Explores from `at` reached at call depth `depth`.
  void Walk(std::size_t start, int depth) {
    // An explicit worklist instead of recursion, so a long script cannot exhaust the program's
    // stack.
    std::vector<std::pair<std::size_t, int>> todo{{start, depth}};
    while (!todo.empty()) {
      auto [at, d] = todo.back();
      todo.pop_back();
      // One bit for each call depth in a byte, so kCallDepth must not exceed 7.
      const auto depth_bit = static_cast<std::uint8_t>(1u << d);
      if (IsStorySetup(sequence_)) from_setup_[at] = 1;
      // A position is explored once at each depth, which ends the walk on scripts that loop.
      // Shared code must still be walked again at a deeper level, where its own calls may exceed
      // the limit.
      if ((seen_[at] & depth_bit) != 0) continue;
      seen_[at] |= depth_bit;
      Instruction ins;
      if (!DecodeInstruction(image_, at, &ins)) {
        Report(at, "an instruction runs past the end of the image");
        continue;
      }
      const OpcodeInfo& info = kOpcodes[ins.op];
      auto inside = [&, at = at](std::size_t target) {
        if (target < image_.size()) return true;
        Report(at, "a target lies outside the image");
        return false;
      };
      const std::size_t next = at + ins.length;
      // The length of an unknown opcode's operands is not known, so the path ends here. Only the
      // strict level treats that as a problem.
      if (info.mnemonic == nullptr) {
        if (level_ == VerifyLevel::kStrict) Report(at, "opcode " + std::to_string(ins.op) + " has no meaning");
        continue;
      }
      if (ins.op == 18) {
        if (level_ == VerifyLevel::kStrict && from_setup_[at] == 0)
          Report(at, "a timed entry outside the story set-ups");
        // A timed entry is walked as a fresh start, at call depth 0, whatever the depth of the
        // instruction that schedules it.
        if (inside(ins.targets[0])) todo.push_back({ins.targets[0], 0});
        todo.push_back({next, d});
        continue;
      }
      if (ins.op == 25 && level_ == VerifyLevel::kStrict && !IsWaitableEvent(ins.operands[0]))
        Report(at, "a wait for event " + std::to_string(ins.operands[0]) + " never ends");
      if (ins.op == 13 || ins.op == 17 || ins.op == 25) stops_[at] = 1;
      switch (ins.op) {
        case 6:
          // The path ends at a return; what runs afterwards is covered by the link from the call
          // to the instruction after it.
          stops_[at] = 1;
          break;
        case 7:
        case 21:
          if (inside(ins.targets[0])) Link(at, ins.targets[0], d, todo);
          break;
        case 16:
          // Starting from depth 0, five nested calls pass and the sixth is reported. This also
          // catches recursion, since each round arrives one level deeper.
          if (d + 1 > kCallDepth) {
            Report(at, "calls nest deeper than 5");
            break;
          }
          if (inside(ins.targets[0])) todo.push_back({ins.targets[0], d + 1});
          // Assumes the called code returns, so the walk goes on after the call at the caller's
          // depth.
          Link(at, next, d, todo);
          break;
        case kOpCondition:
          // Reported at both levels, unlike an unknown opcode.
          if (!ins.condition_known) {
            Report(at, "condition " + std::to_string(ins.operands[0]) + " is unknown");
            break;
          }
          // Both outcomes are followed, since the verifier cannot tell how a condition will turn
          // out.
          Link(at, next, d, todo);
          if (inside(ins.skip_target)) Link(at, ins.skip_target, d, todo);
          break;
        case kOpRandom:
          if (ins.targets.empty()) Report(at, "a random choice of nothing");
          for (std::size_t t : ins.targets)
            if (inside(t)) Link(at, t, d, todo);
          break;
        case kOpChoose:
          if (ins.targets.empty()) Report(at, "a choice of nothing");
          for (std::size_t t : ins.targets) {
            if (!inside(t)) continue;
            Instruction alt;
            // An alternative must be a single opcode that neither waits nor transfers control,
            // because the byte after it is a skip distance and not another instruction.
            if (!DecodeInstruction(image_, t, &alt) || kOpcodes[alt.op].mnemonic == nullptr || kOpcodes[alt.op].stops ||
                alt.op == 6 || alt.op == 7 || alt.op == 8 || alt.op == 16 || alt.op == 18 || alt.op == 21 ||
                alt.op == kOpRandom || alt.op == kOpChoose) {
              Report(t, "a choice alternative does not start with an event opcode");
              continue;
            }
            // For a `post` at 300, which is four bytes long, the skip byte is at 304; a value of 9
            // continues at 313.
            const std::size_t k_at = t + alt.length;
            if (k_at >= image_.size() || k_at + image_[k_at] >= image_.size()) {
              Report(t, "a choice alternative's skip byte leads outside the image");
              continue;
            }
            // The alternative's opcode runs, then its skip byte jumps past the block.
            edges_.push_back({at, t});
            edges_.push_back({t, k_at + image_[k_at]});
            // Only the place after the skip is queued. Queuing the alternative itself would make
            // the walk decode its skip byte as an opcode.
            todo.push_back({k_at + image_[k_at], d});
          }
          break;
        default:
          // Code after a wait is still checked, but without an edge, so a loop that passes through
          // a wait does not count as a cycle.
          if (ins.op == 13 || ins.op == 17 || ins.op == 25)
            todo.push_back({next, d});
          else
            Link(at, next, d, todo);
          break;
      }
    }
  }

  // For control flow that continues in the same frame; the edge feeds FindCycles and the queue
  // entry feeds Walk.
  void Link(std::size_t from, std::size_t to, int depth, std::vector<std::pair<std::size_t, int>>& todo) {
    edges_.push_back({from, to});
    todo.push_back({to, depth});
  }

  // A cycle through continuing opcodes alone would never give the frame back.
  void FindCycles() {
    // The edges come from all the sequences together, so a loop is reported by offset without a
    // sequence name.
    sequence_ = -1;
    // The edges grouped by the position they leave, positions in order, each position's
    // edges in the order found; first[p] is where position p's edges begin.
    std::stable_sort(edges_.begin(), edges_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::size_t positions = image_.size() + 1;
    std::vector<std::size_t> first(positions + 1, 0);
    // Counts each position's edges one place higher, so that the running sum turns the counts into
    // start indices. With edges leaving 10, 10 and 12, position 10 owns indices 0 and 1 (first[10]
    // = 0, first[11] = 2) and position 12 owns index 2.
    for (const auto& e : edges_) ++first[e.first + 1];
    for (std::size_t p = 0; p < positions; ++p) first[p + 1] += first[p];
    std::vector<std::uint8_t> colour(positions, 0);  // 1 on the path, 2 done
    // Steps from one source position to the next by jumping past the current one's group of edges.
    for (std::size_t e = 0; e < edges_.size(); e = first[edges_[e].first + 1]) {
      const std::size_t start = edges_[e].first;
      if (colour[start] != 0) continue;
      std::vector<std::pair<std::size_t, std::size_t>> stack{{start, 0}};
      colour[start] = 1;
      while (!stack.empty()) {
        // These refer into the stack's top entry, and the push_back below may move the stack's
        // storage, so they must not be used after it.
        auto& [node, i] = stack.back();
        if (first[node] + i >= first[node + 1]) {
          colour[node] = 2;
          stack.pop_back();
          continue;
        }
        const std::size_t to = edges_[first[node] + i++].second;
        // Reaching a wait or a return ends the run, so no endless loop leads through it.
        if (stops_[to] != 0) continue;
        // The target is still on the current path, so the path has closed on itself. A finished
        // position, colour 2, is merely reached by a second route.
        if (colour[to] == 1) {
          Report(to, "a loop without a wait never gives the frame back");
        } else if (colour[to] == 0) {
          colour[to] = 1;
          stack.push_back({to, 0});
        }
      }
    }
  }

  // A view, not a copy: the caller's bytes must outlive the verifier.
  std::span<const std::uint8_t> image_;
  VerifyLevel level_;
  // -1 outside the walk of a sequence.
  int sequence_ = -1;
  std::vector<std::string> problems_;
  std::set<std::size_t> reported_;
  std::vector<std::uint8_t> seen_;  // by position: a bit for each call depth it was reached at
  std::vector<std::pair<std::size_t, std::size_t>> edges_;  // continuing control flow, from and to
  std::vector<std::uint8_t> stops_;                          // by position: a stopping opcode
  std::vector<std::uint8_t> from_setup_;  // by position: reached from a story set-up (the timed player)
};

}  // namespace

// An empty result means the image passed. The strict level additionally reports unknown opcodes,
// timed entries outside the story set-ups, waits for events that cannot be waited for, and loops
// without a wait.
std::vector<std::string> VerifyDirectorScript(std::span<const std::uint8_t> image, VerifyLevel level) {
  return Verifier(image, level).Run();
}

// Takes the bytes over when they verify; `name` serves only the log line, which quotes the first
// problem found.
bool DirectorScript::Load(std::vector<std::uint8_t> bytes, const std::string& name) {
  // Dropped before the check, so a failed load leaves no script behind, not even the previous one.
  image_.clear();
  const std::vector<std::string> problems = VerifyDirectorScript(bytes, VerifyLevel::kLoad);
  if (!problems.empty()) {
    platform::LogF("director: %s is damaged (%s); the broadcast runs without sequences", name.c_str(),
                   problems.front().c_str());
    return false;
  }
  image_ = std::move(bytes);
  return true;
}

bool DirectorScript::LoadFile(const char* relative_path) {
  std::FILE* f = core::DataFileLocator::Open(relative_path, "rb");
  if (f == nullptr) {
    // A missing file also drops a script loaded earlier, as a damaged one does.
    image_.clear();
    platform::LogF("director: %s is missing; the broadcast runs without sequences", relative_path);
    return false;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[4096];
  // Reads blocks until fread returns nothing, so the size need not be known beforehand. An empty
  // file yields no bytes and is then refused by the header check in Load.
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.insert(bytes.end(), block, block + n);
  std::fclose(f);
  return Load(std::move(bytes), relative_path);
}

// Returns 0 when there is no script or the id is out of range. Callers can take 0 as "none", since
// the image begins with its header there.
std::size_t DirectorScript::SequenceOffset(std::uint32_t id) const {
  if (image_.empty() || id >= kSequenceCount) return 0;
  // With the index table at 2, the start of sequence 47 is the word at 2 + 2 * 47 = 96. Load has
  // already checked that the table and the starts it holds lie inside the image.
  return ReadLe(image_, ReadLe(image_, 0, 2) + 2 * id, 2);
}

}  // namespace present
