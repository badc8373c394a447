/*
 * Records drawing calls as text, one line per call, in the order they arrive. Each drawing method
 * passes its arguments to one printf-style helper, which adds the "canvas " prefix and appends to
 * the caller's list. No keys or images are tracked, so Clear and Remove add a line and leave
 * earlier ones alone. Keys and tags print in decimal; colours, fonts and image ids print as eight
 * hex digits.
 */
#include "canvas_trace.h"

#include <cstdarg>
#include <cstdio>

namespace simrun {

// Longer output is cut at 1199 characters, still terminated. The arguments must match the format,
// as with printf.
void CanvasTrace::Line(const char* format, ...) {
  char line[1200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  lines_->push_back(std::string("canvas ") + line);
}

void CanvasTrace::LoadImage(const char* name, std::uint32_t tag) { Line("LoadImage %s tag %u", name, tag); }
void CanvasTrace::ReleaseImages(std::uint32_t tag) { Line("ReleaseImages tag %u", tag); }

// Text is limited to 1000 bytes so that the font, colour and key after it still fit the line
// buffer. Null text prints as an empty string.
void CanvasTrace::DrawText(float x, float y, const char* text, std::uint32_t font_id, std::uint32_t colour,
                           std::uint32_t key) {
  Line("DrawText %.4f %.4f \"%.1000s\" font %08X colour %08X key %u", static_cast<double>(x), static_cast<double>(y),
       text ? text : "", font_id, colour, key);
}

// Reads four colours from c, so the array must hold that many.
void CanvasTrace::DrawQuad(float x, float y, float width, float height, const std::uint32_t* c, std::uint32_t key) {
  Line("DrawQuad %.4f %.4f %.4f %.4f colours %08X %08X %08X %08X key %u", static_cast<double>(x),
       static_cast<double>(y), static_cast<double>(width), static_cast<double>(height), c[0], c[1], c[2], c[3], key);
}

void CanvasTrace::DrawImage(float x, float y, float width, float height, std::uint32_t image_id,
                            const std::uint32_t* c, std::uint32_t key) {
  Line("DrawImage %.4f %.4f %.4f %.4f image %08X colours %08X %08X %08X %08X key %u", static_cast<double>(x),
       static_cast<double>(y), static_cast<double>(width), static_cast<double>(height), image_id, c[0], c[1], c[2],
       c[3], key);
}

// Points are three floats apart: x and y come from 0 and 1, 3 and 4, 6 and 7, and the third float
// of each is left out of the trace.
void CanvasTrace::DrawTriangle(const float* p, const std::uint32_t* c, std::uint32_t key) {
  Line("DrawTriangle %.4f %.4f %.4f %.4f %.4f %.4f colours %08X %08X %08X key %u", static_cast<double>(p[0]),
       static_cast<double>(p[1]), static_cast<double>(p[3]), static_cast<double>(p[4]), static_cast<double>(p[6]),
       static_cast<double>(p[7]), c[0], c[1], c[2], key);
}

void CanvasTrace::Clear() { Line("Clear"); }
void CanvasTrace::Remove(std::uint32_t key) { Line("Remove key %u", key); }
void CanvasTrace::Move(std::uint32_t key, float x, float y) {
  Line("Move key %u %.4f %.4f", key, static_cast<double>(x), static_cast<double>(y));
}
void CanvasTrace::SetDepth(std::uint32_t key, float depth) {
  Line("SetDepth key %u %.4f", key, static_cast<double>(depth));
}
// The order is top, left, bottom, right, so y comes before x, unlike in the other calls.
void CanvasTrace::SetClip(std::uint32_t key, float top, float left, float bottom, float right) {
  Line("SetClip key %u %.4f %.4f %.4f %.4f", key, static_cast<double>(top), static_cast<double>(left),
       static_cast<double>(bottom), static_cast<double>(right));
}

// Adds no line to the trace. Callers that place things by measured size get 0, so their traced
// positions do not depend on any font.
void CanvasTrace::GetTextSize(const char*, std::uint32_t, float* width, float* height) {
  *width = 0.0f;
  *height = 0.0f;
}

void CanvasTrace::GetImageSize(std::uint32_t, float* width, float* height) {
  *width = 0.0f;
  *height = 0.0f;
}

void CanvasTrace::SetUseDirtyRects(std::uint8_t on) { Line("SetUseDirtyRects %u", on); }
void CanvasTrace::MarkDirty(float x0, float y0, float x1, float y1) {
  Line("MarkDirty %.4f %.4f %.4f %.4f", static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1),
       static_cast<double>(y1));
}
void CanvasTrace::SetLoadOption(std::uint8_t on) { Line("SetLoadOption %u", on); }

}  // namespace simrun
