/*
 * Gives screen objects their timer calls, message fan-out and child lists. A message enters a node
 * through Message; a node that passes it on calls Broadcast, which calls Message on its children
 * and so recurses along the links. Timers, code nodes, the sound switch and the delivery counters
 * live in g_ScreenContext, which is tested for null before use. Destructors take their object out
 * of the context's lists, which hold bare pointers.
 */
#include "gui/screen_node.h"

#include <new>

#include "gui/screen_engine.h"
#include "platform/log.h"

namespace gui {

ScreenObject::~ScreenObject() {
  if (g_ScreenContext) g_ScreenContext->timers.RemoveTarget(this);
}

void ScreenObject::OnTimer(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, ScreenTimerData*, ScreenTimer*) {
}

ScreenTimer* ScreenObject::StartTimer(std::uint32_t duration, std::uint32_t param, ScreenTimerData* data,
                                      bool owns_data) {
  if (!g_ScreenContext) {
    if (owns_data) delete data;
    return nullptr;
  }
  ScreenTimerList& timers = g_ScreenContext->timers;
  return timers.Add(timers.now(), timers.now() + duration, this, param, data, owns_data);
}

void ScreenObject::RestartTimer(std::uint32_t duration, ScreenTimer* timer) {
  if (!g_ScreenContext || !timer) return;
  ScreenTimerList& timers = g_ScreenContext->timers;
  // The caller's pointer may outlast its timer, so the list is asked before the fields are
  // written.
  if (!timers.IsListed(timer)) return;
  timer->start = timers.now();
  timer->end = timers.now() + duration;
}

void ScreenObject::RestartMyTimer(std::uint32_t duration) {
  if (!g_ScreenContext) return;
  ScreenTimerList& timers = g_ScreenContext->timers;
  if (ScreenTimer* timer = timers.FirstFor(this)) {
    timer->start = timers.now();
    timer->end = timers.now() + duration;
  }
}

void ScreenObject::StopTimer(ScreenTimer* timer) {
  if (g_ScreenContext) g_ScreenContext->timers.Stop(timer);
}

void ScreenObject::StopMyTimers() {
  if (!g_ScreenContext) return;
  g_ScreenContext->timers.Stop(g_ScreenContext->timers.FirstFor(this));
}

ScreenNode::~ScreenNode() {
  if (!children_borrowed_) delete children_;
}

void ScreenNode::Message(std::uint32_t m) {
  if (m == kMsgActivate)
    active_ = true;
  else if (m == kMsgDeactivate)
    active_ = false;
}

namespace {

// The context's bookkeeping, or this one when nodes are used without a context.
ScreenDelivery& DeliveryState() {
  static ScreenDelivery without_context;
  return g_ScreenContext ? g_ScreenContext->delivery : without_context;
}

}  // namespace

void ScreenNode::Broadcast(std::uint32_t m) {
  if (!children_) return;
  ScreenDelivery& state = DeliveryState();
  // Depth 0 marks an outermost call; the budget and the single warning renewed here are shared by
  // all calls nested in it.
  if (state.depth == 0) {
    state.count = 0;
    state.warned = false;
  }
  auto refuse = [&] {
    if (state.warned) return;
    state.warned = true;
    platform::LogF("Screen engine: message 0x%08X from object %u of screen %u dropped: its links form a cycle", m,
                   GetId(), GetScreen());
  };
  // Tested before the increment, so a refused call leaves the depth balanced.
  if (state.depth >= kMaxDeliveryDepth) return refuse();
  ++state.depth;
  ScreenPtrList::Cursor cursor;
  for (void* child = children_->First(cursor); child; child = children_->Next(cursor)) {
    // Depth alone does not bound the work: with two children per node, the 64th level alone could
    // take 2^64 deliveries. Once used up, the count stays so until the outermost call ends, so
    // enclosing loops stop at their next child too.
    if (state.count >= kMaxDeliveriesPerCall) {
      refuse();
      break;
    }
    ++state.count;
    static_cast<ScreenNode*>(child)->Message(m);
  }
  --state.depth;
}

bool ScreenNode::AddChild(ScreenNode* node) {
  if (!node) return false;
  if (!children_) {
    children_ = new (std::nothrow) ScreenPtrList;
    if (!children_) return false;
    children_borrowed_ = false;
  }
  // When the list is shared, the child also becomes a child of the node that list came from.
  return children_->Append(node);
}

void ScreenNode::ShareChildren(ScreenPtrList* list) {
  if (!children_borrowed_) delete children_;
  children_ = list;
  children_borrowed_ = true;
}

void ScreenSoundNode::Message(std::uint32_t m) {
  if (m == kMsgDeactivate) {
    active_ = false;
    return;
  }
  // Activating an inactive node only rearms it, without a sound. An activate that arrives while it
  // is active falls through and plays, like other messages.
  if (m == kMsgActivate && !active_) {
    active_ = true;
    return;
  }
  if (active_) Play();
}

void ScreenSoundNode::Play() const {
  if (g_ScreenContext && g_ScreenContext->sounds_enabled != 0) ScreenEngine::PlaySound(a_, b_);
}

ScreenCodeNode::ScreenCodeNode(std::uint16_t id, std::uint16_t screen, std::uint32_t code, std::uint32_t value)
    : ScreenValueNode(id, screen, code, 0), value_(value) {
  if (g_ScreenContext) g_ScreenContext->code_nodes.Append(this);
}

ScreenCodeNode::~ScreenCodeNode() {
  if (g_ScreenContext) g_ScreenContext->code_nodes.Remove(this);
}

void ScreenCodeNode::Code(std::uint32_t code) {
  if (code == a_) Broadcast(value_);
}

}  // namespace gui
