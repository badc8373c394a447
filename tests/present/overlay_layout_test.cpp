// The overlay layout file: offsets relative to the end of the offset table, a page written
// byte by byte and the items it records, and malformed files that reject their page whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "present/overlay_layout.h"
#include "render/draw_list.h"

namespace {

using present::OverlayData;
using present::OverlayLayout;

// Writes a file of the given pages (each already laid out after its u32 unused word).
std::vector<std::uint8_t> FileOf(const std::vector<std::vector<std::uint8_t>>& pages) {
  core::ByteWriter w;
  w.U32(static_cast<std::uint32_t>(pages.size()));
  std::uint32_t offset = 0;
  for (const auto& page : pages) {
    w.U32(offset);
    offset += static_cast<std::uint32_t>(page.size());
  }
  for (const auto& page : pages) w.Bytes(page.data(), page.size());
  return w.bytes();
}

// A page of items written by the callback.
template <typename Items>
std::vector<std::uint8_t> PageOf(std::uint32_t count, Items items) {
  core::ByteWriter w;
  w.U32(0);
  w.U32(count);
  items(w);
  return w.bytes();
}

void Colour(core::ByteWriter& w, std::uint32_t rgb) {
  w.U32(0);
  w.U8(static_cast<std::uint8_t>(rgb >> 16));
  w.U8(static_cast<std::uint8_t>(rgb >> 8));
  w.U8(static_cast<std::uint8_t>(rgb));
}

void Include(core::ByteWriter& w, std::uint32_t page) {
  w.U32(present::kOverlayInclude);
  w.U32(page);
}

void Box(core::ByteWriter& w) {
  w.U32(present::kOverlayBox);
  Colour(w, 0x102030);
  w.U8(0);
  w.U8(1);
  for (float f : {0.1f, 0.2f, 0.3f, 0.4f}) w.F32(f);
}

// How many nodes a recorded list holds.
int CountNodes(const render::DrawListNode* node) {
  int n = 0;
  for (; node; node = node->next()) ++n;
  return n;
}

std::unique_ptr<render::DrawListNode> Record(OverlayLayout& layout, int page) {
  render::DrawListBuilder builder;
  const OverlayData data;
  return present::CreateOverlayPage(layout, builder, page, data);
}

TEST(OverlayLayout, OffsetsCountFromTheEndOfTheOffsetTable) {
  // Two pages at offsets 0 and 40: the second starts at file offset 4 + 8 + 40 = 52.
  std::vector<std::uint8_t> first = PageOf(1, [](core::ByteWriter& w) { Box(w); });
  first.resize(40, 0);
  const std::vector<std::uint8_t> second = PageOf(2, [](core::ByteWriter& w) {
    Box(w);
    Box(w);
  });
  const std::vector<std::uint8_t> file = FileOf({first, second});
  ASSERT_EQ(file[52 + 4], 2);  // the second page's item count
  OverlayLayout layout;
  layout.LoadBytes(file);
  ASSERT_EQ(layout.page_count(), 2);
  EXPECT_EQ(layout.BuildOverlayPage(0)->items.size(), 1u);
  EXPECT_EQ(layout.BuildOverlayPage(1)->items.size(), 2u);
  EXPECT_EQ(layout.BuildOverlayPage(2), nullptr);
  EXPECT_EQ(Record(layout, 7), nullptr);
}

// One page written by hand: a translucent box, a centred static text in font 3, a group
// of two literal texts and a solid four-colour box.
TEST(OverlayLayout, HandWrittenPageRecordsItsItemsByTheEmitRules) {
  // clang-format off
  const std::vector<std::uint8_t> page = {
      0, 0, 0, 0,              // unused word
      4, 0, 0, 0,              // four items
      6, 0, 0, 0,              // box
      0, 0, 0, 0,              //   colour tag (bytes follow)
      0x11, 0x22, 0x33,        //   red, green, blue
      0,                       //   unused byte
      1,                       //   translucent
      0, 0, 0, 0,              //   x 0.0
      0, 0, 0, 0x3F,           //   y 0.5
      0, 0, 0x80, 0x3E,        //   width 0.25
      0, 0, 0x80, 0x3E,        //   height 0.25
      3, 0, 0, 0,              // static text
      2, 0, 0, 0,              //   length 2
      'H', 'i',                //   the bytes
      0, 0, 0, 0,              //   string id 0: the bytes are the text
      0, 0, 0, 0,              //   colour tag
      0xFF, 0, 0,              //   red
      3, 0, 0, 0,              //   font 3
      0, 0, 0, 0x3F,           //   x 0.5
      0, 0, 0x80, 0x3E,        //   y 0.25
      1,                       //   centred
      5, 0, 0, 0,              // group
      2, 0, 0, 0,              //   two children
      0, 0, 0, 0,              //   x 0.0
      0, 0, 0, 0,              //   y 0.0
      3, 0, 0, 0,              //   child: static text
      1, 0, 0, 0, 'A',         //     length 1, "A"
      0, 0, 0, 0,              //     string id 0
      0, 0, 0, 0, 0, 0xFF, 0,  //     colour green
      0, 0, 0, 0,              //     font 0 (the first font)
      3, 0, 0, 0,              //   child: static text
      1, 0, 0, 0, 'B',         //     length 1, "B"
      0, 0, 0, 0,              //     string id 0
      0, 0, 0, 0, 0, 0, 0xFF,  //     colour blue
      7, 0, 0, 0,              //     font 7 (the first font)
      7, 0, 0, 0,              // four-colour box
      0, 0, 0, 0, 1, 2, 3,     //   corner colours
      0, 0, 0, 0, 4, 5, 6,     //
      0, 0, 0, 0, 7, 8, 9,     //
      0, 0, 0, 0, 10, 11, 12,  //
      0,                       //   unused byte
      0,                       //   solid
      0, 0, 0, 0,              //   x, y, width, height 0
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
  };
  // clang-format on
  OverlayLayout layout;
  layout.LoadBytes(FileOf({page}));
  ASSERT_TRUE(layout.PageUsable(0));
  std::unique_ptr<render::DrawListNode> list = Record(layout, 0);
  // No font is loaded here: every text measures 0 and records a marker box in its own
  // colour, so the order is box, text, text, text, gradient.
  ASSERT_EQ(CountNodes(list.get()), 5);
  std::vector<const render::DrawListNode*> nodes;
  for (const render::DrawListNode* n = list.get(); n; n = n->next()) nodes.push_back(n);
  const auto colour = [&](int i, int corner) {
    const auto* box = dynamic_cast<const render::BoxDrawItem*>(nodes[i]->item());
    return box ? box->colours()[corner] : 0u;
  };
  EXPECT_EQ(colour(0, 0), 100u << 24 | 0x112233u);  // translucent: alpha 100
  EXPECT_FLOAT_EQ(nodes[0]->y(), 0.5f);
  EXPECT_EQ(colour(1, 0), 0xFFFF0000u);  // texts are opaque
  EXPECT_FLOAT_EQ(nodes[1]->x(), 0.5f);  // centred on a width of 0
  EXPECT_FLOAT_EQ(nodes[1]->y(), 0.25f);
  EXPECT_EQ(colour(2, 0), 0xFF00FF00u);
  EXPECT_EQ(colour(3, 0), 0xFF0000FFu);
  EXPECT_EQ(colour(4, 0), 0xFF010203u);  // a solid gradient box: alpha 255, one colour a corner
  EXPECT_EQ(colour(4, 3), 0xFF0A0B0Cu);
  // Font 3 is the large font; 0 and anything above 3 give the first.
  EXPECT_STREQ(present::GetOverlayFontFile(3), "22FG_WP.FON");
  EXPECT_STREQ(present::GetOverlayFontFile(2), "14SW_BP.FON");
  EXPECT_STREQ(present::GetOverlayFontFile(0), "14SW_WP.FON");
  EXPECT_STREQ(present::GetOverlayFontFile(7), "14SW_WP.FON");
}

// Each malformed file gives an empty page and reads nothing outside its bytes.
TEST(OverlayLayout, MalformedFilesRejectTheirPage) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
  };
  const auto one_page = [](std::uint32_t count, auto items) { return FileOf({PageOf(count, items)}); };
  std::vector<std::uint8_t> count_past_end = one_page(1000, [](core::ByteWriter& w) { Box(w); });
  std::vector<std::uint8_t> offset_past_end = one_page(1, [](core::ByteWriter& w) { Box(w); });
  offset_past_end[4] = 0xF0;
  std::vector<std::uint8_t> cut = one_page(1, [](core::ByteWriter& w) { Box(w); });
  cut.resize(cut.size() - 3);
  std::vector<std::vector<std::uint8_t>> nine;
  for (std::uint32_t p = 0; p < 10; ++p)
    nine.push_back(p < 9 ? PageOf(1, [p](core::ByteWriter& w) { Include(w, p + 1); })
                         : PageOf(1, [](core::ByteWriter& w) { Box(w); }));
  const std::vector<Case> cases = {
      {"count past the end", count_past_end},
      {"offset past the end", offset_past_end},
      {"item cut short", cut},
      {"unknown item type", one_page(2, [](core::ByteWriter& w) {
         w.U32(9);
         Box(w);
       })},
      {"group child type 9", one_page(1, [](core::ByteWriter& w) {
         w.U32(present::kOverlayGroup);
         w.U32(1);
         w.F32(0);
         w.F32(0);
         w.U32(9);
       })},
      {"page includes itself", one_page(1, [](core::ByteWriter& w) { Include(w, 0); })},
      {"A includes B includes A", FileOf({PageOf(1, [](core::ByteWriter& w) { Include(w, 1); }),
                                          PageOf(1, [](core::ByteWriter& w) { Include(w, 0); })})},
      {"nine levels of includes", FileOf(nine)},
      {"page table past the end", {0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayLayout layout;
    // The bytes sit in a buffer of exactly their size, so ASan sees any read beyond.
    layout.LoadBytes(c.file);
    EXPECT_FALSE(layout.PageUsable(0));
    EXPECT_EQ(layout.BuildOverlayPage(0), nullptr);
    EXPECT_EQ(Record(layout, 0), nullptr);
  }
  // Eight levels are allowed: page 1 of the chain reaches page 9 through eight includes.
  OverlayLayout layout;
  layout.LoadBytes(FileOf(nine));
  EXPECT_TRUE(layout.PageUsable(1));
  EXPECT_EQ(CountNodes(Record(layout, 1).get()), 1);
}

// An indexed colour (no colour source exists) draws opaque white; a text source or image
// selector of 176 or more gives the empty text or image 0, so nothing is drawn.
TEST(OverlayLayout, UnknownSourcesDrawSafely) {
  const std::vector<std::uint8_t> file = FileOf({PageOf(3, [](core::ByteWriter& w) {
    w.U32(present::kOverlayBox);
    w.U32(present::kOverlayIndexedColourTag);
    w.U32(3);
    w.U8(0);
    w.U8(0);
    for (float f : {0.0f, 0.0f, 0.5f, 0.5f}) w.F32(f);
    w.U32(present::kOverlayDynamicText);
    w.U32(200);
    Colour(w, 0);
    w.U32(1);
    w.F32(0);
    w.F32(0);
    w.U8(0);
    w.U32(present::kOverlayImage);
    w.U8(0);
    w.U8(0);
    for (float f : {0.0f, 0.0f, 0.5f, 0.5f}) w.F32(f);
    w.U32(0);
    w.U32(200);
  })});
  OverlayLayout layout;
  layout.LoadBytes(file);
  std::unique_ptr<render::DrawListNode> list = Record(layout, 0);
  ASSERT_EQ(CountNodes(list.get()), 1);
  const auto* box = dynamic_cast<const render::BoxDrawItem*>(list->item());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->colours()[0], 0xFFFFFFFFu);
}

TEST(OverlayLayout, MissingFileHasNoPages) {
  OverlayLayout layout;
  EXPECT_FALSE(layout.Load("art/overlays/no_such_overlay.bin"));
  EXPECT_EQ(layout.page_count(), 0);
  EXPECT_EQ(Record(layout, 57), nullptr);
}

}  // namespace
