// Console and script lines through the object scripter: statements, quotes,
// variables, commands, "use" and completion.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/object_scripter.h"
#include "platform/log.h"

// Each input gets a new scripter, runs as script text, then serves as the prefix for completion;
// "run" passes its string argument back into the same scripter.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The comma expression makes the call part of a static's initialiser, so it happens once, on the
  // first input.
  static bool quiet = (platform::SetLogQuiet(true), true);
  (void)quiet;
  // Static storage outlives the scripter, so a value written here carries over to the next input.
  static int x = 0;
  static float f = 0.0f;
  static char text[core::kScriptStringSize] = {};
  core::tObjectScripter s;
  s.RegisterVariable("int", "x", &x);
  s.RegisterVariable("float", "f", &f);
  s.RegisterVariable("string", "text", text);
  s.RegisterCommand("cmd", [](const core::ScriptArgs&, void*) {}, "ifsc[tObjectScripter]iiii");
  s.RegisterCommand("run", [&s](const core::ScriptArgs& a, void*) { s.ExecuteText(a[0].s); }, "s");
  std::string_view input(reinterpret_cast<const char*>(data), size);
  s.ExecuteText(input);
  s.BeginCompletion(input);
  s.NextCompletion();
  return 0;
}
