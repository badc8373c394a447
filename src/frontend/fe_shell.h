#pragma once
// FeShell: the front end's one port to the application shell, which sits above it.
// The shell hands its implementation to StartFrontEnd; tests hand a recording one.
#include <cstdint>
#include <string>
#include <vector>

namespace frontend {

// A display mode as the display options show it.
struct FeDisplayMode {
  std::uint32_t width = 0, height = 0, bpp = 0;
  std::string text;  // "800 x 600"
};
// A display device: its name and its mode lists by colour depth (0 16-bit, 1 32-bit).
struct FeDisplayDevice {
  std::string name;
  std::vector<FeDisplayMode> lists[2];
  int list_count = 0;
};
// The devices the machine offers and the one the game starts matches on: its mode's
// place in its list and the list.
struct FeDisplays {
  std::vector<FeDisplayDevice> devices;
  int device = -1, mode = 0, list = 0;
};
// The five detail settings automatic detail picks for a device.
struct FeDetailChoice {
  int stadium = 0, texture = 0, shadow = 0, player = 0, ice = 0;
};
// Graphics settings that reach the renderer when they are applied.
// kGamma is the pause menu's: the display's gamma level, taken at once.
enum class FeGraphic { kStadium, kPlayerLabels, kTexture, kShadow, kPlayer, kIce, kPuckGlow, kPuckTrail, kGamma };

class FeShell {
 public:
  virtual ~FeShell() = default;
  // Asks the shell for an application mode: 0 ends the program, 1 starts the match.
  virtual void RequestMode(std::int32_t mode) = 0;
  // The message box's and the progress display's pause between two passes.
  virtual void PauseFiveMs() = 0;
  // Plays a movie when the shell has them on and the file resolves.
  virtual void StartMovie(const char* name) = 0;
  // Re-creates the display after its settings changed.
  virtual void ResetDisplay() = 0;
  // False once the program is closing: nested loops then end.
  virtual bool Running() = 0;
  // A numbered sound event with its first parameter (the sound dispatcher's).
  virtual void SoundEvent(int event, std::uint32_t p1) = 0;

  // The display set-up (a shell without one offers no device).
  virtual FeDisplays Displays() { return {}; }
  // Chooses the device matches and the front end are drawn on; the display is then
  // marked changed, and leaving the display options re-creates it.
  virtual void SelectDisplayDevice(int /*device*/) {}
  // Chooses the mode the next match starts in (position in depth list `list`).
  virtual void SelectDisplayMode(int /*position*/, int /*list*/) {}
  // Whether the display must be re-created (a device was chosen since it last was).
  virtual bool DisplayChanged() { return false; }
  // What automatic detail would pick for a device; nothing is applied.
  virtual FeDetailChoice ChooseDetail(int /*device*/) { return {}; }
  // Stores a graphics setting and hands it to the renderer (one command each).
  virtual void ApplyGraphic(FeGraphic /*which*/, int /*value*/) {}
};

// The front end's sound events: the menus' music, and the maker's movie's sound.
inline constexpr int kSoundMenuMusic = 83, kSoundMakerMovie = 84;

}  // namespace frontend
