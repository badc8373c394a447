#pragma once
// The screen engine's lists. ScreenList is intrusive and singly linked: its items
// carry their own link (nodes, timers, registry entries). ScreenPtrList is a list of
// small cells taken from the core block heap, each pointing at an object it does not
// own (children, code nodes, frames). SizedBuffer is a size, a capacity and a block.
#include <cstdint>

namespace gui {

// Base of everything kept in a ScreenList.
class ScreenListItem {
 public:
  ScreenListItem() = default;
  ScreenListItem(const ScreenListItem&) = delete;
  ScreenListItem& operator=(const ScreenListItem&) = delete;
  virtual ~ScreenListItem() = default;

  ScreenListItem* GetNext() const { return next_; }
  void SetNext(ScreenListItem* item) { next_ = item; }

 private:
  ScreenListItem* next_ = nullptr;
};

// An item known by (object id, screen).
class ScreenKeyedItem : public ScreenListItem {
 public:
  ScreenKeyedItem() = default;
  ScreenKeyedItem(std::uint16_t id, std::uint16_t screen) : id_(id), screen_(screen) {}

  std::uint16_t GetId() const { return id_; }
  std::uint16_t GetScreen() const { return screen_; }
  void SetId(std::uint16_t id) { id_ = id; }
  void SetScreen(std::uint16_t screen) { screen_ = screen; }

 private:
  std::uint16_t id_ = 0;
  std::uint16_t screen_ = 0;
};

// Intrusive singly linked list with head and tail. The keyed operations are for lists
// whose items are all ScreenKeyedItems. The list does not own its items except where an
// operation says it deletes them.
class ScreenList {
 public:
  ScreenList() = default;
  ScreenList(const ScreenList&) = delete;
  ScreenList& operator=(const ScreenList&) = delete;

  ScreenListItem* head() const { return head_; }
  ScreenListItem* tail() const { return tail_; }
  bool empty() const { return head_ == nullptr; }

  void PushFront(ScreenListItem* item);
  // after null: PushFront.
  void InsertAfter(ScreenListItem* after, ScreenListItem* item);
  void Append(ScreenListItem* item) { InsertAfter(tail_, item); }
  ScreenListItem* PopFront();
  // Unlinks the item when it is in the list; returns whether it was.
  bool Remove(ScreenListItem* item);
  bool Contains(const ScreenListItem* item) const;

  ScreenKeyedItem* FindKeyed(std::uint16_t id, std::uint16_t screen) const;
  ScreenKeyedItem* DetachKeyed(std::uint16_t id, std::uint16_t screen);
  void DeleteKeyed(std::uint16_t id, std::uint16_t screen);
  void DeleteAll();
  // Deletes every item of the screen. The next link is taken before an item is deleted.
  void DeleteScreen(std::uint16_t screen);

 private:
  ScreenListItem* head_ = nullptr;
  ScreenListItem* tail_ = nullptr;
};

// A list of cells from g_CoreHeap pointing at objects it does not own. A cell that cannot
// be had is not added (the Push operations return false).
class ScreenPtrList {
 public:
  struct Cell {
    Cell* next;
    void* data;
  };
  using Cursor = const Cell*;

  ScreenPtrList() = default;
  ScreenPtrList(const ScreenPtrList&) = delete;
  ScreenPtrList& operator=(const ScreenPtrList&) = delete;
  ~ScreenPtrList() { Free(); }

  bool PushFront(void* data);
  bool Append(void* data);
  // Unlinks and frees the first cell holding data; returns whether there was one.
  bool Remove(void* data);
  // Pops every cell and returns it to the heap.
  void Clear();
  // Returns every cell to the heap by walking the links.
  void Free();

  void* First(Cursor& cursor) const;
  void* Next(Cursor& cursor) const;
  bool empty() const { return head_ == nullptr; }
  int Count() const;

 private:
  static Cell* NewCell(void* data);
  Cell* head_ = nullptr;
  Cell* tail_ = nullptr;
};

// A size, a capacity and a zero-filled data block from the general allocator.
class SizedBuffer {
 public:
  SizedBuffer() = default;
  explicit SizedBuffer(std::uint32_t capacity);
  SizedBuffer(const SizedBuffer&) = delete;
  SizedBuffer& operator=(const SizedBuffer&) = delete;
  ~SizedBuffer() { Release(); }

  void InitEmpty() {
    size_ = 0;
    capacity_ = 0;
  }
  // size := 0; frees the block when the capacity is not 0. The capacity stays.
  void Release();

  std::uint32_t size() const { return size_; }
  std::uint32_t capacity() const { return capacity_; }
  std::uint8_t* data() const { return data_; }
  void set_size(std::uint32_t size) { size_ = size <= capacity_ ? size : capacity_; }

 private:
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
  std::uint8_t* data_ = nullptr;
};

}  // namespace gui
