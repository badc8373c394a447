#pragma once
// Screen nodes: every object a compiled screen creates. ScreenObject is what a timer
// aims at; ScreenNode adds the children a node sends its messages to and the active
// flag. A parent never owns its children: the node registry owns every node.
// Also here: the bound-node base of the variable nodes (kinds 2 to 4), whose offer
// operations the flat variable functions walk, and the small value nodes (sound, code).
#include <cstdint>

#include "gui/screen_list.h"
#include "gui/screen_messages.h"
#include "gui/screen_timer.h"

namespace gui {

class ScreenObject : public ScreenKeyedItem {
 public:
  ScreenObject() = default;
  ScreenObject(std::uint16_t id, std::uint16_t screen) : ScreenKeyedItem(id, screen) {}
  // Stops every timer still aimed at the object, so none can call it once it is gone.
  ~ScreenObject() override;

  // Called by a timer aimed at this object on every clock advance from its start time.
  virtual void OnTimer(std::uint32_t now, std::uint32_t start, std::uint32_t end, std::uint32_t param,
                       ScreenTimerData* data, ScreenTimer* timer);

  // Timer operations on the engine context's timer list and clock. Without a context
  // they do nothing (StartTimer gives null and deletes owned data).
  ScreenTimer* StartTimer(std::uint32_t duration, std::uint32_t param, ScreenTimerData* data = nullptr,
                          bool owns_data = false);
  void RestartTimer(std::uint32_t duration, ScreenTimer* timer);
  void RestartMyTimer(std::uint32_t duration);
  void StopTimer(ScreenTimer* timer);
  void StopMyTimers();
};

class ScreenNode : public ScreenObject {
 public:
  ScreenNode() = default;
  ScreenNode(std::uint16_t id, std::uint16_t screen) : ScreenObject(id, screen) {}
  ~ScreenNode() override;

  // The base reaction: activate and deactivate set the active flag; the rest is ignored.
  virtual void Message(std::uint32_t m);
  virtual std::uint16_t Kind() const { return kKindPlain; }

  // Sends m to every child in the order they were added. Deliveries nested deeper than
  // kMaxDeliveryDepth, or beyond kMaxDeliveriesPerCall within one outermost call, are
  // dropped with one warning, so a cycle of links cannot exhaust the stack or hang.
  void Broadcast(std::uint32_t m);
  static constexpr int kMaxDeliveryDepth = 64;
  static constexpr std::uint32_t kMaxDeliveriesPerCall = 1u << 20;

  // Appends a child, creating the children list on first use; false when no cell.
  bool AddChild(ScreenNode* node);
  // Uses another node's children list (not freed by this node).
  void ShareChildren(ScreenPtrList* list);
  ScreenPtrList* children() const { return children_; }
  int ChildCount() const { return children_ ? children_->Count() : 0; }

  bool active() const { return active_; }
  void set_active(bool active) { active_ = active; }

 protected:
  bool active_ = true;

 private:
  bool children_borrowed_ = false;
  ScreenPtrList* children_ = nullptr;
};

// Nodes of kinds 2, 3 and 4, kept in the registry's bound list. The flat variable
// functions offer program writes to them: a node bound to a row of that widget id
// answers true; written tells it whether an earlier node already wrote the row.
class ScreenBoundNode : public ScreenNode {
 public:
  using ScreenNode::ScreenNode;
  virtual bool OfferInt(std::uint16_t /*widget*/, std::uint32_t /*value*/, bool /*written*/) { return false; }
  virtual bool OfferText(std::uint16_t /*widget*/, const char* /*text*/, bool /*written*/) { return false; }
  virtual bool OfferTrigger(std::uint16_t /*widget*/, std::uint32_t /*value*/, bool /*written*/) { return false; }
};

class ScreenValueNode : public ScreenNode {
 public:
  ScreenValueNode(std::uint16_t id, std::uint16_t screen, std::uint32_t a, std::uint32_t b)
      : ScreenNode(id, screen), a_(a), b_(b) {}
  virtual void Code(std::uint32_t /*code*/) {}
  std::uint32_t a() const { return a_; }
  std::uint32_t b() const { return b_; }

 protected:
  std::uint32_t a_;
  std::uint32_t b_;
};

// Record 32: plays sound event a with parameter b through the engine's sound hook.
class ScreenSoundNode : public ScreenValueNode {
 public:
  ScreenSoundNode(std::uint16_t id, std::uint16_t screen, std::uint32_t event, std::uint32_t param)
      : ScreenValueNode(id, screen, event, param) {}
  void Message(std::uint32_t m) override;

 private:
  void Play() const;
};

// Record 33: on ScreenEngine::SendCode of its code, broadcasts its value. Listed in the
// context's code node list while it lives.
class ScreenCodeNode : public ScreenValueNode {
 public:
  ScreenCodeNode(std::uint16_t id, std::uint16_t screen, std::uint32_t code, std::uint32_t value);
  ~ScreenCodeNode() override;
  void Code(std::uint32_t code) override;
  std::uint32_t value() const { return value_; }

 private:
  std::uint32_t value_;
};

}  // namespace gui
