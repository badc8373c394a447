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

// A list's sortable headings reached without a pointer (a pad alone, or the arrows): Up
// from the list's first row gives the headings the focus, Left and Right choose one (the
// screen lights it; round from either end), the accept move sorts by it (again: the other
// way round, as a second click on a heading does) and keeps the focus there, Down gives
// the rows back. Every other move is the rows' own.
struct FeHeadingFocus {
  // The moves as a list table's keys and pad write them (fe_list_moves).
  enum Move : std::int32_t { kUp = 1, kDown = 2, kLeft = 3, kRight = 4, kAccept = 5 };
  enum class Result {
    kRows,  // the move is the rows' (the headings do not have the focus)
    kLit,   // the focus or the lit heading changed, or nothing did: show LitValue()
    kSort,  // sort by `heading`
  };

  std::int32_t headings = 1;  // how many headings, from the left
  std::int32_t heading = -1;  // the lit heading; -1 while the rows have the focus

  // A move with the list's chosen row `chosen` (0 or less: the first row or an empty
  // list); the headings take the focus at `start` (the heading the list is sorted by).
  Result Apply(std::int32_t move, std::int32_t chosen, std::int32_t start);
  // The lit heading as an item's value: `headings` (none lit) while the rows have it.
  std::uint32_t LitValue() const;
};

}  // namespace frontend
