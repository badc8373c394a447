#pragma once
// The broadcast captions of a simrun match (with --present): the overlay layout and texts
// of the data root, an overlay manager on the match clock, and the info boxes listening to
// the match (the score box, the info-box pages, the line-coach views and the fight's
// bars, drawn nowhere). With trace on (--captions) each request prints one line (page,
// delay, time, data kind) and a line per item it draws, with its texts resolved, and the
// score box a line when it shows a new message or goes. With --all-pages every page the
// game requests is asked for in turn with the director's current event as data. With a
// canvas trace (--canvas-trace) the overlay's panels draw on a canvas that writes each call
// as a line: the loading screen at the start, then the score box and the line-coach views
// frame by frame; a score-box kind (--score-box KIND) shows the box with that message from
// the first frame and keeps it there, as the info boxes show it.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "canvas_trace.h"
#include "core/event_record.h"
#include "present/info_boxes.h"
#include "present/overlay_language.h"
#include "present/overlay_art.h"
#include "present/overlay_manager.h"

namespace league {
class League;
}

namespace simrun {

class MatchCaptions {
 public:
  MatchCaptions(bool trace, bool all_pages, int language, league::League* league, bool canvas_trace = false,
                int score_box_kind = 0);
  ~MatchCaptions();
  // The overlay task's turn, before the frame's other tasks as in the game (its render
  // priority is the highest): the page of --all-pages due, then the manager's run, which
  // starts the panels' placements afresh before the score box and the strips draw.
  void BeforeFrame(int frame);
  // After the frame's tasks: the score box's state; returns the trace lines of the frame.
  std::vector<std::string> Frame(int frame);

  present::InfoBoxes& info_boxes() { return boxes_; }

 private:
  static void OnEnd(void* self, std::uint16_t page);
  static void OnRequest(void* self, const present::OverlayRequest& request, const present::OverlayData& data);

  present::OverlayLanguage language_;
  present::OverlayManager manager_;
  present::InfoBoxes boxes_{&manager_};
  present::OverlayManager* saved_manager_ = nullptr;
  bool trace_;
  bool all_pages_;
  std::vector<int> pages_;
  std::size_t next_page_ = 0;
  core::GameEventRecord event_;
  std::vector<std::string> lines_;
  // The score box as last traced: its kind, or 0 while hidden.
  int box_kind_ = 0;
  // --canvas-trace: the canvas, the one the panels had before, and the match's overlay art.
  std::unique_ptr<CanvasTrace> canvas_;
  render::Canvas2D* saved_canvas_ = nullptr;
  present::OverlayArt art_;
  int score_box_kind_ = 0;
};

}  // namespace simrun
