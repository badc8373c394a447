#pragma once
// The overlay layout file (art/overlays/overlay.bin): every broadcast caption is a page of
// texts, boxes, images and includes of other pages, placed in display fractions. The file
// is read whole at match start; a request builds its page's items, lets each emit once
// into the overlay draw-list builder with the request's data record, and keeps only the
// recorded list.
//
// File (little-endian): u32 page count N, N u32 page offsets relative to the first byte
// after the offset table, then the pages. A page is u32 (unused), u32 item count, items.
// Every read is bounded; a page that reads past the end, holds an item or group child of
// an unknown type, or whose includes loop or nest deeper than kMaxOverlayIncludeDepth is
// rejected whole (it builds nothing) with one log line naming it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "present/overlay_data.h"
#include "render/overlay_items.h"

namespace render {
class DrawListBuilder;
class DrawListNode;
}  // namespace render

namespace present {

// Item types of the file.
enum OverlayItemType : std::uint32_t {
  kOverlayInclude = 2,
  kOverlayStaticText = 3,
  kOverlayDynamicText = 4,
  kOverlayGroup = 5,
  kOverlayBox = 6,
  kOverlayGradientBox = 7,
  kOverlayImage = 8,
};
// A colour tag that names a colour source instead of three bytes.
inline constexpr std::uint32_t kOverlayIndexedColourTag = 30;
// An image tag followed by an image name (kept, never drawn) instead of a selector.
inline constexpr std::uint32_t kOverlayNamedImageTag = 13;
// Includes nest at most this deep below the requested page.
inline constexpr int kMaxOverlayIncludeDepth = 8;

// The pages the game requests: 10-30, 32-73 and 75.
std::vector<int> RequestedOverlayPages();

// The whole file of a data path ("\\" or "/" separated) found under the data roots;
// false when it is missing or unreadable.
bool ReadOverlayDataFile(const char* path, std::vector<std::uint8_t>* bytes);

// The overlay font files by font index: 1 "14SW_WP.FON", 2 "14SW_BP.FON", 3 "22FG_WP.FON";
// 0 and anything above 3 give index 1.
const char* GetOverlayFontFile(std::uint32_t index);
// The font's name id (NameHash of its file name), worked out once.
std::uint32_t GetOverlayFontHash(std::uint32_t index);
inline constexpr int kOverlayFontCount = 3;

// The overlay image names by index (0-12): 0 the league's mark, 1-4 the clubs' logos
// (medium side 0, medium side 1, small side 1, small side 0; named by the overlay art at
// each game start), 5-6 the broadcast's logos, 7-12 the panel strips and the marker.
inline constexpr int kOverlayImageCount = 13;
extern std::array<std::string, kOverlayImageCount> g_OverlayImageNames;
// The name of the image that the selector's source picks for the data.
const char* ResolveDynamicImageName(std::uint32_t selector, const OverlayData& data);

// An item of a built page: emits its drawing once for a data record.
class OverlayItem : public render::OverlayDrawable {
 public:
  virtual void Emit(render::DrawListBuilder& builder, const OverlayData& data) = 0;
  // One line per thing the item draws, with its texts resolved for the data (the
  // captions trace of simrun); includes describe their page one level deeper.
  virtual void Describe(std::vector<std::string>& lines, const OverlayData& data, int depth) const = 0;
  void Draw(render::DrawListBuilder& builder, const void* data) override {
    Emit(builder, *static_cast<const OverlayData*>(data));
  }
};

// A page: its items in file order.
class OverlayPage : public OverlayItem {
 public:
  void Emit(render::DrawListBuilder& builder, const OverlayData& data) override;
  void Describe(std::vector<std::string>& lines, const OverlayData& data, int depth) const override;
  std::vector<std::unique_ptr<OverlayItem>> items;
};

// The read state of the layout file (one per program, g_OverlayLayout).
class OverlayLayout : public render::OverlayPageSource {
 public:
  // Reads the whole file and checks every page. A missing file gives 0 pages and one log
  // line. Returns false when the file could not be read.
  bool Load(const char* path);
  // Takes the file's bytes as they are (tests, tools); checks every page.
  void LoadBytes(std::vector<std::uint8_t> bytes);
  void Free();

  int page_count() const { return static_cast<int>(pages_.size()); }
  bool loaded() const { return !bytes_.empty(); }
  // Whether the page is in the file and passed the checks.
  bool PageUsable(int page) const { return page >= 0 && page < page_count() && pages_[page].usable; }
  // The page's items, or null for a page outside the file or a rejected one.
  std::unique_ptr<OverlayPage> BuildOverlayPage(int page) const;
  std::unique_ptr<render::OverlayDrawable> BuildPage(std::int32_t page) override { return BuildOverlayPage(page); }

 private:
  struct PageInfo {
    std::uint32_t offset = 0;
    bool usable = false;
  };
  void Index();

  std::vector<std::uint8_t> bytes_;
  std::vector<PageInfo> pages_;
  std::uint32_t base_ = 0;
};

extern OverlayLayout g_OverlayLayout;

// The page recorded for the data through the overlay draw-list builder: every text, colour
// and image evaluated now. Null for a page the layout lacks or that draws nothing.
std::unique_ptr<render::DrawListNode> CreateOverlayPage(int page, const OverlayData& data);
// The page's items described for the data, one line each (empty for a page the layout
// lacks).
std::vector<std::string> DescribeOverlayPage(const OverlayLayout& layout, int page, const OverlayData& data);
// The same into a given builder over a given layout (tests, tools).
std::unique_ptr<render::DrawListNode> CreateOverlayPage(OverlayLayout& layout, render::DrawListBuilder& builder,
                                                        int page, const OverlayData& data);

}  // namespace present
