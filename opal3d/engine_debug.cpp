/*
 * Joins up to seven strings into one log entry, skipping null ones, or passes a single non-null
 * string straight to the platform log.
 */
#include "opal3d/engine_debug.h"

#include <string>

#include "platform/log.h"

namespace opal3d {

void EngineDebugOutput(const char* text) {
  if (text) platform::Log(text);
}

void EngineDebugPrint(const char* s1, const char* s2, const char* s3, const char* s4, const char* s5,
                      const char* s6, const char* s7) {
  std::string text;
  for (const char* s : {s1, s2, s3, s4, s5, s6, s7})
    if (s) text += s;
  platform::Log(text);
}

}  // namespace opal3d
