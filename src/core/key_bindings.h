#pragma once
// Key bindings: console text attached to keys. Pressing or releasing a bound key runs
// its text through the object scripter. The same family gives the console "alias" (a
// command that runs a text), "exec" (a script file) and the named values "true",
// "false", "on", "off" and the KEY_ constants. Window thread only: bindings are made by
// script lines and dispatched from the console overlay's key handling.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace core {

class tObjectScripter;

// A text and the scripter that runs it: the argument of a binding, the context of an alias.
struct BoundText {
  tObjectScripter* scripter = nullptr;
  std::string text;
};

class KeyBindings {
 public:
  using Callback = void (*)(void* argument);
  static constexpr int kKeys = 256;

  // Empties both tables, registers "alias", "bind", "binddown", "bindup" and "exec"
  // (once per scripter) and defines the named values and key constants.
  static void Register(tObjectScripter& scripter);
  // Store a callback for a key going down or up; keys outside 0-255 are ignored.
  static void BindDown(int32_t key, Callback callback, void* argument);
  static void BindUp(int32_t key, Callback callback, void* argument);
  // Runs the entry of the key's table; 1 when a callback ran.
  static int Dispatch(int32_t key, int down);
  // Runs a BoundText's text on its scripter.
  static void ExecuteBound(void* record);
  // Empties both tables and frees the texts they own.
  static void Clear();
};

}  // namespace core
