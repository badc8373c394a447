#pragma once
// The overlay manager shows broadcast captions: a caller asks for one page of the overlay
// layout for a time, optionally after a delay, with a data record its texts are taken
// from. At most five requests exist at once. Each frame the manager counts their times
// down on the match's running clock (so captions stand still in the pause menu), draws
// the pages whose delay has passed in request order, and tells one listener the page of
// each request whose time ran out.
//
// Times are 16.16 seconds held as floats (3 s = 196608.0); -1.0 shows a page until it is
// removed. A request's handle names its slot and the slot's generation, so a handle kept
// after its request ended never reaches a later request in the same slot.
#include <cstdint>
#include <memory>

#include "core/lists.h"
#include "present/overlay_data.h"
#include "render/draw_list.h"

namespace present {

struct OverlayHandle {
  std::int8_t slot = -1;
  std::uint32_t generation = 0;
  explicit operator bool() const { return slot >= 0; }
  bool operator==(const OverlayHandle&) const = default;
};

// One request slot: its page, display time, start delay and the recorded page.
class OverlayRequest : public core::BoundedItem {
 public:
  ~OverlayRequest() override { Release(); }
  // Deletes the recorded page and clears the request.
  void Release() override;

  std::uint16_t page_number = 0;
  float display_time = 0.0f;
  float start_delay = 0.0f;
  std::unique_ptr<render::DrawListNode> page;
  std::uint32_t generation = 0;
  bool active = false;
};

class OverlayManager {
 public:
  static constexpr int kSlotCount = 5;
  static constexpr float kUntilRemoved = -1.0f;
  static constexpr float kOneSecond = 65536.0f;

  using EndListener = void (*)(void* context, std::uint16_t page);
  using Hook = void (*)(void* context);
  // Reads the match's running clock (16.16 seconds).
  using ClockReader = std::int32_t (*)();
  // Records a page for a request (CreateOverlayPage unless a test replaces it).
  using PageMaker = std::unique_ptr<render::DrawListNode> (*)(int page, const OverlayData& data);

  explicit OverlayManager(ClockReader clock = nullptr, PageMaker maker = nullptr);
  ~OverlayManager();
  OverlayManager(const OverlayManager&) = delete;
  OverlayManager& operator=(const OverlayManager&) = delete;

  // A request for the page; an empty handle when five requests exist. Every text, colour
  // and image of the page is taken from the data now.
  OverlayHandle Request(std::uint16_t page, float display_time, const OverlayData& data, float start_delay = 0.0f);
  // Removes an active request (its page released); returns the handle, or an empty one
  // when the handle is stale or not active. No listener call.
  OverlayHandle Remove(OverlayHandle handle);
  // Releases every request; unless kept, first clears the info boxes' saved box. The free
  // slots run 0 to 4 again. No listener calls.
  void ClearAll(bool keep_saved_box);
  // True for an active request whose delay has passed and whose time has not run out.
  bool IsShowing(OverlayHandle handle) const;
  // One frame: reset the panels' image queue, count the running clock's time down, end the
  // requests that ran out, draw the shown pages onto the canvas (when there is one).
  void Run(render::Canvas2D* canvas);
  // The first run after this counts no time (a new task, a new match).
  void RestartClock() { first_run_ = true; }

  void SetEndListener(EndListener listener, void* context) {
    end_listener_ = listener;
    end_context_ = context;
  }
  // The info boxes' saved box is cleared through this hook, the panels' image queue reset
  // through the other, until those exist.
  void SetSavedBoxHook(Hook hook, void* context) {
    clear_saved_ = hook;
    saved_context_ = context;
  }
  // Told of every request made, after its page is recorded (the captions trace).
  using RequestObserver = void (*)(void* context, const OverlayRequest& request, const OverlayData& data);
  void SetRequestObserver(RequestObserver observer, void* context) {
    observer_ = observer;
    observer_context_ = context;
  }
  void SetPanelQueueHook(Hook hook, void* context) {
    reset_queue_ = hook;
    queue_context_ = context;
  }

  int active_count() const { return active_.count(); }
  const OverlayRequest& slot(int i) const { return slots_[i]; }

  // The task callback: runs the manager given as context onto the app's canvas.
  static void RunTask(void* manager, std::uint32_t argument, std::uint32_t frame);
  static render::Canvas2D* (*task_canvas)();

 private:
  OverlayRequest* Find(OverlayHandle handle) const;
  void ClearSaved() {
    if (clear_saved_) clear_saved_(saved_context_);
  }

  core::BoundedList active_;
  OverlayRequest slots_[kSlotCount];
  OverlayRequest* free_ = nullptr;
  ClockReader clock_;
  PageMaker maker_;
  std::int32_t reference_ = 0;
  bool first_run_ = true;
  EndListener end_listener_ = nullptr;
  void* end_context_ = nullptr;
  Hook clear_saved_ = nullptr;
  void* saved_context_ = nullptr;
  Hook reset_queue_ = nullptr;
  void* queue_context_ = nullptr;
  RequestObserver observer_ = nullptr;
  void* observer_context_ = nullptr;
};

// The one manager of the program, made by the game subsystems (null before).
extern OverlayManager* g_OverlayManager;

}  // namespace present
