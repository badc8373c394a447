/*
 * Makes the simulation's random draws and events visible to tests. The scripted sources replace
 * the real generators while they live and hand out listed words in order; the recorder copies each
 * event it hears when Deliver runs the bus. The fixture builds the bus, rink, registry and
 * snapshot table for each test and makes no recorder, so a test that wants one creates it after
 * SetUp.
 */
#include "support/sim_fixture.h"

namespace simtest {

// Installing returns the source that was active, which the destructor puts back; nested sources
// must therefore end in reverse order.
ScriptedRandom::ScriptedRandom(std::initializer_list<std::uint32_t> words)
    : words_(words), previous_(game::SetSimRandomSource(this)) {}

ScriptedRandom::~ScriptedRandom() { game::SetSimRandomSource(previous_); }

std::uint32_t ScriptedRandom::NextWord() {
  ++draws_;
  if (order != nullptr) order->push_back('R');
  // Running dry fails the test but lets it go on with 0, and the draw is still counted.
  if (words_.empty()) {
    ADD_FAILURE() << "the scripted random source ran out of words";
    return 0;
  }
  const std::uint32_t w = words_.front();
  words_.pop_front();
  return w;
}

ScriptedCoreRandom::ScriptedCoreRandom(std::initializer_list<std::uint32_t> words)
    : words_(words), previous_(core::SetScriptedRandomSource(this)) {}

ScriptedCoreRandom::~ScriptedCoreRandom() { core::SetScriptedRandomSource(previous_); }

std::uint32_t ScriptedCoreRandom::Draw(std::uint32_t n) {
  ++draws_;
  if (order != nullptr) order->push_back('C');
  if (words_.empty()) {
    ADD_FAILURE() << "the scripted core random source ran out of words";
    return 0;
  }
  const std::uint32_t w = words_.front();
  words_.pop_front();
  // A word of 7 gives 2 for n = 5; n = 0 returns the whole word and avoids dividing by zero.
  return n == 0 ? w : w % n;
}

EventRecorder::EventRecorder() { core::g_EvtMan->Subscribe(&EventRecorder::Hear, this, 255, 0xFFFFFFFFu); }

EventRecorder::~EventRecorder() {
  // The bus may already be deleted and its pointer cleared when the recorder dies.
  if (core::g_EvtMan != nullptr) core::g_EvtMan->Unsubscribe(&EventRecorder::Hear);
}

void EventRecorder::Deliver() {
  // Handlers must hear the queued events before the flush.
  core::EvtMan::Process(core::g_EvtMan);
  core::EvtMan::Flush(core::g_EvtMan);
}

std::int32_t EventRecorder::Hear(void* context, game::GameEvent* event) {
  auto* self = static_cast<EventRecorder*>(context);
  RecordedEvent e;
  e.type = static_cast<std::int32_t>(event->type);
  e.team = event->team;
  e.value = event->value;
  e.flags = event->flags;
  e.slots = event->slots_word();
  e.param3 = event->param3;
  e.param5 = event->param5;
  e.param6 = event->param6;
  e.game_time = event->game_time;
  e.x = event->position[0];
  e.y = event->position[1];
  e.z = event->position[2];
  e.controller_a = game::ControllerByteA(*event);
  e.controller_b = game::ControllerByteB(*event);
  // The payload size is in bytes: 12 gives 3 words, and a remainder under 4 bytes is not recorded.
  const std::uint32_t words = core::EventPayloadSize(event->type) / 4;
  for (std::uint32_t i = 0; i < words; ++i) e.payload.push_back(game::PayloadWord(*event, i));
  self->events_.push_back(e);
  return 0;
}

int EventRecorder::Count(std::int32_t type) const {
  int n = 0;
  for (const RecordedEvent& e : events_) n += e.type == type ? 1 : 0;
  return n;
}

const RecordedEvent* EventRecorder::Last(std::int32_t type) const {
  // Searches from the newest event back. The result points into the record, so it is good only
  // until the next Deliver or Clear.
  for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
    if (it->type == type) return &*it;
  }
  return nullptr;
}

// These are static so the lambdas in SetUp, which capture nothing, can reach them; they outlive a
// test and are reset there.
std::uint16_t SimFixture::frame_counter = 0;
std::vector<game::Actor*> SimFixture::out_of_play_calls;

void SimFixture::SetUp() {
  core::TaskMan::Init();
  core::g_EvtMan = new core::EvtMan();
  game::g_FrameTicks = 0;
  frame_counter = 0;
  out_of_play_calls.clear();
  game::g_RinkGeometry = new game::RinkGeometry(4900, 10000, 8600, 6000, 2800, 600);
  game::g_ObjectRegistry = new game::ObjectRegistry();
  game::g_NeighbourCounts = game::NeighbourCounts{};
  slots = std::make_unique<game::SnapshotTable>();
  game::SetRegistryFrameCounter([]() { return frame_counter; });
  game::SetOutOfPlayHandler([](game::Actor& a) { out_of_play_calls.push_back(&a); });
  game::RandomSeed();
}

void SimFixture::TearDown() {
  // Both callbacks are removed before the objects go, so nothing during the teardown calls into
  // the fixture.
  game::SetOutOfPlayHandler(nullptr);
  game::SetRegistryFrameCounter(nullptr);
  slots.reset();
  delete game::g_ObjectRegistry;
  game::g_ObjectRegistry = nullptr;
  delete game::g_RinkGeometry;
  game::g_RinkGeometry = nullptr;
  game::g_FrameTicks = 0;
  delete core::g_EvtMan;
  core::g_EvtMan = nullptr;
  core::TaskMan::Exit();
}

}  // namespace simtest
