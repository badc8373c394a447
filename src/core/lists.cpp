/*
 * Implements the link handling of three list kinds. NodeList joins plain nodes between a head and
 * a tail pointer, and ItemList puts priority order and a walking cursor on top of it. ListHeader
 * works between two sentinels, so its inserts need no special case for the ends. BoundedList
 * threads the items themselves, refuses any beyond its capacity, and remembers the item before its
 * cursor so the current one can be cut out.
 */
#include "core/lists.h"

namespace core {

NodeList::~NodeList() {
  while (QueueNode* node = PopFront()) delete node;
}

void NodeList::PushFront(QueueNode* node) {
  if (!tail_) tail_ = node;
  node->SetNext(head_);
  head_ = node;
}

// A null previous means the front. PushBack relies on this for an empty list, where it passes a
// null tail_.
void NodeList::InsertAfter(QueueNode* previous, QueueNode* node) {
  if (!previous) {
    PushFront(node);
    return;
  }
  node->SetNext(previous->GetNext());
  previous->SetNext(node);
  if (previous == tail_) tail_ = node;
  if (!head_) head_ = node;
}

QueueNode* NodeList::PopFront() {
  QueueNode* node = head_;
  if (node) head_ = node->GetNext();
  // An emptied list must drop its tail too, because PushFront sets tail_ only when it is null.
  if (!head_) tail_ = nullptr;
  return node;
}

QueueNode* NodeList::Remove(QueueNode* node) {
  QueueNode* previous = nullptr;
  // A node that is not in the list changes nothing and gives null, as does PopBack on an empty
  // list.
  for (QueueNode* n = head_; n; previous = n, n = n->GetNext()) {
    if (n != node) continue;
    if (previous) {
      previous->SetNext(n->GetNext());
    } else {
      head_ = n->GetNext();
    }
    if (!head_) {
      tail_ = nullptr;
    } else if (n == tail_) {
      tail_ = previous;
    }
    return node;
  }
  return nullptr;
}

QueueNode* NodeList::NodeAt(std::uint16_t index) const {
  QueueNode* n = head_;
  for (std::uint16_t i = 0; n && i < index; ++i) n = n->GetNext();
  return n;
}

ItemList::~ItemList() {
  for (QueueNode* n = nodes_.head(); n; n = n->GetNext()) delete n->GetItem();
}

void ItemList::AddByPriority(PriorityItem* item) { InsertByPriority(new QueueNode(item)); }

void ItemList::InsertByPriority(QueueNode* node) {
  const PriorityItem& item = *node->GetItem();
  QueueNode* after = nullptr;
  // With keys 9, 5, 5, 3 a new 5 stops at the 3 and goes after the second 5. If the new item beats
  // the head, after stays null and the node goes to the front.
  for (QueueNode* n = nodes_.head(); n && n->GetItem()->IsGreaterOrEqual(item); n = n->GetNext()) after = n;
  nodes_.InsertAfter(after, node);
}

PriorityItem* ItemList::First() {
  before_head_ = false;
  cursor_ = nodes_.head();
  return cursor_ ? cursor_->GetItem() : nullptr;
}

PriorityItem* ItemList::Next() {
  if (before_head_) {
    before_head_ = false;
    cursor_ = nodes_.head();
  } else if (cursor_) {
    cursor_ = cursor_->GetNext();
  }
  return cursor_ ? cursor_->GetItem() : nullptr;
}

void ItemList::SeekItem(PriorityItem* item) {
  PriorityItem* i = First();
  while (cursor_ && i != item) i = Next();
}

void ItemList::RemoveItem(PriorityItem* item) {
  QueueNode* previous = nullptr;
  QueueNode* node = nodes_.head();
  while (node && node->GetItem() != item) {
    previous = node;
    node = node->GetNext();
  }
  if (!node) return;
  // A walk standing on the removed node steps back to its predecessor, so its
  // next Next() yields the item that followed the removed one.
  if (cursor_ == node) {
    cursor_ = previous;
    // A null cursor alone would mean the walk has ended, so the flag tells Next() to start at the
    // new head.
    before_head_ = previous == nullptr;
  }
  nodes_.Remove(node);
  delete node;
}

void ListItem::Unlink() {
  if (predecessor) predecessor->successor = successor;
  if (successor) successor->predecessor = predecessor;
  successor = predecessor = nullptr;
}

// next must already be linked: its predecessor is used unchecked.
void ListHeader::InsertBefore(ListLink* next, ListItem* node) {
  node->successor = next;
  node->predecessor = next->predecessor;
  next->predecessor->successor = node;
  next->predecessor = node;
}

int ListHeader::Count() const {
  int n = 0;
  for (const ListLink* l = head_.successor; l->successor; l = l->successor) ++n;
  return n;
}

void ListHeader::DeleteAll() {
  while (!Empty()) {
    auto* node = static_cast<ListItem*>(head_.successor);
    node->Unlink();
    delete node;
  }
}

// The item's next must be null on entry, since it is not cleared here. Capacity starts at 0, so
// SetCapacity must come first.
BoundedItem* BoundedList::PushBack(BoundedItem* item) {
  if (count_ == capacity_) return nullptr;
  if (count_ == 0) {
    head_ = tail_ = previous_ = cursor_ = item;
  } else {
    tail_->next = item;
    tail_ = item;
  }
  ++count_;
  return item;
}

BoundedItem* BoundedList::Next() {
  previous_ = cursor_;
  if (cursor_) cursor_ = cursor_->next;
  return cursor_;
}

BoundedItem* BoundedList::Remove(BoundedItem* item) {
  Rewind();
  while (cursor_ && cursor_ != item) Next();
  if (!cursor_) return nullptr;
  return RemoveCurrent();
}

BoundedItem* BoundedList::RemoveCurrent() {
  if (count_ == 0 || !cursor_) return nullptr;
  BoundedItem* removed = cursor_;
  if (cursor_ == head_) {
    head_ = cursor_->next;
    previous_ = cursor_ = head_;
    if (count_ == 1) tail_ = head_;
  } else if (cursor_ == tail_) {
    tail_ = previous_;
    previous_->next = nullptr;
    cursor_ = previous_;
  } else {
    previous_->next = cursor_->next;
    cursor_ = previous_;
  }
  --count_;
  removed->next = nullptr;
  removed->Release();
  return removed;
}

void BoundedList::ReleaseAll() {
  BoundedItem* item = head_;
  while (item) {
    // Read before Release, which may do anything with the item.
    BoundedItem* next = item->next;
    item->Release();
    item = next;
  }
  // Reset also zeroes the capacity, so it is carried over.
  const std::uint8_t capacity = capacity_;
  Reset();
  capacity_ = capacity;
}

}  // namespace core
