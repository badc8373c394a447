#pragma once
// A render-command queue whose renderer writes each scene change into a journal
// ("LoadScene art/manifest.txt", "SetJumbotronText 9 \"2\"", ...), per-frame clocks
// included, and its starts and releases ("Init 800x600x32", "Release") without starting
// a driver. The queue is the program's queue while it lives; the journal may be written
// by a window thread of the test's while the test reads it.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "render/hockey_renderer.h"
#include "render/scene_command_queue.h"

namespace app {

class JournalRenderer : public render::NullHockeyRenderer {
 public:
  void Init(const render::RendererInit& init) override {
    Note("Init " + std::to_string(init.width) + "x" + std::to_string(init.height) + "x" +
             std::to_string(init.bits_per_pixel),
         false);
  }
  void Release() override { Note("Release", false); }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> taken;
    taken.swap(lines_);
    return taken;
  }

 protected:
  void Note(std::string_view line, bool /*every_frame*/) override {
    constexpr std::string_view kPrefix = "Scene: ";
    if (line.starts_with(kPrefix)) line.remove_prefix(kPrefix.size());
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.emplace_back(line);
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

class SceneJournal {
 public:
  SceneJournal() {
    auto renderer = std::make_unique<JournalRenderer>();
    renderer_ = renderer.get();
    queue_ = std::make_unique<render::SceneCommandQueue>(std::move(renderer));
  }
  render::SceneCommandQueue& queue() { return *queue_; }
  // Executes what is queued (after the hook, when one is set) and hands back the
  // changes made since the last call.
  std::vector<std::string> Run() {
    queue_->ExecuteQueued();
    return Take();
  }
  std::vector<std::string> Take() { return renderer_->Take(); }

 private:
  JournalRenderer* renderer_;
  std::unique_ptr<render::SceneCommandQueue> queue_;
};

}  // namespace app
