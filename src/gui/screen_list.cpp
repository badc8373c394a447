/*
 * Two singly linked lists and a byte buffer. ScreenList threads its items through their own next
 * pointers, so linking allocates nothing, and the Delete methods destroy the items themselves.
 * ScreenPtrList keeps bare pointers in cells taken from the core heap; removing or clearing frees
 * the cells but leaves what they point to alone. Both lists keep a head and a tail that must
 * become null together, since the insert methods test them to recognise an empty list.
 */
#include "gui/screen_list.h"

#include <cstring>
#include <new>

#include "core/block_heap.h"

namespace gui {

void ScreenList::PushFront(ScreenListItem* item) {
  if (!tail_) tail_ = item;
  item->SetNext(head_);
  head_ = item;
}

void ScreenList::InsertAfter(ScreenListItem* after, ScreenListItem* item) {
  if (!after) {
    PushFront(item);
    return;
  }
  item->SetNext(after->GetNext());
  after->SetNext(item);
  if (after == tail_) tail_ = item;
}

ScreenListItem* ScreenList::PopFront() {
  ScreenListItem* item = head_;
  if (!item) return nullptr;
  head_ = item->GetNext();
  // Without this reset, the next PushFront would find a non-null tail and leave it on the popped
  // item.
  if (!head_) tail_ = nullptr;
  item->SetNext(nullptr);
  return item;
}

bool ScreenList::Remove(ScreenListItem* item) {
  ScreenListItem* previous = nullptr;
  for (ScreenListItem* i = head_; i; previous = i, i = i->GetNext()) {
    if (i != item) continue;
    if (previous)
      previous->SetNext(i->GetNext());
    else
      head_ = i->GetNext();
    if (tail_ == i) tail_ = previous;
    i->SetNext(nullptr);
    return true;
  }
  return false;
}

bool ScreenList::Contains(const ScreenListItem* item) const {
  for (const ScreenListItem* i = head_; i; i = i->GetNext())
    if (i == item) return true;
  return false;
}

// The cast is unchecked, so the keyed methods and DeleteScreen need a list holding nothing but
// ScreenKeyedItem objects.
ScreenKeyedItem* ScreenList::FindKeyed(std::uint16_t id, std::uint16_t screen) const {
  for (ScreenListItem* i = head_; i; i = i->GetNext()) {
    auto* keyed = static_cast<ScreenKeyedItem*>(i);
    if (keyed->GetId() == id && keyed->GetScreen() == screen) return keyed;
  }
  return nullptr;
}

// The item comes back unlinked but alive, and the caller must dispose of it; null means no match.
ScreenKeyedItem* ScreenList::DetachKeyed(std::uint16_t id, std::uint16_t screen) {
  ScreenKeyedItem* item = FindKeyed(id, screen);
  if (item) Remove(item);
  return item;
}

void ScreenList::DeleteKeyed(std::uint16_t id, std::uint16_t screen) { delete DetachKeyed(id, screen); }

void ScreenList::DeleteAll() {
  while (ScreenListItem* item = PopFront()) delete item;
}

void ScreenList::DeleteScreen(std::uint16_t screen) {
  ScreenListItem* previous = nullptr;
  ScreenListItem* item = head_;
  while (item) {
    // Read before the delete below, which destroys the link. With screens 1, 2, 2 and screen 2
    // deleted, previous stays on the first item, which ends up as both head and tail.
    ScreenListItem* next = item->GetNext();
    if (static_cast<ScreenKeyedItem*>(item)->GetScreen() == screen) {
      if (previous)
        previous->SetNext(next);
      else
        head_ = next;
      if (tail_ == item) tail_ = previous;
      item->SetNext(nullptr);
      delete item;
    } else {
      previous = item;
    }
    item = next;
  }
}

// Returns null without a heap or when allocation fails; PushFront and Append then return false
// with the list unchanged.
ScreenPtrList::Cell* ScreenPtrList::NewCell(void* data) {
  if (!core::g_CoreHeap) return nullptr;
  void* memory = core::g_CoreHeap->Alloc(sizeof(Cell));
  if (!memory) return nullptr;
  std::memset(memory, 0, sizeof(Cell));
  Cell* cell = new (memory) Cell{nullptr, data};
  return cell;
}

bool ScreenPtrList::PushFront(void* data) {
  Cell* cell = NewCell(data);
  if (!cell) return false;
  cell->next = head_;
  head_ = cell;
  if (!tail_) tail_ = cell;
  return true;
}

bool ScreenPtrList::Append(void* data) {
  Cell* cell = NewCell(data);
  if (!cell) return false;
  if (tail_)
    tail_->next = cell;
  else
    head_ = cell;
  tail_ = cell;
  return true;
}

// With duplicates, the cell nearest the head goes and the others stay.
bool ScreenPtrList::Remove(void* data) {
  Cell* previous = nullptr;
  for (Cell* c = head_; c; previous = c, c = c->next) {
    if (c->data != data) continue;
    if (previous)
      previous->next = c->next;
    else
      head_ = c->next;
    if (tail_ == c) tail_ = previous;
    core::g_CoreHeap->Free(c);
    return true;
  }
  return false;
}

void ScreenPtrList::Clear() {
  while (Cell* c = head_) {
    head_ = c->next;
    if (!head_) tail_ = nullptr;
    core::g_CoreHeap->Free(c);
  }
}

// Unlike Clear, this copes with a heap that no longer exists: the list is emptied, and the cells
// are simply abandoned.
void ScreenPtrList::Free() {
  Cell* c = head_;
  head_ = tail_ = nullptr;
  while (c) {
    Cell* next = c->next;
    if (core::g_CoreHeap) core::g_CoreHeap->Free(c);
    c = next;
  }
}

void* ScreenPtrList::First(Cursor& cursor) const {
  cursor = head_;
  return cursor ? cursor->data : nullptr;
}

// The cursor is the current cell itself, so removing that cell during a walk leaves it dangling;
// ScreenFrameList::Remove gathers its frames first and unlists them afterwards. A stored null
// pointer looks like the end of the list.
void* ScreenPtrList::Next(Cursor& cursor) const {
  if (cursor) cursor = cursor->next;
  return cursor ? cursor->data : nullptr;
}

int ScreenPtrList::Count() const {
  int n = 0;
  for (const Cell* c = head_; c; c = c->next) ++n;
  return n;
}

SizedBuffer::SizedBuffer(std::uint32_t capacity) : capacity_(capacity) {
  if (capacity == 0) return;
  data_ = new (std::nothrow) std::uint8_t[capacity]();
  // A failed allocation shows as capacity 0.
  if (!data_) capacity_ = 0;
}

void SizedBuffer::Release() {
  size_ = 0;
  if (capacity_ != 0) {
    delete[] data_;
    data_ = nullptr;
  }
}

}  // namespace gui
