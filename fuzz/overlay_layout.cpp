// Bytes as an overlay layout file: loaded, then every page built, recorded into a draw
// list and described, with a match event as the data (no league: the sources read zeros).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/event_record.h"
#include "platform/log.h"
#include "present/overlay_layout.h"
#include "render/draw_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::SetLogQuiet(true);
  present::OverlayLayout layout;
  layout.LoadBytes(std::vector<std::uint8_t>(data, data + size));
  core::GameEventRecord event;
  event.flags = 0x15;
  event.team = 9;
  for (std::uint8_t& slot : event.slots) slot = 3;
  const present::OverlayData records[] = {{&event, 0}, {nullptr, 13}};
  render::DrawListBuilder builder;
  const int pages = layout.page_count() < 256 ? layout.page_count() : 256;
  for (int page = 0; page < pages; ++page)
    for (const present::OverlayData& d : records) {
      render::DeleteOverlayPage(present::CreateOverlayPage(layout, builder, page, d).release());
      (void)present::DescribeOverlayPage(layout, page, d);
    }
  return 0;
}
