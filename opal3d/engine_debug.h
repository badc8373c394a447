#pragma once
// The engine's debugger output: warnings such as "Opal3D warning: ..." go to the
// platform log, where tests read them from the capture sink.
namespace opal3d {

// Writes one string.
void EngineDebugOutput(const char* text);
// Writes the first string, then each further non-null one, in order, as one entry.
void EngineDebugPrint(const char* s1, const char* s2 = nullptr, const char* s3 = nullptr,
                      const char* s4 = nullptr, const char* s5 = nullptr, const char* s6 = nullptr,
                      const char* s7 = nullptr);

}  // namespace opal3d
