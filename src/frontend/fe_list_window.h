#pragma once
// A list longer than its rows on screen shows a window of it. The program keeps the
// window: a screen row n asks for list row top + n, the chosen row stays inside the
// window (which moves as little as it can), and a click on screen row n chooses list
// row top + n. The screen lights its chosen row through the chosen row's place in the
// window.
#include <cstdint>

namespace frontend {

struct FeListWindow {
  std::int32_t rows = 1;  // rows on screen
  std::int32_t top = 0;   // the list row on screen row 0

  // Moves the window so that `chosen` (of `count` rows) shows; a row outside the list
  // keeps the window on the list. True when the window moved.
  bool Follow(std::int32_t chosen, std::int32_t count);
  // The list row on screen row `n`: -1 past the window or the list.
  std::int32_t RowAt(std::int32_t n, std::int32_t count) const;
  // The screen row of list row `row`, for its light: -1 outside the window.
  std::int32_t ScreenRow(std::int32_t row, std::int32_t count) const;
  // The same as an item's value: kNoValue (which moves no light) outside the window.
  std::uint32_t LitValue(std::int32_t row, std::int32_t count) const;
  // The list row a screen row names: a click's row (-1 past the list), or a step one
  // row beyond either end of the window (held on the list).
  std::int32_t Chosen(std::int32_t screen_row, std::int32_t count) const;
  // The row Page Down (direction > 0) or Page Up (< 0) chooses from `chosen`: the
  // window's last (first) row, or when `chosen` is already there a window's rows less
  // one further on (back), held on the list; the window then follows it. -1 for an
  // empty list.
  std::int32_t Paged(std::int32_t chosen, std::int32_t count, std::int32_t direction) const;
};

}  // namespace frontend
