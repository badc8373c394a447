// The director's byte-code machine: each opcode's posted event and seen bits, the story
// events, the conditions, control flow with its bounds, the load verifier on damaged
// images, and the timed player's queue. Images are written byte by byte.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/event_record.h"
#include "core/evt_man.h"
#include "present/director_code.h"
#include "present/director_player.h"

namespace present::testing {
namespace {

constexpr std::size_t kCode = 2 + 2 * kSequenceCount;  // the first byte after the index

// An image whose sequence 0 is `body`; every other sequence is a lone return after it.
std::vector<std::uint8_t> Image(std::initializer_list<int> body) {
  std::vector<std::uint8_t> image(kCode, 0);
  image[0] = 2;
  for (int b : body) image.push_back(static_cast<std::uint8_t>(b));
  const std::size_t ret = image.size();
  image.push_back(6);
  for (std::size_t id = 0; id < kSequenceCount; ++id) {
    const std::size_t at = id == 0 ? kCode : ret;
    image[2 + 2 * id] = static_cast<std::uint8_t>(at);
    image[3 + 2 * id] = static_cast<std::uint8_t>(at >> 8);
  }
  return image;
}

// Low and high byte of an offset into the code.
int Lo(std::size_t at) { return static_cast<int>((kCode + at) & 0xFF); }
int Hi(std::size_t at) { return static_cast<int>((kCode + at) >> 8); }

class RecordingHost : public DirectorHost {
 public:
  RecordingHost() { bus.Subscribe(&RecordingHost::Record, this, 0, 0xFFFFFFFFu); }
  core::EvtMan* Bus() override { return &bus; }
  core::GameEventRecord& CurrentEvent() override { return current; }
  std::uint8_t ResolveSubject(std::uint32_t code) override { return static_cast<std::uint8_t>(code + 100); }
  std::uint8_t SpareByte(std::uint32_t) override { return 255; }
  std::uint8_t StoryPlayer(int which) override { return static_cast<std::uint8_t>(10 + which); }
  void ClearSeen(int bit) override { seen &= static_cast<std::uint8_t>(~(1u << bit)); }
  bool MatchCondition(std::uint8_t q, std::uint8_t operand) override { return answers[q * 256 + operand]; }
  bool IsNetClient() override { return client; }
  bool IsNetServer() override { return server; }
  void SendToPeers(const core::GameEvent& e) override { sent.push_back(e.type); }
  std::uint32_t RandomRange(std::uint32_t n) override { return next_random++ % n; }
  std::uint8_t& SkipFlag() override { return skip; }
  void LogOnce(const char*) override { ++logs; }

  // Delivers what the players posted.
  std::vector<core::GameEvent> Posted() {
    posted.clear();
    core::EvtMan::Process(&bus);
    core::EvtMan::Flush(&bus);
    return posted;
  }

  core::EvtMan bus;
  core::GameEventRecord current;
  std::uint8_t seen = 0x7F;
  std::map<int, bool> answers;
  bool client = false, server = false;
  std::vector<std::uint32_t> sent;
  std::uint32_t next_random = 0;
  std::uint8_t skip = 0;
  int logs = 0;
  std::vector<core::GameEvent> posted;

 private:
  static int Record(void* context, core::GameEvent* e) {
    auto* self = static_cast<RecordingHost*>(context);
    core::GameEvent copy;
    copy.type = e->type;
    copy.priority = e->priority;
    copy.listener_mask = e->listener_mask;
    core::GameEventRecord::From(*e).CopyFieldsTo(&copy);
    self->posted.push_back(copy);
    return 0;
  }
};

// Runs sequence 0 of an image on a base (or timed) player until it stops.
struct Machine {
  explicit Machine(std::vector<std::uint8_t> bytes, bool timed = false) : image(std::move(bytes)) {
    player = timed ? std::make_unique<TimedSequencePlayer>(&host) : std::make_unique<SequencePlayer>(&host);
    player->SetImage(image, 2);
  }
  void Run(std::uint16_t sequence = 0) {
    player->Give(sequence);
    player->Start();
  }
  std::vector<std::uint8_t> image;
  RecordingHost host;
  std::unique_ptr<SequencePlayer> player;
};

TEST(DirectorVM, EventOpcodesPostTheirFields) {
  struct Row {
    const char* what;
    std::vector<int> body;
    bool client, server;
    std::uint32_t type;
    std::uint8_t flags;
    std::uint16_t team;
    std::uint8_t player;
    std::uint16_t param4;
    std::int32_t game_time;
    std::uint16_t value;
    std::uint32_t data;
    std::uint32_t mask;  // 0: the type's own
    std::uint8_t seen;   // seen bits left of 0x7F
  };
  // The current event: side bit 1, subject code 5, first player 7, data word 0x99.
  const Row rows[] = {
      {"0: parameter and subject over the kept side bit",
       {0, 126, 0x34, 0x12, 0x85},
       false,
       false,
       126,
       0x0B,
       0x1234,
       7,
       0,
       0,
       0,
       0x99,
       0,
       0x7F},
      {"1: a new event, subject S",
       {1, 126, 0x78, 0x56, 0x34, 0x12, 30, 4},
       false,
       false,
       126,
       60,
       30,
       0,
       0,
       0,
       0,
       0x12345678,
       0,
       0x7E},
      {"1: S = 0 gives subject 1", {1, 126, 1, 0, 0, 0, 0, 0}, false, false, 126, 2, 1, 0, 0, 0, 0, 1, 0, 0x7E},
      {"1 on a server: the camera request also goes to the peers",
       {1, 126, 0x78, 0x56, 0x34, 0x12, 30, 4},
       false,
       true,
       126,
       60,
       30,
       0,
       0,
       0,
       0,
       0x12345678,
       0,
       0x7E},
      {"2: a copy, seen bit 1 cleared", {2, 180, 3, 0}, false, false, 180, 0x0B, 3, 7, 0, 0, 0, 0x99, 0, 0x7D},
      {"3 with 181 and V = 2: spare byte 2 is no player",
       {3, 181, 2, 0},
       false,
       false,
       181,
       0x0B,
       2,
       255,
       0,
       0,
       0,
       0x99,
       0,
       0x7F},
      {"3 with 181 and V = 0 keeps the player", {3, 181, 0, 0}, false, false, 181, 0x0B, 0, 7, 0, 0, 0, 0x99, 0, 0x7F},
      {"9: mask 32, data word in whole minutes",
       {9, 160, 4, 0xE7, 0xFF /* -25 */},
       false,
       false,
       160,
       0,
       4,
       0,
       0,
       0,
       0,
       static_cast<std::uint32_t>(-120),
       32,
       0x7F},
      {"10 on a server: box, time in seconds, handed on",
       {10, 196, 0x21, 0x03, 55, 0, 30},
       false,
       true,
       196,
       61,
       0x0000,
       7,
       801,
       5,
       0,
       0x99,
       0,
       0x3F},
      {"11 with 155: whole seconds as 16.16 thousandths",
       {11, 155, 25, 0, 1, 2},
       false,
       false,
       155,
       0x0B,
       0,
       7,
       0,
       static_cast<std::int32_t>(2000u << 16),
       0x0102,
       0x99,
       0,
       0x7F},
      {"11 with 149: the resolved subject",
       {11, 149, 30, 0, 0, 9},
       false,
       false,
       149,
       0x0B,
       0,
       130,
       0,
       0,
       9,
       0x99,
       0,
       0x7F},
      {"11 with another type: the parameter",
       {11, 150, 30, 0, 0, 9},
       false,
       false,
       150,
       0x0B,
       30,
       7,
       0,
       0,
       9,
       0x99,
       0,
       0x7F},
      {"26: a copy, seen bit 2 cleared", {26, 123, 0, 0}, false, false, 123, 0x0B, 0, 7, 0, 0, 0, 0x99, 0, 0x7B},
      {"31: parameter, second parameter, side from P",
       {31, 150, 1, 0, 2, 0, 0},
       false,
       false,
       150,
       0x0A,
       1,
       7,
       2,
       0,
       0,
       0x99,
       0,
       0x7F},
      {"35: a new event, seen bit 5 cleared", {35, 191}, false, false, 191, 0, 0, 0, 0, 0, 0, 0, 0, 0x5F},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<int> body = row.body;
    body.push_back(6);
    std::vector<std::uint8_t> bytes = Image({});
    bytes.resize(kCode);
    for (int b : body) bytes.push_back(static_cast<std::uint8_t>(b));
    Machine m(bytes);
    m.host.current = {};
    m.host.current.type = 52;
    m.host.current.flags = 0x0B;
    m.host.current.slots[0] = 7;
    m.host.current.param5 = 0x99;
    m.host.client = row.client;
    m.host.server = row.server;
    m.Run();
    EXPECT_EQ(m.player->state, kPlayerIdle);
    const auto posted = m.host.Posted();
    ASSERT_EQ(posted.size(), 1u);
    const core::GameEvent& e = posted[0];
    EXPECT_EQ(e.type, row.type);
    EXPECT_EQ(e.priority, kDirectorPriority);
    EXPECT_EQ(e.flags, row.flags);
    EXPECT_EQ(e.team, row.team);
    EXPECT_EQ(e.slots[0], row.player);
    EXPECT_EQ(e.param4, row.param4);
    EXPECT_EQ(e.game_time, row.game_time);
    EXPECT_EQ(e.value, row.value);
    EXPECT_EQ(e.param5, row.data);
    if (row.mask != 0) {
      EXPECT_EQ(e.listener_mask, row.mask);
    }
    EXPECT_EQ(m.host.seen, row.seen);
    EXPECT_EQ(m.host.sent.size(), row.server ? 1u : 0u);
  }
}

// A client's boxes and camera requests come from its server's director.
TEST(DirectorVM, ANetworkClientPostsNoBoxNoCameraRequestAndNoRestart) {
  for (const std::vector<int>& body :
       {std::vector<int>{10, 196, 0x21, 0x03, 55, 0, 30, 6}, std::vector<int>{3, 174, 0, 0, 6},
        std::vector<int>{1, 126, 0x78, 0x56, 0x34, 0x12, 30, 4, 6}}) {
    std::vector<std::uint8_t> bytes = Image({});
    bytes.resize(kCode);
    for (int b : body) bytes.push_back(static_cast<std::uint8_t>(b));
    Machine m(bytes);
    m.host.client = true;
    m.Run();
    EXPECT_EQ(m.player->state, kPlayerIdle);
    EXPECT_TRUE(m.host.Posted().empty());
    EXPECT_TRUE(m.host.sent.empty());
  }
}

// Opcodes 23 and 24 by the side bit they leave and M: what they write into the current
// event and the copy's type, second parameter and time.
TEST(DirectorVM, StoryEventsByTheSideAndM) {
  struct Row {
    int p, m;
    std::uint8_t flags, player;
    std::uint16_t pairs;
  } rows[] = {
      {1, 1, 74, 10, 0x0000},  // side 0: story player A, subject 37
      {1, 2, 54, 0, 11},       // side 0: partner A in team 0's pair byte, subject 27
      {1, 3, 20, 0, 0x0000},   //
      {2, 1, 77, 12, 0x0000},  // side 1: story player B, subject 38
      {2, 2, 57, 0, 13 << 8},  // side 1: partner B in team 1's pair byte, subject 28
      {2, 3, 23, 0, 0x0000},   //
  };
  for (const Row& row : rows) {
    for (int op : {23, 24}) {
      SCOPED_TRACE(std::to_string(op) + " P " + std::to_string(row.p) + " M " + std::to_string(row.m));
      Machine m(Image({op, 20, 55, 0, row.p, row.m, 6}));
      m.Run();
      const auto posted = m.host.Posted();
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0].type, op == 23 ? 198u : 180u);
      EXPECT_EQ(posted[0].param4, 20);
      EXPECT_EQ(posted[0].game_time, 5);
      EXPECT_EQ(m.host.current.flags, row.flags);
      EXPECT_EQ(m.host.current.slots[0], row.player);
      EXPECT_EQ(m.host.current.param3, row.pairs);  // story partners are 11 (A) and 13 (B)
      EXPECT_EQ(m.host.seen, op == 24 ? 0x7D : 0x7F);
    }
  }
}

// Each condition true and false: the guarded post runs or the skip byte jumps past it.
TEST(DirectorVM, ConditionsGuardTheirBytes) {
  struct Row {
    const char* what;
    std::vector<int> condition;  // Q and its operand bytes
    std::uint8_t side;
    int match_answer;  // -1: the machine answers itself
    bool truth;
  } rows[] = {
      {"14 with 0", {14, 0}, 0, -1, true},
      {"14 with 1", {14, 1}, 0, -1, false},
      {"15 with 1 on side 0", {15, 1}, 0, -1, true},
      {"15 with 1 on side 1", {15, 1}, 1, -1, false},
      {"15 with 2 on side 1", {15, 2}, 1, -1, true},
      {"20 the current type", {20, 52, 9, 9}, 0, -1, true},
      {"20 another type", {20, 53, 0, 0}, 0, -1, false},
      {"19 asked of the match, yes", {19, 2}, 0, 1, true},
      {"19 asked of the match, no", {19, 2}, 0, 0, false},
      {"22", {22, 3}, 0, 1, true},
      {"27", {27, 1}, 0, 0, false},
      {"33 padded", {33, 30, 0, 0}, 0, 1, true},
      {"34", {34, 2}, 0, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<std::uint8_t> bytes = Image({});
    bytes.resize(kCode);
    bytes.push_back(8);
    for (int b : row.condition) bytes.push_back(static_cast<std::uint8_t>(b));
    bytes.push_back(1 + 4);  // K: past itself and the guarded post
    for (int b : {3, 150, 0, 0}) bytes.push_back(static_cast<std::uint8_t>(b));
    bytes.push_back(6);
    Machine m(bytes);
    m.host.current.type = 52;
    m.host.current.flags = row.side;
    if (row.match_answer >= 0) m.host.answers[row.condition[0] * 256 + row.condition[1]] = row.match_answer == 1;
    m.Run();
    EXPECT_EQ(m.player->state, kPlayerIdle);
    EXPECT_EQ(m.host.Posted().size(), row.truth ? 1u : 0u);
  }
}

TEST(DirectorVM, CallsNestFiveDeepAndTheSixthErrs) {
  // Sequence 0 calls itself through a chain: five nested calls then returns all the way.
  // code: 0: call 3 | 3: call 6 | 6: call 9 | 9: call 12 | 12: call 15 | 15: return
  // after each call a return.
  std::vector<int> body;
  for (int i = 0; i < 5; ++i) {
    const std::size_t target = static_cast<std::size_t>(4 * (i + 1));
    body.insert(body.end(), {16, Lo(target), Hi(target), 6});
  }
  body.push_back(6);
  Machine five(Image(std::initializer_list<int>{}));
  five.image.resize(kCode);
  for (int b : body) five.image.push_back(static_cast<std::uint8_t>(b));
  five.player->SetImage(five.image, 2);
  five.Run();
  EXPECT_EQ(five.player->state, kPlayerIdle);
  EXPECT_EQ(five.player->depth, 0);

  // Six nested calls: the sixth has no room on the stack.
  std::vector<int> six;
  for (int i = 0; i < 6; ++i) {
    const std::size_t target = static_cast<std::size_t>(4 * (i + 1));
    six.insert(six.end(), {16, Lo(target), Hi(target), 6});
  }
  six.push_back(6);
  Machine deep(Image({}));
  deep.image.resize(kCode);
  for (int b : six) deep.image.push_back(static_cast<std::uint8_t>(b));
  deep.player->SetImage(deep.image, 2);
  deep.Run();
  EXPECT_EQ(deep.player->state, kPlayerError);
  EXPECT_EQ(deep.player->depth, kCallDepth);
  EXPECT_FALSE(VerifyDirectorScript(deep.image, VerifyLevel::kLoad).empty());
  EXPECT_TRUE(VerifyDirectorScript(five.image, VerifyLevel::kLoad).empty());
}

TEST(DirectorVM, WaitsStopTheStep) {
  Machine wait(Image({13, 25, 0, 6}));  // 2.5 s: whole seconds first, 60 frames
  wait.Run();
  EXPECT_EQ(wait.player->state, kPlayerWaitTime);
  EXPECT_EQ(wait.player->counter, 60);
  wait.player->state = kPlayerRunning;
  wait.player->Step();
  EXPECT_EQ(wait.player->state, kPlayerIdle);

  Machine event(Image({25, 128, 6}));
  event.Run();
  EXPECT_EQ(event.player->state, kPlayerWaitEvent);
  EXPECT_EQ(event.player->awaited, 128u);
  EXPECT_EQ(event.player->counter, 1350);

  Machine next(Image({17, 6}));
  next.Run();
  EXPECT_EQ(next.player->state, kPlayerWaitNext);
}

TEST(DirectorVM, RandomJumpsToEachTargetAlike) {
  // random of three: each target posts its own type.
  // 0: 28 3 a b c | 8: post 150 | 12: return | 13: post 151 | 17: return | 18: post 152 | 22: return
  Machine m(
      Image({28, 3, Lo(8), Hi(8), Lo(13), Hi(13), Lo(18), Hi(18), 3, 150, 0, 0, 6, 3, 151, 0, 0, 6, 3, 152, 0, 0, 6}));
  std::map<std::uint32_t, int> counts;
  for (int i = 0; i < 30; ++i) {
    m.Run();
    for (const auto& e : m.host.Posted()) ++counts[e.type];
  }
  EXPECT_EQ(counts[150], 10);
  EXPECT_EQ(counts[151], 10);
  EXPECT_EQ(counts[152], 10);
}

TEST(DirectorVM, AChoiceTakesItsSkipByteAfterTheFirstEventOpcode) {
  // 0: 29 N=2 M=1 | 3: the table | 7: post 150, 11: K = 8 | 12: post 151, 16: K = 3
  // | 17: two bytes a missed skip would run | 19: post 160 | 23: return
  Machine m(Image({29, 2, 1, Lo(7), Hi(7), Lo(12), Hi(12), 3, 150, 0, 0, 8, 3, 151, 0, 0, 3, 3, 152, 3, 160, 0, 0, 6}));
  for (std::uint32_t chosen : {150u, 151u}) {
    m.Run();
    const auto posted = m.host.Posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].type, chosen);
    EXPECT_EQ(posted[1].type, 160u);
    EXPECT_EQ(m.host.skip, 0);
  }
  EXPECT_TRUE(VerifyDirectorScript(m.image, VerifyLevel::kLoad).empty());
}

// The bounds that keep a damaged or hostile image from reading outside the image or
// holding the game thread.
TEST(DirectorVM, BoundsEndInTheErrorState) {
  // A jump to itself: stopped after 1024 opcodes, logged once.
  Machine loop(Image({7, Lo(0), Hi(0)}));
  loop.Run();
  EXPECT_EQ(loop.player->state, kPlayerError);
  EXPECT_EQ(loop.host.logs, 1);
  EXPECT_FALSE(VerifyDirectorScript(loop.image, VerifyLevel::kStrict).empty());
  EXPECT_TRUE(VerifyDirectorScript(loop.image, VerifyLevel::kLoad).empty());

  // A jump past the image: the cursor read fails.
  Machine outside(Image({7, 0xFF, 0x7F}));
  outside.Run();
  EXPECT_EQ(outside.player->state, kPlayerError);

  // A truncated operand at the end of the image.
  std::vector<std::uint8_t> cut = Image({});
  cut.resize(kCode);
  cut.insert(cut.end(), {3, 150});
  Machine truncated(cut);
  truncated.Run();
  EXPECT_EQ(truncated.player->state, kPlayerError);

  // An opcode without meaning, and 18 on a base player.
  for (std::initializer_list<int> body : {std::initializer_list<int>{5}, {18, Lo(0), Hi(0), 0, 0, 1, 0}}) {
    Machine err(Image(body));
    err.Run();
    EXPECT_EQ(err.player->state, kPlayerError);
  }

  // A sequence id outside the index starts nothing.
  Machine past(Image({6}));
  past.Run(kSequenceCount);
  EXPECT_EQ(past.player->state, kPlayerIdle);
}

TEST(DirectorVM, TheLoadVerifierRefusesDamagedImages) {
  auto with = [](std::initializer_list<int> body) { return Image(body); };
  std::vector<std::uint8_t> short_index = Image({6});
  short_index.resize(100);
  std::vector<std::uint8_t> far_index = Image({6});
  far_index[0] = 0xF0;
  std::vector<std::uint8_t> far_start = Image({6});
  far_start[2] = 0xFF;
  far_start[3] = 0xFF;
  const struct {
    const char* what;
    std::vector<std::uint8_t> image;
  } rows[] = {
      {"empty", {}},
      {"the index cut short", short_index},
      {"the index outside", far_index},
      {"a sequence starting outside", far_start},
      {"a jump outside", with({7, 0xFF, 0x7F})},
      {"a call outside", with({16, 0xFF, 0x7F, 6})},
      {"an operand cut short",
       [] {
         auto v = Image({});
         v.resize(kCode);
         v.insert(v.end(), {3, 150});
         return v;
       }()},
      {"an unknown condition", with({8, 99, 0, 1, 6})},
      {"a condition's skip outside", with({8, 14, 0, 250, 6})},
      {"a choice alternative that waits", with({29, 1, 1, Lo(5), Hi(5), 13, 10, 0, 1, 6})},
      {"a random of nothing", with({28, 0, 6})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_FALSE(VerifyDirectorScript(row.image, VerifyLevel::kLoad).empty());
    DirectorScript script;
    EXPECT_FALSE(script.Load(row.image, "fixture"));
    EXPECT_FALSE(script.loaded());
  }
}

TEST(DirectorVM, StrictVerificationAddsWaitsAndTimedEntries) {
  EXPECT_TRUE(VerifyDirectorScript(Image({25, 128, 6}), VerifyLevel::kStrict).empty());
  EXPECT_FALSE(VerifyDirectorScript(Image({25, 52, 6}), VerifyLevel::kStrict).empty());  // never ends
  EXPECT_FALSE(VerifyDirectorScript(Image({5}), VerifyLevel::kStrict).empty());
  // Sequence 0 is no story set-up: its timed entry is reported.
  EXPECT_FALSE(VerifyDirectorScript(Image({18, Lo(7), Hi(7), 0, 0, 1, 0, 6}), VerifyLevel::kStrict).empty());
}

TEST(DirectorTimed, QueueWrapsDropsPassedWindowsAndRefusesTheTwentySixth) {
  RecordingHost host;
  TimedSequencePlayer timed(&host);
  // Fill and empty the ring past its end so head and tail wrap.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 10; ++i) timed.Schedule(100 + i, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i));
    for (int i = 0; i < 10; ++i) {
      ASSERT_TRUE(timed.TakeDue(i));
      EXPECT_EQ(timed.cursor, 100u + i);
    }
    EXPECT_FALSE(timed.HasQueued());
  }
  // Not due yet; then a passed window is dropped and the next due entry taken at once.
  timed.Schedule(1, 10, 20);
  timed.Schedule(2, 30, 40);
  EXPECT_FALSE(timed.TakeDue(5));
  EXPECT_TRUE(timed.TakeDue(35));
  EXPECT_EQ(timed.cursor, 2u);
  EXPECT_FALSE(timed.HasQueued());
  // 25 fit; the 26th is dropped with one log line and the head survives.
  for (int i = 0; i < 26; ++i) timed.Schedule(200 + i, 0, 100);
  EXPECT_EQ(timed.QueuedCount(), 25);
  EXPECT_EQ(host.logs, 1);
  ASSERT_TRUE(timed.TakeDue(0));
  EXPECT_EQ(timed.cursor, 200u);
  timed.ClearQueue();
  EXPECT_FALSE(timed.TakeDue(0));
}

TEST(DirectorTimed, OpcodeEighteenSchedulesOnTheTimedPlayer) {
  Machine m(Image({18, Lo(8), Hi(8), 1, 30, 2, 0, 6, 3, 150, 0, 0, 6}), true);
  m.Run();
  EXPECT_EQ(m.player->state, kPlayerIdle);
  auto& timed = static_cast<TimedSequencePlayer&>(*m.player);
  ASSERT_EQ(timed.QueuedCount(), 1);
  EXPECT_EQ(timed.queue[timed.head].first, 90);
  EXPECT_EQ(timed.queue[timed.head].last, 120);
  EXPECT_EQ(timed.queue[timed.head].start, kCode + 8);
}

TEST(DirectorTimed, PeriodSecondsOnHandComputedClocks) {
  constexpr std::int32_t kSec = 0x10000;
  EXPECT_EQ(PeriodSecondsOf(20 * 60 * kSec, 20 * 60 * kSec), 0);                // the period starts
  EXPECT_EQ(PeriodSecondsOf(20 * 60 * kSec, 20 * 60 * kSec - 6553), 0);         // 0.09999 s: still 0
  EXPECT_EQ(PeriodSecondsOf(20 * 60 * kSec, 19 * 60 * kSec + kSec / 2), 59);    // 59.5 s + 0.1
  EXPECT_EQ(PeriodSecondsOf(20 * 60 * kSec, 19 * 60 * kSec + 6552), 60);        // 59.9 s + 0.1
  EXPECT_EQ(PeriodSecondsOf(20 * 60 * kSec, 20 * 60 * kSec - kSec + 6552), 1);  // 0.9 s + 0.1: one
  EXPECT_EQ(PeriodSecondsOf(20 * 60 * kSec, 20 * 60 * kSec - kSec + 6553), 0);  // just short of it
  EXPECT_EQ(PeriodSecondsOf(20 * 60 * kSec, kSec), 1199);
  EXPECT_EQ(PeriodSecondsOf(60 * kSec, 61 * kSec), -1);  // signed: before the start
}

}  // namespace
}  // namespace present::testing
