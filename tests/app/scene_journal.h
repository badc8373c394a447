#pragma once
// A render-command queue whose renderer writes each scene change into a journal
// ("LoadScene art/manifest.txt", "SetJumbotronText 9 \"2\"", ...), per-frame clocks
// included. The queue is the program's queue while it lives.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/hockey_renderer.h"
#include "render/scene_command_queue.h"

namespace app {

class JournalRenderer : public render::NullHockeyRenderer {
 public:
  std::vector<std::string> lines;

 protected:
  void Note(std::string_view line, bool /*every_frame*/) override {
    constexpr std::string_view kPrefix = "Scene: ";
    if (line.starts_with(kPrefix)) line.remove_prefix(kPrefix.size());
    lines.emplace_back(line);
  }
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
  std::vector<std::string> Take() {
    std::vector<std::string> lines;
    lines.swap(renderer_->lines);
    return lines;
  }

 private:
  JournalRenderer* renderer_;
  std::unique_ptr<render::SceneCommandQueue> queue_;
};

}  // namespace app
