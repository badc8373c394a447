#include "support/sim_fixture.h"

namespace simtest {

ScriptedRandom::ScriptedRandom(std::initializer_list<std::uint32_t> words)
    : words_(words), previous_(game::SetSimRandomSource(this)) {}

ScriptedRandom::~ScriptedRandom() { game::SetSimRandomSource(previous_); }

std::uint32_t ScriptedRandom::NextWord() {
  ++draws_;
  if (words_.empty()) {
    ADD_FAILURE() << "the scripted random source ran out of words";
    return 0;
  }
  const std::uint32_t w = words_.front();
  words_.pop_front();
  return w;
}

EventRecorder* EventRecorder::active_ = nullptr;

EventRecorder::EventRecorder() : previous_(game::SetGameEventPoster(&EventRecorder::Record)) { active_ = this; }

EventRecorder::~EventRecorder() {
  game::SetGameEventPoster(previous_);
  active_ = nullptr;
}

game::GameEvent* EventRecorder::Record(std::int32_t type, std::uint16_t team, const game::Actor* source,
                                       std::uint16_t value) {
  if (active_ == nullptr) return nullptr;
  RecordedEvent e;
  e.type = type;
  e.team = team;
  e.value = value;
  if (source != nullptr) {
    e.has_source = true;
    e.x = source->x;
    e.y = source->y;
    e.z = source->z;
  }
  active_->events_.push_back(e);
  return nullptr;
}

int EventRecorder::Count(std::int32_t type) const {
  int n = 0;
  for (const RecordedEvent& e : events_) n += e.type == type ? 1 : 0;
  return n;
}

const RecordedEvent* EventRecorder::Last(std::int32_t type) const {
  for (auto it = events_.rbegin(); it != events_.rend(); ++it) {
    if (it->type == type) return &*it;
  }
  return nullptr;
}

std::uint16_t SimFixture::frame_counter = 0;
std::vector<game::Actor*> SimFixture::out_of_play_calls;

void SimFixture::SetUp() {
  game::g_FrameTicks = 0;
  frame_counter = 0;
  out_of_play_calls.clear();
  game::g_RinkGeometry = new game::RinkGeometry(4900, 10000, 8600, 6000, 2800, 600);
  game::g_ObjectRegistry = new game::ObjectRegistry();
  game::g_NeighbourCounts = game::NeighbourCounts{};
  slots = std::make_unique<support::SnapshotTable>();
  game::SetRegistryFrameCounter([]() { return frame_counter; });
  game::SetOutOfPlayHandler([](game::Actor& a) { out_of_play_calls.push_back(&a); });
  game::RandomSeed();
}

void SimFixture::TearDown() {
  game::SetOutOfPlayHandler(nullptr);
  game::SetRegistryFrameCounter(nullptr);
  slots.reset();
  delete game::g_ObjectRegistry;
  game::g_ObjectRegistry = nullptr;
  delete game::g_RinkGeometry;
  game::g_RinkGeometry = nullptr;
  game::g_FrameTicks = 0;
}

}  // namespace simtest
