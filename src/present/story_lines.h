#pragma once
// Story lines: at each game start one story for the kind of game is chosen by the story
// script and handed to the broadcast director as event 175, naming the story's set-up
// sequence (run by the director's timed player at the skate-out and each period start)
// and its featured players. Made once per run; the story window lets at most one story
// through per start.
#include <cstdint>

namespace core {
class EvtMan;
}

namespace present {

class StoryLines {
 public:
  // Takes decision-script handler 4 (the story) and loads the story script through the
  // program's script host, with `AnswerQuery` answering its questions. A script that
  // does not load is logged and no story is told.
  explicit StoryLines(const char* script = kStoryScript);
  ~StoryLines();
  StoryLines(const StoryLines&) = delete;
  StoryLines& operator=(const StoryLines&) = delete;

  // Opens the window and runs the section of the set-up's game kind.
  void Start(core::EvtMan& bus);
  // 1 or 0; 0 while the window is closed.
  int AnswerQuery(int question) const;
  // Posts 175 for the story number while the window is open, then closes it.
  void OnStoryChosen(std::uint32_t story);
  bool loaded() const { return script_ != 0; }

  static int EntryOf(std::uint16_t game_kind);
  static std::uint16_t SequenceOf(std::uint32_t story);
  // The featured players' roster bytes (255: none) found at the last start: the home
  // skater in team 0, the away skater in team 1, then the two goalies the same way.
  std::uint8_t featured[4] = {255, 255, 255, 255};
  bool window_open() const { return window_; }

  static constexpr const char* kStoryScript = "scripts/stryline.gam";
  static constexpr int kStoryHandler = 4;

 private:
  int script_ = 0;  // the story script's handle, 0 when it did not load
  core::EvtMan* bus_ = nullptr;
  bool window_ = false;
};

}  // namespace present
