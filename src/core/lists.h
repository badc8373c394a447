#pragma once
// The core's three list kinds:
//  - ItemList: a singly linked chain of QueueNodes pointing at PriorityItems,
//    with one iteration cursor and priority insertion; it owns its items.
//  - ListItem lists: intrusive, doubly linked, with sentinels at both ends so
//    every real node has a successor and a predecessor; a walk stops at the
//    node whose successor is null (the tail sentinel). A walker may read the
//    successor after working on a node, so a node filed behind it is seen.
//  - BoundedList: intrusive, singly linked, with a capacity.
#include <cstdint>

#include "core/priority_item.h"

namespace core {

class QueueNode {
 public:
  QueueNode() = default;
  explicit QueueNode(PriorityItem* item) : item_(item) {}
  virtual ~QueueNode() = default;  // the item is not deleted
  QueueNode* GetNext() const { return next_; }
  void SetNext(QueueNode* node) { next_ = node; }
  PriorityItem* GetItem() const { return item_; }
  void SetItem(PriorityItem* item) { item_ = item; }

 private:
  QueueNode* next_ = nullptr;
  PriorityItem* item_ = nullptr;
};

class NodeList {
 public:
  NodeList() = default;
  NodeList(const NodeList&) = delete;
  NodeList& operator=(const NodeList&) = delete;
  virtual ~NodeList();  // deletes every node, not the items

  void PushFront(QueueNode* node);
  void PushBack(QueueNode* node) { InsertAfter(tail_, node); }
  void InsertAfter(QueueNode* previous, QueueNode* node);
  QueueNode* PopFront();
  QueueNode* PopBack() { return Remove(tail_); }
  QueueNode* Remove(QueueNode* node);
  QueueNode* head() const { return head_; }
  QueueNode* tail() const { return tail_; }
  QueueNode* NodeAt(std::uint16_t index) const;

 private:
  QueueNode* head_ = nullptr;
  QueueNode* tail_ = nullptr;
};

class ItemList {
 public:
  ItemList() = default;
  virtual ~ItemList();  // deletes every item, then every node

  // Wraps the item in a new node and inserts it by priority.
  void AddByPriority(PriorityItem* item);
  // Descending keys; first in, first out among equal keys.
  void InsertByPriority(QueueNode* node);
  PriorityItem* First();
  PriorityItem* Next();
  void SeekItem(PriorityItem* item);
  // Unlinks and deletes the item's node (not the item); a running walk goes on
  // with the item that followed it.
  void RemoveItem(PriorityItem* item);

  NodeList& nodes() { return nodes_; }
  const NodeList& nodes() const { return nodes_; }
  QueueNode* cursor() const { return cursor_; }
  void set_cursor(QueueNode* node) {
    cursor_ = node;
    before_head_ = false;
  }

 private:
  NodeList nodes_;
  QueueNode* cursor_ = nullptr;
  bool before_head_ = false;  // the cursor's node was removed while first
};

struct ListLink {
  ListLink* successor = nullptr;
  ListLink* predecessor = nullptr;
};

class ListItem : public ListLink {
 public:
  ListItem() = default;
  virtual ~ListItem() = default;
  // Ordering against another node; the base has none.
  virtual int Compare(const ListItem& /*other*/) const { return 0; }
  // Unlinks this node from whatever list holds it.
  void Unlink();
};

// A list of ListItems. The head sentinel's successor is the first node and the
// tail sentinel's predecessor the last; an empty list links the two sentinels.
class ListHeader {
 public:
  ListHeader() { Clear(); }
  ListHeader(const ListHeader&) = delete;
  ListHeader& operator=(const ListHeader&) = delete;

  void Clear() {
    head_.successor = &tail_;
    head_.predecessor = nullptr;
    tail_.successor = nullptr;
    tail_.predecessor = &head_;
  }
  bool Empty() const { return head_.successor == &tail_; }
  // First real node, or the tail sentinel when empty (its successor is null).
  ListLink* FirstLink() { return head_.successor; }
  ListItem* First() { return Empty() ? nullptr : static_cast<ListItem*>(head_.successor); }
  ListItem* Last() { return Empty() ? nullptr : static_cast<ListItem*>(tail_.predecessor); }
  static bool IsNode(const ListLink* link) { return link && link->successor != nullptr; }

  void AddHead(ListItem* node) { InsertBefore(head_.successor, node); }
  void AddTail(ListItem* node) { InsertBefore(&tail_, node); }
  static void InsertBefore(ListLink* next, ListItem* node);

  int Count() const;
  // Unlinks and deletes every node, from the head.
  void DeleteAll();

 private:
  ListLink head_;
  ListLink tail_;
};

// An item of a BoundedList: its link, and Release, called when the list lets
// go of it.
class BoundedItem {
 public:
  virtual ~BoundedItem() = default;
  virtual void Release() {}
  BoundedItem* next = nullptr;
};

class BoundedList {
 public:
  BoundedList() = default;
  void Reset() { *this = BoundedList(); }
  void SetCapacity(std::uint8_t n) { capacity_ = n; }
  BoundedItem* PushBack(BoundedItem* item);
  void Rewind() { previous_ = cursor_ = head_; }
  BoundedItem* First() {
    Rewind();
    return head_;
  }
  BoundedItem* Next();
  BoundedItem* Remove(BoundedItem* item);
  BoundedItem* RemoveCurrent();
  void ReleaseAll();

  BoundedItem* head() const { return head_; }
  BoundedItem* tail() const { return tail_; }
  BoundedItem* cursor() const { return cursor_; }
  std::uint8_t count() const { return count_; }
  std::uint8_t capacity() const { return capacity_; }

 private:
  BoundedItem* head_ = nullptr;
  BoundedItem* tail_ = nullptr;
  BoundedItem* previous_ = nullptr;
  BoundedItem* cursor_ = nullptr;
  std::uint8_t count_ = 0;
  std::uint8_t capacity_ = 0;
};

}  // namespace core
