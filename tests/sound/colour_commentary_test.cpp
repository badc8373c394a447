// The colour commentary: which section each event runs (live and out of play), the
// speech requests' arbitration, the saved payload's bounded copy, a client speaking
// its server's choices, and the default script's coverage of every section it can be
// asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commentary_fixture.h"
#include "core/event_catalogue.h"
#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/play_state.h"
#include "core/qsp.h"
#include "net/net_game.h"
#include "sound/colour_commentary.h"
#include "sound/sound_components.h"
#include "sound/sound_dispatcher.h"
#include "sound/sound_manager.h"

namespace sound {
namespace {

using sound_test::CommentaryLeague;

// ---------------------------------------------------------------------------
// Sections.

std::optional<SectionChoice> Map(CommentaryLeague& f, std::uint32_t type) {
  f.context.type = type;
  return MapEventToSection(f.context);
}
std::int32_t SectionOf(CommentaryLeague& f, std::uint32_t type) {
  const auto choice = Map(f, type);
  return choice ? choice->section : -1;
}

TEST(CommentarySections, InLivePlay) {
  const struct {
    std::uint32_t type;
    std::int32_t section;
  } rows[] = {{6, 13},   {10, 13},  {46, 13},  {11, 16}, {13, 16},  {48, 36},  {92, 26},
              {93, 17},  {95, 1},   {97, 28},  {98, 18}, {113, 66}, {117, 19}, {120, 25},
              {217, 86}, {218, 78}, {219, 81}, {59, -1}, {220, -1}, {33, 83},  {35, 84}};
  for (const auto& row : rows) {
    CommentaryLeague f;
    EXPECT_EQ(SectionOf(f, row.type), row.section) << "type " << row.type;
  }
  CommentaryLeague f;
  f.context.game.intermission = true;
  EXPECT_EQ(SectionOf(f, core::kEvtResume), -1) << "a resume into the intermission";

  // 116: the zone code of word 2 names the section; code 3's subject is the team of the side.
  for (std::uint32_t code = 0; code <= 9; ++code) {
    CommentaryLeague z;
    z.SetWord(2, code);
    EXPECT_EQ(SectionOf(z, 116), code >= 1 && code <= 8 ? std::int32_t(4 + code) : -1) << code;
  }
  CommentaryLeague z;
  z.SetWord(0, 1);
  z.SetWord(2, 3);
  z.league()
      .Get<league::TeamGameStatsTable>(league::slot::kTeamGameStats)
      ->GetSide(1)
      ->Set(league::TeamGameStats::teamId, 17);
  EXPECT_EQ(Map(z, 116)->subject, 17);

  // 121: word 12 says the other side gained the puck.
  CommentaryLeague shot;
  EXPECT_EQ(SectionOf(shot, 121), 14);
  shot.SetWord(12, 1);
  EXPECT_EQ(SectionOf(shot, 121), 85);

  // 215: picked off, reached (one of three by the sound generator, subject word 7) or astray.
  CommentaryLeague pass;
  pass.SetWord(3, 1);
  EXPECT_EQ(SectionOf(pass, 215), 3);
  pass.SetWord(3, 0);
  EXPECT_EQ(SectionOf(pass, 215), 4);
  pass.SetWord(9, 1);
  pass.SetWord(7, 42);
  const std::uint32_t saved = SoundRandomState();
  std::set<std::int32_t> seen;
  SeedSoundRandom(7);
  for (int i = 0; i < 30; ++i) {
    const auto choice = Map(pass, 215);
    seen.insert(choice->section);
    EXPECT_EQ(choice->subject, 42);
  }
  EXPECT_EQ(seen, (std::set<std::int32_t>{2, 87, 88}));
  SeedSoundRandom(7);
  const std::int32_t first = SectionOf(pass, 215);
  SeedSoundRandom(7);
  EXPECT_EQ(SectionOf(pass, 215), first) << "the same seed, the same remark";
  SetSoundRandomState(saved);
}

TEST(CommentarySections, OutOfPlay) {
  const struct {
    std::uint32_t type;
    std::int32_t section;
  } rows[] = {{59, 37},  {60, 42},  {62, 39},  {64, 41},  {65, 40}, {75, 38}, {76, 38}, {91, 72}, {92, 26},
              {103, 70}, {104, 71}, {105, 69}, {115, 73}, {6, -1},  {95, -1}, {33, 83}, {35, 84}};
  for (const auto& row : rows) {
    CommentaryLeague f;
    f.context.game.live = false;
    EXPECT_EQ(SectionOf(f, row.type), row.section) << "type " << row.type;
  }
  CommentaryLeague f;
  f.context.game.live = false;
  EXPECT_EQ(SectionOf(f, 108), -1) << "an impact without bit 0 of its parameter";
  f.context.team = 1;
  EXPECT_EQ(SectionOf(f, 108), 33);
  f.context.game.intermission = true;
  EXPECT_EQ(SectionOf(f, core::kEvtResume), -1);
  EXPECT_EQ(SectionOf(f, core::kEvtPause), 83);

  // 220: not while the clock still shows the whole period, its minutes and 0 seconds; a
  // clock a second short of it, or minutes other than the period's, speak.
  const struct {
    std::int32_t period, minutes, seconds, section;
  } clocks[] = {{20, 20, 0, -1}, {20, 19, 59, 79}, {5, 5, 0, -1}, {5, 5, 1, 79},
                {5, 4, 0, 79},   {5, 20, 0, 79},   {20, 5, 0, 79}, {1, 1, 0, -1}};
  for (const auto& clock : clocks) {
    f.context.game.period_minutes = clock.period;
    f.context.game.clock_minutes = clock.minutes;
    f.context.game.clock_seconds = clock.seconds;
    EXPECT_EQ(SectionOf(f, 220), clock.section) << clock.period << " " << clock.minutes << ":" << clock.seconds;
  }
}

TEST(CommentarySections, TopicsAndTheirSubjects) {
  CommentaryLeague f;
  f.context.game.live = false;
  f.Goal(12, 1, 3, 0);
  f.Goal(25, 1, 9, 10);
  f.setup.home_team = 7;
  f.setup.away_team = 30;
  f.league()
      .Get<league::LocationTable>(league::slot::kGameLocation)
      ->GetRecord(0)
      ->Set(league::LocationRecord::locationId, 13);
  f.SetHeaderWord(0, (111u << 12) | 222u);
  f.SetHeaderWord(1, (333u << 12) | 444u);
  f.Dress(1, 4, 1500);
  f.Dress(1, 6, 1600);
  f.Dress(0, 6, 1700);
  f.context.slots[0] = 4;
  f.context.param3 = (6 << 8) | 6;
  f.context.flags = 1;
  const struct {
    std::uint16_t topic;
    std::int32_t subject;
  } rows[] = {{20, 25}, {43, 30 * 64 + 7}, {45, 13}, {47, 222}, {49, 444}, {58, 1500}, {59, 1600}, {21, 0}};
  for (const auto& row : rows) {
    f.context.param4 = row.topic;
    const auto choice = Map(f, core::kEvtColourTopic);
    ASSERT_TRUE(choice) << row.topic;
    EXPECT_EQ(choice->section, row.topic);
    EXPECT_EQ(choice->subject, row.subject) << "topic " << row.topic;
  }
  f.context.flags = 0;
  f.context.param4 = 59;
  EXPECT_EQ(Map(f, core::kEvtColourTopic)->subject, 1700) << "side 0's player byte";
  f.context.param3 = 200;  // a slot past the roster names nobody
  EXPECT_EQ(Map(f, core::kEvtColourTopic)->subject, 0);
  for (std::uint16_t topic : {0, 19, 60, 65535}) {
    f.context.param4 = topic;
    EXPECT_FALSE(Map(f, core::kEvtColourTopic)) << topic;
  }
}

// ---------------------------------------------------------------------------
// Speech.

// A commentary player that speaks until told to finish; its end reports through the
// dispatcher's callback as the real one does.
struct SpeakingPlayer : CommentaryPlayer {
  bool IsBusy() const override { return busy; }
  void Play(std::uint32_t phrase, std::uint32_t) override {
    spoken.push_back(phrase);
    busy = true;
  }
  void Stop() override {
    stops++;
    Finish();
  }
  void SetVolume(std::uint16_t) override {}
  void Finish() {
    busy = false;
    SoundComponentFinished(7);
  }
  bool busy = false;
  int stops = 0;
  std::vector<std::uint32_t> spoken;
};

// Sound on, an event bus that counts event 179, the commentary on the fixture
// script; every global it touches is put back.
class Commentary : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_setup_ = core::g_GameSetup;
    core::g_GameSetup = &setup_;
    saved_error_ = g_SoundError.load();
    g_SoundError = kSoundOk;
    saved_bus_ = core::g_EvtMan;
    core::g_EvtMan = &bus_;
    bus_.Subscribe(&CountFinished, this, 10, core::kListenDirector);
    saved_player_ = pCommentary;
    pCommentary = &player_;
    saved_commentary_ = g_ColourCommentary;
    commentary_ = std::make_unique<ColourCommentary>();
    g_ColourCommentary = commentary_.get();
    qSP_Callbacks host;
    host.MemAlloc = [](std::size_t n) { return std::malloc(n); };
    host.MemFree = [](void* p) { std::free(p); };
    host.FileSize = [](const char* name) -> std::int64_t {
      std::ifstream in(name, std::ios::binary | std::ios::ate);
      return in ? std::int64_t(in.tellg()) : 0;
    };
    host.FileLoadAt = [](const char* name, void* to, std::size_t capacity) {
      std::ifstream in(name, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), {}};
      if (!in.good() && !in.eof()) return 0;
      if (bytes.size() > capacity) return 0;
      std::memcpy(to, bytes.data(), bytes.size());
      return 1;
    };
    qSP_setup(host);
  }
  void TearDown() override {
    commentary_.reset();
    qSP_shutdown();
    g_ColourCommentary = saved_commentary_;
    pCommentary = saved_player_;
    core::g_EvtMan = saved_bus_;
    g_SoundError = saved_error_;
    core::g_GameSetup = saved_setup_;
  }
  static int CountFinished(void* self, core::GameEvent* e) {
    if (e->type == core::kEvtColourRemarkFinished) static_cast<Commentary*>(self)->finished_++;
    return 0;
  }
  void Deliver() {
    core::EvtMan::Process(&bus_);
    core::EvtMan::Flush(&bus_);
  }
  void LoadFixture() {
    ASSERT_TRUE(commentary_->Start((std::string(GLACIER_BINARY_DIR) + "/tests/sound_fixtures/commentary.gam").c_str()));
  }
  void Post(std::uint32_t type, std::uint16_t topic = 0) {
    core::GameEvent* e = bus_.NewEvent(type);
    e->param4 = topic;
    bus_.Post(e);
    Deliver();
  }
  static CommentaryRequest Request(std::uint32_t phrase, std::uint16_t priority) { return {phrase, priority, 0}; }

  core::GameSetup setup_;
  core::EvtMan bus_;
  SpeakingPlayer player_;
  std::unique_ptr<ColourCommentary> commentary_;
  int finished_ = 0;

 private:
  core::GameSetup* saved_setup_ = nullptr;
  std::uint8_t saved_error_ = 0;
  core::EvtMan* saved_bus_ = nullptr;
  CommentaryPlayer* saved_player_ = nullptr;
  ColourCommentary* saved_commentary_ = nullptr;
};

// One remark speaks, one waits: equal priority replaces the waiting one, class 4 (and
// class 3 over a routine remark) cuts the current remark short, class 0 never waits.
TEST_F(Commentary, RequestsWhileSpeaking) {
  const struct Row {
    const char* name;
    std::uint16_t current;
    std::vector<std::uint16_t> incoming;  // phrases 2, 3, ... with these classes
    std::vector<std::uint32_t> at_once;   // spoken before the current remark ends
    std::vector<std::uint32_t> all;       // spoken once every remark ran out
  } rows[] = {
      {"two of class 1: the later waits", 1, {1, 1}, {1}, {1, 3}},
      {"class 4 cuts in", 1, {4}, {1, 2}, {1, 2}},
      {"class 0 is dropped", 1, {0}, {1}, {1}},
      {"class 3 over class 3 cuts in", 3, {3}, {1, 2}, {1, 2}},
      {"class 3 waits behind class 4", 4, {3}, {1}, {1, 2}},
      {"a lower class does not replace the waiting one", 4, {3, 1}, {1}, {1, 2}},
  };
  for (const Row& row : rows) {
    commentary_->ResetSpeechState();
    player_ = SpeakingPlayer{};
    EXPECT_EQ(commentary_->RequestSpeech(Request(1, row.current)), 1) << row.name;
    std::uint32_t phrase = 2;
    for (std::uint16_t p : row.incoming) commentary_->RequestSpeech(Request(phrase++, p));
    EXPECT_EQ(player_.spoken, row.at_once) << row.name;
    while (player_.busy) player_.Finish();
    EXPECT_EQ(player_.spoken, row.all) << row.name;
    EXPECT_FALSE(commentary_->busy()) << row.name;
    EXPECT_FALSE(commentary_->pending()) << row.name;
  }
}

// Without a commentary player the request is dropped and its end is reported at once.
TEST_F(Commentary, WithoutAPlayerTheRemarkEndsAtOnce) {
  pCommentary = nullptr;
  EXPECT_EQ(commentary_->RequestSpeech(Request(1, 1)), 0);
  EXPECT_FALSE(commentary_->busy());
  Deliver();
  EXPECT_EQ(finished_, 1);
}

// Topic 20 speaks the goal remark and keeps its info box; a topic whose section chooses
// nothing reports the end at once. Colour commentary off: the script runs, no remark.
TEST_F(Commentary, TopicsSpeakOrReportTheirEnd) {
  LoadFixture();
  Post(core::kEvtColourTopic, 20);
  EXPECT_EQ(player_.spoken, std::vector<std::uint32_t>{7100});
  EXPECT_EQ(commentary_->last_topic(), 501);
  Deliver();
  EXPECT_EQ(finished_, 0);
  Post(core::kEvtColourTopic, 38);
  Deliver();
  EXPECT_EQ(finished_, 1) << "section 38 answered no";
  EXPECT_EQ(commentary_->last_topic(), 0);

  player_.Finish();
  setup_.color_com_on = 0;
  Post(core::kEvtPause);
  EXPECT_EQ(player_.spoken, std::vector<std::uint32_t>{7100});
  EXPECT_EQ(commentary_->last_topic(), 0u);
  setup_.color_com_on = 1;
  Post(core::kEvtPause);
  EXPECT_EQ(player_.spoken, (std::vector<std::uint32_t>{7100, 7102}));
  player_.Finish();
  Post(core::kEvtResume);
  EXPECT_EQ(player_.spoken.size(), 2u) << "node data shorter than a request";
}

// The saved payload copies the payload's own size and zeroes the rest: 8 bytes of a
// dump-in, nothing of a pause (a null payload).
TEST_F(Commentary, SavedPayloadIsABoundedCopy) {
  auto dump = std::make_unique<std::uint8_t[]>(8);
  for (int i = 0; i < 8; ++i) dump[i] = static_cast<std::uint8_t>(0xA0 + i);
  core::GameEvent e;
  e.type = core::kEvtDumpIn;
  e.payload = dump.get();
  CommentaryContext c;
  c.payload.fill(0xEE);
  c.SavePayload(e);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(c.payload[i], 0xA0 + i);
  for (std::size_t i = 8; i < c.payload.size(); ++i) ASSERT_EQ(c.payload[i], 0) << i;

  // Through the listener: a pause runs section 83 and leaves a zero payload.
  LoadFixture();
  core::GameEvent* goal = bus_.NewEvent(core::kEvtGoal);
  std::memset(goal->payload, 0x55, core::EventPayloadSize(core::kEvtGoal));
  bus_.Post(goal);
  Deliver();
  EXPECT_EQ(commentary_->context().P(9), 0x55555555u) << "a goal's payload is kept";
  Post(core::kEvtPause);
  for (std::uint8_t b : commentary_->context().payload) ASSERT_EQ(b, 0);
  EXPECT_EQ(commentary_->context().type, std::uint32_t{core::kEvtPause});
}

// A client runs no section: it speaks the request its server sent, once, on the next
// event it hears, with the priority class clamped.
TEST_F(Commentary, ClientSpeaksItsServersRequestOnce) {
  LoadFixture();
  net::NetGame game;
  net::NetGame* saved_game = net::GetNetGame();
  net::SetNetGame(&game);
  core::NetRoleSource saved_role = core::SetNetRoleSource([] { return core::NetRole::kClient; });
  const std::uint8_t received[12] = {0x58, 0x1B, 0, 0, 9, 0, 0, 0, 0xF5, 0x01, 0, 0};  // 7000, class 9, box 501
  std::memcpy(game.commentary, received, sizeof received);
  game.commentary_pending = true;
  Post(core::kEvtPause);
  Post(core::kEvtPause);
  core::SetNetRoleSource(std::move(saved_role));
  net::SetNetGame(saved_game);
  EXPECT_EQ(player_.spoken, std::vector<std::uint32_t>{7000}) << "no section of its own, the request once";
  EXPECT_EQ(commentary_->current().priority, 4);
  EXPECT_EQ(commentary_->last_topic(), 0) << "the second event spoke nothing";
  EXPECT_FALSE(game.commentary_pending);
}

TEST(CommentaryRequest, ReadsAndWritesTwelveBytes) {
  const CommentaryRequest r{7123, 3, 801};
  const auto bytes = r.Bytes();
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 12>{0xD3, 0x1B, 0, 0, 3, 0, 0, 0, 0x21, 0x03, 0, 0}));
  EXPECT_EQ(CommentaryRequest::Read(bytes), r);
  EXPECT_FALSE(CommentaryRequest::Read(std::span<const std::uint8_t>(bytes).first(11)));
}

// ---------------------------------------------------------------------------
// The script check (sound_data_check's commentary category runs it on the built data).

// Every option is seen along both branches of a decision (section 38's remark lies on a
// yes branch no call takes); each fault is named once with its section; a section that
// holds no remark is named.
TEST_F(Commentary, TheScriptCheckNamesEachFault) {
  LoadFixture();
  const std::vector<std::string> faults = CheckCommentaryScript(
      commentary_->script(), [](std::uint32_t phrase) { return phrase != 7102; }, [](int box) { return box != 501; });
  std::vector<std::string> named, silent;
  for (const std::string& f : faults) (f.ends_with("says nothing") ? silent : named).push_back(f);
  EXPECT_EQ(named, (std::vector<std::string>{
                       "section 20: phrase 7100 introduces box 501, which is no info box",
                       "section 83: phrase 7102 is not in the commentary's archive",
                       "section 84: a remark of 16 bytes",
                   }));
  EXPECT_EQ(silent.size(), CommentarySectionsRun().size() - 4) << "20, 38, 83 and 84 hold remarks";
  EXPECT_EQ(std::count(silent.begin(), silent.end(), "section 38 says nothing"), 0);
  EXPECT_EQ(CheckCommentaryScript(
                0, [](std::uint32_t) { return true; }, [](int) { return true; }),
            std::vector<std::string>{"the commentary script is not loaded"});
}

}  // namespace
}  // namespace sound
