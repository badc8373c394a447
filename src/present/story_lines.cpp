/*
 * Runs the story script at a game start and passes its choice on as one event. Start opens the
 * window, looks up the featured players and calls the script section for the game kind; the
 * script's questions go to AnswerQuery, and its choice reaches OnStoryChosen through the handler,
 * which posts the event and closes the window.
 */
#include "present/story_lines.h"

#include <array>
#include <optional>
#include <span>

#include "core/evt_man.h"
#include "core/game_setup.h"
#include "core/qsp.h"
#include "game/match_league.h"
#include "platform/log.h"
#include "present/director.h"
#include "present/director_code.h"

namespace present {

StoryLines::StoryLines(const char* script) {
  qSP_sethandler(kStoryHandler, nullptr);
  qSP_sethandler(kStoryHandler, [this](int, std::span<const std::uint8_t> payload) -> int {
    // A payload without a data word is answered with 0 and tells no story.
    const std::optional<std::uint32_t> story = OptionDataWord(payload);
    if (story) OnStoryChosen(*story);
    return story ? 1 : 0;
  });
  script_ =
      qSP_addscript(script, [this](int, std::int32_t, int question, std::int32_t) { return AnswerQuery(question); });
  if (script_ == 0) platform::LogF("story lines: the script %s does not load", script);
}

StoryLines::~StoryLines() {
  // Both the script's and the handler's callbacks capture this object, so they must be removed
  // before it goes.
  if (script_ != 0) qSP_delscript(script_);
  qSP_sethandler(kStoryHandler, nullptr);
}

int StoryLines::EntryOf(std::uint16_t kind) {
  // The bits are tested in order and the first one set wins; a kind with none of them uses entry
  // 1.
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
      // Also the sequence for story 3, which has no case of its own.
      return 34;
  }
}

void StoryLines::Start(core::EvtMan& bus) {
  bus_ = &bus;
  window_ = true;
  // The featured skaters, then the goalies: home in team 0, away in team 1.
  std::array<std::int32_t, 4> ids{};
  const bool known = game::CurrentMatchLeague().FeaturedPlayers(ids);
  for (int i = 0; i < 4; ++i)
    featured[i] = known ? RosterIndexOf(i & 1, ids[static_cast<std::size_t>(i)], i >= 2) : std::uint8_t{255};
  const std::uint16_t kind = core::g_GameSetup != nullptr ? core::g_GameSetup->game_kind : core::kGameKindExhibition;
  // Comes last, because the questions and the choice depend on the bus, the window and the
  // featured players set above.
  if (script_ != 0) qSP_call(script_, EntryOf(kind), 0);
}

int StoryLines::AnswerQuery(int question) const {
  if (!window_) return 0;
  const std::uint16_t kind = core::g_GameSetup != nullptr ? core::g_GameSetup->game_kind : 0;
  if (question == 1) return (kind & core::kGameKindAllStar) != 0;
  if (question >= 2 && question <= 6) return game::MatchIsRivalry() ? 1 : 0;
  return 0;
}

void StoryLines::OnStoryChosen(std::uint32_t story) {
  if (!window_ || bus_ == nullptr) return;
  // Closed before the post, so a second choice from the same start is dropped.
  window_ = false;
  core::GameEvent* e = bus_->NewEvent(core::kEvtStoryLine);
  // The team field carries the sequence number here, not a team.
  e->team = SequenceOf(story);
  e->slots[0] = featured[0];
  e->slots[1] = featured[1];
  // Packs both goalies into one word, team 0's in the low byte: 30 and 1 give 286.
  e->param3 = static_cast<std::uint16_t>(featured[2] | (featured[3] << 8));
  bus_->Post(e);
}

}  // namespace present
