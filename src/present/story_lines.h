#pragma once
// Story lines: at each game start one story for the kind of game is chosen and handed to
// the broadcast director as event 175, naming the story's set-up sequence (run by the
// director's timed player at the skate-out and each period start) and its featured
// players. Made once per run; the story window lets at most one story through per start.
#include <cstdint>
#include <functional>

namespace core {
class EvtMan;
}

namespace present {

class StoryLines;

// The story script: runs an entry, asking `AnswerQuery` and naming a story through
// `OnStoryChosen`.
using StoryScript = std::function<void(StoryLines& stories, int entry)>;

class StoryLines {
 public:
  // Without a script the default choice is used: all-star games and rivalries by the
  // questions, else the story of the game kind's entry (exhibition for entry 1).
  explicit StoryLines(StoryScript script = nullptr);

  // Opens the window and runs the entry of the set-up's game kind.
  void Start(core::EvtMan& bus);
  // 1 or 0; 0 while the window is closed.
  int AnswerQuery(int question) const;
  // Posts 175 for the story number while the window is open, then closes it.
  void OnStoryChosen(std::uint32_t story);

  static int EntryOf(std::uint16_t game_kind);
  static std::uint16_t SequenceOf(std::uint32_t story);
  // The featured players' roster bytes (255: none), from the current game's header once
  // the league is wired; none until then.
  std::uint8_t featured[4] = {255, 255, 255, 255};
  bool window_open() const { return window_; }

 private:
  StoryScript script_;
  core::EvtMan* bus_ = nullptr;
  bool window_ = false;
};

}  // namespace present
