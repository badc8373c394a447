#pragma once
// The node registry of an engine instance: every node of every loaded screen, found by
// (object id, screen). Nodes of kinds 2, 3 and 4 (the variable bindings) sit in one
// bound list; the others in eight buckets by id modulo 8, newest first. The registry
// owns its nodes: they are deleted by RemoveScreen or with the registry.
#include <cstdint>

#include "gui/screen_list.h"

namespace gui {

class ScreenNode;

class ScreenNodeRegistry {
 public:
  static constexpr int kBuckets = 8;

  ScreenNodeRegistry() = default;
  ScreenNodeRegistry(const ScreenNodeRegistry&) = delete;
  ScreenNodeRegistry& operator=(const ScreenNodeRegistry&) = delete;
  ~ScreenNodeRegistry() { RemoveAll(); }

  // Sets the node's id and screen and lists it at the front of its list.
  void Add(std::uint16_t id, std::uint16_t screen, ScreenNode* node);
  // Adds under ScreenEngine::NextFreeId; returns the id, or kNoObjectId when no id is
  // free, in which case nothing is added and the caller still owns the node.
  std::uint16_t AddWithNewId(std::uint16_t screen, ScreenNode* node);
  ScreenNode* Find(std::uint16_t id, std::uint16_t screen) const;
  // Unlists and deletes every node of the screen.
  void RemoveScreen(std::uint16_t screen);
  void RemoveAll();

  // Message m to every node of the kind in the buckets (the bound list is not visited).
  void SendToKind(std::uint32_t m, std::uint16_t kind);
  void SendToKindOnScreen(std::uint32_t m, std::uint16_t kind, std::uint16_t screen);
  // Refresh to the constants, then to the list selectors, of the screen (-1: all), with
  // the context's sounds silenced during the pass.
  void Publish(std::int32_t screen);

  // The offering walks over the bound list: each returns whether a node answered.
  bool OfferInt(std::uint16_t widget, std::uint32_t value);
  bool OfferText(std::uint16_t widget, const char* text);
  bool OfferTrigger(std::uint16_t widget, std::uint32_t value);

  const ScreenList& bucket(int i) const { return buckets_[i]; }
  const ScreenList& bound() const { return bound_; }
  bool empty() const;

 private:
  void SendToKindWhere(std::uint32_t m, std::uint16_t kind, bool any_screen, std::uint16_t screen);
  ScreenList buckets_[kBuckets];
  ScreenList bound_;
};

}  // namespace gui
