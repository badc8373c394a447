/*
 * Files nodes by id and screen, and carries messages and program writes to groups of them. Add
 * decides where a node is kept, and that settles how it is reached later: the kind messages and
 * Publish walk the buckets, the offers walk the bound list, and lookup and removal cover both.
 */
#include "gui/screen_node_registry.h"

#include "gui/screen_engine.h"
#include "gui/screen_node.h"

namespace gui {

namespace {

// The casts are unchecked, so this is valid only for items of the bound list, which Add fills
// after a dynamic_cast.
ScreenBoundNode* AsBound(ScreenListItem* item) { return static_cast<ScreenBoundNode*>(static_cast<ScreenNode*>(item)); }

}  // namespace

void ScreenNodeRegistry::Add(std::uint16_t id, std::uint16_t screen, ScreenNode* node) {
  // The bucket follows from the id: 36869 % 8 is 5, so that node goes to bucket 5 and Find looks
  // there. Changing the id of a listed node could leave it in the wrong bucket.
  node->SetId(id);
  node->SetScreen(screen);
  const std::uint16_t kind = node->Kind();
  // Only nodes that can take offers go to the bound list, whatever kind they report.
  if (kind >= kKindIntVariable && kind <= kKindTrigger && dynamic_cast<ScreenBoundNode*>(node))
    bound_.PushFront(node);
  else
    buckets_[id % kBuckets].PushFront(node);
}

std::uint16_t ScreenNodeRegistry::AddWithNewId(std::uint16_t screen, ScreenNode* node) {
  const std::uint16_t id = ScreenEngine::NextFreeId(screen);
  if (id == kNoObjectId) return kNoObjectId;
  Add(id, screen, node);
  return id;
}

ScreenNode* ScreenNodeRegistry::Find(std::uint16_t id, std::uint16_t screen) const {
  if (ScreenKeyedItem* item = bound_.FindKeyed(id, screen)) return static_cast<ScreenNode*>(item);
  return static_cast<ScreenNode*>(buckets_[id % kBuckets].FindKeyed(id, screen));
}

void ScreenNodeRegistry::RemoveScreen(std::uint16_t screen) {
  for (ScreenList& bucket : buckets_) bucket.DeleteScreen(screen);
  bound_.DeleteScreen(screen);
}

void ScreenNodeRegistry::RemoveAll() {
  for (ScreenList& bucket : buckets_) bucket.DeleteAll();
  bound_.DeleteAll();
}

bool ScreenNodeRegistry::empty() const {
  for (const ScreenList& bucket : buckets_)
    if (!bucket.empty()) return false;
  return bound_.empty();
}

void ScreenNodeRegistry::SendToKindWhere(std::uint32_t m, std::uint16_t kind, bool any_screen, std::uint16_t screen) {
  for (ScreenList& bucket : buckets_) {
    // The link is read after Message returns, so a handler must leave this node alive and listed.
    for (ScreenListItem* i = bucket.head(); i; i = i->GetNext()) {
      auto* node = static_cast<ScreenNode*>(i);
      if (node->Kind() == kind && (any_screen || node->GetScreen() == screen)) node->Message(m);
    }
  }
}

void ScreenNodeRegistry::SendToKind(std::uint32_t m, std::uint16_t kind) { SendToKindWhere(m, kind, true, 0); }

void ScreenNodeRegistry::SendToKindOnScreen(std::uint32_t m, std::uint16_t kind, std::uint16_t screen) {
  SendToKindWhere(m, kind, false, screen);
}

void ScreenNodeRegistry::Publish(std::int32_t screen) {
  ScreenEngineContext* context = ScreenEngine::Context();
  // Refreshes can reach sound nodes through broadcasts; their Play does nothing while this is 0.
  if (context) context->sounds_enabled = 0;
  const bool all = screen == -1;
  // For -1 this becomes 65535, which is not compared because all is then true.
  const auto on = static_cast<std::uint16_t>(screen);
  SendToKindWhere(kMsgRefresh, kKindConstant, all, on);
  SendToKindWhere(kMsgRefresh, kKindListSelector, all, on);
  if (context) context->sounds_enabled = 1;
}

bool ScreenNodeRegistry::OfferInt(std::uint16_t widget, std::uint32_t value) {
  bool written = false;
  for (ScreenListItem* i = bound_.head(); i; i = i->GetNext()) {
    ScreenBoundNode* node = AsBound(i);
    // The walk goes on after an answer, so several nodes can take the same write: if the second of
    // three answers, they are passed false, false and true.
    if (node->Kind() == kKindIntVariable) written |= node->OfferInt(widget, value, written);
  }
  return written;
}

bool ScreenNodeRegistry::OfferText(std::uint16_t widget, const char* text) {
  bool written = false;
  for (ScreenListItem* i = bound_.head(); i; i = i->GetNext()) {
    ScreenBoundNode* node = AsBound(i);
    if (node->Kind() == kKindTextVariable) written |= node->OfferText(widget, text, written);
  }
  return written;
}

bool ScreenNodeRegistry::OfferTrigger(std::uint16_t widget, std::uint32_t value) {
  bool written = false;
  for (ScreenListItem* i = bound_.head(); i; i = i->GetNext()) {
    ScreenBoundNode* node = AsBound(i);
    if (node->Kind() == kKindTrigger) written |= node->OfferTrigger(widget, value, written);
  }
  return written;
}

}  // namespace gui
