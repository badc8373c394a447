#pragma once
// FeShell: the front end's one port to the application shell, which sits above it.
// The shell hands its implementation to StartFrontEnd; tests hand a recording one.
#include <cstdint>

namespace frontend {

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
};

// The front end's sound events: the menus' music, and the maker's movie's sound.
inline constexpr int kSoundMenuMusic = 83, kSoundMakerMovie = 84;

}  // namespace frontend
