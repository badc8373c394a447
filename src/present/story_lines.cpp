#include "present/story_lines.h"

#include "core/evt_man.h"
#include "core/game_setup.h"
#include "present/director_code.h"

namespace present {

namespace {

void DefaultStory(StoryLines& stories, int entry) {
  switch (entry) {
    case 1:
      stories.OnStoryChosen(stories.AnswerQuery(1) ? 1 : stories.AnswerQuery(2) ? 2 : 3);
      break;
    case 2:
      stories.OnStoryChosen(4);
      break;
    case 3:
      stories.OnStoryChosen(5);
      break;
    case 4:
      stories.OnStoryChosen(6);
      break;
    case 5:
      stories.OnStoryChosen(7);
      break;
    default:
      stories.OnStoryChosen(3);
      break;
  }
}

}  // namespace

StoryLines::StoryLines(StoryScript script) : script_(script ? std::move(script) : StoryScript(&DefaultStory)) {}

int StoryLines::EntryOf(std::uint16_t kind) {
  if (kind & core::kGameKindExhibition) return 1;
  if (kind & core::kGameKindSeason) return 2;
  if (kind & core::kGameKindPlayoffs) return 3;
  if (kind & core::kGameKindTournament) return 4;
  if (kind & core::kGameKindHeadToHead) return 5;
  return 1;
}

std::uint16_t StoryLines::SequenceOf(std::uint32_t story) {
  switch (story) {
    case 1:
      return 22;
    case 2:
      return 74;
    case 4:
      return 80;
    case 5:
      return 65;
    case 6:
      return 107;
    case 7:
      return 56;
    default:
      return 34;
  }
}

void StoryLines::Start(core::EvtMan& bus) {
  bus_ = &bus;
  window_ = true;
  const std::uint16_t kind = core::g_GameSetup != nullptr ? core::g_GameSetup->game_kind : core::kGameKindExhibition;
  script_(*this, EntryOf(kind));
}

int StoryLines::AnswerQuery(int question) const {
  if (!window_) return 0;
  const std::uint16_t kind = core::g_GameSetup != nullptr ? core::g_GameSetup->game_kind : 0;
  if (question == 1) return (kind & core::kGameKindAllStar) != 0;
  // Questions 2 to 6 ask about a rivalry, which needs the league: none until it is wired.
  return 0;
}

void StoryLines::OnStoryChosen(std::uint32_t story) {
  if (!window_ || bus_ == nullptr) return;
  window_ = false;
  core::GameEvent* e = bus_->NewEvent(kEvtStoryLine);
  e->team = SequenceOf(story);
  e->slots[0] = featured[0];
  e->slots[1] = featured[1];
  e->param3 = static_cast<std::uint16_t>(featured[2] | (featured[3] << 8));
  bus_->Post(e);
}

}  // namespace present
