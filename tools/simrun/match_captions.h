#pragma once
// The broadcast captions of a simrun match (--captions, with --present): the overlay
// layout and texts of the data root, an overlay manager on the match clock, the stand-in
// requests of the info boxes and, with --all-pages, every page the game requests in turn
// with the director's current event as data. Each request prints one line (page, delay,
// time, data kind) and a line per item it draws, with its texts resolved.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/event_record.h"
#include "present/caption_requests.h"
#include "present/overlay_language.h"
#include "present/overlay_manager.h"

namespace league {
class League;
}

namespace simrun {

class MatchCaptions {
 public:
  MatchCaptions(bool all_pages, int language, league::League* league);
  ~MatchCaptions();
  // One frame of the overlay task; returns the lines of the requests made since the last.
  std::vector<std::string> Frame(int frame);

 private:
  static void OnEnd(void* self, std::uint16_t page);
  static void OnRequest(void* self, const present::OverlayRequest& request, const present::OverlayData& data);

  present::OverlayLanguage language_;
  present::OverlayManager manager_;
  present::CaptionRequests requests_{manager_};
  bool all_pages_;
  std::vector<int> pages_;
  std::size_t next_page_ = 0;
  core::GameEventRecord event_;
  std::vector<std::string> lines_;
};

}  // namespace simrun
