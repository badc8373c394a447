#pragma once
// The recording render driver: implements the whole ODDI interface without drawing,
// logs every call as one printable line with its copied arguments, and answers
// what the test sets in its script. Built as the static library oddi_recorder (for
// in-process tests and benchmarks) and as the module oddi/oddirec.so; a test that
// dlopens the module reaches, through oddirecControl, the instance the engine loaded.
// DrawScreenQuads also logs each corner it would draw from the bound streams as
// "Context.ScreenCorner x y z u v ARGB".
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "opal3d/oddi.h"

namespace oddirec {

struct Script {
  int createResult = kOddiCreateOk;   // what oddiCreate returns
  std::vector<uint32_t> primaryWords = {1};  // one display description per entry
  uint32_t kind = kOddiKindSoftware;
  uint32_t caps = 0;
  uint32_t lightCount = 8;
  uint32_t maxTextureSize = 256;
  uint32_t screenWidth = 640;
  uint32_t screenHeight = 480;
  // Texel format chosen at texture creation: for 8-bit requests, and for 32-bit
  // requests by alpha mode (opaque, key, full).
  uint32_t format8 = kOddiFormatPalette8;
  uint32_t format32[3] = {kOddiFormatARGB8888, kOddiFormatARGB8888, kOddiFormatARGB8888};
  // Non-zero: texture Create fails and GetLastError reports this code.
  uint32_t textureError = 0;
  // Refuse texture sides that are not powers of two (error 200) or above the maximum (201).
  bool requirePowerOfTwo = false;
  bool newRenderContextFails = false;
  // What Escape answers, by code (0 for codes not listed).
  std::map<uint32_t, intptr_t> escapeAnswers;
};

class Recorder {
 public:
  Script script;

  // Logging is on by default; benchmarks switch it off.
  void SetLogging(bool on);
  bool IsLogging() const { return logging_.load(std::memory_order_relaxed); }
  void Log(const std::string& line);
  std::vector<std::string> Lines();
  // Lines starting with prefix.
  std::vector<std::string> LinesStarting(const std::string& prefix);
  int Count(const std::string& prefix);
  void ClearLog();
  // Back to the default script, empty log, no live objects counted.
  void Reset();

  // Objects alive (made and not released), for leak checks.
  int liveObjects = 0;

 private:
  std::mutex mutex_;
  std::atomic<bool> logging_{true};
  std::vector<std::string> lines_;
};

// The instance of this copy of the recorder.
Recorder& Instance();

// The device factory behind oddiCreate.
int Create(int version, int sub, OddiDevice** out);

}  // namespace oddirec

extern "C" {
typedef oddirec::Recorder* (*OddirecControlFn)();
}
