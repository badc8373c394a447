#pragma once
// String lists: a window of rows out of a list of texts, with a selection that can be
// highlighted, stepped, paged and scrolled by other nodes' messages; every change of the
// selection is sent to the children. Type 6 takes its texts from a table of the screen
// file (texts or text ids), type 8 asks the program row by row through two bound
// variables. Both are the scroll bar's ScreenListView.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/pointer_nodes.h"
#include "gui/screen_container.h"

namespace gui {

class ScreenElementRegistry;
class TextVariableNode;

class StringListElement : public ScreenContainer, public ScreenListView {
 public:
  StringListElement(std::uint16_t id, std::uint16_t screen, PropertyList properties);
  // Removes every entry it holds from the draw target.
  ~StringListElement() override;

  std::int32_t GetHeight() const override { return scale() * GetProperty(kPropHeight, 0) / 4096; }
  std::int32_t GetWidth() const override { return scale() * GetProperty(kPropWidth, 0) / 4096; }
  void ElementMessage(std::uint32_t m) override;
  int Draw(const ScreenClipRect& clip) override;

  void AddString(const char* text);
  void AddTextId(std::uint32_t id);
  std::int32_t GetSelection() const { return selection_; }
  std::int32_t GetCount() const { return count_; }
  // The first row shown (not the element's top edge, which ScreenElement::GetTop gives).
  std::int32_t GetTopRow() const { return top_; }
  std::int32_t GetRows() const { return static_cast<std::int32_t>(rows_); }
  const std::vector<std::string>& texts() const { return texts_; }
  std::uint8_t highlight() const { return highlight_; }
  std::uint32_t highlight_colour() const {
    return std::uint32_t{hl_red_} << 16 | std::uint32_t{hl_green_} << 8 | hl_blue_;
  }

  // ScreenListView.
  std::int32_t ListCount() const override { return count_; }
  std::int32_t ListRows() const override { return static_cast<std::int32_t>(rows_); }
  std::int32_t ListTop() const override { return top_; }
  std::int32_t ListSelection() const override { return selection_; }
  void ListMessage(std::uint32_t m) override { Message(m); }

 protected:
  void ClearTexts();
  // After a fill: selection and top 0, changed.
  void Filled();
  void RemoveEntries();

 private:
  std::uint32_t font_number_ = 0;
  bool has_font_ = false;
  std::uint8_t highlight_ = 1;
  std::uint8_t hl_red_, hl_green_, hl_blue_;
  std::uint32_t highlight_scale_;
  std::vector<std::string> texts_;
  std::uint16_t spacing_ = 0;
  std::uint8_t cursor_mode_ = 0;
  std::int32_t selection_ = 0, count_ = 0, top_ = 0;
  std::uint16_t alignment_ = 5;
  std::uint32_t rows_ = 0;
};

// Type 6 (records 35 and 182): texts or text ids from a table.
class TextListElement : public StringListElement {
 public:
  TextListElement(std::uint16_t id, std::uint16_t screen, PropertyList properties);
  std::uint16_t TypeId() const override { return 6; }
  void ReloadTexts() override;

 private:
  void Fill();
};

// Type 8 (record 36): texts asked of the program through an index node and a text node.
class NodeListElement : public StringListElement {
 public:
  // The most rows a list fills: the keys MakeKey can make.
  static constexpr std::int32_t kMaxRows = 4096;
  NodeListElement(std::uint16_t id, std::uint16_t screen, PropertyList properties);
  std::uint16_t TypeId() const override { return 8; }
  void ElementMessage(std::uint32_t m) override;

 private:
  void Fill();
  ScreenNode* index_node_ = nullptr;
  TextVariableNode* text_node_ = nullptr;
};

void RegisterStringLists(ScreenElementRegistry& elements);

}  // namespace gui
