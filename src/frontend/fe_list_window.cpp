/*
 * Works out which part of a long list is on screen, and moves the focus between its rows and its
 * headings. Only Follow writes top; the other window methods read it, so Follow has to run after
 * the choice or the count changes.
 */
#include "frontend/fe_list_window.h"

#include <algorithm>

#include "frontend/fe_items.h"

namespace frontend {

bool FeListWindow::Follow(std::int32_t chosen, std::int32_t count) {
  const std::int32_t shown = std::max<std::int32_t>(rows, 1);
  const std::int32_t before = top;
  if (chosen >= 0 && chosen < count) {
    if (chosen < top) top = chosen;
    // With 5 rows, top 0 and chosen 7, top becomes 3 and rows 3-7 show.
    if (chosen >= top + shown) top = chosen - shown + 1;
  }
  // Also pulls the window back when the list has shrunk, and to 0 when it fits on screen.
  top = std::clamp<std::int32_t>(top, 0, std::max<std::int32_t>(0, count - shown));
  return top != before;
}

std::int32_t FeListWindow::RowAt(std::int32_t n, std::int32_t count) const {
  if (n < 0 || n >= rows) return -1;
  // Added in 64 bits so that a large top cannot overflow.
  const std::int64_t row = std::int64_t{top} + n;
  return row < count ? static_cast<std::int32_t>(row) : -1;
}

std::int32_t FeListWindow::ScreenRow(std::int32_t row, std::int32_t count) const {
  if (row < 0 || row >= count || row < top || row >= std::int64_t{top} + rows) return -1;
  return row - top;
}

std::uint32_t FeListWindow::LitValue(std::int32_t row, std::int32_t count) const {
  const std::int32_t n = ScreenRow(row, count);
  return n < 0 ? kNoValue : static_cast<std::uint32_t>(n);
}

std::int32_t FeListWindow::Chosen(std::int32_t screen_row, std::int32_t count) const {
  if (count <= 0) return -1;
  if (screen_row >= 0 && screen_row < rows) return RowAt(screen_row, count);
  // Only -1 and rows count as steps past an edge; any other outside row is refused.
  if (screen_row != -1 && screen_row != rows) return -1;
  const std::int64_t row = std::int64_t{top} + screen_row;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(row, 0, count - 1));
}

std::int32_t FeListWindow::Paged(std::int32_t chosen, std::int32_t count, std::int32_t direction) const {
  if (count <= 0) return -1;
  const std::int64_t shown = std::max<std::int32_t>(rows, 1);
  const std::int64_t first = top, last = std::int64_t{top} + shown - 1;
  std::int64_t row = std::clamp<std::int64_t>(chosen, 0, count - 1);
  // With 5 rows, top 0 and chosen 2, paging down gives 4, then 8; Follow then sets top to 4,
  // keeping one row in view.
  if (direction > 0)
    row = row < last ? last : row + std::max<std::int64_t>(shown - 1, 1);
  else if (direction < 0)
    row = row > first ? first : row - std::max<std::int64_t>(shown - 1, 1);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(row, 0, count - 1));
}

FeHeadingFocus::Result FeHeadingFocus::Apply(std::int32_t move, std::int32_t chosen, std::int32_t start) {
  const std::int32_t count = std::max<std::int32_t>(headings, 1);
  // A heading left out of range by a smaller count is treated as none lit.
  if (heading < 0 || heading >= count) {
    heading = -1;
    if (move != kUp || chosen > 0) return Result::kRows;
    heading = start >= 0 && start < count ? start : 0;
    return Result::kLit;
  }
  switch (move) {
    case kDown:
      heading = -1;
      return Result::kLit;
    case kLeft:
      // Adding count keeps the remainder from going negative: heading 0 of 4 goes to 3.
      heading = (heading + count - 1) % count;
      return Result::kLit;
    case kRight:
      heading = (heading + 1) % count;
      return Result::kLit;
    case kAccept:
      return Result::kSort;
    default:
      return Result::kLit;
  }
}

std::uint32_t FeHeadingFocus::LitValue() const {
  const std::int32_t count = std::max<std::int32_t>(headings, 1);
  return static_cast<std::uint32_t>(heading >= 0 && heading < count ? heading : count);
}

}  // namespace frontend
