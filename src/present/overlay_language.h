#pragma once
// The overlay language table of a match ("langh/Rudivoz?.lan" for the game options'
// language), registered with the language tables while the match runs.
#include <cstdint>
#include <string>
#include <vector>

namespace present {

class OverlayLanguage {
 public:
  ~OverlayLanguage() { Unload(); }
  // Loads and registers the table of the language setting (0-3); false with one log line
  // when it is missing or damaged.
  bool Load(int setting);
  void Unload();
  bool loaded() const { return !file_.empty(); }

 private:
  std::vector<std::uint8_t> file_;
};

}  // namespace present
