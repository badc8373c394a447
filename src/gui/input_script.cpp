/*
 * Turns a text timeline into InputStep values and replays them against ScreenEngine.
 * ParseInputScript checks a whole line before appending its step, and the steps it appends are in
 * time order. InputScriptRunner then moves the engine clock up to each step and feeds the event at
 * that moment, keeping the key array and the press point from one event to the next.
 */
#include "gui/input_script.h"

#include <sstream>

#include "gui/screen_engine.h"
#include "gui/screen_variables.h"

namespace gui {

namespace {

// Reads one word and accepts it only if all of it is a number within low to high, so "12ms" fails.
// Base 0 lets strtol take hexadecimal and octal too: 0x10 is 16 and 010 is 8. On failure *out is
// untouched.
bool Number(std::istringstream& in, long low, long high, long* out) {
  std::string word;
  if (!(in >> word)) return false;
  char* end = nullptr;
  const long n = std::strtol(word.c_str(), &end, 0);
  if (*end || n < low || n > high) return false;
  *out = n;
  return true;
}

}  // namespace

// Steps are appended to the vector, and those read before a bad line stay in it when this returns
// false.
bool ParseInputScript(const std::string& text, std::vector<InputStep>* steps, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  std::uint32_t last = 0;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) continue;
    auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    long at = 0;
    if (word != "at" || !Number(in, 0, 0x7FFFFFFF, &at)) return fail("expected 'at <ms>'");
    if (static_cast<std::uint32_t>(at) < last) return fail("time goes backwards");
    last = static_cast<std::uint32_t>(at);
    InputStep step;
    step.at = last;
    std::string kind, edge;
    in >> kind;
    long a = 0, b = 0, c = 0;
    if (kind == "pointer") {
      if (!Number(in, 0, 6, &a) || !Number(in, -32768, 32767, &b) || !Number(in, -32768, 32767, &c))
        return fail("expected 'pointer <state 0-6> <x> <y>'");
      step.kind = InputStep::Kind::kPointer;
      step.state = static_cast<std::uint8_t>(a);
      step.x = static_cast<std::int32_t>(b);
      step.y = static_cast<std::int32_t>(c);
    } else if (kind == "key") {
      if (!Number(in, 0, 255, &a) || !(in >> edge) || (edge != "down" && edge != "up"))
        return fail("expected 'key <vk 0-255> down|up'");
      step.kind = InputStep::Kind::kKey;
      step.key = static_cast<std::uint8_t>(a);
      step.down = edge == "down";
    } else if (kind == "button") {
      if (!Number(in, 0, 255, &a) || !Number(in, 0, 255, &b) || !(in >> edge) || (edge != "press" && edge != "release"))
        return fail("expected 'button <source> <button> press|release'");
      step.kind = InputStep::Kind::kButton;
      step.source = static_cast<std::uint32_t>(a);
      step.button = static_cast<std::uint32_t>(b);
      step.down = edge == "press";
    } else {
      return fail("unknown event '" + kind + "' (pointer, key or button)");
    }
    if (in >> word) return fail("unexpected '" + word + "'");
    steps->push_back(step);
  }
  return true;
}

// Moves the clock without passing `at`: from 0 to 25 with tick 10 it sets 10, 20 and 25. Comparing
// the remaining distance keeps now_ + tick from overflowing, and a tick of 0 becomes 1 because the
// loop would otherwise not end. If `at` is already reached, the clock stays put.
void InputScriptRunner::AdvanceTo(std::uint32_t at, std::uint32_t tick) {
  if (tick == 0) tick = 1;
  while (now_ < at) {
    now_ = at - now_ > tick ? now_ + tick : at;
    ScreenEngine::SetTime(now_);
  }
}

void InputScriptRunner::Run(const std::vector<InputStep>& steps, std::int32_t layer, std::uint32_t start,
                            std::uint32_t tick, std::uint32_t tail) {
  now_ = start;
  ScreenEngine::SetTime(now_);
  for (const InputStep& step : steps) {
    AdvanceTo(step.at, tick);
    switch (step.kind) {
      case InputStep::Kind::kPointer:
        // The point is updated before the call, so a press reports itself as its press point;
        // after a press at 10,20 a drag to 30,40 passes both pairs.
        if (step.state == 1) {
          press_x_ = step.x;
          press_y_ = step.y;
        }
        ScreenEngine::PointerInput(0, step.state, step.x, step.y, press_x_, press_y_, layer);
        break;
      case InputStep::Kind::kKey:
        // The engine gets the whole array, so keys pressed by earlier steps stay down until their
        // own up step.
        keys_[step.key] = step.down ? 0x80 : 0;
        ScreenEngine::KeyboardInput(keys_, layer);
        break;
      case InputStep::Kind::kButton:
        ScreenEngine::ButtonEvent(step.source, step.down ? 2 : 3, step.button, 0);
        break;
    }
  }
  AdvanceTo(now_ + tail, tick);
}

std::string FormatWrite(const ScreenVariable& row) {
  if (row.type == VarOwnedText || row.type == VarTextRef)
    return std::to_string(row.id) + " = " + ScreenVariableTable::GetText(&row);
  return std::to_string(row.id) + " = " + std::to_string(ScreenVariableTable::GetInt(&row));
}

}  // namespace gui
