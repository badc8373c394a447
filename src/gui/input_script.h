#pragma once
// Input scripts: a timeline of pointer, key and button events fed to the screen engine
// the way an owner's tick feeds it, for the screen viewer and the tests. One event a
// line, times in engine milliseconds, '#' starts a comment:
//
//   at <ms> pointer <state> <x> <y>        display pixels; state 0 idle, 1 pressed,
//                                          3 clicked, 4 double, 5 dragging, 6 drag ended
//   at <ms> key <vk> down|up               a virtual key; the 256-byte state goes in
//   at <ms> button <source> <button> press|release
//
// The press point of a pointer event is where the last press (state 1) happened.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gui {

struct ScreenVariable;

struct InputStep {
  enum class Kind : std::uint8_t { kPointer, kKey, kButton };
  std::uint32_t at = 0;
  Kind kind = Kind::kPointer;
  std::uint8_t state = 0;  // pointer state
  std::int32_t x = 0, y = 0;
  std::uint8_t key = 0;
  bool down = false;  // key down, button press
  std::uint32_t source = 0, button = 0;
};

// Parses a script; false with "line N: reason" on the first bad line. Times must not go
// backwards.
bool ParseInputScript(const std::string& text, std::vector<InputStep>* steps, std::string* error);

class InputScriptRunner {
 public:
  // Runs from engine time `start`: the clock goes forward in `tick` ms steps up to each
  // event's time (timers and held buttons run meanwhile), then the event is fed to the
  // layer. After the last event the clock runs `tail` ms more.
  void Run(const std::vector<InputStep>& steps, std::int32_t layer, std::uint32_t start = 0, std::uint32_t tick = 10,
           std::uint32_t tail = 0);
  std::uint32_t now() const { return now_; }

 private:
  void AdvanceTo(std::uint32_t at, std::uint32_t tick);
  std::array<std::uint8_t, 256> keys_{};
  std::int32_t press_x_ = 0, press_y_ = 0;
  std::uint32_t now_ = 0;
};

// How a variable write is shown: "id = value" (the text for text rows).
std::string FormatWrite(const ScreenVariable& row);

}  // namespace gui
