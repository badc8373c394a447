#pragma once
// The broadcast captions of a match for the presentation port: the overlay manager (made
// once with the game subsystems), its task "Overlay Manager" from game start to game end,
// the overlay layout file, and the overlay language table.
//
// Until the info boxes exist, present::CaptionRequests stands in for their requests.
#include <cstdint>
#include <memory>

#include "present/caption_requests.h"
#include "present/overlay_language.h"
#include "present/overlay_manager.h"

namespace core {
class Task;
}  // namespace core

namespace app {

class MatchOverlays {
 public:
  ~MatchOverlays();

  void CreateManager();
  void DeleteManager();
  void CreateTask();
  void DestroyTask();
  void LoadLayout(const char* path);
  void FreeLayout();
  void Clear(bool keep_saved_box);
  // The three overlay fonts, loaded into the 2D canvas's image store (tag 0) for the
  // match; the rest of the overlay art (logos, the panels' art) comes with the art's own
  // owner.
  void LoadFonts();
  void CreateLanguage();
  bool HasLanguage() const { return language_.loaded(); }
  void DeleteLanguage();
  void Subscribe();
  void Unsubscribe();

  present::OverlayManager* manager() { return manager_.get(); }

 private:
  std::unique_ptr<present::OverlayManager> manager_;
  std::unique_ptr<present::CaptionRequests> requests_;
  core::Task* task_ = nullptr;
  present::OverlayLanguage language_;
};

}  // namespace app
