#include "opal3d/check_error.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/error_box.h"

void CheckError(int condition, const char* s1, const char* s2, const char* s3, const char* s4, const char* s5) {
  if (condition != 0) return;
  std::string text;
  for (const char* s : {s1, s2, s3, s4, s5}) {
    if (s) text += s;
  }
  if (text.size() > kCheckErrorMaxText) text.resize(kCheckErrorMaxText);
  if (platform::ShowErrorBox("Error", text) == platform::ErrorBoxAnswer::kCancel) {
    std::fflush(nullptr);
    // Leave at once: other threads may still run, so no static destructors.
    std::_Exit(-5);
  }
}
