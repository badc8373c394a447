#pragma once
// Shared test support of the simulation suites: a scripted random source, a recorder
// of posted game events, small puck-like and player-like actors, and a fixture that
// builds the match globals fresh for every test and clears them afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/evt_man.h"
#include "core/task_man.h"
#include "game/actor.h"
#include "game/game_clock.h"
#include "game/object_registry.h"
#include "game/rink.h"
#include "game/sim_events.h"
#include "game/sim_random.h"
#include "game/snapshot_table.h"

namespace simtest {

using game::ToFixed;

// Replaces the match generator with a fixed list of words for its lifetime.
class ScriptedRandom final : public game::SimRandom {
 public:
  ScriptedRandom(std::initializer_list<std::uint32_t> words = {});
  ~ScriptedRandom() override;
  void Push(std::uint32_t word) { words_.push_back(word); }
  void Seed() override {}
  std::uint32_t NextWord() override;
  int draws() const { return draws_; }
  std::size_t left() const { return words_.size(); }
  // When set, every word drawn appends 'R' here (the core source appends 'C').
  std::string* order = nullptr;

 private:
  std::deque<std::uint32_t> words_;
  game::SimRandom* previous_;
  int draws_ = 0;
};

// Replaces the simulation's core-generator words with a fixed list for its lifetime.
class ScriptedCoreRandom final : public core::ScriptedRandomSource {
 public:
  ScriptedCoreRandom(std::initializer_list<std::uint32_t> words = {});
  ~ScriptedCoreRandom() override;
  void Push(std::uint32_t word) { words_.push_back(word); }
  // The next word, taken modulo n for a range (n >= 1).
  std::uint32_t Draw(std::uint32_t n) override;
  int draws() const { return draws_; }
  std::size_t left() const { return words_.size(); }
  std::string* order = nullptr;

 private:
  std::deque<std::uint32_t> words_;
  core::ScriptedRandomSource* previous_;
  int draws_ = 0;
};

struct RecordedEvent {
  std::int32_t type = 0;
  std::uint16_t team = 0;
  std::uint16_t value = 0;
  std::uint8_t flags = 0;
  std::uint32_t slots = 0;  // the four slot bytes, byte 0 lowest
  std::uint16_t param3 = 0;
  std::uint32_t param5 = 0;
  std::uint32_t param6 = 0;
  std::int32_t game_time = 0;
  std::int32_t x = 0, y = 0, z = 0;
  std::uint8_t controller_a = 0, controller_b = 0;
  std::vector<std::uint32_t> payload;  // the type's payload as 32-bit words
};

// Hears every game event on the bus while it is alive; Deliver runs the bus's
// delivery and flush at once, as the frame's "EvtMan Process" and "EvtMan Flush" do.
class EventRecorder {
 public:
  EventRecorder();
  ~EventRecorder();
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;
  void Deliver();
  const std::vector<RecordedEvent>& events() const { return events_; }
  int Count(std::int32_t type) const;
  const RecordedEvent* Last(std::int32_t type) const;
  void Clear() { events_.clear(); }

 private:
  static std::int32_t Hear(void* context, game::GameEvent* event);
  std::vector<RecordedEvent> events_;
};

// A puck-like actor: kind 1, radius 80, with settable registry facts.
class TestPuck : public game::Actor {
 public:
  TestPuck() : Actor(game::kKindPuck) { radius = 80; }
  game::ContactFacts GetContactFacts() const override { return facts; }
  std::int32_t OnCollision() override { return ++collisions; }
  game::ContactFacts facts;
  std::int32_t collisions = 0;
};

// A player-like actor: kind 0, radius 400, with a side and a line position.
class TestPlayer : public game::MovingFigure {
 public:
  TestPlayer(std::int32_t side_in, std::uint8_t role_in, std::int32_t px, std::int32_t py)
      : MovingFigure(game::kKindPlayer, px, py), side(side_in), role(role_in) {
    radius = 400;
  }
  std::uint8_t GetRole() const override { return role; }
  game::ContactFacts GetContactFacts() const override {
    game::ContactFacts f;
    f.side = side;
    return f;
  }
  std::int32_t OnCollision() override { return ++collisions; }
  std::uint8_t EventControllerByte() const override { return controller_byte; }
  std::int32_t side;
  std::uint8_t role;
  std::uint8_t controller_byte = 255;  // a computer player
  std::int32_t collisions = 0;
};

// Fresh rink, registry and snapshot table per test; every global cleared afterwards.
class SimFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static std::uint16_t frame_counter;
  static std::vector<game::Actor*> out_of_play_calls;
  std::unique_ptr<game::SnapshotTable> slots;
};

}  // namespace simtest
