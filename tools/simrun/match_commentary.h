#pragma once
// The colour commentary beside the match, as glacier starts it: its script
// (scripts/color.gam) runs on every event of the commentary's mask and its remarks are
// spoken when the match has sound. With --commentary-trace the trace prints, for each
// event, the section it ran, every question with its answer and the remark chosen with
// the phrase's text from sound/qscom0.anc.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "simrun/core_services.h"

namespace league {
class League;
}
namespace sound {
class ColourCommentary;
}

namespace simrun {

class MatchCommentary {
 public:
  // Needs the event bus; prints the trace to out, none when out is null.
  MatchCommentary(const league::League* league, std::ostream* out);
  ~MatchCommentary();
  MatchCommentary(const MatchCommentary&) = delete;
  MatchCommentary& operator=(const MatchCommentary&) = delete;

  bool loaded() const { return loaded_; }

 private:
  std::string PhraseText(std::uint32_t id) const;

  ScopedScriptHost scripts_;  // first in, last out: the layer runs on it
  std::ostream* out_;
  std::map<std::uint32_t, std::string> texts_;
  std::unique_ptr<sound::ColourCommentary> commentary_;
  sound::ColourCommentary* saved_ = nullptr;
  bool loaded_ = false;
};

}  // namespace simrun
