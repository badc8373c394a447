/*
 * Nothing is rendered: each override formats its arguments and hands them to Log, which appends
 * one line to `calls` in call order. Size queries are logged the same way and then answered from
 * the two maps, so a test fills those before the code under test measures anything. The log grows
 * until the test clears it, which is how a test isolates the calls of a single step.
 */
#pragma once
// RecordingCanvas: a Canvas2D that logs every call as one line, arguments in the
// interface's order (floats with 4 decimals, colours and keys in hex), and answers
// the size queries from tables the test fills (0, 0 for anything else).
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "render/canvas2d.h"

namespace gui_test {

class RecordingCanvas : public render::Canvas2D {
 public:
  std::vector<std::string> calls;
  // Both parts of the key must match exactly: a size stored for "t0" in font 3 is not found for
  // "t0" in another font.
  std::map<std::pair<std::string, std::uint32_t>, std::pair<float, float>> text_sizes;  // (text, font)
  std::map<std::uint32_t, std::pair<float, float>> image_sizes;

  void LoadImage(const char* name, std::uint32_t tag) override { Log("LoadImage %s %u", name, tag); }
  void ReleaseImages(std::uint32_t tag) override { Log("ReleaseImages %u", tag); }
  // The key is printed last, so a test can compare the start of the line and leave the key out.
  void DrawText(float x, float y, const char* text, std::uint32_t font, std::uint32_t colour,
                std::uint32_t key) override {
    Log("DrawText %.4f %.4f \"%s\" %08X %08X %08X", x, y, text, font, colour, key);
  }
  // `c` must point to four colours, all of which are read.
  void DrawQuad(float x, float y, float w, float h, const std::uint32_t* c, std::uint32_t key) override {
    Log("DrawQuad %.4f %.4f %.4f %.4f %08X %08X %08X %08X %08X", x, y, w, h, c[0], c[1], c[2], c[3], key);
  }
  void DrawImage(float x, float y, float w, float h, std::uint32_t image, const std::uint32_t* c,
                 std::uint32_t key) override {
    Log("DrawImage %.4f %.4f %.4f %.4f %08X %08X %08X %08X %08X %08X", x, y, w, h, image, c[0], c[1], c[2], c[3], key);
  }
  // Reads nine floats from `p` and three colours from `c`.
  void DrawTriangle(const float* p, const std::uint32_t* c, std::uint32_t key) override {
    Log("DrawTriangle %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %08X %08X %08X %08X", p[0], p[1], p[2], p[3], p[4],
        p[5], p[6], p[7], p[8], c[0], c[1], c[2], key);
  }
  void Clear() override { Log("Clear"); }
  void Remove(std::uint32_t key) override { Log("Remove %08X", key); }
  void Move(std::uint32_t key, float x, float y) override { Log("Move %08X %.4f %.4f", key, x, y); }
  void SetDepth(std::uint32_t key, float depth) override { Log("SetDepth %08X %.4f", key, depth); }
  // The edges run top, left, bottom, right, so y comes before x, unlike in the drawing calls.
  void SetClip(std::uint32_t key, float top, float left, float bottom, float right) override {
    Log("SetClip %08X %.4f %.4f %.4f %.4f", key, top, left, bottom, right);
  }
  // The query itself adds a line, so a test that compares the whole log has to expect it.
  void GetTextSize(const char* text, std::uint32_t font, float* w, float* h) override {
    Log("GetTextSize \"%s\" %08X", text, font);
    const auto it = text_sizes.find({text, font});
    *w = it == text_sizes.end() ? 0.0f : it->second.first;
    *h = it == text_sizes.end() ? 0.0f : it->second.second;
  }
  void GetImageSize(std::uint32_t image, float* w, float* h) override {
    Log("GetImageSize %08X", image);
    const auto it = image_sizes.find(image);
    *w = it == image_sizes.end() ? 0.0f : it->second.first;
    *h = it == image_sizes.end() ? 0.0f : it->second.second;
  }
  void SetUseDirtyRects(std::uint8_t on) override { Log("SetUseDirtyRects %u", on); }
  void MarkDirty(float x0, float y0, float x1, float y1) override {
    Log("MarkDirty %.4f %.4f %.4f %.4f", x0, y0, x1, y1);
  }
  void SetLoadOption(std::uint8_t on) override { Log("SetLoadOption %u", on); }

 private:
  template <typename... Args>
  void Log(const char* format, Args... args) {
    // Without arguments the format is stored as it stands and never passes through snprintf.
    if constexpr (sizeof...(Args) == 0) {
      calls.emplace_back(format);
    } else {
      // A longer line is cut to 2047 characters plus the terminator, so very long texts are logged
      // incompletely.
      char line[2048];
      std::snprintf(line, sizeof line, format, args...);
      calls.emplace_back(line);
    }
  }
};

}  // namespace gui_test
