/*
 * Puts a match's overlay manager and info boxes in place of the global ones, drives them once a
 * frame and turns what they do into trace lines. Callbacks and the canvas trace append to lines_
 * as things happen, and Frame hands the batch over with the frame number in front. BeforeFrame
 * comes first in each frame, since it makes the requests and runs the manager whose results Frame
 * reports. The globals point at members of this object, so the destructor has to detach them
 * before the members go.
 */
#include "match_captions.h"

#include <cstdio>

#include "core/evt_man.h"
#include "present/director.h"
#include "present/overlay_layout.h"
#include "present/panels_draw.h"
#include "present/overlay_text_subjects.h"

namespace simrun {

namespace {

// Frames between two pages of --all-pages, and how long each shows.
constexpr int kPageFrames = 12;
constexpr float kPageTime = 10.0f / 30.0f * present::OverlayManager::kOneSecond;

// Each frame starts the panels' placements afresh, as the game's overlay task does.
void ResetPanelQueue(void*) { present::OverlayPanels::ResetQueue(); }

}  // namespace

MatchCaptions::MatchCaptions(bool trace, bool all_pages, int language, league::League* league, bool canvas_trace,
                             int score_box_kind)
    : trace_(trace), all_pages_(all_pages), score_box_kind_(score_box_kind) {
  present::SetOverlayLeague(league);
  // As game start runs them: the overlay texts, the info boxes, then their listener.
  language_.Load(language);
  present::g_OverlayLayout.Load("art\\overlays\\overlay.bin");
  saved_manager_ = present::g_OverlayManager;
  present::g_OverlayManager = &manager_;
  present::g_InfoBoxes = &boxes_;
  boxes_.Init();
  if (core::g_EvtMan != nullptr) boxes_.Subscribe(*core::g_EvtMan);
  if (trace_) manager_.SetRequestObserver(&MatchCaptions::OnRequest, this);
  // The trace hears of each ended page before the info boxes do.
  manager_.SetEndListener(&MatchCaptions::OnEnd, this);
  manager_.SetPanelQueueHook(&ResetPanelQueue, nullptr);
  if (all_pages_) pages_ = present::RequestedOverlayPages();
  if (canvas_trace) {
    // As game start does: the art loaded, the loading screen drawn at once.
    canvas_ = std::make_unique<CanvasTrace>(&lines_);
    saved_canvas_ = present::OverlayPanels::canvas();
    present::OverlayPanels::SetCanvas(canvas_.get());
    art_.Load();
    art_.DrawLoadingScreen();
    // Flushed here because no frame has run yet. The lines this writes wait in lines_ and come out
    // with the first call of Frame.
    present::OverlayPanels::FlushQueue();
  }
}

MatchCaptions::~MatchCaptions() {
  // The art is freed while the trace canvas is still the panels' canvas, and only then is the
  // earlier canvas put back.
  if (canvas_) {
    art_.Free();
    present::OverlayPanels::SetCanvas(saved_canvas_);
  }
  boxes_.Unsubscribe();
  boxes_.Shutdown();
  manager_.ClearAll(false);
  if (present::g_InfoBoxes == &boxes_) present::g_InfoBoxes = nullptr;
  if (present::g_OverlayManager == &manager_) present::g_OverlayManager = saved_manager_;
  present::g_OverlayLayout.Free();
  language_.Unload();
  present::SetOverlayLeague(nullptr);
}

void MatchCaptions::OnEnd(void* self, std::uint16_t page) {
  auto* captions = static_cast<MatchCaptions*>(self);
  if (captions->trace_) captions->lines_.push_back("ended page " + std::to_string(page));
  // Passed on whether or not tracing is on: this object took the manager's end listener, so the
  // info boxes learn of ended pages through this call.
  present::InfoBoxes::PageEnded(&captions->boxes_, page);
}

void MatchCaptions::OnRequest(void* self, const present::OverlayRequest& request, const present::OverlayData& data) {
  auto* captions = static_cast<MatchCaptions*>(self);
  char line[160];
  const char* kind = data.event ? "event" : "number";
  std::snprintf(line, sizeof line, "page %u delay %.2f time %.2f data %s %d", request.page_number,
                static_cast<double>(request.start_delay / present::OverlayManager::kOneSecond),
                static_cast<double>(request.display_time / present::OverlayManager::kOneSecond), kind,
                data.event ? static_cast<int>(data.event->type) : data.number);
  captions->lines_.emplace_back(line);
  for (const std::string& item : present::DescribeOverlayPage(present::g_OverlayLayout, request.page_number, data))
    captions->lines_.push_back(item);
}

void MatchCaptions::BeforeFrame(int frame) {
  // With 12 frames between pages, frame 12 asks for the first page, frame 24 for the second, and
  // so on until the list runs out; no entry is asked for twice.
  if (all_pages_ && frame > 0 && frame % kPageFrames == 0 && next_page_ < pages_.size()) {
    const int page = pages_[next_page_++];
    present::OverlayData data;
    if (page == 70 || page == 71) {
      // A stage number 0-13, and the shot radar's speed.
      data.number = page == 70 ? static_cast<int>(next_page_ % 14) : 90;
    } else if (page != 72) {
      // The request data holds only a pointer to the record, so the copy lives in a member that
      // outlasts this call. The next such page overwrites it.
      event_ = present::g_Director != nullptr ? present::g_Director->CurrentEvent() : core::GameEventRecord{};
      data.event = &event_;
    }
    manager_.Request(static_cast<std::uint16_t>(page), kPageTime, data);
  }
  if (score_box_kind_ != 0 && frame >= 1) {
    // Asked for once, from frame 1 on; the kind is then zeroed so later frames do not force it
    // again.
    boxes_.ForceScoreBoxMessage(score_box_kind_);
    score_box_kind_ = 0;
  }
  // Runs after the requests above, so a page asked for in this frame is already known to the
  // manager in this run.
  manager_.Run(nullptr);
}

std::vector<std::string> MatchCaptions::Frame(int frame) {
  if (const present::ScoreBox* box = boxes_.score_box(); box != nullptr && trace_) {
    // A box on its way out counts as hidden, so its line appears when it starts to leave and not
    // when it is gone.
    const int kind = box->visible() && !box->sliding_out() && !box->retracting() ? box->kind() : 0;
    if (kind != box_kind_) {
      lines_.push_back(kind != 0 ? "score box " + std::to_string(kind) + " \"" + box->message() + "\""
                                 : std::string("score box hidden"));
      box_kind_ = kind;
    }
  }
  std::vector<std::string> lines;
  lines.swap(lines_);
  for (std::string& l : lines) l = "caption frame " + std::to_string(frame) + " " + l;
  return lines;
}

}  // namespace simrun
