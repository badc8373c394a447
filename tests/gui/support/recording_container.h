#pragma once
// A container for the screen engine tests that logs every Draw call (its id, whether it
// was marked moved or changed, and the clip rectangle) into a shared log.
#include <cstdint>
#include <vector>

#include "gui/screen_container.h"

namespace gui_test {

struct DrawCall {
  std::uint16_t id;
  std::uint16_t screen;
  bool moved;
  bool changed;
  gui::ScreenClipRect clip;
};

class RecordingContainer : public gui::ScreenContainer {
 public:
  RecordingContainer(std::uint16_t id, std::uint16_t screen, gui::PropertyList properties, std::vector<DrawCall>* log)
      : ScreenContainer(id, screen, properties), log_(log) {}
  std::int32_t GetHeight() const override { return cached_height(); }
  std::int32_t GetWidth() const override { return cached_width(); }
  int Draw(const gui::ScreenClipRect& clip) override {
    if (log_) log_->push_back({GetId(), GetScreen(), moved(), changed(), clip});
    return ScreenContainer::Draw(clip);
  }

 private:
  std::vector<DrawCall>* log_;
};

}  // namespace gui_test
