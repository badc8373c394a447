// Retained draw lists: the builder collects texts, boxes and images (a missing font
// shows as a marker box, a missing image as nothing), hands the chain over with Detach,
// draws it onto any canvas as often as asked and frees it whole; and the overlay items'
// draw bodies over a small fake layout: the pen through a text line, a centred run,
// translucent boxes, images by name and page links.
#include "render/draw_list.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "canvas_art.h"
#include "gui/support/recording_canvas.h"
#include "render/overlay_items.h"
#include "render/screen_image_store.h"
#include "store_fixture.h"

namespace render_test {
namespace {

using render::DrawListBuilder;
using render::DrawListNode;

// The line RecordingCanvas writes for a call.
std::string Line(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return line;
}

std::string Quad(float x, float y, float w, float h, std::uint32_t c0, std::uint32_t c1, std::uint32_t c2,
                 std::uint32_t c3) {
  return Line("DrawQuad %.4f %.4f %.4f %.4f %08X %08X %08X %08X %08X", x, y, w, h, c0, c1, c2, c3, 0u);
}
std::string Quad(float x, float y, float w, float h, std::uint32_t c) { return Quad(x, y, w, h, c, c, c, c); }
std::string Text(float x, float y, const char* text, const char* font, std::uint32_t colour) {
  return Line("DrawText %.4f %.4f \"%s\" %08X %08X %08X", x, y, text, Uid(font), colour, 0u);
}
std::string Image(float x, float y, float w, float h, const char* name) {
  return Line("DrawImage %.4f %.4f %.4f %.4f %08X %08X %08X %08X %08X %08X", x, y, w, h, Uid(name), 0xFFFFFFFFu,
              0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u);
}

// The engine on a 640 x 480 recorder with the canvas art ("tiny" font, "blob" sprite,
// "quad4" texture) in its inventory.
class DrawList : public RecorderEngineTest {
 protected:
  void SetUp() override {
    RecorderEngineTest::SetUp();
    data_.Write("art.o3d", CanvasArt());
    store_.LoadImage("art.o3d", 70);
  }
  void TearDown() override {
    store_.Clear();
    opal3d::g_Inventory.PurgeTag(70);
    RecorderEngineTest::TearDown();
  }
  std::vector<std::string> Drawn(const DrawListNode* list) {
    gui_test::RecordingCanvas canvas;
    render::DrawOverlayPage(list, canvas);
    return canvas.calls;
  }

  ScopedDataRoot data_;
  render::ScreenImageStore store_{4};
  DrawListBuilder builder_;
};

TEST_F(DrawList, BuilderCollectsDetachesAndDrawsAgain) {
  const std::uint32_t four[4] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
  char text[8] = "A A";
  builder_.AddText(0.1f, 0.2f, text, "tiny", 0xFF123456);
  std::strcpy(text, "AAAAAAA");
  builder_.AddText(0.3f, 0.4f, "lost", "no_such_font", 0xFF00FF00);
  builder_.AddBox(0.5f, 0.6f, 0.25f, 0.125f, four);
  builder_.AddImage(0.7f, 0.8f, 0.1f, 0.2f, "blob", four);
  builder_.AddImage(0.7f, 0.8f, 0.1f, 0.2f, "quad4", four);  // a texture, not a sprite
  builder_.AddImage(0.7f, 0.8f, 0.1f, 0.2f, "nothing", four);

  std::unique_ptr<DrawListNode> list = builder_.Detach();
  EXPECT_EQ(builder_.first(), nullptr);
  EXPECT_EQ(builder_.Detach(), nullptr) << "a detached builder starts empty";
  const std::vector<std::string> expected = {
      Text(0.1f, 0.2f, "A A", "tiny", 0xFF123456),
      Quad(0.3f, 0.4f, 0.1f, 0.1f, 0xFF00FF00),
      Quad(0.5f, 0.6f, 0.25f, 0.125f, 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004),
      Line("DrawImage %.4f %.4f %.4f %.4f %08X %08X %08X %08X %08X %08X", 0.7f, 0.8f, 0.1f, 0.2f, Uid("blob"),
           0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u, 0u),
  };
  EXPECT_EQ(Drawn(list.get()), expected);
  EXPECT_EQ(Drawn(list.get()), expected) << "a retained list draws the same every time";
  EXPECT_TRUE(Drawn(nullptr).empty());

  render::DeleteOverlayPage(list.release());
  render::DeleteOverlayPage(nullptr);
}

TEST_F(DrawList, AChainOfAnyLengthIsFreedWhole) {
  const std::uint32_t four[4] = {1, 2, 3, 4};
  for (int i = 0; i < 200000; ++i) builder_.AddBox(0, 0, 0.1f, 0.1f, four);
  render::DeleteOverlayPage(builder_.Detach().release());
  // A node that only shows an item keeps it; an owning node frees its own.
  render::BoxDrawItem kept(0.1f, 0.1f, 0, four);
  auto* shown = new DrawListNode(0.0f, 0.0f, static_cast<const render::DrawItem*>(&kept));
  EXPECT_FALSE(shown->owned());
  render::DeleteOverlayPage(shown);
  EXPECT_EQ(kept.width, 0.1f);
}

// A fake overlay layout: pages of items that draw through the overlay item bodies.
struct FakeText : render::OverlayPenText {
  FakeText(const char* font, std::uint32_t rgb, const char* text) : font(font), rgb(rgb), text(text) {}
  void PenDraw(DrawListBuilder& b, render::OverlayPen& pen, bool centre, const void*) override {
    render::DrawOverlayPenText(b, pen, centre, {font, rgb, text});
    pens.push_back(pen.x);
  }
  const char* font;
  std::uint32_t rgb;
  const char* text;
  std::vector<float> pens;  // the pen after each draw
};

struct FakeItem : render::OverlayDrawable {
  explicit FakeItem(std::function<void(DrawListBuilder&, const void*)> draw) : draw(std::move(draw)) {}
  void Draw(DrawListBuilder& b, const void* data) override { draw(b, data); }
  std::function<void(DrawListBuilder&, const void*)> draw;
};

struct FakePage : render::OverlayDrawable {
  void Draw(DrawListBuilder& b, const void* data) override {
    std::vector<render::OverlayDrawable*> raw;
    for (auto& item : items) raw.push_back(item.get());
    render::DrawOverlayItems(b, raw, data);
  }
  std::vector<std::unique_ptr<render::OverlayDrawable>> items;
};

struct FakeLayout : render::OverlayPageSource {
  std::unique_ptr<render::OverlayDrawable> BuildPage(int32_t page) override {
    const auto it = pages.find(page);
    if (it == pages.end()) return nullptr;
    auto built = std::make_unique<FakePage>();
    for (const auto& draw : it->second) built->items.push_back(std::make_unique<FakeItem>(draw));
    return built;
  }
  std::map<int32_t, std::vector<std::function<void(DrawListBuilder&, const void*)>>> pages;
};

TEST_F(DrawList, OverlayItemsDrawThroughTheBuilder) {
  constexpr float kA = 3.0f / 640, kAA = 8.0f / 640;  // "A" and "A A" in the tiny font
  FakeText first("tiny", 0x102030, "A"), second("tiny", 0x405060, "A A"), run("tiny", 0xABCDEF, "A A");
  FakeText missing("no_such_font", 0x0000FF, "A");
  FakeLayout layout;
  const std::uint32_t corners[4] = {0x110000, 0x002200, 0x000033, 0x444444};
  layout.pages[1] = {[](DrawListBuilder& b, const void*) {
    render::DrawOverlayBox(b, {0.0f, 0.0f, 0.5f, 0.5f, false}, 0x00FF00);
  }};
  layout.pages[2] = {[&](DrawListBuilder& b, const void* data) {
    render::DrawOverlayImage(b, {0.0f, 0.0f, 0.25f, 0.25f, false}, "blob");
    render::DrawOverlayPageLink(b, layout, 2, data);  // links to itself
  }};
  layout.pages[0] = {
      [&](DrawListBuilder& b, const void* data) {
        render::OverlayPenText* texts[] = {&first, &second};
        render::DrawOverlayTextLine(b, 0.1f, 0.2f, texts, data);
      },
      [&](DrawListBuilder& b, const void* data) { render::DrawOverlayTextRun(b, 0.5f, 0.6f, true, run, data); },
      [&](DrawListBuilder& b, const void* data) { render::DrawOverlayTextRun(b, 0.7f, 0.8f, false, missing, data); },
      [](DrawListBuilder& b, const void*) {
        render::DrawOverlayBox(b, {0.1f, 0.1f, 0.2f, 0.2f, true}, 0x123456);
      },
      [](DrawListBuilder& b, const void*) {
        render::DrawOverlayBox(b, {0.1f, 0.1f, 0.2f, 0.2f, false}, 0x123456);
      },
      [&](DrawListBuilder& b, const void*) {
        render::DrawOverlayGradientBox(b, {0.3f, 0.3f, 0.1f, 0.1f, true}, corners);
      },
      [&](DrawListBuilder& b, const void*) {
        render::DrawOverlayGradientBox(b, {0.3f, 0.3f, 0.1f, 0.1f, false}, corners);
      },
      [](DrawListBuilder& b, const void*) {
        render::DrawOverlayImage(b, {0.4f, 0.5f, 0.2f, 0.1f, false}, "blob");
        render::DrawOverlayImage(b, {0.4f, 0.5f, 0.2f, 0.1f, false}, "no_such_image");
      },
      [&](DrawListBuilder& b, const void* data) { render::DrawOverlayPageLink(b, layout, 1, data); },
      [&](DrawListBuilder& b, const void* data) { render::DrawOverlayPageLink(b, layout, 99, data); },
  };

  std::unique_ptr<DrawListNode> list = render::RecordOverlayPage(builder_, layout, 0, nullptr);
  const std::vector<std::string> expected = {
      Text(0.1f, 0.2f, "A", "tiny", 0xFF102030),
      Text(0.1f + kA, 0.2f, "A A", "tiny", 0xFF405060),
      Text(0.5f - kAA / 2, 0.6f, "A A", "tiny", 0xFFABCDEF),
      Quad(0.7f, 0.8f, 0.1f, 0.1f, 0xFF0000FF),
      Quad(0.1f, 0.1f, 0.2f, 0.2f, 0x64123456),
      Quad(0.1f, 0.1f, 0.2f, 0.2f, 0xFF123456),
      Quad(0.3f, 0.3f, 0.1f, 0.1f, 0x80110000, 0x80002200, 0x80000033, 0x80444444),
      Quad(0.3f, 0.3f, 0.1f, 0.1f, 0xFF110000, 0xFF002200, 0xFF000033, 0xFF444444),
      Image(0.4f, 0.5f, 0.2f, 0.1f, "blob"),
      Quad(0.0f, 0.0f, 0.5f, 0.5f, 0xFF00FF00),
  };
  EXPECT_EQ(Drawn(list.get()), expected);
  // The pen after each text: past the text, at x + w/2 after a centred run, and unmoved
  // by a text that has no font to measure it.
  const std::pair<const FakeText*, float> pens[] = {
      {&first, 0.1f + kA}, {&second, 0.1f + kA + kAA}, {&run, 0.5f + kAA / 2}, {&missing, 0.7f}};
  for (const auto& [text, pen] : pens) {
    ASSERT_EQ(text->pens.size(), 1u) << text->text;
    EXPECT_FLOAT_EQ(text->pens[0], pen) << text->text;
  }
  EXPECT_EQ(builder_.first(), nullptr);

  // A page that links to itself draws a bounded number of times; a missing page, nothing.
  std::unique_ptr<DrawListNode> looped = render::RecordOverlayPage(builder_, layout, 2, nullptr);
  EXPECT_EQ(Drawn(looped.get()).size(), static_cast<std::size_t>(render::kMaxOverlayLinkDepth + 1));
  EXPECT_EQ(builder_.link_depth, 0);
  EXPECT_EQ(render::RecordOverlayPage(builder_, layout, 7, nullptr), nullptr);
}

}  // namespace
}  // namespace render_test
